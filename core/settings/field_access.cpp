// Typed access by setting id: addresses through the area start words each buffer
// carries, typed reads and writes with their side effects, the value maps between
// field values and model options, texts, and the PendingUpdateWord.

#include "core/settings/field_access.h"

#include <cstring>
#include <iterator>

#include "core/model/computed_items.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/settings/value_types.h"
#include "core/store/message_texts.h"
#include "platform/heap.h"

namespace {

// Reads and writes settings by descriptor: the descriptor's area, looked up in the buffer at hand,
// plus its offset gives the byte address, and its packed type decides how the bytes are converted.
// The settings buffer, the snapshot and the lock defaults share this address path. Writes of
// settings values meet in WriteFieldValue, which stores, marks the field and collects change
// classes in the working record's pending word. The option functions sit on top and translate
// through the field's value map, whose applicable section can depend on the current orientation.
// Buffers still shared with the context template can be read but are not written.
constexpr WORD kNoOption = 0xFFFF;
// Used as a numeric threshold in ClearUpdateFlags: a mask reaches it as soon as one of its top
// four bits is set, while 0x0FFFFFFF stays below.
constexpr DWORD kSavedCopyBits = 0x10000000;

// For these ids, two lock fields can decide the override in OverrideOption instead of the row's
// own condition. Id 13 is dmDefaultSource.
bool IsLockedTraySetting(WORD id) { return id == 13 || id == 941 || id == 344 || id == 348; }

// Address of the field in `buffer`, through the buffer's own start of the field's area.
BYTE* AddressIn(BYTE* buffer, const FieldDescriptor* field) {
    // Taking null for both arguments lets callers pass on a failed descriptor lookup or an absent
    // buffer unchecked: reads then give 0 and writes do nothing.
    if (buffer == nullptr || field == nullptr) return nullptr;
    BYTE* area = GetAreaStart(buffer, GetPackedArea(field->packed));
    return area != nullptr ? area + field->offset : nullptr;
}

// The context's own working record; null while it names the template's, which is
// never written.
WorkingRecord* OwnWorking(const SettingsContext* ctx) {
    // A context still pointing at the template's record counts as having none. Its snapshot and
    // lock default reads give 0 and its update flags are dropped, so contexts sharing that record
    // cannot disturb each other.
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working)
        return nullptr;
    return ctx->working;
}

// Where a write may go: the settings buffer unless it is the template's shared one.
BYTE* WritableAddress(const SettingsContext* ctx, const FieldDescriptor* field) {
    // Only writes are stopped here; GetFieldAddress does not make this test, so the template's
    // settings stay readable.
    if (ctx == nullptr || ctx->settings == GetSettingsContextTemplate().settings) return nullptr;
    return AddressIn(ctx->settings, field);
}

// Goes through OwnWorking, so snapshot writes as well as reads find no buffer while the context
// uses the template's record.
BYTE* SnapshotOf(const SettingsContext* ctx) {
    const WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->snapshot : nullptr;
}

BYTE* LockDefaultsOf(const SettingsContext* ctx) {
    const WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->lockDefaults : nullptr;
}

// A missing address and a stored zero both give 0. A caller that must tell them apart has to look
// at the descriptor or the address.
ULONGLONG ReadAt(const BYTE* value, const FieldDescriptor* field) {
    return value != nullptr ? ReadTypedValue(value, GetPackedType(field->packed)) : 0;
}

// The settings whose value map has a second, landscape section.
bool HasTwoSections(const FieldDescriptor* field) {
    switch (field->id) {
    case kId_qdmNUPType:
    case kId_qdmDuplexType:
    case kId_qdmPunchType:
    case kId_qdmStapleType:
        return true;
    default:
        return false;
    }
}

// The section of the field's value map that applies in the current settings: the
// second one for the settings whose values turn with the sheet.
const ValueMapEntry* MapSection(const SettingsContext* ctx, const FieldDescriptor* field) {
    // Null means that no map applies, and the mapping functions then pass the value or option
    // through unchanged.
    if (field == nullptr || field->side == nullptr || field->side->valueMap == nullptr) return nullptr;
    const ValueMapEntry* map = field->side->valueMap;
    bool second = false;
    switch (field->id) {
    case kId_qdmNUPType:
    case kId_qdmDuplexType:
        // The orientation is read anew on each call, so the same field value can map to another
        // option once dmOrientation has been written.
        second = GetFieldValue(ctx, kId_dmOrientation) == kVal_LANDSCAPE;
        break;
    case kId_qdmPunchType:
    case kId_qdmStapleType:
        second = IsFinisherOrientationSwapped(ctx) != 0;
        break;
    default:
        break;
    }
    // The two sections lie back to back, each closed by an entry with option 0. With three entries
    // in the first section its terminator is at index 3 and the second section starts at index 4.
    // A map of these four settings therefore needs both sections, or the step past the terminator
    // leaves the table.
    if (!second) return map;
    while (map->optionId != 0) ++map;
    return map + 1;
}

// The option the override list puts in place of `option` for setting `id`.
DWORD OverrideOption(const SettingsContext* ctx, WORD id, DWORD option) {
    if (!IsOptionOverrideSetting(id)) return option;
    for (const CustomSizeTrayOption* row = GetCustomSizeTrayOptions(); row->optionId != 0; ++row) {
        // A row without a condition never replaces anything here, though UndoOverrideOption still
        // maps its replacement back.
        if (row->optionId != option || row->conditionId == 0) continue;
        // While the tray lock bit is set, the small paper tray lock alone decides for these ids
        // and the row's own condition is not consulted.
        if (IsLockedTraySetting(id) && GetFieldValue(ctx, kId_qdmLock000InfoBitTray) != 0)
            return GetFieldValue(ctx, kId_qdmLockInfoLockSmallPaperTray) != 0 ? row->replacementId : option;
        // A row whose condition is off does not end the search; a later row for the same option
        // may still apply.
        if (GetFieldValue(ctx, row->conditionId) != 0) return row->replacementId;
    }
    return option;
}

// The option a replacement stands for, for setting `id`.
DWORD UndoOverrideOption(WORD id, DWORD option) {
    if (!IsOptionOverrideSetting(id)) return option;
    // Conditions are ignored on the way back, so a replacement chosen earlier is still understood
    // after its condition was switched off. If two rows share a replacement, the first one wins.
    for (const CustomSizeTrayOption* row = GetCustomSizeTrayOptions(); row->optionId != 0; ++row)
        if (row->replacementId == option) return row->optionId;
    return option;
}

bool IsTextType(UINT type) {
    switch (type) {
    case kTypePassword: case kTypeWideText8: case kTypeText: case kTypeWideText:
    case kTypeIniWide13: case kTypeIniText: case kTypeIniWide:
        return true;
    default:
        return false;
    }
}

// Narrower than IsTextType: the three ini text types are in neither of these two groups, so
// GetFieldText answers "wrong" for them and SetFieldText leaves them cleared.
bool IsAnsiTextType(UINT type) { return type == kTypePassword || type == kTypeText; }
bool IsWideTextType(UINT type) { return type == kTypeWideText8 || type == kTypeWideText; }

// Copies wide `text` into `out` of `capacity` characters, stopping at its terminator;
// a terminator follows when there is room.
void CopyWide(WCHAR* out, size_t capacity, const WCHAR* text) {
    size_t n = 0;
    for (; n < capacity && text[n] != 0; ++n) out[n] = text[n];
    if (n < capacity) out[n] = 0;
}

}  // namespace

// Also gives addresses inside the template's shared settings, so use the result for reading and
// leave storing to the write functions.
BYTE* GetFieldAddress(const SettingsContext* ctx, const FieldDescriptor* field) {
    return ctx != nullptr ? AddressIn(ctx->settings, field) : nullptr;
}

BYTE* GetSnapshotFieldAddress(const SettingsContext* ctx, const FieldDescriptor* field) {
    return AddressIn(SnapshotOf(ctx), field);
}

BYTE* GetLockDefaultFieldAddress(const SettingsContext* ctx, const FieldDescriptor* field) {
    return AddressIn(LockDefaultsOf(ctx), field);
}

// For text and raw types the number is an address inside the live buffer, so a later write to the
// field changes what it points at.
ULONGLONG ReadFieldValue(const SettingsContext* ctx, const FieldDescriptor* field) {
    return ReadAt(GetFieldAddress(ctx, field), field);
}

ULONGLONG ReadSnapshotFieldValue(const SettingsContext* ctx, const FieldDescriptor* field) {
    return ReadAt(GetSnapshotFieldAddress(ctx, field), field);
}

ULONGLONG ReadLockDefaultFieldValue(const SettingsContext* ctx, const FieldDescriptor* field) {
    return ReadAt(GetLockDefaultFieldAddress(ctx, field), field);
}

// The descriptor is handed out even when the lookup fails, as null, which lets a caller tell an
// unknown id from a value of 0.
ULONGLONG GetFieldValue(const SettingsContext* ctx, WORD id, FieldDescriptor** field) {
    FieldDescriptor* d = FindFieldDescriptor(ctx, id);
    if (field != nullptr) *field = d;
    return ReadFieldValue(ctx, d);
}

// The same descriptor serves the snapshot; only the buffer differs, and with it the area start
// that the offset is added to.
ULONGLONG GetSnapshotFieldValue(const SettingsContext* ctx, WORD id, FieldDescriptor** field) {
    FieldDescriptor* d = FindFieldDescriptor(ctx, id);
    if (field != nullptr) *field = d;
    return ReadSnapshotFieldValue(ctx, d);
}

ULONGLONG GetLockDefaultFieldValue(const SettingsContext* ctx, WORD id, FieldDescriptor** field) {
    FieldDescriptor* d = FindFieldDescriptor(ctx, id);
    if (field != nullptr) *field = d;
    return ReadLockDefaultFieldValue(ctx, d);
}

// Nothing is marked unless the field has a writable address. Writing the value already stored
// still counts as a change, since old and new are not compared.
ULONGLONG WriteFieldValue(SettingsContext* ctx, FieldDescriptor* field, ULONGLONG value) {
    BYTE* address = WritableAddress(ctx, field);
    if (address == nullptr) return 0;
    WriteTypedValue(address, GetPackedType(field->packed), GetPackedSize(field->packed), value);
    // Replaces just the write-state bits with 1 and keeps the other flag bits.
    field->flags = (field->flags & ~kWriteStateMask) | 1;
    if (WorkingRecord* w = OwnWorking(ctx)) w->settingsChanged = 1;
    // The nested write ends after one step, because qdmScaleV does not match this test. It runs
    // before this field's own classes are added, so if both carry a low 16-bit code, the one of
    // qdmScaleH remains.
    if (field->id == kId_qdmScaleH && GetFieldValue(ctx, kId_qdmScaleType) == kVal_PAPERSCALE) SetFieldValue(ctx, kId_qdmScaleV, value);
    const DWORD classes = static_cast<DWORD>(field->changeClass & kRefreshClassMask);
    // The zero test is needed: AddUpdateFlags takes 0 as an order to clear the whole word, so a
    // field without change classes would wipe the updates already pending.
    return classes != 0 ? AddUpdateFlags(ctx, classes) : 0;
}

// An unknown id ends as a null descriptor without an address, so nothing is written and the answer
// is 0.
ULONGLONG SetFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value) {
    return WriteFieldValue(ctx, FindFieldDescriptor(ctx, id), value);
}

void WriteSnapshotFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    BYTE* address = AddressIn(SnapshotOf(ctx), field);
    if (address != nullptr)
        WriteTypedValue(address, GetPackedType(field->packed), GetPackedSize(field->packed), value);
}

DWORD MapFieldValueToOption(const SettingsContext* ctx, const FieldDescriptor* field, DWORD value) {
    const ValueMapEntry* entry = MapSection(ctx, field);
    if (entry == nullptr) return value;
    // The first usable entry wins. An entry marked 0xFFFF is passed over rather than ending the
    // search, and the override is applied last, so the answer may be an option that is not in the
    // map.
    for (; entry->optionId != 0; ++entry)
        if (entry->fieldValue == value && entry->optionId != kNoOption)
            return OverrideOption(ctx, static_cast<WORD>(field->id), entry->optionId);
    return value;
}

// An option of the other orientation's half (the model's default of the duplex type
// is a portrait option, asked for while the sheet is landscape) stands for the value
// it has there: the option id itself would be no value of the setting, and a byte
// setting would keep only its low bits.
DWORD MapOptionToFieldValue(const SettingsContext* ctx, const FieldDescriptor* field, DWORD option) {
    const ValueMapEntry* section = MapSection(ctx, field);
    if (section == nullptr) return option;
    // The map holds the original options, so a replacement has to be undone before the search.
    // Just the low 16 bits are compared: 0x00010005 is looked up as 5.
    const WORD wanted = static_cast<WORD>(UndoOverrideOption(static_cast<WORD>(field->id), option));
    for (const ValueMapEntry* entry = section; entry->optionId != 0; ++entry)
        if (entry->optionId == wanted) return entry->fieldValue;
    // Maps of other settings have one section, and walking past their terminator would read beyond
    // the table.
    if (!HasTwoSections(field)) return option;
    const ValueMapEntry* first = field->side->valueMap;
    const ValueMapEntry* other = first;
    // If the applicable section is the first, the other one starts behind its terminator;
    // otherwise the other one is the start of the map itself.
    if (section == first) {
        while (other->optionId != 0) ++other;
        ++other;
    }
    for (; other->optionId != 0; ++other)
        if (other->optionId == wanted) return other->fieldValue;
    return option;
}

// Uses the same match as MapFieldValueToOption: 1 means the value would be translated, 0 that it
// would be passed through as it is.
int IsFieldValueMapped(const SettingsContext* ctx, const FieldDescriptor* field, DWORD value) {
    const ValueMapEntry* entry = MapSection(ctx, field);
    if (entry == nullptr) return 0;
    for (; entry->optionId != 0; ++entry)
        if (entry->fieldValue == value && entry->optionId != kNoOption) return 1;
    return 0;
}

DWORD GetMappedOptionAt(const SettingsContext* ctx, const FieldDescriptor* field, UINT index) {
    const ValueMapEntry* entry = MapSection(ctx, field);
    if (entry == nullptr) return 0;
    for (; entry->optionId != 0; ++entry) {
        if (entry->optionId == kNoOption) continue;
        // The index counts down on usable entries alone. With options 10, 0xFFFF and 12, index 1
        // drops to 0 at the first entry, skips the second and answers 12. Counting up from 0 until
        // the answer is 0 lists the options.
        if (index-- == 0) return OverrideOption(ctx, static_cast<WORD>(field->id), entry->optionId);
    }
    return 0;
}

// The value is cut to 32 bits, which integers and bits fit; this is not meant for text or raw
// fields, whose value is an address.
DWORD GetFieldOptionValue(const SettingsContext* ctx, const FieldDescriptor* field) {
    return MapFieldValueToOption(ctx, field, static_cast<DWORD>(ReadFieldValue(ctx, field)));
}

DWORD GetFieldOptionValueById(const SettingsContext* ctx, WORD id, FieldDescriptor** field) {
    FieldDescriptor* d = FindFieldDescriptor(ctx, id);
    if (field != nullptr) *field = d;
    return GetFieldOptionValue(ctx, d);
}

// The option is translated under the orientation in force at this moment. When orientation and a
// setting that turns with the sheet both change, write the orientation first.
ULONGLONG SetFieldOptionValue(SettingsContext* ctx, FieldDescriptor* field, DWORD option) {
    if (field == nullptr) return 0;
    return WriteFieldValue(ctx, field, MapOptionToFieldValue(ctx, field, option));
}

ULONGLONG SetFieldOptionValueById(SettingsContext* ctx, WORD id, DWORD option) {
    return SetFieldOptionValue(ctx, FindFieldDescriptor(ctx, id), option);
}

// Answers 1 for a stored text, but the result of WriteFieldValue for a number, which is 0 even on
// success when the field has no change classes. So 0 does not prove failure.
ULONGLONG SetFieldFromModelValue(SettingsContext* ctx, WORD id, DWORD value) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return 0;
    const UINT type = GetPackedType(field->packed);
    if (IsTextType(type)) {
        // The value names a string of the resource library.
        WorkingRecord* w = OwnWorking(ctx);
        // The text is loaded into the context's own scratch buffer, so a context still on the
        // template's record cannot take one. Each such call overwrites the previous scratch text.
        if (w == nullptr) return 0;
        LoadMessageText(ctx, value, w->textScratch, static_cast<int>(std::size(w->textScratch)), TRUE);
        return SetFieldText(ctx, field, w->textScratch) != nullptr ? 1 : 0;
    }
    // A typed write would take the number as the address of the field's bytes, so raw types are
    // refused.
    if (type == kTypeRaw9 || type == kTypeRaw) return 0;
    return SetFieldOptionValue(ctx, field, value);
}

BYTE* GetFieldText(const SettingsContext* ctx, const FieldDescriptor* field, WCHAR* destination) {
    BYTE* address = GetFieldAddress(ctx, field);
    if (address == nullptr || destination == nullptr) return nullptr;
    const UINT type = GetPackedType(field->packed);
    const UINT size = GetPackedSize(field->packed);
    // No copy here throws: a text read answers, or fails as a read, never by an exception.
    if (IsAnsiTextType(type)) {
        // Through a terminated copy, so a full field is never read past its end; a
        // field longer than the stack copy (none of the record's is) takes a block.
        char stackText[1024];
        // The strict comparison leaves a byte for the terminator: a field of 1023 bytes fits the
        // stack copy, one of 1024 takes a block of 1025.
        char* text = size < sizeof stackText ? stackText : static_cast<char*>(AllocZeroedBuffer(size + 1));
        if (text == nullptr) {
            destination[0] = 0;
            return nullptr;
        }
        std::memcpy(text, address, size);
        text[size] = 0;
        AnsiToWide(destination, text, static_cast<int>(size));
        if (text != stackText) GlobalFree(text);
    } else if (IsWideTextType(type)) {
        const size_t chars = size / sizeof(WCHAR);
        size_t i = 0;
        for (; i < chars; ++i) {
            // Put together from single bytes, low byte first, so the field may lie at an odd
            // address. The bytes 0x41 and 0x00 give 0x0041.
            destination[i] = static_cast<WCHAR>(address[2 * i] | address[2 * i + 1] << 8);
            if (destination[i] == 0) break;
        }
        // A full field has no terminator of its own, so one is added behind the copy. A 64-byte
        // field holds 32 characters, and destination[32] is then written.
        if (i == chars) destination[chars] = 0;
    } else {
        // Five letters and the terminator use exactly the six characters each destination must
        // have.
        CopyWide(destination, 6, u"wrong");
    }
    return address;
}

BYTE* SetFieldText(SettingsContext* ctx, FieldDescriptor* field, const WCHAR* text) {
    if (ctx == nullptr || field == nullptr || text == nullptr) return nullptr;
    BYTE* address = WritableAddress(ctx, field);
    if (address == nullptr) return nullptr;
    // Must come before the copying, because it zeroes the field. It also brings the marks and
    // change classes of a normal write. `text` must not point into the field itself, or it would
    // be erased before it is read.
    WriteFieldValue(ctx, field, 0);
    const UINT type = GetPackedType(field->packed);
    const UINT size = GetPackedSize(field->packed);
    if (IsAnsiTextType(type)) {
        WideToAnsi(reinterpret_cast<char*>(address), text, static_cast<int>(size));
    } else if (IsWideTextType(type)) {
        const size_t chars = size / sizeof(WCHAR);
        // No terminator is stored: behind a shorter text the zeros from the clearing end it, and a
        // text that fills the field stays without one.
        for (size_t i = 0; i < chars && text[i] != 0; ++i) {
            address[2 * i] = static_cast<BYTE>(text[i]);
            address[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
        }
    }
    return address;
}

void TerminateFieldText(const FieldDescriptor* field, BYTE* value) {
    if (field == nullptr || value == nullptr) return;
    const UINT type = GetPackedType(field->packed);
    const UINT size = GetPackedSize(field->packed);
    if (!IsTextType(type)) return;
    const ValueClass kind = GetValueTypeRow(type)->valueClass;
    const UINT unit = kind == kValueWideText || kind == kValueIniWide ? 2 : 1;
    // The sizes are unsigned, so a 1-byte field with 2-byte characters would make the subtraction
    // below wrap around.
    if (size < unit) return;
    // Rounds down to whole characters first. A wide field of 64 bytes gets zeros at 62 and 63, one
    // of 7 bytes at 4 and 5.
    const UINT last = size / unit * unit - unit;
    for (UINT i = 0; i < unit; ++i) value[last + i] = 0;
}

ULONGLONG WriteFieldText(SettingsContext* ctx, FieldDescriptor* field, const void* text) {
    if (field == nullptr) return 0;
    const UINT type = GetPackedType(field->packed);
    const UINT size = GetPackedSize(field->packed);
    const ValueClass kind = GetValueTypeRow(type)->valueClass;
    const bool wide = kind == kValueWideText || kind == kValueIniWide;
    // Unlike SetFieldText, this accepts the ini text classes too.
    if (!wide && kind != kValueText && kind != kValueIniText) return 0;
    // A field-sized copy that holds the text up to its terminator and zeros behind it,
    // on the stack (a field longer than that, none of the record's, takes a block).
    char stackBlock[1024] = {};
    // The block has to be as large as the field, because the typed write takes the field's full
    // size from it, however short the text is.
    char* block = size <= sizeof stackBlock ? stackBlock : static_cast<char*>(AllocZeroedBuffer(size));
    if (block == nullptr) return 0;
    if (text != nullptr) {
        const BYTE* source = static_cast<const BYTE*>(text);
        const UINT unit = wide ? 2 : 1;
        for (UINT i = 0; i + unit <= size; i += unit) {
            // A wide text ends only where both bytes are zero; 0x0100 has a zero low byte and is
            // copied. Stopping here also keeps the loop from reading past the end of a short
            // source buffer.
            if (source[i] == 0 && (!wide || source[i + 1] == 0)) break;
            block[i] = static_cast<char>(source[i]);
            if (wide) block[i + 1] = static_cast<char>(source[i + 1]);
        }
    }
    const ULONGLONG written = WriteFieldValue(ctx, field, text != nullptr ? reinterpret_cast<ULONGLONG>(block) : 0);
    // Freed only after the write, which reads the field's bytes from this block.
    if (block != stackBlock) GlobalFree(block);
    return written;
}

DWORD AddUpdateFlags(SettingsContext* ctx, DWORD bits) {
    WorkingRecord* w = OwnWorking(ctx);
    if (w == nullptr) return 0;
    if (bits == 0) {
        w->pendingUpdates = 0;
        return 0;
    }
    // The low 16 bits are one code, not separate flags, so the old code is removed first.
    // 0x00020005 with 0x00010003 added gives 0x00030003; a plain OR would mix the codes into 7.
    if (bits & 0xFFFF) w->pendingUpdates &= ~0xFFFFu;
    w->pendingUpdates |= bits;
    return w->pendingUpdates;
}

DWORD GetUpdateFlags(const SettingsContext* ctx) {
    const WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->pendingUpdates : 0;
}

void ClearUpdateFlags(SettingsContext* ctx, DWORD bits) {
    WorkingRecord* w = OwnWorking(ctx);
    if (w == nullptr) return;
    w->pendingUpdates &= ~bits;
    // Once the threshold is reached, all the given bits leave the saved copies, not just the top
    // four.
    if (bits >= kSavedCopyBits)
        for (DWORD& copy : w->snapshots.updateCopies) copy &= ~bits;
}
