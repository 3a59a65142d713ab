/*
 * Formats the German messages for unusable paths; raising or showing them is left to the caller.
 */
#include "common/widepath.h"

#include "common/errors.h"

std::string PathTooLongText(const std::string& path) {
  // 259 is MAX_PATH (260) less the terminating null.
  return Format("Der Pfad \"%s\" ist zu lang: Setup kann nur Pfade mit höchstens 259 Zeichen verwenden. Bitte "
                "kopieren Sie die Setup-Dateien in ein Verzeichnis mit kürzerem Pfad und starten Setup erneut.",
                path.c_str());
}

// CodePagePath passes the path through ShownPath first, which puts in the "?" that the text
// mentions.
std::string NoShortNameText(const std::string& path) {
  return Format("Der Pfad \"%s\" enthält Zeichen, die Setup nicht verwenden kann (mit \"?\" dargestellt), und das "
                "System kennt für ihn keinen kurzen Namen (8.3). Bitte verwenden Sie ein Verzeichnis, dessen Name "
                "nur Zeichen des Windows-Zeichensatzes enthält.",
                path.c_str());
}
