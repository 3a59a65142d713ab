// The readable listing of a setup: header, text sizes, and every entry with its fields and
// flags by their manifest names. Texts are shown in UTF-8.
#pragma once

#include <ostream>

#include "startup/setupdata.h"

void ListSetup(const SetupData& data, std::ostream& out);
