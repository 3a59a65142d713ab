/*
 * Keeps each FatalError text in one file-local string before throwing, so it outlives the
 * exception.
 */
#include "tests/support/fatal_recorder.h"

#include "common/errors.h"

namespace {
std::string lastText;
}

const std::string& LastFatalText() { return lastText; }
void ClearFatalText() { lastText.clear(); }

void FatalError(const std::string& text) {
  lastText = text;
  throw EAbort();
}
