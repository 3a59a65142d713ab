/* The example application: one window-less program that greets and ends. Built without the C
   run-time so that it stays a few kilobytes small; see build.sh. */
#include <windows.h>

void __stdcall Start(void) {
  MessageBoxA(NULL, "Hallo aus der Beispielanwendung von Ombrel Setup.", "Hello", MB_OK | MB_ICONINFORMATION);
  ExitProcess(0);
}
