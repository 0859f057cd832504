// The custom paper sizes on the dialog side. The dialog edits the paper rows of the
// ten user sizes in the working record; they are reset from the driver's defaults,
// stored into the user INI's size sections through the size work fields, and the
// default sizes of a driver package are read from its own sections.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// The default size of a slot the driver INI does not give: A4 portrait, tray 4.
constexpr LONG kDefaultFreeSizeWidth = 9921;    // 210 mm in 1/1200 inch
constexpr LONG kDefaultFreeSizeLength = 14031;  // 297 mm in 1/1200 inch
// The only count of default sizes a driver INI may give.
constexpr int kPackageFreeSizeCount = 10;

// Resets the paper rows of the user sizes to the shipped defaults: the names of
// messages 109 + slot and the size, tray and orientation of the driver INI's
// "FreeSize" n sections, else the defaults above.
void BuildCustomSizeTable(SettingsContext* ctx);
// Writes the custom-size dialog's working size table into the stored custom sizes;
// the settings stay as they were. 1 when done.
int StoreCustomSizeTable(SettingsContext* ctx);
// Loads and stores every user size again; the settings stay as they were.
void RewriteAllCustomSizes(SettingsContext* ctx);
// "FreeSizeCount" of the driver INI's language section when it is 10, else 0.
int ReadPackageFreeSizeCount(SettingsContext* ctx);
// "FreeSizeCount" := `count` in the language section of the user INI.
void WriteFreeSizeCount(SettingsContext* ctx, int count);
// Empties the size work fields and imports `section` of the driver INI into them.
void ImportCustomSizeSection(SettingsContext* ctx, const WCHAR* section);
// ImportCustomSizeSection of "FreeSize" n + language code.
void LoadPackageCustomSize(SettingsContext* ctx, int index);

}  // namespace qvexui
