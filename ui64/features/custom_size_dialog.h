// What the dialog engine asks of the custom paper size dialog.
#pragma once

struct SettingsContext;

namespace qvexui {

// Writes the custom-size dialog's working size table into the stored custom sizes.
int StoreCustomSizeTable(SettingsContext* ctx);

}  // namespace qvexui
