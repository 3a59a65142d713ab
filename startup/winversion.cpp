#include "startup/winversion.h"

bool IsNT = false;
uint16_t WindowsVersion = 0;
bool IsWin4 = false;
