// TEMPORARY: the capability and status rows and capability 34's handler, still to
// come. Until then no row exists, so the enable bitmaps stay empty, and the shift
// margins count as settable, so Enable resets nothing.

#include "exclude/drv/pending_tables.h"

const CapsRow* FindCapsRow(DWORD /*id*/) { return nullptr; }
const CapsRow* FindExtendedCapsRow(DWORD /*id*/) { return nullptr; }
const StatusRow* FindStatusRow(DWORD /*id*/) { return nullptr; }

int CapsShiftMargin(SettingsContext* /*ctx*/, DWORD /*id*/, void* /*data*/) { return 1; }
