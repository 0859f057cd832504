// What the bodies behind the printer-interface library's exports share: each export
// passes its arguments unchanged to a body declared beside its definition
// (document_sheets.h, device_sheets.h, device_capabilities.h, devmode_conversion.h,
// document_events.h, printer_events.h) and returns its result unchanged.
#pragma once

#include "platform/compstui.h"
#include "platform/winddiui.h"
#include "platform/winuser.h"
#include "platform/wintypes.h"

// The settings record's size that the document-properties calls answer for a size
// request: the public and private parts.
constexpr LONG kSettingsRecordSize = 1236;
