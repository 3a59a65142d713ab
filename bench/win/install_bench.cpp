// Installs a setup with the real setup.exe as a user would, and measures it: from pressing
// Installieren until the wizard is back on its finished page, and the peak working set of
// setup.exe by then. The setup must skip the directory and group pages.
// Usage: install_bench <setup.exe> <setup folder>; prints "<seconds> <peak working set bytes>".
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>

#include "tests/e2e/driver.h"

namespace {

constexpr DWORD WaitMs = 60000;
constexpr DWORD InstallWaitMs = 30 * 60000;

std::string Title(HWND wizard) { return e2e::ControlText(wizard); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: install_bench <setup.exe> <setup folder>\n");
    return 2;
  }
  const std::string folder = argv[2];
  const std::string program = folder + "\\setup.exe";
  if (!CopyFileA(argv[1], program.c_str(), FALSE)) return 3;

  e2e::ChildProcess setup;
  if (!setup.Start(program, "", folder)) return 4;
  HWND wizard = nullptr;
  if (!e2e::WaitUntil(
          [&] {
            wizard = e2e::FindNamedWindow(setup.Id(), "WizardForm");
            return wizard && IsWindowVisible(wizard);
          },
          WaitMs)) {
    std::fprintf(stderr, "install_bench: no wizard\n");
    return 5;
  }
  const HWND next = e2e::FindControl(wizard, "NextButton");
  while (Title(wizard) != "Bereit zur Installation") {
    const std::string title = Title(wizard);
    e2e::Click(next);
    if (!e2e::WaitUntil([&] { return Title(wizard) != title; }, WaitMs)) {
      std::fprintf(stderr, "install_bench: stuck on %s\n", title.c_str());
      return 6;
    }
  }

  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  e2e::Click(next);
  const bool finished = e2e::WaitUntil(
      [&] {
        return (IsWindowVisible(wizard) && Title(wizard) == "Setup fertig" &&
                !e2e::FindNamedWindow(setup.Id(), "InstallForm")) ||
               e2e::WaitForMessageBox(setup.Id(), 0) || setup.Wait(0);
      },
      InstallWaitMs);
  QueryPerformanceCounter(&end);
  if (!finished || Title(wizard) != "Setup fertig") {
    std::fprintf(stderr, "install_bench: the installation did not finish\n");
    return 7;
  }

  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, setup.Id());
  const bool measured = process && GetProcessMemoryInfo(process, &memory, sizeof memory);
  if (process) CloseHandle(process);

  e2e::Click(next);
  DWORD exitCode = 1;
  setup.Wait(WaitMs, &exitCode);
  std::printf("%.3f %llu\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
              measured ? static_cast<unsigned long long>(memory.PeakWorkingSetSize) : 0ULL);
  return exitCode == 0 ? 0 : 8;
}
