// Push buttons: captions from the button caption table or a two-line record, the
// owner-drawn buttons' sizes and painting, and what a press does: the printer's web
// page for the two address buttons, else the rule check and follow-ups of the
// button's item.
#pragma once

#include "platform/wintypes.h"

// The printer's web address for the browser: "http://" and at most the 64 bytes of
// `address`, which need no terminator, into `out` (at least 72 characters).
void MakePrinterWebAddress(const char* address, WCHAR* out);
