// All system helpers of the common module in one include (Windows).
#pragma once

#include "common/params.h"
#include "common/pathtext.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
