#include "system/namecode.h"

#include "common/callback.h"
#include "common/errors.h"
#include "common/pathtext.h"

namespace {

// Writes the five characters of the code to out[0..4].
void WriteNameCode(char* out, uint32_t n) {
  static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  for (int i = 4; i >= 0; --i) {
    out[i] = alphabet[n & 31];
    n >>= 5;
  }
}

}  // namespace

std::string NameCode(uint32_t n) {
  std::string code(5, '0');
  WriteNameCode(code.data(), n);
  return code;
}

std::string FindFreeName(const std::string& directory, const std::string& extension, uint32_t start,
                         const Callback<bool(const std::string&)>& taken) {
  // One name whose five code characters are rewritten for each number tried.
  std::string name = AppendBackslash(directory) + "ob-00000" + extension;
  const size_t codePos = name.size() - extension.size() - 5;
  start &= NameCodeCount - 1;
  uint32_t i = start;
  for (;;) {
    i = (i + 1) & (NameCodeCount - 1);
    if (i == start)
      throw Exception("Konnte keine Datei im Zielverzeichnis erstellen, weil bereits zu viele Dateien im Verzeichnis sind");
    WriteNameCode(&name[codePos], i);
    if (!taken(name)) return name;
  }
}
