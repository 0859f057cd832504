// Debug output of the stand-in: what the driver reports with OutputDebugString
// goes to standard error when QVEX_DEBUG_OUTPUT is set, and is always kept in
// memory so that tests can check what was reported.
#pragma once

#include <string>

#include "platform/wintypes.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

// Test hook: everything reported since the last reset, as UTF-8.
std::string QvexDebugOutput();
void QvexResetDebugOutput();
