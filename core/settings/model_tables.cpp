// Model tables: the constant tables of the printer family and their lookups. The
// rows are data (model_value_lists.inc, model_code_maps.inc, model_size_media.inc);
// this file turns them into the stored forms, checks their counts at compile time and
// holds the small operations over them.

#include "core/settings/model_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"

namespace {

// An inclusive run of values of a value list.
struct ValueRange {
    // Both ends belong to the run, so a single value is written with first equal to last.
    LONG first;
    LONG last;
};

// Expands the runs into exactly N values; a count that does not match the runs
// stops the build.
template <size_t N>
consteval std::array<LONG, N> ExpandRanges(std::initializer_list<ValueRange> ranges) {
    // Runs are expanded in the order given and nothing is sorted or merged. With N = 4, the runs
    // {1, 3} and {7, 7} give 1, 2, 3, 7.
    std::array<LONG, N> out{};
    size_t n = 0;
    for (const ValueRange& r : ranges) {
        // A throw that is reached during constant evaluation is a compile error, which is how the
        // checks in this function stop the build. None of them exists at run time.
        if (r.last < r.first) throw "a value run runs backwards";
        for (LONG v = r.first; v <= r.last; ++v) {
            // Tested before the write, so a list with too many values fails here and not on an
            // index outside the array.
            if (n == N) throw "more values than the stated count";
            out[n++] = v;
        }
    }
    if (n != N) throw "fewer values than the stated count";
    return out;
}

// The value groups, then one copy per row: every setting has its own array.
#define VALUE_GROUP(group, count, ...) constexpr auto group = ExpandRanges<count>({__VA_ARGS__});
// First pass over the list file: the groups and the fixed lists become arrays, while the setting
// rows expand to nothing because their copies need the finished groups.
#define ITEM_VALUE_ROW(id, name, group)
#define FIXED_LIST(index, count, ...) \
    constexpr auto kFixedValues##index = ExpandRanges<count>({__VA_ARGS__});
#include "core/settings/model_value_lists.inc"
#undef VALUE_GROUP
#undef ITEM_VALUE_ROW
#undef FIXED_LIST

// Second pass: just the setting rows count. VALUE_GROUP and FIXED_LIST stay defined as empty after
// it, and the third pass relies on that.
#define VALUE_GROUP(group, count, ...)
// The array name is pasted from the id as the row spells it, so two rows with the same id spelling
// define one name twice and do not build.
#define ITEM_VALUE_ROW(id, name, group) constexpr auto kValuesOf##id = group;
#define FIXED_LIST(index, count, ...)
#include "core/settings/model_value_lists.inc"
#undef ITEM_VALUE_ROW

// Third pass: each setting row becomes a table entry that points at its own array. The count is
// taken from the array, so the two cannot drift apart.
#define ITEM_VALUE_ROW(id, name, group) \
    ItemValueList{id, static_cast<DWORD>(kValuesOf##id.size()), kValuesOf##id.data()},
// The closing row with setting id 0 is what stops the loop in FindItemValueList; a row placed
// behind it would not be found.
constexpr ItemValueList kItemValueLists[] = {
#include "core/settings/model_value_lists.inc"
    ItemValueList{0, 0, nullptr},
};
#undef ITEM_VALUE_ROW
#undef FIXED_LIST
// Ties the list file to the count in the header. Adding a setting row means raising
// kItemValueListCount as well; the 1 is the end row.
static_assert(std::size(kItemValueLists) == kItemValueListCount + 1);

// Fourth pass: now the setting rows are empty and the fixed lists become entries. VALUE_GROUP is
// still the empty form of the second pass.
#define ITEM_VALUE_ROW(id, name, group)
// The index argument only names the array. The position in the table, which GetFixedValueList
// uses, comes from the order of the lines in the list file, so the lines have to stay in index
// order.
#define FIXED_LIST(index, count, ...) \
    ItemValueList{-1, static_cast<DWORD>(kFixedValues##index.size()), kFixedValues##index.data()},
constexpr ItemValueList kFixedValueLists[] = {
#include "core/settings/model_value_lists.inc"
    ItemValueList{0, 0, nullptr},
};
#undef VALUE_GROUP
#undef ITEM_VALUE_ROW
#undef FIXED_LIST
// GetFixedValueLists reports kFixedValueListCount + 1 as the row count, so this check also keeps
// that answer true.
static_assert(std::size(kFixedValueLists) == kFixedValueListCount + 1);

// Device code maps, each ended by a row with target 0.
#define CODE_MAP(table, count, ...)                                        \
    constexpr DeviceCodeRow table[] = {__VA_ARGS__, DeviceCodeRow{0, 0}}; \
    static_assert(std::size(table) == (count) + 1);
// Unlike the code maps, this list has no end row; a reader has to know its length,
// kPunchUnitCodeCount.
#define PUNCH_CODES(count, ...)                          \
    constexpr LONG kPunchUnitCodes[] = {__VA_ARGS__};    \
    static_assert(std::size(kPunchUnitCodes) == (count));
#include "core/settings/model_code_maps.inc"
#undef CODE_MAP
#undef PUNCH_CODES
// CODE_MAP checks a table against the count written beside it in the data file. These two checks
// tie the data to the header's counts, which other code can use.
static_assert(std::size(kOptionCodeItemRows) == kOptionCodeItemCount + 1);
static_assert(std::size(kPunchUnitCodes) == kPunchUnitCodeCount);

// The variable arguments are the limits in the member order of CustomSizeLimit: metric length,
// metric width, inch length, inch width, each with the maximum before the minimum.
#define SIZE_LIMIT(platform, tray, orient, ...) CustomSizeLimit{platform, tray, orient, __VA_ARGS__},
// The data file holds two kinds of rows; the kind that is not wanted in a pass is defined as
// empty.
#define MEDIA_SLOT(slot, option, quot, name, charset)
constexpr CustomSizeLimit kCustomSizeLimits[] = {
#include "core/settings/model_size_media.inc"
    CustomSizeLimit{},
};
#undef SIZE_LIMIT
#undef MEDIA_SLOT
// A new limit row needs kCustomSizeLimitCount raised too.
static_assert(std::size(kCustomSizeLimits) == kCustomSizeLimitCount + 1);

// Second pass over the same file, with the roles swapped: the size rows vanish and the media slots
// remain.
#define SIZE_LIMIT(platform, tray, orient, ...)
#define MEDIA_SLOT(slot, option, quot, name, charset) CustomMediaSlot{slot, option, quot, name, charset},
constexpr CustomMediaSlot kCustomMediaSlots[] = {
#include "core/settings/model_size_media.inc"
    CustomMediaSlot{},
};
#undef SIZE_LIMIT
#undef MEDIA_SLOT
// The slots are counted without the zero row, as in the header.
static_assert(std::size(kCustomMediaSlots) == kCustomMediaSlotCount + 1);

// Lists that this configuration leaves empty: only their end rows.
constexpr CustomSizeTrayOption kCustomSizeTrayOptions[] = {{0, 0, 0}};
// A walk over this list ends on the null table pointer, not on the model key.
constexpr ModelSizeLimit kModelSizeLimits[] = {{0, nullptr}};
// With 0 as its first key, both searches in IsKeyInStandardPaperList end at once and answer 0 for
// whatever key is asked.
constexpr LONG kStandardPaperKeys[] = {0};
// Separator between the Letter/A4 region's keys and the Tabloid/A3 region's keys.
constexpr LONG kStandardPaperSeparator = 1027;

// The model code texts by driver type (non-zero, zero).
constexpr char kModelCodeText[] = "a203150007d02860";
// Same length as the text above, 16 characters; the two differ in the fourth one.
constexpr char kModelCodeTextType0[] = "a202150007d02860";

// The list the queries read: this configuration's, or a test's.
const LONG* gStandardPaperKeys = kStandardPaperKeys;

}  // namespace

const ItemValueList* GetItemValueLists() { return kItemValueLists; }

const ItemValueList* GetFixedValueLists(DWORD* count) {
    // The reported 14 counts the end row, so the highest usable index is the count minus 2.
    if (count != nullptr) *count = kFixedValueListCount + 1;
    return kFixedValueLists;
}

const CustomSizeLimit* GetCustomSizeLimitTable() { return kCustomSizeLimits; }
const CustomSizeTrayOption* GetCustomSizeTrayOptions() { return kCustomSizeTrayOptions; }
const ModelSizeLimit* GetModelSizeLimitList() { return kModelSizeLimits; }
const DeviceCodeRow* GetOptionCodeItemTable(DWORD /*machineId*/) { return kOptionCodeItemRows; }
// The pointer carries no length and the list no end mark; read exactly kPunchUnitCodeCount
// entries.
const LONG* GetPunchUnitCodeList() { return kPunchUnitCodes; }
const DeviceCodeRow* GetTrayFieldCodeMap() { return kTrayFieldCodeRows; }
const DeviceCodeRow* GetTrayOrientCodeMap() { return kTrayOrientCodeRows; }
const DeviceCodeRow* GetTrayPaperCodeMap() { return kTrayPaperCodeRows; }
const DeviceCodeRow* GetTrayMediaCodeMap() { return kTrayMediaCodeRows; }
const DeviceCodeRow* GetTrayLockCodeMap() { return kTrayLockCodeRows; }
const DeviceCodeRow* GetTrayBinCodeMap() { return kTrayBinCodeRows; }
const DeviceCodeRow* GetTrayFieldFallbackMap() { return kTrayFieldFallbackRows; }
const DeviceCodeRow* GetTrayOrientFallbackMap() { return kTrayOrientFallbackRows; }
const DeviceCodeRow* GetTrayPaperFallbackMap() { return kTrayPaperFallbackRows; }
const DeviceCodeRow* GetTrayMediaFallbackMap() { return kTrayMediaFallbackRows; }
const DeviceCodeRow* GetTrayLockFallbackMap() { return kTrayLockFallbackRows; }
const DeviceCodeRow* GetTrayBinFallbackMap() { return kTrayBinFallbackRows; }
const DeviceCodeRow* GetDevicePaperCodeMap() { return kDevicePaperCodeRows; }
const DeviceCodeRow* GetDevicePaperCodeMapRotated() { return kDevicePaperRotatedCodeRows; }
const DeviceCodeRow* GetDeviceMediaCodeMap() { return kDeviceMediaCodeRows; }
const CustomMediaSlot* GetCustomMediaSlotTable() { return kCustomMediaSlots; }
// Answers the list in force, which is the test's one after QvexUseStandardPaperKeys.
const LONG* GetStandardPaperKeyList() { return gStandardPaperKeys; }

// The pointer is kept and the keys are not copied, so the caller's array has to outlive its use
// here.
void QvexUseStandardPaperKeys(const LONG* keys) { gStandardPaperKeys = keys != nullptr ? keys : kStandardPaperKeys; }

const ItemValueList* FindItemValueList(WORD settingId) {
    // Id 0 is the end mark of the table and can never name a setting.
    if (settingId == 0) return nullptr;
    for (const ItemValueList* row = kItemValueLists; row->settingId != 0; ++row) {
        // The row stores a signed 16-bit id and the caller asks with an unsigned one. The cast
        // makes ids from 0x8000 up compare equal as well.
        if (static_cast<WORD>(row->settingId) == settingId) return row;
    }
    return nullptr;
}

int IsValueInValueList(const ItemValueList* row, LONG value) {
    // The null row is the normal answer of FindItemValueList for a setting without a list; null
    // values belong to an end row.
    if (row == nullptr || row->values == nullptr) return 0;
    for (DWORD i = 0; i < row->count; ++i) {
        if (row->values[i] == value) return 1;
    }
    return 0;
}

int IsValueInFieldDomain(WORD settingId, LONG value) {
    // An answer of 0 has two meanings that cannot be told apart here: the value is not listed, or
    // the setting has no list at all.
    return IsValueInValueList(FindItemValueList(settingId), value);
}

const ItemValueList* GetFixedValueList(int index) {
    DWORD count = 0;
    const ItemValueList* lists = GetFixedValueLists(&count);
    // The count of 14 includes the end row, so index 12 is the last list and 13 is refused.
    if (index < 0 || static_cast<DWORD>(index) >= count - 1) return nullptr;
    return &lists[index];
}

int IsValueInFixedList(int index, LONG value) { return IsValueInValueList(GetFixedValueList(index), value); }

int IsListedDeviceOptionCode(LONG code) {
    // Runs over the array itself because the list has no end mark.
    for (LONG listed : kPunchUnitCodes) {
        if (listed == code) return 1;
    }
    return 0;
}

DWORD LookupDeviceCode(const DeviceCodeRow* map, const DeviceCodeRow* fallback, DWORD code) {
    // A map counts as empty when its first row is already the end row. A map that has rows but
    // lacks the code answers 0 even if the fallback knows that code.
    if (map == nullptr || map->target == 0) map = fallback;
    if (map == nullptr) return 0;
    for (const DeviceCodeRow* row = map; row->target != 0; ++row) {
        // The end is recognised by target 0, never by the code, so a row for code 0 can be found.
        // For the same reason 0 is free to mean "no row".
        if (row->code == code) return row->target;
    }
    return 0;
}

int IsKeyInStandardPaperList(SettingsContext* ctx, LONG key) {
    // The region's standard output paper; asking it may raise context event 54.
    const LONG regionPaper = GetStandardOutputPaperSize(ctx);
    const LONG* k = gStandardPaperKeys;
    // 9 and 1 are the Windows paper numbers of A4 and Letter. They select the keys before the
    // separator; any other answer selects those behind it. In the list 9, 1, 1027, 8, 3, 0 the
    // first region tests 9 and 1, the second 8 and 3.
    if (regionPaper == 9 || regionPaper == 1) {
        for (; *k != 0 && *k != kStandardPaperSeparator; ++k) {
            if (*k == key) return 1;
        }
        return 0;
    }
    while (*k != 0 && *k != kStandardPaperSeparator) ++k;
    // The list ended without a separator, so it has no keys for the second region.
    if (*k == 0) return 0;
    // The first step skips the separator itself, so that 1027 is not compared as a key. From here
    // only 0 ends the search.
    for (++k; *k != 0; ++k) {
        if (*k == key) return 1;
    }
    return 0;
}

LPCSTR GetModelCodeText(DWORD driverType) {
    // Only the low byte decides: 0x0100 counts as driver type zero, 0x0101 as non-zero.
    return (driverType & 0xFF) != 0 ? kModelCodeText : kModelCodeTextType0;
}

void StoreModelCodeText(SettingsContext* ctx) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, kId_qdmOther);
    if (field == nullptr) return;
    const LPCSTR text = GetModelCodeText(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDriverType)));
    const UINT size = GetPackedSize(field->packed);
    char* buffer = static_cast<char*>(AllocZeroedBuffer(size));
    if (buffer == nullptr) return;
    // The text is shorter than the field; the zeroed rest terminates it.
    std::memcpy(buffer, text, std::min<size_t>(std::strlen(text), size > 0 ? size - 1 : 0));
    // The field receives the buffer's address as its value. The buffer is freed on the next line,
    // so the field must not be left depending on it.
    SetFieldValue(ctx, kId_qdmOther, reinterpret_cast<ULONGLONG>(buffer));
    GlobalFree(buffer);
}

namespace {

// One finisher's punch variants: which bit a punch code sets and which it clears.
struct PunchVariantRule {
    // The device's punch code; 0 stands for no punch unit.
    LONG code;
    WORD set;
    // Three ids are the other variants of the same finisher, the fourth is the same variant of the
    // other finisher.
    WORD clear[4];
};

// Rules when FinMF is installed: the FIN1 variants, with the matching FIN3 variant
// cleared; the Fin100 rules swap the roles.
constexpr PunchVariantRule kFinMFPunchRules[] = {
    {0, kId_qdmOutputOption2TypeFIN1NoPunch, {kId_qdmOutputOption2TypeFIN1NA, kId_qdmOutputOption2TypeFIN1EU, kId_qdmOutputOption2TypeFIN1NE, kId_qdmOutputOption2TypeFIN3NoPunch}},
    {132, kId_qdmOutputOption2TypeFIN1NA, {kId_qdmOutputOption2TypeFIN1EU, kId_qdmOutputOption2TypeFIN1NE, kId_qdmOutputOption2TypeFIN1NoPunch, kId_qdmOutputOption2TypeFIN3NA}},
    {133, kId_qdmOutputOption2TypeFIN1EU, {kId_qdmOutputOption2TypeFIN1NA, kId_qdmOutputOption2TypeFIN1NE, kId_qdmOutputOption2TypeFIN1NoPunch, kId_qdmOutputOption2TypeFIN3EU}},
    {134, kId_qdmOutputOption2TypeFIN1NE, {kId_qdmOutputOption2TypeFIN1NA, kId_qdmOutputOption2TypeFIN1EU, kId_qdmOutputOption2TypeFIN1NoPunch, kId_qdmOutputOption2TypeFIN3NE}},
};
constexpr PunchVariantRule kFin100PunchRules[] = {
    {0, kId_qdmOutputOption2TypeFIN3NoPunch, {kId_qdmOutputOption2TypeFIN3NA, kId_qdmOutputOption2TypeFIN3EU, kId_qdmOutputOption2TypeFIN3NE, kId_qdmOutputOption2TypeFIN1NoPunch}},
    {132, kId_qdmOutputOption2TypeFIN3NA, {kId_qdmOutputOption2TypeFIN3EU, kId_qdmOutputOption2TypeFIN3NE, kId_qdmOutputOption2TypeFIN3NoPunch, kId_qdmOutputOption2TypeFIN1NA}},
    {133, kId_qdmOutputOption2TypeFIN3EU, {kId_qdmOutputOption2TypeFIN3NA, kId_qdmOutputOption2TypeFIN3NE, kId_qdmOutputOption2TypeFIN3NoPunch, kId_qdmOutputOption2TypeFIN1EU}},
    {134, kId_qdmOutputOption2TypeFIN3NE, {kId_qdmOutputOption2TypeFIN3NA, kId_qdmOutputOption2TypeFIN3EU, kId_qdmOutputOption2TypeFIN3NoPunch, kId_qdmOutputOption2TypeFIN1NE}},
};

// A code without a rule changes nothing, so the variant bits keep what they had. At most one rule
// is applied.
void ApplyPunchRules(const PunchVariantRule (&rules)[4], LONG code, SettingsContext* ctx) {
    for (const PunchVariantRule& rule : rules) {
        if (rule.code != code) continue;
        SetFieldValue(ctx, rule.set, 1);
        for (WORD id : rule.clear) SetFieldValue(ctx, id, 0);
        return;
    }
}

}  // namespace

// Both finisher bits may be on; then the Fin100 rules run last and win. With code 132, the first
// pass sets FIN1NA and clears FIN3NA, the second sets FIN3NA and clears FIN1NA, so FIN3NA alone is
// left of the eight variants.
void ApplyFinisherPunchOption(LONG punchCode, SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_qdmDriverType) != 1) return;
    // Both bits are read before anything is written, so the decision rests on the state the report
    // left behind.
    const bool finMF = GetFieldValue(ctx, kId_qdmOutputOption2TypeFinMF) != 0;
    const bool fin100 = GetFieldValue(ctx, kId_qdmOutputOption2TypeFin100) != 0;
    if (finMF) ApplyPunchRules(kFinMFPunchRules, punchCode, ctx);
    // Cleared whether or not a rule matched, so a second call finds no finisher bit and leaves the
    // variants alone.
    SetFieldValue(ctx, kId_qdmOutputOption2TypeFinMF, 0);
    if (fin100) ApplyPunchRules(kFin100PunchRules, punchCode, ctx);
    SetFieldValue(ctx, kId_qdmOutputOption2TypeFin100, 0);
}

void ApplyOneStepOptionCode(WORD settingId, DWORD code, DWORD* state, SettingsContext* ctx) {
    if (settingId != kId_qdmSourceOptionType1Step || state == nullptr) return;
    // Codes 105 and 30 count alike and only as the first hit of a report. The order of codes does
    // not matter: 105 then 106 writes 1 and then 2, while 106 then 105 writes 2 and stays there.
    if ((code == 105 || code == 30) && *state == 0) {
        SetFieldValue(ctx, kId_qdm1StepOptionNum, 1);
        *state = 1;
    } else if (code == 106 && (*state == 0 || *state == 1)) {
        SetFieldValue(ctx, kId_qdm1StepOptionNum, 2);
        *state = 2;
    }
}

// Kept empty so that the shared code has something to call for each model family.
void ModelResolutionHook(DWORD /*value*/, SettingsContext* /*ctx*/) {}

DWORD GetForcedPrintQuality(const SettingsContext* /*ctx*/) { return 0; }
