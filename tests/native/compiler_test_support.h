// Scratch folders and files for the compiler's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "compiler/build.h"
#include "compiler/manifest.h"
#include "formats/slices/slice_reader.h"

class CompilerScratch {
public:
  CompilerScratch() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(testing::TempDir()) /
            ("ombrel-" + std::string(test->test_suite_name()) + "-" + test->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~CompilerScratch() { std::filesystem::remove_all(root_); }

  const std::filesystem::path& Root() const { return root_; }

  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Manifest Parse(const std::string& toml) const { return ParseManifest(toml, "setup.toml", root_); }

  // Options writing into outDir. A setup that needs the uninstaller gets a small stand-in, never a
  // built program; nothing is looked for beside the test program.
  BuildOptions Options(const std::string& outDir = "out") const {
    BuildOptions options;
    options.OutputDir = root_ / outDir;
    options.Uninstaller = StandInUninstaller();
    return options;
  }

  BuildResult Build(const std::string& toml, const std::string& outDir = "out", unsigned threads = 2) const {
    BuildOptions options = Options(outDir);
    options.Threads = threads;
    return BuildSetup(Parse(toml), options);
  }

  // Outside the folders the tests' source patterns look at.
  std::filesystem::path StandInUninstaller() const {
    const auto path = root_ / "stand-in" / "uninst.exe";
    if (!std::filesystem::exists(path)) Write("stand-in/uninst.exe", StandInUninstallerBytes);
    return path;
  }
  static constexpr char StandInUninstallerBytes[] = "stand-in for the uninstaller";

private:
  std::filesystem::path root_;
};

// The error of a build that fails; "no error" when it succeeds.
inline std::string BuildErrorOf(const Manifest& manifest, const BuildOptions& options) {
  try {
    BuildSetup(manifest, options);
  } catch (const BuildError& error) {
    return error.what();
  }
  return "no error";
}

// Sets an environment variable for a scope (and the time zone from it).
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
    tzset();
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
    tzset();
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// Bytes that compress poorly, so that packed sizes follow plain sizes closely.
inline std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Where a test extracts file data: the bytes, collected.
struct CollectOutput : DataOutput {
  std::string Bytes;
  void Write(const void* buffer, uint32_t count) override { Bytes.append(static_cast<const char*>(buffer), count); }
};

// The reader's host for data that lies in one file: no slices, no progress.
struct SingleFileHost : FileDataHost {
  std::string FindSliceFile(int32_t) override { throw std::logic_error("a single file has no slices"); }
  void DataRead(uint32_t) override {}
  int64_t ProgressMark() override { return 0; }
  void RestoreProgress(int64_t) override {}
};
