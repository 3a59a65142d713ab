// The character cell height of a font on the screen, from which the drive and directory boxes
// take their item heights.
#pragma once

#include "ui/font.h"

int FontCellHeight(TFont& font);
