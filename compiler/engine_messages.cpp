/*
 * Picks the text for an exception by its dynamic type, going from the particular engine errors to
 * the general Exception and last to what(). The order matters, as the first matching cast decides.
 * Only the Exception branch passes on an engine message, converted from code page 1252.
 */
#include "compiler/engine_messages.h"

#include "common/errors.h"
#include "compiler/cp1252.h"
#include "formats/slices/slice_reader.h"
#include "startup/block.h"

namespace {

// The caller appends the number, so a code that falls to the default can still be told apart: 5
// gives "access denied (error 5)".
std::string InOutText(int code) {
  switch (code) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 5: return "access denied";
    case 32: return "the file is in use by another program";
    case EInOutError::ReadBeyondEnd: return "the file ends before its data does: it is cut short or damaged";
    default: return "input/output error";
  }
}

}  // namespace

std::string EngineErrorText(const std::exception& error) {
  if (const auto* corrupted = dynamic_cast<const ESourceCorrupted*>(&error)) return corrupted->Reason();
  if (const auto* io = dynamic_cast<const EInOutError*>(&error))
    return InOutText(io->Code()) + " (error " + std::to_string(io->Code()) + ")";
  if (dynamic_cast<const EZlibDataError*>(&error)) return "damaged compressed data (a checksum, size or stream does not match)";
  // -5 is zlib's Z_BUF_ERROR, reported when no progress is possible, as when input runs out.
  if (const auto* zlib = dynamic_cast<const EZlibInternalError*>(&error))
    return zlib->Code() == -5 ? "the compressed data ends before its stream does"
                              : "the decompressor failed (zlib error " + std::to_string(zlib->Code()) + ")";
  if (const auto* engine = dynamic_cast<const Exception*>(&error)) return Cp1252ToUtf8(engine->Message());
  return error.what();
}
