// The code pages the string calls know by number.
#pragma once

#include "platform/win32/types/BaseTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
