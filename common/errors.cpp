/*
 * Turns system error codes and caught exceptions into texts for the user. An input/output error
 * made from a bare code takes its German sentence and number from InOutMessage, while NamingFile
 * builds a new error that keeps the old one's code and puts the file name before its text.
 */
#include "common/errors.h"

#include <new>

Exception::Exception(const char* message) : message_(message) {}

namespace {

// The German text for a system error code of a file operation; the code itself follows it, so
// that a code without a text of its own still says what happened.
const char* InOutText(int code) {
  switch (code) {
    case 2: return "Die Datei wurde nicht gefunden";
    case 3: return "Der Pfad wurde nicht gefunden";
    case 4: return "Es sind zu viele Dateien geöffnet";
    case 5: return "Der Zugriff wurde verweigert";
    case 15: return "Das Laufwerk wurde nicht gefunden";
    case 19: return "Der Datenträger ist schreibgeschützt";
    case 21: return "Das Laufwerk ist nicht bereit";
    case 32: return "Die Datei wird von einem anderen Programm verwendet";
    case 33: return "Ein Teil der Datei ist von einem anderen Programm gesperrt";
    case EInOutError::ReadBeyondEnd: return "Die Datei endet, bevor ihre Daten zu Ende sind: sie ist abgeschnitten oder beschädigt";
    case 80: return "Die Datei existiert bereits";
    case EInOutError::DiskFull: return "Der Datenträger ist voll";
    case 123: return "Der Datei-, Verzeichnis- oder Laufwerksname ist ungültig";
    case 206: return "Der Dateiname oder der Pfad ist zu lang";
    default: return "Ein Ein-/Ausgabefehler ist aufgetreten";
  }
}

}  // namespace

// Code 5 gives "Der Zugriff wurde verweigert (Fehler 5)."
std::string InOutMessage(int code) { return Format("%s (Fehler %d).", InOutText(code), code); }

EInOutError::EInOutError(int code) : Exception(InOutMessage(code)), code_(code) {}

EInOutError NamingFile(const EInOutError& error, const std::string& fileName) {
  return EInOutError(error.Code(), fileName + "\r\n\r\n" + error.Message());
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrows the exception in flight so that the clauses below can sort it by type; with none
    // being handled, this ends the program through std::terminate.
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    // This clause must precede the one for std::exception, its base, or the library's own what()
    // text would be returned.
    return EOutOfMemory().Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}
