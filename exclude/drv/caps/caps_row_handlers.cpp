// The capability handlers that serve many rows of one form: flags of a setting's
// model item, option and enabled-value lists, names, the length of a text item and
// the ends of numeric ranges. Each reads the setting its row names in the table.

#include "exclude/drv/caps/caps_row_handlers.h"

#include <cstring>

#include "core/model/computed_items.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/options/capability_getters.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "exclude/drv/caps/caps_builders.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/option_enums.h"

namespace {

// The capabilities whose list is asked only while another capability answers.
struct CapsGate {
    DWORD id;
    DWORD gate;
};
constexpr CapsGate kCapsGates[] = {{kCapsStapleTypeEnabled, kCapsStapleTypeList},
                                   {kCapsPunchTypeEnabled, kCapsPunchTypeList},
                                   {kCapsCornerPositionList, kCapsEdgeCorner},
                                   {kCapsBodyPrintList, kCapsPerfectBind},
                                   {kCapsPerfectBindTrayList, kCapsPerfectBind}};

// False when the row is asked only while a capability answers and that one answers 0:
// a list is of values a status may be given, and a status of a function the printer
// does not offer takes none.
bool GateOpen(SettingsContext* ctx, DWORD id) {
    for (const CapsGate& gate : kCapsGates)
        if (gate.id == id && CallCapsHandler(ctx, gate.gate, nullptr) == 0) return false;
    return true;
}

// The capability text-item row whose item is taken through its dialog control.

// Widths of the names answers by capability.
int NamesWidth(DWORD id) { return id == kCapsMediaTypeLongNames ? 260 : id == kCapsPaperSourceNames ? 24 : 64; }

// The numeric range of the row's setting; false without a numeric item.
bool RowRange(SettingsContext* ctx, DWORD id, LONG* minimum, LONG* maximum) {
    return GetNumericItemRange(ctx, GetCapsRowSetting(id), minimum, maximum) == 1;
}

// The adjustment range row of the row's setting (millimetre pair); false when the
// table has none.
bool AdjustRange(DWORD id, LONG* minimum, LONG* maximum) {
    const WORD setting = GetCapsRowSetting(id);
    for (const AdjustRangeRow* row = GetAdjustRangeTable(); row->id != 0; ++row) {
        if (static_cast<WORD>(row->id) != setting) continue;
        *minimum = row->metricMin;
        *maximum = row->metricMax;
        return true;
    }
    return false;
}

// The code and name getters of a matched-names row.
int PaperSourceCodes(SettingsContext* ctx, WORD* codes, WORD /*id*/) { return ListPaperSourceCodes(ctx, codes); }
int PaperSourceNames(SettingsContext* ctx, WCHAR* names, int width, WORD /*id*/) {
    return ListPaperSourceNames(ctx, names, width);
}

}  // namespace

int CapsAlwaysOne(SettingsContext* /*ctx*/, DWORD /*id*/, void* /*data*/) { return 1; }

int CapsPresentFlag(SettingsContext* ctx, DWORD id, void* /*data*/) { return IsPresent(ctx, GetCapsRowSetting(id)); }

int CapsEnabledFlag(SettingsContext* ctx, DWORD id, void* /*data*/) { return IsEnabled(ctx, GetCapsRowSetting(id)); }

int CapsEnabledUnrestrictedFlag(SettingsContext* ctx, DWORD id, void* /*data*/) {
    return IsSettingSelectable(ctx, GetCapsRowSetting(id), 0, kOfferNotDisabled | kOfferNotRestricted);
}

int CapsUnrestrictedFlag(SettingsContext* ctx, DWORD id, void* /*data*/) {
    return IsSettingSelectable(ctx, GetCapsRowSetting(id), 0, kOfferNotRestricted);
}

int CapsOptionList(SettingsContext* ctx, DWORD id, void* data) {
    if (!GateOpen(ctx, id)) return 0;
    return ListOptionCapsValues(ctx, id, CapsEntries(data), GetCapsRowSetting(id));
}

int CapsMatchedNames(SettingsContext* ctx, DWORD id, void* data) {
    const WORD setting = GetCapsRowSetting(id);
    auto* names = static_cast<char*>(data);
    if (setting == kId_dmDefaultSource)
        return ListOptionCapsNames(ctx, id, names, setting, NamesWidth(id), PaperSourceCodes, PaperSourceNames);
    if (setting == kId_qdmOutPaperSize)
        return ListOptionCapsNames(ctx, id, names, setting, NamesWidth(id), ListPaperSizeCodes, ListPaperSizeNames);
    return ListOptionCapsNames(ctx, id, names, setting, NamesWidth(id), EnumOptionValuesAll, EnumOptionNamesAll);
}

int CapsEnabledValueList(SettingsContext* ctx, DWORD id, void* data) {
    return ListEnabledCapsValues(ctx, id, CapsEntries(data), GetCapsRowSetting(id));
}

int CapsGatedEnabledValues(SettingsContext* ctx, DWORD id, void* data) {
    if (!GateOpen(ctx, id)) return 0;
    const int count = ListEnabledCapsValues(ctx, id, CapsEntries(data), GetCapsRowSetting(id));
    return count == -1 ? 0 : count;
}

int CapsValueMapKeyNames(SettingsContext* ctx, DWORD id, void* data) {
    return ListValueMapNames(ctx, id, static_cast<char*>(data), GetCapsRowSetting(id), 64, 0);
}

int CapsStringItemLength(SettingsContext* ctx, DWORD id, void* /*data*/) {
    const WORD setting = GetCapsRowSetting(id);
    const ModelOffset node =
        id == kCapsJobPasswordLength ? GetEffectiveItemNode(setting, ctx) : GetItemNode(setting, ctx);
    ItemNode item;
    if (!ReadItemNode(ctx, node, &item) || ItemDataLayout(item.uiType) != kItemDataString) return 0;
    StringItemValue value;
    if (!ReadImageRecord(ctx->modelImage, PlainOffset(item.data), &value)) return 0;
    return value.maxLength;
}

int CapsItemMaximumTenthMm(SettingsContext* ctx, DWORD id, void* /*data*/) {
    LONG minimum = 0, maximum = 0;
    return RowRange(ctx, id, &minimum, &maximum) ? LengthInTenthMm(maximum) : -1;
}

int CapsItemMinimumTenthMm(SettingsContext* ctx, DWORD id, void* /*data*/) {
    LONG minimum = 0, maximum = 0;
    return RowRange(ctx, id, &minimum, &maximum) ? LengthInTenthMm(minimum) : -1;
}

int CapsItemMaximumShown(SettingsContext* ctx, DWORD id, void* data) {
    LONG minimum = 0, maximum = 0;
    if (!RowRange(ctx, id, &minimum, &maximum)) return -1;
    return AnswerSignedMagnitude(data, GetFieldInDisplayUnits(ctx, 0, maximum));
}

int CapsItemMinimumShown(SettingsContext* ctx, DWORD id, void* data) {
    LONG minimum = 0, maximum = 0;
    if (!RowRange(ctx, id, &minimum, &maximum)) return -1;
    return AnswerSignedMagnitude(data, GetFieldInDisplayUnits(ctx, 0, minimum));
}

int CapsAdjustMaximumShown(SettingsContext* ctx, DWORD id, void* data) {
    LONG minimum = 0, maximum = 0;
    return AnswerSignedMagnitude(data, AdjustRange(id, &minimum, &maximum) ? GetFieldInDisplayUnits(ctx, 0, maximum) : 0);
}

int CapsAdjustMinimumShown(SettingsContext* ctx, DWORD id, void* data) {
    LONG minimum = 0, maximum = 0;
    return AnswerSignedMagnitude(data, AdjustRange(id, &minimum, &maximum) ? GetFieldInDisplayUnits(ctx, 0, minimum) : 0);
}

int CapsAdjustMaximumTenthMm(SettingsContext* /*ctx*/, DWORD id, void* data) {
    LONG minimum = 0, maximum = 0;
    return AnswerSignedMagnitude(data, AdjustRange(id, &minimum, &maximum) ? LengthInTenthMm(maximum) : 0);
}

int CapsAdjustMinimumTenthMm(SettingsContext* /*ctx*/, DWORD id, void* data) {
    LONG minimum = 0, maximum = 0;
    return AnswerSignedMagnitude(data, AdjustRange(id, &minimum, &maximum) ? LengthInTenthMm(minimum) : 0);
}

// The 16-bit ends are answered zero-extended: sign-extended, the "no value record"
// word 0xFFFF would read as -1, which callers take for no answer.
int CapsItemMaximumWord(SettingsContext* ctx, DWORD id, void* /*data*/) {
    LONG minimum = 0, maximum = 0;
    return RowRange(ctx, id, &minimum, &maximum) ? static_cast<WORD>(maximum) : 0xFFFF;
}

int CapsItemMinimumWord(SettingsContext* ctx, DWORD id, void* /*data*/) {
    LONG minimum = 0, maximum = 0;
    return RowRange(ctx, id, &minimum, &maximum) ? static_cast<WORD>(minimum) : 0xFFFF;
}

int CapsIcmList(SettingsContext* ctx, DWORD id, void* data) {
    const int matching = AskCapsThroughDispatch(ctx, kCapsColorMatching, nullptr);
    if (matching == 0 || matching == -1) return 0;
    const int count = ListEnabledCapsValues(ctx, id, CapsEntries(data), GetCapsRowSetting(id));
    return count == -1 ? 0 : count;
}
