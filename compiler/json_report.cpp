/*
 * Each report is put together as one line of JSON text by appending, with no tree of values in
 * between. Head opens the object with the schema and the command, and the report function adds its
 * fields and closes it. Texts and paths pass through JsonQuoted, which expects UTF-8, so setup
 * data in code page 1252 is converted before it gets there.
 */
#include "compiler/json_report.h"

#include <cstdio>

#include "compiler/cp1252.h"
#include "compiler/field_names.h"

namespace {

// Bytes that are no UTF-8 become U+FFFD, so that the output stays valid JSON whatever a message
// or a path holds.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  // The lead byte gives the length: E2 starts three bytes, as in E2 82 AC. C0 and C1 could only
  // begin overlong forms and F5 upwards lies beyond U+10FFFF, so these give 0, as does a stray
  // continuation byte.
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5                   ? 4
                                                                        : 0;
  // Tested before the loop, so that a sequence cut off by the text's end is not read past it.
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

// Without the conversion a code page 1252 byte such as E4 would usually end up as U+FFFD.
std::string Text(const SetupString& field) { return JsonQuoted(Cp1252ToUtf8(field.Text())); }

// u8string gives UTF-8 whatever the platform's own path encoding; its char8_t units are copied
// because JsonQuoted takes char.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return JsonQuoted(std::string(utf8.begin(), utf8.end()));
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  return buffer;
}

// The comma goes before each item but the first, so an empty list gives [].
std::string List(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (size_t i = 0; i < texts.size(); ++i) json += (i ? "," : "") + JsonQuoted(texts[i]);
  return json + "]";
}

// Leaves the object open for the caller to close. The command is inserted unescaped and must
// therefore hold no quote, backslash or control character.
std::string Head(const char* command) {
  return "{\"schema\":" + std::to_string(JsonSchemaVersion) + ",\"command\":\"" + command + "\"";
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      // Copies the whole sequence; characters beyond ASCII stay as UTF-8 and are not escaped.
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

// The warnings printed are those of the parameter; result.Warnings is not read here, so the caller
// passes all that should appear.
std::string BuildJson(const BuildResult& result, const BuildOptions& options, double seconds,
                      const std::vector<std::string>& warnings) {
  std::string json = Head("build") + ",\"ok\":true,\"files\":" + std::to_string(result.FileCount) +
                     ",\"plain_bytes\":" + std::to_string(result.PlainBytes) +
                     ",\"packed_bytes\":" + std::to_string(result.PackedBytes) +
                     ",\"slices\":" + std::to_string(result.SliceCount) + ",\"seconds\":" + Number(seconds) +
                     ",\"outputs\":[";
  for (size_t i = 0; i < result.Outputs.size(); ++i) json += (i ? "," : "") + PathText(result.Outputs[i]);
  // No uninstaller is null rather than an empty string.
  json += "],\"uninstaller\":" + (result.Uninstaller.empty() ? "null" : PathText(result.Uninstaller));
  // The offsets are given only for output in one file; for SETUP.0 with slices both keys remain,
  // with null as their value.
  const bool oneFile = !options.SingleFileName.empty() || !options.ExeName.empty();
  json += ",\"data_offset\":" + (oneFile ? std::to_string(result.DataOffset) : "null") +
          ",\"files_offset\":" + (oneFile ? std::to_string(result.FilesOffset) : "null");
  return json + ",\"warnings\":" + List(warnings) + "}";
}

std::string ListJson(const SetupData& data) {
  const DataHeader& h = data.Header;
  const EntryLists& e = data.Entries;
  // The two privileges names are indexed by the flag test: a set per-user bit picks 1, "user".
  std::string json = Head("list") + ",\"app_title\":" + Text(h.AppTitle) + ",\"app_title_ver\":" + Text(h.AppTitleVer) +
                     ",\"default_app_dir\":" + Text(h.DefaultAppDir) + ",\"default_group\":" + Text(h.DefaultGroup) +
                     ",\"privileges\":\"" + std::string(PrivilegesNames[(h.Flags2 & hf2InstallsPerUser) ? 1 : 0]) + "\"" +
                     ",\"text_bytes\":{\"license\":" + std::to_string(h.LicenseTextSize) +
                     ",\"info_before\":" + std::to_string(h.InfoBeforeTextSize) +
                     ",\"info_after\":" + std::to_string(h.InfoAfterTextSize) + "}";
  json += ",\"entries\":{\"dirs\":" + std::to_string(e.Dirs.size()) + ",\"files\":" + std::to_string(e.Files.size()) +
          ",\"icons\":" + std::to_string(e.Icons.size()) + ",\"ini\":" + std::to_string(e.IniEntries.size()) +
          ",\"registry\":" + std::to_string(e.Registry.size()) +
          ",\"install_delete\":" + std::to_string(e.InstallDeletes.size()) +
          ",\"uninstall_delete\":" + std::to_string(e.UninstallDeletes.size()) +
          ",\"run\":" + std::to_string(e.Runs.size()) + ",\"uninstall_run\":" + std::to_string(e.UninstallRuns.size()) +
          "},\"files\":[";
  for (size_t i = 0; i < e.Files.size(); ++i) {
    const FileRecord& f = e.Files[i];
    json += std::string(i ? "," : "") + "{\"dest_path\":" + Text(f.DestPath) +
            ",\"file_size\":" + std::to_string(f.FileSize) + ",\"packed_size\":" + std::to_string(f.PackedSize) +
            ",\"data_checksum\":" + std::to_string(f.DataChecksum) +
            ",\"uninstaller\":" + ((f.FileFlags & ffIsUninstaller) ? "true" : "false");
    // Locations are matched to files by index. A file without one lacks the three disk keys
    // altogether, instead of having them as null.
    if (i < e.FileLocations.size()) {
      const FileLocationRecord& l = e.FileLocations[i];
      json += ",\"first_disk\":" + std::to_string(l.FirstDisk) + ",\"last_disk\":" + std::to_string(l.LastDisk) +
              ",\"start_offset\":" + std::to_string(l.StartOffset);
    }
    json += "}";
  }
  return json + "]}";
}

std::string VerifyJson(const VerifyReport& report) {
  // The result follows from the fault list alone. A failed check still has this shape, with its
  // counts and faults, and not that of ErrorJson.
  std::string json = Head("verify") + ",\"ok\":" + (report.Faults.empty() ? "true" : "false") +
                     ",\"files_checked\":" + std::to_string(report.FilesChecked) +
                     ",\"bytes_checked\":" + std::to_string(report.BytesChecked) +
                     ",\"slices\":" + std::to_string(report.SliceCount) + ",\"uninstaller_file\":" +
                     (report.UninstallerFile ? std::to_string(report.UninstallerFile) : "null") + ",\"faults\":[";
  for (size_t i = 0; i < report.Faults.size(); ++i)
    json += std::string(i ? "," : "") + "{\"message\":" + JsonQuoted(report.Faults[i].Message) +
            ",\"hint\":" + JsonQuoted(report.Faults[i].Hint) + "}";
  return json + "]}";
}

std::string ErrorJson(const std::string& command, const std::string& message, const std::vector<std::string>& errors,
                      const std::vector<std::string>& warnings) {
  // With no separate errors the message stands in as the only one, so a reader of "errors" finds
  // at least one item.
  return Head(command.c_str()) + ",\"ok\":false,\"error\":" + JsonQuoted(message) +
         ",\"errors\":" + List(errors.empty() ? std::vector<std::string>{message} : errors) +
         ",\"warnings\":" + List(warnings) + "}";
}
