// Writes small valid inputs for the fuzz targets into <corpus>/setupdata and <corpus>/block.
#include <cstdio>
#include <string>

#include "compiler/writer/block_writer.h"
#include "compiler/writer/setup_writer.h"

namespace {

SetupData Small(bool withEntries) {
  SetupData data;
  data.Header.AppTitle = "App";
  data.Header.DefaultAppDir = "{pf}\\App";
  data.Header.Versions = {0x04000400, 0};
  if (!withEntries) return data;
  const WinVersionRange any{0x04000400, 0};
  data.LicenseText = "License";
  EntryLists& e = data.Entries;
  e.Dirs.push_back({"{app}", any, 0});
  e.Files.push_back({"{app}\\a.txt", "", any, 0, 0, 0, 0, 5, 13, 0x05C801F0, 0, 0, 0, 0});
  e.FileLocations.push_back({1, 1, 12});
  e.Icons.push_back({"{group}\\A", "{app}\\a.txt", "", "", "", any, 0, 0});
  e.IniEntries.push_back({"{win}\\a.ini", "S", "K", "V", any, 0x10});
  e.Registry.push_back({"Software\\A", "V", std::string("\1\0\0\0", 4), any, 0x80000001, 3, 0});
  e.InstallDeletes.push_back({"{app}\\*.old", any, 0});
  e.UninstallDeletes.push_back({"{app}", any, 2});
  e.Runs.push_back({"{app}\\a.exe", "", "", {0x00000400, 0}, 1});  // not on NT
  e.UninstallRuns.push_back({"{app}\\a.exe", "/u", "", any, 0});
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus directory>\n");
    return 2;
  }
  const std::string corpus = argv[1];
  const BlockOptions stored{false, 9}, packed{true, 9};
  WriteBytesToFile(corpus + "/setupdata/header-only", BuildSetupData(Small(false), {packed, true}));
  WriteBytesToFile(corpus + "/setupdata/every-kind-stored", BuildSetupData(Small(true), {stored, true}));
  WriteBytesToFile(corpus + "/setupdata/every-kind-packed", BuildSetupData(Small(true), {packed, true}));
  WriteBytesToFile(corpus + "/block/stored", MakeBlock("abc", stored));
  WriteBytesToFile(corpus + "/block/stored-empty", MakeBlock("", stored));
  WriteBytesToFile(corpus + "/block/packed", MakeBlock("hello hello hello hello", packed));
  WriteBytesToFile(corpus + "/block/two", MakeBlock("first", packed) + MakeBlock("second", stored));
  return 0;
}
