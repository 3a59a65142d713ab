// Starts a program and measures how long after the start its first window is on the screen:
// setup.exe's wizard (the window named WizardForm, on its welcome page) or any window of the
// bare reference program. Polls every millisecond. Then ends the program: the bare one by
// closing its window, setup.exe at once. With a count after the mode, the program gets that many
// parameters "a", and any window of setup.exe counts (the box that lists unknown parameters).
// Usage: first_page <program> <working folder> setup|bare [parameters]; prints the seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/driver.h"

namespace {

constexpr double TimeoutSeconds = 60;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (std::strcmp(argv[3], "setup") != 0 && std::strcmp(argv[3], "bare") != 0)) {
    std::fprintf(stderr, "usage: first_page <program> <working folder> setup|bare [parameters]\n");
    return 2;
  }
  const bool setup = std::strcmp(argv[3], "setup") == 0;
  const bool anyWindow = !setup || argc == 5;
  std::string args;
  for (int i = argc == 5 ? std::atoi(argv[4]) : 0; i > 0; --i) args += args.empty() ? "a" : " a";
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  e2e::ChildProcess process;
  if (!process.Start(argv[1], args, argv[2])) return 3;
  HWND window = nullptr;
  for (;;) {
    if (!anyWindow) {
      window = e2e::FindNamedWindow(process.Id(), "WizardForm");
      if (window && !IsWindowVisible(window)) window = nullptr;
    } else {
      const std::vector<HWND> shown = e2e::ProcessWindows(process.Id());
      window = shown.empty() ? nullptr : shown.front();
    }
    QueryPerformanceCounter(&now);
    if (window || Seconds(start, now) > TimeoutSeconds || process.Wait(0)) break;
    Sleep(1);
  }
  if (!window) {
    std::fprintf(stderr, "first_page: %s showed no window\n", argv[1]);
    return 4;
  }
  if (!anyWindow && e2e::ControlText(window) != "Willkommen") {
    std::fprintf(stderr, "first_page: the wizard opened on \"%s\"\n", e2e::ControlText(window).c_str());
    return 5;
  }
  std::printf("%.4f\n", Seconds(start, now));
  if (setup) {
    process.Kill();
    return 0;
  }
  PostMessageA(window, WM_CLOSE, 0, 0);
  return process.Wait(10000) ? 0 : 6;
}
