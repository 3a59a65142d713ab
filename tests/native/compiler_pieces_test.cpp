// Files compressed in pieces on several threads: one ordinary zlib stream that zlib and the
// engine's own reader extract at every level, the same bytes whatever the thread count, and
// smaller at the default level than one zlib stream at zlib's best.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#include <zlib.h>

#include "compiler/piece_deflate.h"
#include "compiler/setup_reader.h"
#include "compiler/verify.h"
#include "compiler_test_support.h"
#include "formats/slices/slice_reader.h"
#include "startup/block.h"

namespace fs = std::filesystem;

namespace {

// Random bytes of period `period`: compressible only through matches back across that distance.
std::string Repeating(size_t size, size_t period, unsigned seed) {
  std::mt19937 random(seed);
  std::string block(period, '\0');
  for (char& c : block) c = static_cast<char>(random());
  std::string bytes;
  while (bytes.size() < size) bytes += block;
  bytes.resize(size);
  return bytes;
}

std::string Inflate(const std::string& stream, size_t size) {
  std::string plain(size, '\0');
  uLongf length = static_cast<uLongf>(size);
  const int result = uncompress(reinterpret_cast<Bytef*>(plain.data()), &length,
                                reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK);
  plain.resize(length);
  return plain;
}

}  // namespace

TEST(Pieces, AnInflaterReadsTheJoinedPiecesAtEveryLevelAndAroundPieceBoundaries) {
  const std::string data = Repeating(2 * DeflatePieceSize + DeflatePieceSize / 2, 5000, 1);
  for (const int level : {0, 1, 6, DefaultCompressionLevel, LibdeflateMaxLevel, MaxCompressionLevel}) {
    // Also sizes whose last piece the highest level gives to the optimal parser, alone or after others.
    for (const size_t size : {size_t{0}, size_t{1}, OptimalParseMinSize, OptimalParseMaxSize, DeflatePieceSize - 1,
                              DeflatePieceSize, DeflatePieceSize + 1, DeflatePieceSize + 20000, data.size()}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(size) + " bytes");
      const std::string plain = data.substr(0, size);
      const std::string stream = DeflateInPieces(plain, level);
      EXPECT_EQ(Inflate(stream, size), plain);
      EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);  // a 32 KiB window: any inflater's default
    }
  }
}

// Real files, as setups carry them: this project's sources and the libraries' it builds, over
// several pieces, with the example's program between them.
std::string RealFiles() {
  std::string bytes;
  for (const char* folder : {"compiler", "third_party/zlib", "third_party/libdeflate/lib", "examples/demo/app"})
    for (const auto& entry : fs::directory_iterator(fs::path(OB_SOURCE_DIR) / folder))
      if (entry.is_regular_file()) bytes += CompilerScratch::Read(entry.path());
  return bytes;
}

TEST(Pieces, SmallerThanOneZlibStreamAtItsBestDespiteThePieces) {
  const std::string plain = RealFiles();
  ASSERT_GT(plain.size(), DeflatePieceSize);
  std::string single(compressBound(static_cast<uLong>(plain.size())), '\0');
  uLongf length = static_cast<uLongf>(single.size());
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(single.data()), &length, reinterpret_cast<const Bytef*>(plain.data()),
                      static_cast<uLong>(plain.size()), 9),
            Z_OK);
  const size_t pieces = DeflateInPieces(plain, DefaultCompressionLevel).size();
  EXPECT_LT(pieces, length);
  EXPECT_LT(DeflateInPieces(plain, LibdeflateMaxLevel).size(), pieces);
}

// The highest level's optimal parser on the files it is for (real text and code of 8 to 128 KiB):
// smaller than libdeflate's best, and still what an inflater reads back.
TEST(Pieces, TheHighestLevelIsSmallerThanLibdeflatesBestOnSmallFiles) {
  // zlib's C sources, which stay as they are, in the order of their names.
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(fs::path(OB_SOURCE_DIR) / "third_party/zlib"))
    if (entry.path().extension() == ".c") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  std::string plain;
  for (const fs::path& source : sources) plain += CompilerScratch::Read(source);
  ASSERT_GT(plain.size(), plain.size() / 3 + OptimalParseMaxSize);
  for (const size_t size : {OptimalParseMinSize, size_t{40000}, OptimalParseMaxSize}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const std::string piece = plain.substr(plain.size() / 3, size);
    const std::string best = DeflateInPieces(piece, MaxCompressionLevel);
    EXPECT_LT(best.size(), DeflateInPieces(piece, LibdeflateMaxLevel).size());
    EXPECT_EQ(Inflate(best, size), piece);
  }
}

TEST(Pieces, TheEnginesReaderExtractsALargeFileBuiltOnSeveralThreadsAndTheBytesDoNotDependOnThem) {
  CompilerScratch scratch;
  const std::string big = Repeating(3 * DeflatePieceSize + 12345, 70000, 3) + Repeating(DeflatePieceSize, 300, 4);
  scratch.Write("src/big.bin", big);
  scratch.Write("src/small.txt", "small");
  for (const int level : {1, DefaultCompressionLevel, LibdeflateMaxLevel, MaxCompressionLevel}) {
  const Manifest manifest = scratch.Parse("[setup]\napp_title = \"P\"\nwith_uninstall = false\n"
                                          "[output]\ncompression_level = " + std::to_string(level) + "\n"
                                          "[[files]]\nsource = \"src/*\"\ndest_dir = \"{app}\"\n");
  std::string previous;
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(threads) + " threads");
    BuildOptions options = scratch.Options("out" + std::to_string(level) + "-" + std::to_string(threads));
    options.Threads = threads;
    options.SingleFileName = "SETUP.DAT";
    const BuildResult result = BuildSetup(manifest, options);
    const fs::path single = options.OutputDir / "SETUP.DAT";
    const VerifyReport report = VerifySetup(LocateSetup(single, result.DataOffset, result.FilesOffset));
    EXPECT_TRUE(report.Faults.empty()) << report.Faults.front();
    EXPECT_EQ(report.FilesChecked, 2u);

    const auto back = ReadSetupUnfiltered(LocateSetup(single, result.DataOffset, result.FilesOffset));
    SourceFile source;
    source.Open(single.string());
    CollectOutput output;
    SingleFileHost host;
    ExtractFileData(back.Data.Entries.Files[0], back.Data.Entries.FileLocations[0],
                    static_cast<int32_t>(result.FilesOffset), source, output, host);
    EXPECT_TRUE(output.Bytes == big);

    const std::string bytes = CompilerScratch::Read(single);
    if (!previous.empty()) {
      EXPECT_TRUE(bytes == previous);
    }
    previous = bytes;
  }
  }
}

// Each piece is read where the size taken at the start puts it: a source that shrinks or grows
// before its pieces are read fails the build instead of shipping data that never existed.
TEST(Pieces, ASourceWhoseSizeChangesFailsTheBuild) {
  CompilerScratch scratch;
  const std::string bytes = Repeating(2 * DeflatePieceSize + 100, 3000, 5);
  for (const size_t changed : {size_t{0}, DeflatePieceSize + 7, bytes.size() - 1, bytes.size() + 1}) {
    SCOPED_TRACE(std::to_string(changed) + " bytes");
    const fs::path source = scratch.Write("src/big.bin", bytes);
    const Manifest manifest = scratch.Parse("[setup]\napp_title = \"P\"\nwith_uninstall = false\n"
                                            "[[files]]\nsource = \"src/big.bin\"\ndest_dir = \"{app}\"\n");
    scratch.Write("src/big.bin", Repeating(changed, 3000, 5));
    EXPECT_NE(BuildErrorOf(manifest, scratch.Options()).find("the source changed while it was compressed"),
              std::string::npos);
  }
}
