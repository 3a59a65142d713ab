#include <gtest/gtest.h>

#include "common/pathtext.h"
#include "system/fileutil.h"
#include "tests/win/win_testutil.h"

namespace {

// The report program writes its command line and working directory, then exits.
class LaunchTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = scratch_ / "with blank";
    CreateDirectoryA(dir_.c_str(), nullptr);
    program_ = dir_ + "\\reportprog.exe";
    ASSERT_TRUE(CopyFileA((TestExeDir() + "reportprog.exe").c_str(), program_.c_str(), FALSE));
  }
  TScratchDir scratch_;
  std::string dir_, program_, report_ = scratch_ / "report.txt";
  TEnvOverride reportFile_{"OB_REPORT_FILE", report_.c_str()};
};

TEST_F(LaunchTest, WaitsForTheProgramPumpingMessages) {
  // The first call posts a message, so the wait returns for input once and calls the pump again.
  int pumped = 0;
  DWORD code = 12345;
  ASSERT_TRUE(LaunchProgram(program_, "/a \"b c\"", "", true,
                            [&] {
                              if (++pumped == 1) {
                                PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
                                return;
                              }
                              MSG msg;
                              while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
                            },
                            code));
  EXPECT_EQ(code, 12345u);  // only set when the start fails
  EXPECT_GE(pumped, 2);
  // The report exists as soon as LaunchProgram returns: it waited for the end.
  EXPECT_EQ(ReadTextFile(report_), "\"" + program_ + "\" /a \"b c\"\n" + dir_ + "\n");
}

TEST_F(LaunchTest, GivenWorkingDirectory) {
  DWORD code = 0;
  ASSERT_TRUE(LaunchProgram(program_, "", scratch_.Path(), true, nullptr, code));
  EXPECT_EQ(ReadTextFile(report_), "\"" + program_ + "\" \n" + scratch_.Path() + "\n");
}

TEST_F(LaunchTest, FailedStartReportsTheSystemCode) {
  DWORD code = 0;
  EXPECT_FALSE(LaunchProgram(dir_ + "\\missing.exe", "", "", true, nullptr, code));
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
