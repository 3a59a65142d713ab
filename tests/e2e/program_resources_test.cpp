// What setup.exe and the uninstaller tell Windows about themselves: the version resource that
// Explorer shows (read with the version functions, as Explorer reads it) and the application
// manifest (parsed as XML, then read through an activation context, as Windows reads it when it
// creates the process).
#include <gtest/gtest.h>
#include <windows.h>

#include <xmllite.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "startup/globals.h"
#include "tests/e2e/activation_context.h"

namespace {

using e2e::ActivationContext;

// A path that starts with a slash gets drive Z: in front, so "/build/setup.exe" becomes
// "Z:/build/setup.exe"; any other path, even an empty one, comes back unchanged.
std::string HostPath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

// What is expected of one program. The description does double duty: the naming function at the
// end compares it to choose the test's suffix, so a changed text for Setup must be changed there
// too.
struct Program {
  const char* path;
  const char* description;
  const char* originalName;
};

const Program Programs[] = {
    {OB_SETUP_EXE, "Setup", "SETUP.EXE"},
    {OB_UNINSTALLER_EXE, "Deinstallation", "UNINST.EXE"},
};

// GoogleTest finds this by the type's namespace and prints the name for a failing parameter;
// without it the struct would appear as raw bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.originalName; }

class ProgramResources : public testing::TestWithParam<Program> {
protected:
  std::string Path() const { return HostPath(GetParam().path); }
};

std::string VersionText(const std::vector<char>& info, const std::string& name) {
  void* value = nullptr;
  UINT length = 0;
  // The block's name is language and code page in hexadecimal: 0407 is German, 04E4 is 1252. It
  // has to agree with the translation pair checked in the test below.
  const std::string query = "\\StringFileInfo\\040704E4\\" + name;
  if (!VerQueryValueA(info.data(), query.c_str(), &value, &length) || !value) return "<none>";
  return static_cast<const char*>(value);
}

TEST_P(ProgramResources, VersionResourceNamesTheProductInGerman) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(Path().c_str(), &handle);
  ASSERT_GT(size, 0u) << Path() << " has no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(Path().c_str(), 0, size, info.data()));

  EXPECT_EQ(VersionText(info, "ProductName"), "Ombrel Setup");
  EXPECT_EQ(VersionText(info, "ProductVersion"), SetupVersion);
  EXPECT_EQ(VersionText(info, "FileVersion"), SetupVersion);
  EXPECT_EQ(VersionText(info, "FileDescription"), GetParam().description);
  EXPECT_EQ(VersionText(info, "OriginalFilename"), GetParam().originalName);
  EXPECT_EQ(VersionText(info, "LegalCopyright"), "Copyright © 2026 das Ombrel-Setup-Team");

  // One German block in code page 1252.
  WORD* translation = nullptr;
  UINT length = 0;
  // The length counts bytes: one pair of two WORDs is 4, so a second language would make it 8 and
  // fail the next check.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0407);
  EXPECT_EQ(translation[1], 1252);

  // The numbers agree with the version text ("1.11g": 1.11.0.0).
  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  char* rest = nullptr;
  // strtoul stops at the first character that is no digit. For "1.11g" major is 1 and rest points
  // to ".11g"; one character further on, minor reads 11 and stops at the letter. MAKELONG takes
  // the low word first, which gives 0x0001000B.
  const unsigned long major = std::strtoul(SetupVersion, &rest, 10);
  const unsigned long minor = std::strtoul(rest + 1, nullptr, 10);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The bytes of resource 1 of type 24 (RT_MANIFEST).
std::string ManifestOf(const std::string& path) {
  // Mapped as data only: no code of the program runs and its imports are not resolved. Every
  // failure from here on leaves the result empty, which the caller reports as a missing manifest.
  const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string bytes;
  if (HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    if (HGLOBAL loaded = LoadResource(module, resource))
      bytes.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource));
  }
  // The locked resource lies inside the mapped module, so its bytes have to be copied before this
  // call.
  FreeLibrary(module);
  return bytes;
}

// Reads the document to its end with the system's XML reader; the failure's code, S_OK when it
// is well-formed.
HRESULT ParseXml(const std::string& bytes) {
  using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
  const HMODULE library = LoadLibraryA("xmllite.dll");
  if (!library) return E_NOINTERFACE;
  const auto create = reinterpret_cast<CreateReader>(reinterpret_cast<void*>(GetProcAddress(library, "CreateXmlReader")));
  IXmlReader* reader = nullptr;
  HRESULT result = create ? create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr) : E_NOINTERFACE;
  IStream* stream = nullptr;
  if (SUCCEEDED(result)) {
    // A stream on global memory needs a movable block. TRUE below hands the block to the stream,
    // which frees it with its last release, so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    result = CreateStreamOnHGlobal(memory, TRUE, &stream);
  }
  if (SUCCEEDED(result)) result = reader->SetInput(stream);
  // Read returns S_OK for each node and S_FALSE at the end. S_FALSE counts as success, so the loop
  // has to test for it separately or it would not stop at the end of the document. After an
  // earlier failure the loop is skipped and that code is returned.
  XmlNodeType node;
  while (SUCCEEDED(result) && result != S_FALSE) result = reader->Read(&node);
  if (stream) stream->Release();
  if (reader) reader->Release();
  return result == S_FALSE ? S_OK : result;
}

TEST_P(ProgramResources, ManifestIsWellFormedXml) {
  const std::string manifest = ManifestOf(Path());
  ASSERT_FALSE(manifest.empty()) << Path() << " has no manifest resource";
  EXPECT_EQ(ParseXml(manifest), S_OK);
  // The test's own check: a document cut short does not pass.
  EXPECT_NE(ParseXml(manifest.substr(0, manifest.size() / 2)), S_OK);
}

TEST_P(ProgramResources, ManifestAsksForAdministratorRightsForCurrentWindowsUnawareOfDpi) {
  const ActivationContext context(Path());
  ASSERT_NE(context.Handle(), INVALID_HANDLE_VALUE) << "the manifest is not accepted: " << GetLastError();

  // The context is passed by its handle and with no flags, so the answers come from the program's
  // manifest and not from the context active in the test process.
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
  ASSERT_TRUE(QueryActCtxW(0, context.Handle(), nullptr, RunlevelInformationInActivationContext, &runLevel,
                           sizeof runLevel, nullptr));
  EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_REQUIRE_ADMIN);
  EXPECT_EQ(runLevel.UiAccess, 0u);

  // Vista, 7, 8, 8.1, 10 and 11.
  const GUID expected[] = {
      {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}},
      {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},
      {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},
      {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},
      {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},
  };
  // The answer's layout as Windows 10 and Wine write it; mingw's header lacks MaxVersionTested.
  struct Element {
    // Order and types fix the offsets: Type at 16, MaxVersionTested aligned to 24, 32 bytes in
    // all. A changed field would shift all the elements after the first.
    GUID Id;
    DWORD Type;
    ULONGLONG MaxVersionTested;
  };
  struct Compatibility {
    DWORD ElementCount;
    Element Elements[8];
  } compatibility{};
  ASSERT_TRUE(QueryActCtxW(0, context.Handle(), nullptr, CompatibilityInformationInActivationContext,
                           &compatibility, sizeof compatibility, nullptr));
  std::vector<GUID> supported;
  // Elements can also be of types other than operating systems; those are passed over.
  for (DWORD i = 0; i < compatibility.ElementCount && i < std::size(compatibility.Elements); ++i)
    if (compatibility.Elements[i].Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
      supported.push_back(compatibility.Elements[i].Id);
  // Equal counts, together with finding each expected id below, rule out both missing and
  // additional systems, whatever their order. Windows 10 and 11 share one id, hence five for six
  // systems.
  ASSERT_EQ(supported.size(), std::size(expected));
  for (const GUID& id : expected)
    EXPECT_NE(std::find(supported.begin(), supported.end(), id), supported.end()) << id.Data1;

  wchar_t dpiAware[16] = {};
  SIZE_T written = 0;
  // The query fails when the manifest does not mention the setting, so "false" has to be written
  // there explicitly; relying on the default does not pass.
  ASSERT_TRUE(QueryActCtxSettingsW(0, context.Handle(), nullptr, L"dpiAware", dpiAware, std::size(dpiAware), &written));
  EXPECT_STREQ(dpiAware, L"false");

  // No dependency on the common controls of version 6 (the classic look of the standard controls).
  EXPECT_EQ(ManifestOf(Path()).find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProgramResources, testing::ValuesIn(Programs),
                         [](const testing::TestParamInfo<Program>& info) {
                           // Compared as std::string because the field is a plain pointer. The
                           // suffixes must differ from each other and may hold only letters,
                           // digits and underscores.
                           return std::string(info.param.description) == "Setup" ? "Setup" : "Uninstaller";
                         });

}  // namespace
