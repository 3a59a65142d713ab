// What an unusual user enters on the directory and group pages: path tricks, over-long values from
// the command line, characters the code page cannot hold, and typing right on arrival.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/e2e/wizard_fixture.h"

namespace e2e {
namespace {

// Drives a running setup program through its directory and group pages and checks the wording of
// each refusal, and that refused text stays in the edit. The tests go forward with Next and read
// the outcome through NextRefused, where an empty string means that no error box came up and the
// page was accepted. Bad values therefore come first on a page and a good one last, because
// acceptance moves the wizard on. TypeText fills an edit in one go, while TypeChars posts single
// characters and needs a wait before the text is read.
constexpr char SelectDir[] = "Zielverzeichnis auswählen";
constexpr char SelectGroup[] = "Auswahl Programmgruppe";
constexpr char Ready[] = "Bereit zur Installation";

constexpr char DotNames[] = "Der Verzeichnisname darf die Namen \".\" und \"..\" nicht enthalten.";
constexpr char GroupDotNames[] = "Der Programmgruppenname darf die Namen \".\" und \"..\" nicht enthalten.";
constexpr char DriveRoot[] =
    "Setup kann nicht direkt in das Stammverzeichnis eines Laufwerks installieren. Bitte geben Sie ein Verzeichnis "
    "an; zum Beispiel:\r\nC:\\MEINPROG";

// The argument what is the front part of a German compound: "Verzeichnis" gives
// "Verzeichnisnamen", "Programmgruppen" gives "Programmgruppennamen". The argument name is the
// offending part of the path, not the whole path.
std::string TrailingText(const char* what, const char* name) {
  return std::string("Ein Name im ") + what + "namen darf nicht mit einem Punkt oder einem Leerzeichen enden: \r\n\r\n\"" +
         name + "\"";
}

std::string DeviceText(const char* name) {
  return std::string("Der Verzeichnisname darf keinen Gerätenamen wie CON, PRN, AUX, NUL, COM1 bis COM9 oder LPT1 "
                     "bis LPT9 enthalten: \r\n\r\n\"") +
         name + "\"";
}

// The edit's text as the window keeps it, every character as typed.
std::wstring WideText(HWND edit) {
  // Room for 1023 characters and the terminator; longer text would come back cut.
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  // A zero result means that the call failed or the window did not answer within five seconds. The
  // marker text keeps this apart from an empty edit, which succeeds with copied at 0.
  if (!SendMessageTimeoutW(edit, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied))
    return L"<no answer>";
  return std::wstring(text, copied);
}

// Types the characters one by one as the keyboard delivers them after translation: each a posted
// WM_CHAR in UTF-16, which passes through the program's message loop.
bool TypeChars(HWND edit, const std::wstring& chars) {
  // Posting returns before the edit has handled the character, so true means only that the
  // messages are queued. Callers wait with WaitUntil before they compare the text or press Next.
  for (wchar_t c : chars)
    if (!PostMessageW(edit, WM_CHAR, c, 1)) return false;
  return true;
}

class WizardUnusualInput : public WizardTest {
protected:
  // Presses Next; returns the text of the error box that refuses the page (answered with OK), or
  // "" when none appeared.
  std::string NextRefused() {
    // The title is taken before Next, so that the check after the box can tell whether the wizard
    // is still on the same page.
    const std::string page = Title();
    Next();
    const HWND box = WaitForMessageBox(Process().Id(), 3000);
    // An accepted page waits out the full three seconds before this returns. The empty result says
    // nothing about which page follows, so callers check that with ShowsPage.
    if (!box) return "";
    const MessageBoxContent content = ReadMessageBox(box);
    Shot("refused");
    EXPECT_EQ("Error", content.Caption) << content.Text;
    EXPECT_TRUE(Answer(box, IDOK));
    EXPECT_TRUE(ShowsPage(page)) << "refused input left the page";
    return content.Text;
  }
  std::string Refusal(const char* edit, const std::string& typed) {
    EXPECT_TRUE(TypeText(Control(edit), typed));
    return NextRefused();
  }
};

TEST_F(WizardUnusualInput, PathTricksAreRefusedOnBothPages) {
  // A fatal assertion inside a helper ends only that helper; the macro ends the test as well if
  // setup did not start.
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup(), "winxp"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  struct Refused {
    const char* typed;
    std::string message;
  };
  // The expected message quotes just the faulty part, even from the middle of a path:
  // "C:\Programme \Test" is refused for "Programme " with its trailing space. Device names count
  // in lower case, as a folder on the way and with an extension, as in "lpt1.txt". A root with
  // repeated backslashes is still a root.
  const Refused refused[] = {
      {"C:\\.", DotNames},
      {"C:\\..", DotNames},
      {"C:\\a\\..\\b", DotNames},
      {"C:\\Programme\\Test.", TrailingText("Verzeichnis", "Test.")},
      {"C:\\Programme \\Test", TrailingText("Verzeichnis", "Programme ")},
      {"C:\\con", DeviceText("con")},
      {"C:\\nul\\x", DeviceText("nul")},
      {"C:\\lpt1.txt", DeviceText("lpt1.txt")},
      {"c:\\", DriveRoot},
      {"C:\\\\\\\\", DriveRoot},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(r.message, Refusal("DirEdit", r.typed)) << r.typed;
    // The edit must keep the refused text, not a tidied form of it.
    EXPECT_EQ(r.typed, Text("DirEdit")) << r.typed;
  }
  EXPECT_EQ("", Refusal("DirEdit", Scratch() + "Neu"));
  ASSERT_TRUE(ShowsPage(SelectGroup));

  for (const char* typed : {"..\\..\\..\\Windows", ".", ".."}) EXPECT_EQ(GroupDotNames, Refusal("GroupEdit", typed)) << typed;
  EXPECT_EQ(TrailingText("Programmgruppen", "Hello."), Refusal("GroupEdit", "Hello."));
  EXPECT_EQ("", Refusal("GroupEdit", "Hello"));
  EXPECT_TRUE(ShowsPage(Ready));
}

TEST_F(WizardUnusualInput, OverLongCommandLineValuesAreShownAndRefused) {
  // 3 + 297 makes 300 characters, above the limit of 255; the group of 64 is one above its limit
  // of 63.
  const std::string longDir = "C:\\" + std::string(297, 'd');
  const std::string longGroup(64, 'g');
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup(), "winxp", "\"/DIR=" + longDir + "\" /GROUP=" + longGroup));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  ASSERT_TRUE(WaitUntil([&] { return Text("DirEdit") == longDir; }, WaitMs)) << Text("DirEdit").size();
  // NextRefused is called directly, since the value under test came from the command line and
  // typing would replace it.
  EXPECT_EQ("Der Verzeichnisname darf höchstens 255 Zeichen lang sein.", NextRefused());
  EXPECT_EQ(longDir, Text("DirEdit")) << "nothing is cut behind the user's back";

  EXPECT_EQ("", Refusal("DirEdit", Scratch() + "Neu"));
  ASSERT_TRUE(ShowsPage(SelectGroup));
  EXPECT_EQ(longGroup, Text("GroupEdit"));
  EXPECT_EQ("Der Programmgruppenname darf höchstens 63 Zeichen lang sein.", NextRefused());
  EXPECT_EQ(longGroup, Text("GroupEdit"));
  // Dropping one character leaves 63, so the longest permitted name is shown to pass.
  EXPECT_EQ("", Refusal("GroupEdit", longGroup.substr(1)));
  EXPECT_TRUE(ShowsPage(Ready));
}

TEST_F(WizardUnusualInput, CharactersOutsideTheCodePageStayAsTypedAndAreNamed) {
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup(), "winxp"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  const HWND dirEdit = Control("DirEdit");
  struct Case {
    std::wstring typed;
    const char* message;
  };
  // Positions count from 1: in "C:\" plus the character, it stands at place 4. The second case has
  // two unusable characters, and only the first is named.
  const Case cases[] = {
      {L"C:\\\u03A9mega", "Das Zeichen U+03A9 an Stelle 4 des Verzeichnisnamens kann Setup nicht verwenden. Bitte "
                          "ersetzen Sie es."},
      {L"C:\\\u4E2D\u6587\\x", "Das Zeichen U+4E2D an Stelle 4 des Verzeichnisnamens kann Setup nicht verwenden. "
                               "Bitte ersetzen Sie es."},
  };
  for (const Case& c : cases) {
    // The edit is emptied first because posted characters go in at the caret or over the
    // selection, beside whatever text is left.
    ASSERT_TRUE(TypeText(dirEdit, ""));
    ASSERT_TRUE(TypeChars(dirEdit, c.typed));
    ASSERT_TRUE(WaitUntil([&] { return WideText(dirEdit) == c.typed; }, WaitMs)) << "typing changed the text";
    EXPECT_EQ(c.message, NextRefused());
    EXPECT_TRUE(WideText(dirEdit) == c.typed) << "the check changed the text";
  }
  // Characters of the code page go through as typed.
  const std::wstring fresh(Scratch().begin(), Scratch().end());
  ASSERT_TRUE(TypeText(dirEdit, ""));
  ASSERT_TRUE(TypeChars(dirEdit, fresh + L"\u00C4rger\u20AC"));
  ASSERT_TRUE(WaitUntil([&] { return WideText(dirEdit) == fresh + L"\u00C4rger\u20AC"; }, WaitMs));
  EXPECT_EQ("", NextRefused());
  ASSERT_TRUE(ShowsPage(SelectGroup));
  // The byte reading gives Ä as C4 and € as 80, their places in code page 1252. The edit can still
  // be read after its page was left.
  EXPECT_EQ(Scratch() + "\xC4rger\x80", Text("DirEdit"));

  const HWND groupEdit = Control("GroupEdit");
  ASSERT_TRUE(TypeText(groupEdit, ""));
  ASSERT_TRUE(TypeChars(groupEdit, L"Gruppe \u015F"));
  ASSERT_TRUE(WaitUntil([&] { return WideText(groupEdit) == L"Gruppe \u015F"; }, WaitMs));
  // "Gruppe " takes seven places, so the character is at 8.
  EXPECT_EQ("Das Zeichen U+015F an Stelle 8 des Programmgruppennamens kann Setup nicht verwenden. Bitte ersetzen "
            "Sie es.",
            NextRefused());
  EXPECT_TRUE(WideText(groupEdit) == L"Gruppe \u015F");
}

TEST_F(WizardUnusualInput, TypingOnArrivalReplacesTheProposal) {
  ASSERT_NO_FATAL_FAILURE(StartSetup(WizardSetup(), "winxp"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectDir));
  const HWND dirEdit = Control("DirEdit");
  ASSERT_EQ(dirEdit, FocusedControl(Wizard()));
  // The edit is deliberately not emptied here: "XYZ" alone can result only if the proposal was
  // selected on arrival, as otherwise the characters would join it.
  ASSERT_TRUE(TypeChars(dirEdit, L"XYZ"));
  EXPECT_TRUE(WaitUntil([&] { return Text("DirEdit") == "XYZ"; }, WaitMs)) << Text("DirEdit");

  // "XYZ" was only typed, never submitted; a usable directory is needed to reach the group page.
  ASSERT_TRUE(TypeText(dirEdit, Scratch() + "Neu"));
  Next();
  ASSERT_TRUE(ShowsPage(SelectGroup));
  const HWND groupEdit = Control("GroupEdit");
  ASSERT_EQ(groupEdit, FocusedControl(Wizard()));
  ASSERT_TRUE(TypeChars(groupEdit, L"XYZ"));
  EXPECT_TRUE(WaitUntil([&] { return Text("GroupEdit") == "XYZ"; }, WaitMs)) << Text("GroupEdit");
}

}  // namespace
}  // namespace e2e
