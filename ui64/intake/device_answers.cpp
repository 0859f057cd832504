// Device answers of the interface library, over the core's paper rows and its one
// walk of the offered resolutions, which the capability codes share.

#include "ui64/intake/device_answers.h"

#include "core/options/resolution_listing.h"
#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/user_paper_rows.h"
#include "ui64/base/accessors.h"

namespace {

bool IsUserPaperCode(DWORD code) {
    return code == kVal_PAPER256 || code == kVal_CUSTOM || IsFreeSizePaperCode(code);
}

}  // namespace

DWORD GetCustomPaperTray(SettingsContext* ctx, DWORD paperCode, int mode) {
    if (ctx == nullptr || !IsUserPaperCode(paperCode)) return 0;
    const int slot = GetSlotOfPaperCode(ctx, paperCode);
    // The row is filled again before it is read, so the tray comes from the custom size as it is
    // stored now. This happens in every mode, even one that then answers 0.
    FillCustomSizePaperRow(ctx, slot);
    PaperRow row;
    if (!ReadPaperRow(ctx, slot, &row)) return 0;
    // Going through WORD keeps only the low 16 bits, so a negative tray is not sign-extended: -1
    // becomes 65535, not 4294967295.
    const auto tray = static_cast<DWORD>(static_cast<WORD>(row.tray));
    if (mode == 0) return tray;
    if (mode != 1) return 0;
    SetFieldValue(ctx, kId_dmDefaultSource, tray);
    return 1;
}

int IsColorDeviceForRecord(BYTE lockBits, const DEVMODEW* record) {
    if ((GetDmMachineTypeBits(record) & 1) == 0) return 0;
    // The lock bit alone does not make the answer 0: the record itself must also be monochrome,
    // and the build must include the administrator locks.
    if (IsFeatureCompiledIn(nullptr, kFeatureAdminLocks) && (lockBits & 1) != 0 && GetDmColor(record) == kVal_MONO)
        return 0;
    return 1;
}

int ListResolutionPairs(SettingsContext* ctx, DWORD* pairs) {
    OfferedResolution entries[kMaxOfferedResolutions];
    const int count = ListOfferedResolutions(ctx, entries);
    if (pairs != nullptr) {
        for (int i = 0; i < count; ++i) {
            // Pair i fills entries 2i and 2i + 1, so 600x600 and 1200x600 give 600, 600, 1200, 600
            // and an answer of 2.
            pairs[2 * i] = entries[i].xDpi;
            pairs[2 * i + 1] = entries[i].yDpi;
        }
    }
    return count;
}
