/*
 * Builds the German sentences for the uninstaller's boxes and its progress window from fixed text
 * and a name or reason. The sentences about an application pass its name through ShownAppName, so
 * that a log without a name still gives a full sentence.
 */
#include "uninstaller/uninsttext.h"

#include "common/errors.h"

namespace {

// True only as long as these texts are shown before the replay: RunUninstallation loads the log
// first and ends when that fails.
constexpr char NothingChanged[] = "Die Deinstallation ist nicht möglich; es wurde nichts verändert.";

}  // namespace

// The header's extern declaration must be seen first; a const at namespace scope would otherwise
// be visible in this file only.
const char* const UninstallCaption = "Deinstallation";

std::string ShownAppName(const std::string& appName) { return appName.empty() ? "die Anwendung" : appName; }

std::string ConfirmUninstallText(const std::string& appName) {
  return Format("Möchten Sie %s und alle zugehörigen Komponenten vollständig entfernen?", ShownAppName(appName).c_str());
}

std::string AlreadyRunningText(const std::string& appName) {
  return Format("Die Deinstallation von %s läuft bereits.", ShownAppName(appName).c_str());
}

std::string RemovingText(const std::string& appName) {
  return Format("Bitte warten Sie, während %s von Ihrem Computer entfernt wird.", ShownAppName(appName).c_str());
}

std::string AllRemovedText(const std::string& appName) {
  return Format("Die Deinstallation von %s ist abgeschlossen. Alle Teile wurden von Ihrem Computer entfernt.",
                ShownAppName(appName).c_str());
}

std::string PartsLeftText(const std::string& appName) {
  return Format("Die Deinstallation von %s ist abgeschlossen, doch einige Teile konnten nicht entfernt werden. "
                "Bitte entfernen Sie diese von Hand.",
                ShownAppName(appName).c_str());
}

std::string LogMissingText(const std::string& logFile) {
  return Format("Die Deinstallationsdatei \"%s\" fehlt.\r\n\r\n%s", logFile.c_str(), NothingChanged);
}

std::string LogUnusableText(const std::string& reason) { return reason + "\r\n\r\n" + NothingChanged; }
