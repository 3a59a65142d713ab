// System libraries loaded by full path out of the system folder, and what is missing there.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>

#include "common/sysdirs.h"
#include "system/syslibrary.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a char above 127 can be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(SystemLibrary, ComesFromTheSystemFolderOrIsNull) {
  const HMODULE version = SystemLibrary("version.dll");
  ASSERT_NE(nullptr, version);
  char path[MAX_PATH] = "";
  GetModuleFileNameA(version, path, MAX_PATH);
  // Compared in lower case because Windows paths may differ in case and still name the same file.
  EXPECT_EQ(Lower(SystemDirPath() + "\\version.dll"), Lower(path));
  // decltype only supplies the function's type here; the address comes from the loaded library and
  // must equal what GetProcAddress finds.
  const auto infoSize = SystemFunction<decltype(&GetFileVersionInfoSizeA)>("version.dll", "GetFileVersionInfoSizeA");
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeA")),
            reinterpret_cast<void*>(infoSize));

  EXPECT_EQ(nullptr, SystemLibrary("ob-keine.dll"));
  EXPECT_EQ(nullptr, (SystemFunction<decltype(&GetFileVersionInfoSizeA)>("ob-keine.dll", "GetFileVersionInfoSizeA")));
  // The library exists but the function does not, which also gives null.
  EXPECT_EQ(nullptr, (SystemFunction<decltype(&GetFileVersionInfoSizeA)>("version.dll", "KeineFunktion")));
}

}  // namespace
