// A program file written into a shared folder and held until its process has started: others may
// read it, nothing else; a file swapped in before it is held is refused.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/errors.h"
#include "common/sysdirs.h"
#include "system/heldfile.h"
#include "system/handles.h"
#include "tests/win/win_testutil.h"

namespace {

std::string Contents(const std::string& path) {
  TKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return "<cannot read>";
  std::string contents(1 << 20, '\0');
  DWORD read = 0;
  ReadFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr);
  contents.resize(read);
  return contents;
}

// Closing the handle ends the protection, and with deleteOnClose takes the file away.
TEST(HeldFile, OthersMayOnlyReadItWhileItIsHeld) {
  for (const bool deleteOnClose : {true, false}) {
    SCOPED_TRACE(deleteOnClose ? "deleted on close" : "kept");
    TScratchDir dir;
    const std::string file = WritePrivateFile(dir.Path(), ".tmp", "Inhalt");
    EXPECT_EQ(0u, file.rfind(dir.Path() + "\\ob-", 0)) << file;
    const HANDLE held = HoldUnchanged(file, "Inhalt", deleteOnClose);
    EXPECT_EQ("Inhalt", Contents(file));
    const HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(MoveFileA(file.c_str(), (dir / "anders.tmp").c_str()));
    EXPECT_FALSE(DeleteFileA(file.c_str()));
    CloseHandle(held);
    EXPECT_EQ(!deleteOnClose, PathExists(file));
    if (!deleteOnClose) {
      EXPECT_TRUE(MoveFileA(file.c_str(), (dir / "anders.tmp").c_str()));
    }
  }
}

// The system loads a program from the held file, and the process takes over the deleting handle:
// the file goes when the process ends.
TEST(HeldFile, AHeldProgramStartsAndItsFileGoesWithItsProcess) {
  TScratchDir dir;
  const std::string program = Contents(TestExeDir() + "reportprog.exe");
  ASSERT_NE("<cannot read>", program);
  const std::string file = WritePrivateFile(dir.Path(), ".tmp", program);
  const HANDLE held = HoldUnchanged(file, program, true);
  const TEnvOverride report("OB_REPORT_FILE", (dir / "bericht.txt").c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string commandLine = "\"" + file + "\"";
  const bool started =
      CreateProcessA(file.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  const DWORD error = GetLastError();
  CloseHandle(held);
  ASSERT_TRUE(started) << "CreateProcess failed with " << error;
  const TKernelHandle thread(process.hThread), owner(process.hProcess);
  EXPECT_TRUE(PathExists(file)) << "the process holds the file";
  ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.hProcess, 20000));
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(7u, exitCode);
  for (int i = 0; i < 100 && PathExists(file); ++i) Sleep(50);
  EXPECT_FALSE(PathExists(file));
}

// Another file in its place when it is opened again (different, shorter or longer) is refused
// and deleted.
TEST(HeldFile, AFileSwappedInBeforeItIsHeldIsRefusedAndDeleted) {
  for (const char* swapped : {"Anders", "Inhal", "Inhalt und mehr"}) {
    for (const bool deleteOnClose : {true, false}) {
      SCOPED_TRACE(swapped);
      TScratchDir dir;
      const std::string file = WritePrivateFile(dir.Path(), ".tmp", "Inhalt");
      WriteTextFile(file, swapped);
      EXPECT_THROW(HoldUnchanged(file, "Inhalt", deleteOnClose), EInOutError);
      EXPECT_FALSE(PathExists(file));
    }
  }
}

}  // namespace
