#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "common/errors.h"

// Input/output errors speak German and carry the system's error code, also for codes without a
// text of their own; naming the file keeps the code.
TEST(Errors, InOutErrorsSayWhatHappenedInGermanWithTheCode) {
  EXPECT_EQ(EInOutError(EInOutError::ReadBeyondEnd).Message(),
            "Die Datei endet, bevor ihre Daten zu Ende sind: sie ist abgeschnitten oder beschädigt (Fehler 38).");
  EXPECT_EQ(EInOutError(2).Message(), "Die Datei wurde nicht gefunden (Fehler 2).");
  EXPECT_EQ(EInOutError(1234).Message(), "Ein Ein-/Ausgabefehler ist aufgetreten (Fehler 1234).");
  const EInOutError named = NamingFile(EInOutError(5), "C:\\Setup\\SETUP.0");
  EXPECT_EQ(named.Message(), "C:\\Setup\\SETUP.0\r\n\r\nDer Zugriff wurde verweigert (Fehler 5).");
  EXPECT_EQ(named.Code(), 5);
}

// A handler that reports whatever arrived gets the engine's own text, the German out-of-memory
// text for the run-time's allocation failure, a standard error's text, and a fixed text for
// anything else.
TEST(Errors, CurrentExceptionMessageNamesEveryKindOfException) {
  const auto messageOf = [](auto raise) {
    try {
      raise();
    } catch (...) {
      return CurrentExceptionMessage();
    }
    return std::string("nothing raised");
  };
  EXPECT_EQ(messageOf([] { throw EInOutError(2); }), "Die Datei wurde nicht gefunden (Fehler 2).");
  EXPECT_EQ(messageOf([] { throw Exception("Text"); }), "Text");
  EXPECT_EQ(messageOf([] { throw std::bad_alloc(); }), "Out of memory");
  EXPECT_EQ(messageOf([] { throw std::runtime_error("standard"); }), "standard");
  EXPECT_EQ(messageOf([] { throw 42; }), "Unknown exception");
}
