// The shipped programs as the release build writes them (build/win32: i686, stripped): they stay
// below their size limits, carry no symbols, need no run-time library beside them, and are marked
// for Windows 4.0, which Windows 95 and NT 3.51 load. scripts/test.sh builds win32 before it runs
// these; a missing program fails them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/onefile.h"
#include "compiler/pe_version.h"
#include "ob_version.h"

namespace {

// The size limits: for setup.exe its goal of 300 KB (as Windows counts them, 1,024 bytes each),
// for the uninstaller a little above what it weighs today. Raise them only knowingly.
constexpr size_t SetupLimit = 300 * 1024;
constexpr size_t UninstallerLimit = 145 * 1024;

struct Shipped {
  const char* name;
  const char* path;  // below the win32 build folder
  size_t limit;
};

const Shipped Programs[] = {
    {"Setup", "startup/setup.exe", SetupLimit},
    {"Uninstaller", "uninstaller/uninst.exe", UninstallerLimit},
};

void PrintTo(const Shipped& program, std::ostream* out) { *out << program.path; }

uint32_t Read16(const std::vector<uint8_t>& b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0; }
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? Read16(b, at) | Read16(b, at + 2) << 16 : 0;
}

// The fields of a 32-bit PE image that these tests look at.
struct PeImage {
  uint32_t machine = 0, symbolTable = 0, symbols = 0, magic = 0;
  uint32_t osMajor = 0, osMinor = 0, subsystemMajor = 0, subsystemMinor = 0, subsystem = 0;
  std::vector<std::string> imports;    // the DLL names, lower case
  std::vector<std::string> functions;  // the functions imported by name, of every DLL
};

PeImage ReadPe(const std::vector<uint8_t>& b) {
  PeImage pe;
  const uint32_t header = Read32(b, 0x3C);
  if (Read16(b, 0) != 0x5A4D || Read32(b, header) != 0x4550) return pe;  // "MZ", "PE\0\0"
  const size_t coff = header + 4, optional = coff + 20;
  pe.machine = Read16(b, coff);
  pe.symbolTable = Read32(b, coff + 8);
  pe.symbols = Read32(b, coff + 12);
  pe.magic = Read16(b, optional);
  pe.osMajor = Read16(b, optional + 40);
  pe.osMinor = Read16(b, optional + 42);
  pe.subsystemMajor = Read16(b, optional + 48);
  pe.subsystemMinor = Read16(b, optional + 50);
  pe.subsystem = Read16(b, optional + 68);

  // Import directory (data directory 1) through the section table, from addresses to offsets.
  const size_t sections = optional + Read16(b, coff + 16);
  const uint32_t sectionCount = Read16(b, coff + 2);
  auto offsetOf = [&](uint32_t rva) -> size_t {
    for (uint32_t i = 0; i < sectionCount; ++i) {
      const size_t s = sections + 40 * i;
      const uint32_t address = Read32(b, s + 12), size = Read32(b, s + 8), raw = Read32(b, s + 20);
      if (rva >= address && rva < address + size) return raw + (rva - address);
    }
    return b.size();
  };
  for (size_t entry = offsetOf(Read32(b, optional + 96 + 8)); Read32(b, entry + 12) != 0; entry += 20) {
    std::string name;
    for (size_t at = offsetOf(Read32(b, entry + 12)); at < b.size() && b[at]; ++at)
      name += static_cast<char>(std::tolower(b[at]));
    pe.imports.push_back(name);
    // The lookup table (or, where the linker left it out, the address table): one 32-bit entry per
    // function, a name's hint-and-name entry unless the top bit marks an ordinal.
    const uint32_t lookup = Read32(b, entry) ? Read32(b, entry) : Read32(b, entry + 16);
    for (size_t slot = offsetOf(lookup); Read32(b, slot) != 0; slot += 4) {
      if (Read32(b, slot) & 0x80000000u) continue;
      std::string function;
      for (size_t at = offsetOf(Read32(b, slot)) + 2; at < b.size() && b[at]; ++at)
        function += static_cast<char>(b[at]);
      pe.functions.push_back(function);
    }
  }
  return pe;
}

class ShippedProgram : public testing::TestWithParam<Shipped> {
protected:
  void SetUp() override {
    path_ = std::string(OB_WIN32_BUILD_DIR) + "/" + GetParam().path;
    std::ifstream file(path_, std::ios::binary);
    ASSERT_TRUE(file) << path_ << " is missing: build the win32 preset first (scripts/build.sh win32)";
    bytes_.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::string path_;
  std::vector<uint8_t> bytes_;
};

TEST_P(ShippedProgram, StaysBelowItsSizeLimit) {
  EXPECT_LE(bytes_.size(), GetParam().limit)
      << path_ << " weighs " << bytes_.size() << " bytes; its limit is " << GetParam().limit;
}

TEST_P(ShippedProgram, IsAStrippedSelfContainedI686GuiProgram) {
  const PeImage pe = ReadPe(bytes_);
  EXPECT_EQ(pe.machine, 0x14Cu);  // i386
  EXPECT_EQ(pe.magic, 0x10Bu);    // PE32
  EXPECT_EQ(pe.subsystem, 2u);    // Windows GUI
  EXPECT_EQ(pe.symbolTable, 0u);
  EXPECT_EQ(pe.symbols, 0u);
  // Only known DLLs of Windows, which it takes from the system folder whatever lies beside the
  // program (HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 10 and
  // 11, without the WOW64 entries): no C++ run-time, libgcc or thread library beside it, and no
  // library such as version.dll or mpr.dll, which Windows looks for in the download folder first.
  // Those are loaded by full path (system/syslibrary.h).
  const std::vector<std::string> known = {
      "advapi32.dll", "clbcatq.dll", "combase.dll",  "comdlg32.dll", "coml2.dll",   "difxapi.dll", "gdi32.dll",
      "gdiplus.dll",  "imagehlp.dll", "imm32.dll",   "kernel32.dll", "msctf.dll",   "msvcrt.dll",  "normaliz.dll",
      "nsi.dll",      "ole32.dll",   "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",  "sechost.dll", "setupapi.dll",
      "shcore.dll",   "shell32.dll", "shlwapi.dll",  "user32.dll",   "wldap32.dll", "ws2_32.dll"};
  ASSERT_FALSE(pe.imports.empty());
  for (const std::string& dll : pe.imports)
    EXPECT_NE(std::find(known.begin(), known.end(), dll), known.end()) << path_ << " imports " << dll;
}

// A static import that the running Windows lacks stops the program before its first line. These
// came in before with the run-time's thread library or would with an innocent-looking call; the
// newer ones are looked up at run time where they are used.
TEST_P(ShippedProgram, ImportsNoFunctionThatWindows95OrNt351Lacks) {
  const std::vector<std::string> newer = {
      "AddVectoredExceptionHandler",      // XP
      "RemoveVectoredExceptionHandler",   // XP
      "GetTickCount64",                   // Vista
      "TryEnterCriticalSection",          // NT 4.0
      "InitializeCriticalSectionAndSpinCount",  // NT 4.0 SP3, 98
      "InterlockedCompareExchange",       // NT 4.0, 98
      "IsDebuggerPresent",                // NT 4.0, 98
      "GetHandleInformation",             // NT only
      "GetFileSizeEx",                    // 2000
      "SetFilePointerEx",                 // 2000
      "GetModuleHandleExA",               // XP
      "GetModuleHandleExW",               // XP
      "SetDllDirectoryA",                 // XP SP1
      "SetDllDirectoryW",                 // XP SP1
      "SetDefaultDllDirectories",         // 7 with an update, 8
      "SetProcessDEPPolicy",              // XP SP3
      "SetProcessDPIAware",               // Vista
      "SetSearchPathMode",                // XP SP3
  };
  const PeImage pe = ReadPe(bytes_);
  ASSERT_FALSE(pe.functions.empty());
  ASSERT_NE(std::find(pe.functions.begin(), pe.functions.end(), "CreateFileA"), pe.functions.end());
  for (const std::string& function : newer)
    EXPECT_EQ(std::find(pe.functions.begin(), pe.functions.end(), function), pe.functions.end())
        << path_ << " imports " << function;
}

TEST_P(ShippedProgram, IsMarkedForWindows4WhichWindows95AndNt351Load) {
  const PeImage pe = ReadPe(bytes_);
  EXPECT_EQ(pe.subsystemMajor, 4u);
  EXPECT_EQ(pe.subsystemMinor, 0u);
  EXPECT_EQ(pe.osMajor, 4u);
  EXPECT_EQ(pe.osMinor, 0u);
}

// The programs that the packages carry, ombrel.exe too, take their version from the one place,
// OB_VERSION in CMakeLists.txt ("1.11g" is 1.11.0.0 in the fixed part of a version resource).
TEST(Win32Release, EveryPackagedProgramCarriesTheReleasesVersion) {
  const std::string text = OB_VERSION;
  const auto expected = VersionNumbers(text.substr(0, text.find_first_not_of("0123456789.")));
  ASSERT_TRUE(expected) << text;
  for (const char* program : {"startup/setup.exe", "uninstaller/uninst.exe", "compiler/ombrel.exe"}) {
    const std::string path = std::string(OB_WIN32_BUILD_DIR) + "/" + program;
    SCOPED_TRACE(path);
    const auto version = ReadPeVersionOfFile(path);
    ASSERT_TRUE(version) << "no version resource";
    EXPECT_EQ(version->VersionMS, expected->VersionMS);
    EXPECT_EQ(version->VersionLS, expected->VersionLS);
  }
}

INSTANTIATE_TEST_SUITE_P(Win32Release, ShippedProgram, testing::ValuesIn(Programs),
                         [](const testing::TestParamInfo<Shipped>& info) { return std::string(info.param.name); });

}  // namespace
