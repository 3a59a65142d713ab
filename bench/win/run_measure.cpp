// Runs any command line and measures it: the wall time until the program and every process it
// started have ended, the peak working set of each of those processes, and the program's exit code.
// The processes are held in a job object, so that a program that hands over to a child (and ends
// itself) is measured until the child ends too.
// Usage: run_measure <program> [arguments...]: everything after run_measure's own name is the
// command line, as it was written. Prints
//   "<seconds> <exit code> <processes> <peak working set bytes of the program> <largest peak of
//   the others>".
// A process's figures are sampled while it runs, since they cannot be read once it has ended. The
// peak is the system's own high-water mark, so a sample now and then finds it; samples are rare
// because under Wine each one is a request to the server that the measured program's file calls
// wait for too.
#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD SampleMs = 50;
constexpr DWORD MaxProcesses = 64;

// The command line after this program's own name, unchanged.
std::string CommandTail() {
  const char* line = GetCommandLineA();
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

SIZE_T PeakWorkingSet(HANDLE process) {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  return GetProcessMemoryInfo(process, &memory, sizeof memory) ? memory.PeakWorkingSetSize : 0;
}

std::string ProcessName(DWORD id) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return "?";
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  std::string name = "?";
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ProcessID == id) name = entry.szExeFile;
  CloseHandle(snapshot);
  return name;
}

std::vector<DWORD> JobProcessIds(HANDLE job) {
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[MaxProcesses];
  } ids{};
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return {};
  std::vector<DWORD> result;
  for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList && i < MaxProcesses; ++i)
    result.push_back(static_cast<DWORD>(ids.list.ProcessIdList[i]));
  return result;
}

DWORD ActiveProcesses(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
  if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
  return info.ActiveProcesses;
}

// The other processes of the job, opened once each, with the highest peak seen.
struct Others {
  std::map<DWORD, HANDLE> handles;
  std::map<DWORD, SIZE_T> peaks;

  void Sample(HANDLE job, DWORD programId) {
    for (const DWORD id : JobProcessIds(job)) {
      if (id == programId) continue;
      auto found = handles.find(id);
      if (found == handles.end()) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id);
        found = handles.emplace(id, process).first;
        std::fprintf(stderr, "run_measure: the program started %s (process %lu)\n", ProcessName(id).c_str(), id);
      }
      if (found->second) {
        const SIZE_T peak = PeakWorkingSet(found->second);
        if (peak > peaks[id]) peaks[id] = peak;
      }
    }
  }
  SIZE_T Largest() const {
    SIZE_T largest = 0;
    for (const auto& [id, peak] : peaks) largest = peak > largest ? peak : largest;
    return largest;
  }
  ~Others() {
    for (const auto& [id, handle] : handles)
      if (handle) CloseHandle(handle);
  }
};

}  // namespace

int main() {
  std::string command = CommandTail();
  if (command.empty()) {
    std::fprintf(stderr, "usage: run_measure <program> [arguments...]\n");
    return 2;
  }
  // Wine starts the desktop's process for the first program of a session that asks for it, and
  // ends it a few seconds after the last one: asked for here, it exists before the program
  // starts and outside its job, as the desktop does on Windows.
  GetDesktopWindow();
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return 3;

  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &info)) {
    std::fprintf(stderr, "run_measure: cannot start %s (%lu)\n", command.c_str(), GetLastError());
    return 4;
  }
  if (!AssignProcessToJobObject(job, info.hProcess)) {
    std::fprintf(stderr, "run_measure: no job object (%lu)\n", GetLastError());
    TerminateProcess(info.hProcess, 1);
    return 5;
  }
  ResumeThread(info.hThread);

  SIZE_T programPeak = 0;
  Others others;
  for (;;) {
    const bool ended = WaitForSingleObject(info.hProcess, SampleMs) == WAIT_OBJECT_0;
    if (!ended) {
      const SIZE_T peak = PeakWorkingSet(info.hProcess);
      if (peak > programPeak) programPeak = peak;
    }
    others.Sample(job, info.dwProcessId);
    if (ended && ActiveProcesses(job) == 0) break;
  }
  QueryPerformanceCounter(&end);

  DWORD exitCode = 1;
  GetExitCodeProcess(info.hProcess, &exitCode);
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
  std::printf("%.3f %lu %lu %llu %llu\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
              exitCode, accounting.TotalProcesses, static_cast<unsigned long long>(programPeak),
              static_cast<unsigned long long>(others.Largest()));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(job);
  return 0;
}
