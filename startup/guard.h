// The last-resort error handling of startup and exit, before and after the message loop.
#pragma once

#include <string>

// The system's message box without owner window: the text with a full stop appended when it ends
// in a character above ".", caption "Fehler", stop icon, OK.
void ShowErrorMessage(const std::string& text);

// Runs one step of startup or exit. An error is shown with ShowErrorMessage (EAbort silently)
// and reported as false; the caller then ends the program.
bool RunGuarded(void (*step)());
