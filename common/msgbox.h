// The modal message box through which every question and error report goes. While it is open
// every form is disabled and stay-on-top forms are lowered so that they cannot cover it;
// afterwards all of that is undone and the keyboard focus returns where it was.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

enum BoxKind : uint8_t { BoxInformation, BoxQuestion, BoxError, BoxCritical };

// text and caption are zero-terminated; a null or empty caption means the kind's default caption.
// flags are the system's button flags (MB_OK, MB_YESNO | MB_DEFBUTTON2, ...); the kind adds the icon.
// Returns the system's answer code (IDOK, IDYES, ...). The box and its answer go to the run's log.
// In an unattended run no box shows: the answer is unattendedAnswer, or when that is 0 the safe
// answer for the buttons (SafeAnswerFor).
int ModalBox(const char* text, const char* caption, BoxKind kind, uint16_t flags, int unattendedAnswer = 0);
int ModalBoxStr(const std::string& text, const char* caption, BoxKind kind, uint16_t flags,
                int unattendedAnswer = 0);

// One argument of ModalBoxFmt: a text for %s or an integer for %d.
using FormatArg = std::variant<std::string, long long>;

// Formats the text ("%s" text, "%d" integer, "%%" a percent sign) and shows it with ModalBoxStr.
// A placeholder without a fitting argument raises EConvertError before anything is shown.
int ModalBoxFmt(const char* format, std::initializer_list<FormatArg> args, const char* caption,
                BoxKind kind, uint16_t flags);
