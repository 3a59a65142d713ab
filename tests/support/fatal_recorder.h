// Test executables that call code which may end in FatalError link this variant: it records the
// text instead of showing a box, then raises EAbort as the real one does.
#pragma once

#include <string>

// The text of the most recent FatalError, empty when none happened since ClearFatalText.
const std::string& LastFatalText();
void ClearFatalText();
