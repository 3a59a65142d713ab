/*
 * Shows modal message boxes, or answers them itself in an unattended run, and writes the text to
 * the log, with the answer where there was a choice. ModalBoxStr, ModalBoxFmt and FatalError all
 * end in ModalBox, which picks icon and default caption by kind. While a box is open, a scoped
 * guard keeps the forms disabled and lowered, and its destructor restores them. ModalBoxFmt
 * formats its text first, so a bad placeholder throws before anything is logged or shown.
 */
#include "common/msgbox.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "common/errors.h"
#include "common/runlog.h"
#include "common/switches.h"
#include "ui/application.h"
#include "ui/form.h"

namespace {

struct KindInfo {
  UINT icon;
  const char* caption;
};

// Indexed by BoxKind, so the rows must keep the order of that enumeration.
constexpr KindInfo Kinds[] = {
    {MB_ICONINFORMATION, "Information"},
    {MB_ICONQUESTION, "Confirm"},
    {MB_ICONEXCLAMATION, "Error"},
    {MB_ICONSTOP, "Error"},
};

constexpr UINT PlaceOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// What one box changed, undone when it goes out of scope (also when an exception passes).
// Windows are kept by handle and re-checked before use, because a form may be destroyed while
// the box is open (an event handled inside the box's message loop).
class FormsSetAside {
public:
  // The focus is read before the loop disables any window, as disabling the focused one can take
  // the focus from it.
  FormsSetAside() : focused_(GetFocus()) {
    for (TForm* form : Application.Forms()) {
      if (!form->HandleAllocated()) continue;
      const HWND window = form->Handle();
      // Only windows enabled at this moment are recorded, so a form that was already disabled
      // stays so afterwards.
      if (IsWindowEnabled(window)) {
        disabled_.push_back(window);
        EnableWindow(window, FALSE);
      }
      if (IsWindowVisible(window) && form->FormStyle() == fsStayOnTop) {
        lowered_.push_back(window);
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, PlaceOnly);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, PlaceOnly);
      }
    }
  }

  ~FormsSetAside() {
    for (HWND window : lowered_)
      if (IsWindow(window)) SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, PlaceOnly);
    for (HWND window : disabled_)
      if (IsWindow(window)) EnableWindow(window, TRUE);
    // Comes after the enabling loop because SetFocus fails on a disabled window.
    if (focused_ && IsWindow(focused_)) SetFocus(focused_);
  }

  FormsSetAside(const FormsSetAside&) = delete;
  FormsSetAside& operator=(const FormsSetAside&) = delete;

private:
  HWND focused_;
  std::vector<HWND> disabled_;
  std::vector<HWND> lowered_;
};

[[noreturn]] void BadFormat(const char* format) {
  throw EConvertError(Format("Format '%s' invalid or incompatible with argument", format));
}

// Formats one placeholder at a time with the run-time's formatter, checking each argument's type.
std::string FormatArgs(const char* format, std::initializer_list<FormatArg> args) {
  std::string result;
  auto arg = args.begin();
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      result += *p;
      continue;
    }
    const char* start = p++;
    while (*p && std::strchr("-+ #0123456789.", *p)) ++p;
    if (*p == '%') {
      result += '%';
      continue;
    }
    // The check for a remaining argument must come before arg is dereferenced below.
    if ((*p != 's' && *p != 'd') || arg == args.end()) BadFormat(format);
    const std::string placeholder(start, p + 1);
    if (*p == 's') {
      const auto* text = std::get_if<std::string>(&*arg);
      if (!text) BadFormat(format);
      result += Format(placeholder.c_str(), text->c_str());
    } else {
      const auto* number = std::get_if<long long>(&*arg);
      if (!number) BadFormat(format);
      // The argument is a long long, so the final d becomes lld: "%5d" is passed on as "%5lld".
      result += Format((placeholder.substr(0, placeholder.size() - 1) + "lld").c_str(), *number);
    }
    ++arg;
  }
  return result;
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Abbrechen";
    case IDABORT: return "Abbruch";
    case IDRETRY: return "Wiederholen";
    case IDIGNORE: return "Ignorieren";
    case IDYES: return "Ja";
    case IDNO: return "Nein";
    default: return "?";
  }
}

}  // namespace

int ModalBox(const char* text, const char* caption, BoxKind kind, uint16_t flags, int unattendedAnswer) {
  const KindInfo& info = Kinds[kind];
  if (!caption || !*caption) caption = info.caption;
  RunLog(std::string(caption) + ": " + text);
  int answer;
  if (RunsUnattended()) {
    // The mask strips the default-button bits: MB_YESNO | MB_DEFBUTTON2 is 0x104 and leaves 4,
    // which is MB_YESNO.
    answer = unattendedAnswer ? unattendedAnswer : SafeAnswerFor(flags & MB_TYPEMASK);
  } else {
    FormsSetAside setAside;
    answer = Application.MessageBox(text, caption, info.icon | flags);
  }
  if ((flags & MB_TYPEMASK) != MB_OK) RunLog(std::string("Antwort: ") + AnswerName(answer));
  return answer;
}

int ModalBoxStr(const std::string& text, const char* caption, BoxKind kind, uint16_t flags,
                int unattendedAnswer) {
  return ModalBox(text.c_str(), caption, kind, flags, unattendedAnswer);
}

int ModalBoxFmt(const char* format, std::initializer_list<FormatArg> args, const char* caption,
                BoxKind kind, uint16_t flags) {
  return ModalBoxStr(FormatArgs(format, args), caption, kind, flags);
}

void FatalError(const std::string& text) {
  // The empty caption becomes "Error" in ModalBox; the abort is thrown only once the box has
  // returned.
  ModalBoxStr(text, "", BoxCritical, 0);
  throw EAbort();
}
