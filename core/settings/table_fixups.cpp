// The one-time fix-up of a context's copies of the catalogue and the control lists.
// Binding runs it after the copies were made: it gives settings the refresh groups
// their writes raise, marks the controls whose handlers behave differently, and ties
// together the controls and settings that share one value, list or extra record.
#include "core/settings/table_fixups.h"

#include <cstring>
#include <initializer_list>

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"

namespace {

constexpr ULONGLONG kGroupsPaper = 0x1030000;  // groups 16, 17 and 24
constexpr ULONGLONG kDisplayLength = 0x80000000u;
constexpr ULONGLONG kSignedLength = 0xC0000000u;
constexpr ULONGLONG kGroupPrintType = 0x100000;

struct IdRange {
    WORD first, last;
};
constexpr IdRange kPaperGroupSettings[] = {
    {7, 8},         {13, 13},       {46, 46},       {54, 56},       {58, 58},       {78, 78},
    {91, 91},       {94, 94},       {209, 209},     {513, 513},     {10013, 10014}, {10018, 10018},
    {10020, 10021}, {10023, 10023}, {10047, 10049}, {10056, 10059}, {10062, 10062}, {10066, 10070},
    {10143, 10206}, {10290, 10290},
};
constexpr IdRange kLengthSettings[] = {{96, 99}, {231, 231}, {693, 694}, {706, 709}};
constexpr WORD kSignedLengthSettings[] = {704, 705, 711};

// The stored preset numbers and their options: none selected, then presets 0-15.
const ValueMapEntry kPresetValueMap[18] = {
    {0xFFFFFFFFu, 118, 0}, {0, 119, 0},  {1, 120, 0},  {2, 121, 0},  {3, 122, 0},  {4, 123, 0},
    {5, 124, 0},           {6, 125, 0},  {7, 126, 0},  {8, 127, 0},  {9, 128, 0},  {10, 129, 0},
    {11, 130, 0},          {12, 131, 0}, {13, 132, 0}, {14, 133, 0}, {15, 134, 0}, {0, 0, 0},
};

// Sizes of the private extra records.
constexpr size_t kQualitySampleBytes = 18;
constexpr size_t kPreviewBytes = 30;

DialogControlRow* ControlOf(SettingsContext* ctx, WORD dialogId, WORD controlId) {
    DialogPage* page = FindDialogPage(ctx, dialogId);
    return page != nullptr ? FindControlById(ctx, page, controlId) : nullptr;
}

FieldDescriptor* FieldOf(SettingsContext* ctx, WORD dialogId, WORD controlId) {
    return GetControlBoundField(ControlOf(ctx, dialogId, controlId));
}

// Every control row of every page, in table order.
template <typename Visit>
void ForEachControl(SettingsContext* ctx, Visit visit) {
    DialogPageTable* pages = ctx->dialogPages;
    for (int p = 0; p < pages->count; ++p)
        for (int c = 0; c < pages->pages[p].controlCount; ++c) visit(pages->pages[p], pages->pages[p].controls[c]);
}

bool Listed(WORD id, std::initializer_list<WORD> ids) {
    for (WORD listed : ids)
        if (listed == id) return true;
    return false;
}

// `target` takes the size, area and place of `source`'s value; its type stays.
void ShareStorage(FieldDescriptor* target, const FieldDescriptor* source) {
    if (target == nullptr || source == nullptr || target == source) return;
    constexpr ULONGLONG kTypeBits = 0x3Full << 24;
    target->packed = (target->packed & kTypeBits) | (source->packed & ~kTypeBits);
    target->offset = source->offset;
}

void SetRefreshGroups(SettingsContext* ctx) {
    FieldCatalogue* catalogue = ctx->catalogue;
    for (int i = 0; i < catalogue->count; ++i) catalogue->rows[i].changeClass = 0;
    auto mark = [&](WORD id, ULONGLONG bits) {
        if (FieldDescriptor* field = FindFieldDescriptor(ctx, id)) field->changeClass |= bits;
    };
    for (IdRange r : kPaperGroupSettings)
        for (UINT id = r.first; id <= r.last; ++id) mark(static_cast<WORD>(id), kGroupsPaper);
    for (IdRange r : kLengthSettings)
        for (UINT id = r.first; id <= r.last; ++id) mark(static_cast<WORD>(id), kDisplayLength);
    for (WORD id : kSignedLengthSettings) mark(id, kSignedLength);
    mark(10062, kGroupPrintType);
    mark(10070, kGroupPrintType);
}

void MarkControls(SettingsContext* ctx) {
    const bool noPropertyHelp = GetFieldValue(ctx, kId_qdmPropertyType) == 0;
    const bool locks = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0;
    ForEachControl(ctx, [&](DialogPage& page, DialogControlRow& row) {
        const WORD id = static_cast<WORD>(row.controlId);
        const WORD dialog = static_cast<WORD>(page.dialogId);
        DWORD flags = GetControlFlags(&row);
        if (id == 2032 || id == 2041) flags = 0x100000;
        if (id == 2100) flags = 0x10000;
        if (id == 2102) flags = 0x20000;
        if (id == 2895) flags = 0x1000000;
        if (Listed(id, {2038, 2080, 2097, 2115, 2715, 2923, 3115})) flags |= 0x2000000;
        if (Listed(id, {2263, 2266, 2269, 2272, 2274, 2276, 2322, 2325, 2328, 2344, 2419, 2421, 2470, 2602, 2649,
                        2935, 2953, 2956, 2965, 3031, 3034, 3037}))
            flags |= 0x200000;
        if (id == 2341 || id == 2586) flags |= 0x400000;
        if (Listed(id, {2243, 2423, 2532, 2988, 2996, 2999, 3003, 3006, 3058, 3059, 3107, 3235}) ||
            (id == 2667 && dialog == 1039))
            flags |= 0x800000;
        if (noPropertyHelp && ((dialog == 1025 && id == 2361) || (dialog == 4027 && id == 3085))) flags |= 0x20000000;
        if (Listed(id, {2085, 2087, 2100, 2102, 2895, 2941, 2457})) flags |= 0x8000000;
        if (Listed(id, {2164, 2036, 2078, 2095, 2921, 3112, 2109, 2713, 2134, 2384})) flags |= 0x4000000;
        SetControlFlags(&row, flags);
        if (locks && dialog == 4031 && GetControlWord(&row, kControlLockFieldOffset) != 0)
            SetControlInfoFlags(&row, GetControlInfoFlags(&row) | kControlInfoLocked);
    });
}

// The quality sample's record names controls of its dialog; the private copy names
// their settings, the colour settings standing in for empty entries. The user quality
// sheet's sample shows the same settings.
void FixQualitySample(SettingsContext* ctx, BYTE* block) {
    DialogControlRow* sample = ControlOf(ctx, 1038, 2249);
    const WORD* source = GetControlExtra(sample, 1);
    if (source == nullptr) return;
    WORD words[kQualitySampleBytes / 2];
    std::memcpy(words, source, sizeof(words));
    for (int e = 0; e < 6; ++e) {
        WORD& entry = words[3 + e];
        const FieldDescriptor* field = entry != 0 ? FieldOf(ctx, 1038, entry) : nullptr;
        entry = field != nullptr ? static_cast<WORD>(field->id) : static_cast<WORD>(138 + e);
    }
    std::memcpy(block, words, sizeof(words));
    SetControlExtraRecord(sample, block);
    DialogControlRow* quality = ControlOf(ctx, 1021, 3412);
    if (quality != nullptr && GetControlExtra(quality, 1) != nullptr) SetControlExtraRecord(quality, block);
}

// The preview's record lists symbol keys; the private copy lists their settings,
// entry 2 always the watermark font. Every preview and both preset lists use it.
void FixPreviewRecord(SettingsContext* ctx, BYTE* block) {
    const WORD* source = GetControlExtra(ControlOf(ctx, 1002, 2039), 8);
    if (source == nullptr) return;
    WORD words[kPreviewBytes / 2];
    std::memcpy(words, source, sizeof(words));
    for (int e = 1; e <= 14; ++e) {
        if (words[e] == 0) continue;
        const SymbolRow* symbol = FindSymbolByKey(words[e]);
        words[e] = symbol != nullptr ? static_cast<WORD>(symbol->fieldId) : 0;
    }
    words[2] = kId_wdmWmFontName;
    std::memcpy(block, words, sizeof(words));
    SetControlExtraRecord(ControlOf(ctx, 1001, 2001), block);
    SetControlExtraRecord(ControlOf(ctx, 1007, 2139), block);
    ForEachControl(ctx, [&](DialogPage&, DialogControlRow& row) {
        if (row.controlId == 2039) SetControlExtraRecord(&row, block);
    });
}

void ShareListsAndStorage(SettingsContext* ctx, BYTE* block) {
    for (FieldDescriptor* field : {FindFieldDescriptor(ctx, kId_qdmPresetNo), FieldOf(ctx, 1007, 2139)})
        if (field != nullptr && field->side != nullptr) field->side->valueMap = kPresetValueMap;

    FieldDescriptor* presetName = FieldOf(ctx, 1002, 2036);
    const WORD presetCombos[][2] = {{1003, 2078}, {4016, 2921}, {4030, 3112}, {1005, 2109}, {1042, 2713}, {1004, 2095}};
    for (const auto& c : presetCombos)
        if (DialogControlRow* row = ControlOf(ctx, c[0], c[1])) SetControlBoundField(row, presetName);

    FieldDescriptor* name = FieldOf(ctx, 1007, 2145);
    FieldDescriptor* comment = FieldOf(ctx, 1007, 2146);
    for (FieldDescriptor* field : {name, comment})
        if (field != nullptr) field->flags = (field->flags & ~0xCull) | 0x4;
    // The name edits of the pages show the maintenance dialog's preset name: a bound
    // edit shares its storage, an unbound one is bound to it.
    const WORD nameEdits[][2] = {{1002, 2388}, {1003, 2389}, {1004, 2390}, {4016, 2924},
                                 {4030, 3113}, {1005, 2391}, {1042, 2733}};
    for (const auto& c : nameEdits) {
        DialogControlRow* row = ControlOf(ctx, c[0], c[1]);
        if (FieldDescriptor* own = GetControlBoundField(row)) ShareStorage(own, name);
        else if (row != nullptr) SetControlBoundField(row, name);
    }
    const struct { WORD dialog, control, fromDialog, fromControl; } rebinds[] = {
        {1001, 2408, 1007, 2145}, {1032, 2452, 1007, 2145}, {1032, 2453, 1007, 2146}, {1033, 2455, 1021, 2281},
        {4004, 2385, 4004, 2289}, {1009, 2385, 1009, 2380}, {4004, 2384, 4004, 2290}, {1009, 2384, 1009, 2382},
    };
    for (const auto& r : rebinds) {
        DialogControlRow* row = ControlOf(ctx, r.dialog, r.control);
        DialogControlRow* from = ControlOf(ctx, r.fromDialog, r.fromControl);
        if (row == nullptr || from == nullptr) continue;
        SetControlBoundField(row, GetControlBoundField(from));
        SetControlItemNode(row, GetControlItemNode(from));
    }

    FixQualitySample(ctx, block);
    FixPreviewRecord(ctx, block + kQualitySampleBytes);

    const WORD inchFields[] = {2392, 2393, 2394, 2395}, metricFields[] = {2220, 2221, 2224, 2225};
    for (int i = 0; i < 4; ++i) ShareStorage(FieldOf(ctx, 1017, inchFields[i]), FieldOf(ctx, 1017, metricFields[i]));

    const WORD sharing[][2] = {{977, 92},  {978, 94},   {979, 120},  {980, 121},  {1129, 513}, {1142, 524},
                               {1197, 345}, {1198, 345}, {1199, 349}, {1200, 349}, {1201, 942}, {1202, 942}};
    for (const auto& s : sharing) ShareStorage(FindFieldDescriptor(ctx, s[0]), FindFieldDescriptor(ctx, s[1]));
}

}  // namespace

BOOL FixUpContextTables(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr || ctx->dialogPages == nullptr) return FALSE;
    // The template's pages are shared by every context: never fixed up in place.
    if (ctx->dialogPages == GetSettingsContextTemplate().dialogPages) return FALSE;
    if (ctx->dialogPages->fixUps != nullptr) return TRUE;
    BYTE* block = static_cast<BYTE*>(AllocZeroedBuffer(kQualitySampleBytes + kPreviewBytes));
    if (block == nullptr) return FALSE;
    ctx->dialogPages->fixUps = block;
    SetRefreshGroups(ctx);
    MarkControls(ctx);
    ShareListsAndStorage(ctx, block);
    return TRUE;
}
