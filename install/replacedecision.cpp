/*
 * Decides whether a destination file that already exists stays or gives way to the one being
 * installed. CompareWithExisting reduces versions and time stamps to one of three outcomes without
 * asking the user; KeepExistingFile then applies the replace mode, the user's answers and the
 * read-only check, in that order. The file's contents are not touched here, but its read-only
 * attribute may be cleared through the host.
 */
#include "install/replacedecision.h"

const char* const StepReadingExisting = "Ein Fehler trat während des Lesens der vorhandenen Datei auf.";
const char* const StepChangingAttributes = "Ein Fehler trat während des Änderns von Dateiattributen auf.";

namespace {

enum class Comparison { Keep, Replace, AskNewer };

// Versions are compared as signed 32-bit numbers, the high part first; with equal versions the
// time stamps decide when the entry asks for it.
Comparison CompareWithExisting(const FileRecord& file, ReplaceHost& host) {
  int32_t existingMS = 0, existingLS = 0;
  if (file.ReplaceMode == ReplaceAlways || !(file.FileFlags2 & ff2HasVersion) ||
      !host.ExistingVersion(existingMS, existingLS))
    return Comparison::Replace;
  // For an entry with parts 5 and 10, an existing 5 and 11 is newer, while 4 and 99 is older
  // because the high part decides first.
  if (existingMS > file.VersionMS || (existingMS == file.VersionMS && existingLS > file.VersionLS))
    return Comparison::AskNewer;
  if (existingMS != file.VersionMS || existingLS != file.VersionLS) return Comparison::Replace;  // older
  if (!(file.FileFlags2 & ff2CompareTimeIfSameVersion)) return Comparison::Keep;
  uint64_t existingTime = 0;
  if (!host.ExistingLocalTime(existingTime)) return Comparison::Replace;
  const uint64_t fileTime = static_cast<uint64_t>(file.FileTimeHigh) << 32 | file.FileTimeLow;
  if (existingTime == fileTime) return Comparison::Keep;
  return existingTime > fileTime ? Comparison::AskNewer : Comparison::Replace;
}

}  // namespace

bool KeepExistingFile(const FileRecord& file, ReplaceHost& host, const char** reason) {
  const auto kept = [&](const char* why) {
    if (reason) *reason = why;
    return true;
  };
  if (file.ReplaceMode == ReplaceIfMissing) return kept("nur zu installieren, wenn sie fehlt");
  host.SetStepText(StepReadingExisting);
  switch (CompareWithExisting(file, host)) {
    case Comparison::Keep:
      return kept("gleiche Version");
    case Comparison::AskNewer:
      // ReplaceUnlessNewer keeps the newer file without a question; in other modes a refusal to
      // keep it still leads to the checks below.
      if (file.ReplaceMode == ReplaceUnlessNewer || host.AskKeepNewer()) return kept("die vorhandene ist neuer");
      break;
    case Comparison::Replace:
      break;
  }
  if ((file.FileFlags & ffConfirmReplace) && !host.AskOverwrite()) return kept("Überschreiben abgelehnt");
  // The attribute is read again after each attempt to clear it, so a failed attempt brings the
  // question back.
  while (host.ExistingIsReadOnly()) {
    if (host.AskReadOnlyIgnore()) return kept("schreibgeschützt, übergangen");
    host.SetStepText(StepChangingAttributes);
    host.ClearReadOnly();
  }
  return false;
}
