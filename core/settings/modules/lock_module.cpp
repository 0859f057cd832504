// Locked-settings module (row 8 of the feature-module table). Inside a preset or
// quality-list file a setting is the key of its field name in the printer's section;
// while a lock is on, the key N + "Lock" keeps the user's own value and N holds the
// locked one. A file "has" a key when reading it gives a non-empty text.

#include "core/settings/modules/lock_module.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_types.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_data_names.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"

namespace {

// Setting ids for which RestoreLockedItem answers without writing a value. Both ends belong to the
// range, so ids 10004 and 10011 are included.
enum : WORD {
    kFirstFontListId = 10004,  // qdmFontTableNum ... qdmInstOptionFont
    kLastFontListId = 10011,
};

// The locked font name is read as at most this many bytes of UTF-16 text.
constexpr DWORD kLockedFontBytes = 260;
// Texts of the list files are read and written with at most this many characters.
constexpr int kListTextLength = 260;

// Command 312: lock information setting <- current setting, raw values. The colour
// lock looks at dmColor: the build feature that would make it qdmColor is off.
constexpr struct {
    WORD target;
    WORD source;
} kCapturedLockValues[] = {
    {kId_wdmLock001Info, kId_dmDefaultSource}, {kId_wdmLock002Info, kId_qdmMediaType},
    {kId_wdmLock003Info, kId_qdmNUPPOSTKind},   {kId_wdmLock006Info, kId_qdmPrnMethod},
    {kId_wdmLock007Info, kId_qdmLockDstResolutionBoth}, {kId_wdmLock008Info, kId_dmColor},
};
// A pair added or dropped above stops the build until this count is changed with it.
static_assert(std::size(kCapturedLockValues) == 6);

// One row per lock: the lock's own setting, then the settings it governs. Shorter lists are
// zero-filled, and ApplyLocksToPresets takes id 0 as the end, so 0 cannot stand for a setting
// here.
constexpr LockGroup kPresetLockGroups[] = {
    {kId_qdmLock000InfoBitTray, {kId_dmDefaultSource}},
    {kId_qdmLock000InfoBitMedia, {kId_qdmMediaType}},
    {kId_qdmLock000InfoBitNupKind, {kId_qdmFuncSelectNup, kId_qdmNUPPOSTKind, kId_qdmNUPType}},
    {kId_qdmLock000InfoBitDuplex, {kId_qdmFuncSelectDuplex, kId_qdmDuplexType}},
    {kId_qdmLock000InfoBitPrintType, {kId_qdmPrnMethod}},
    {kId_qdmLock001InfoBitColor, {kId_dmColor}},
    {kId_qdmLock001InfoBitHeaderFooter,
     {kId_qdmFuncSelectMargin, kId_qdmHFFuncSelectDate, kId_qdmHFDatePosi, kId_qdmHFDateForm, kId_qdmHFFuncSelectPage, kId_qdmHFPageForm,
      kId_qdmHFFuncSelectString, kId_qdmHFStrPosi, kId_qdmHFStrForm, kId_qdmHFString, kId_wdmHFFont, kId_qdmHFFontName, kId_qdmHFFontPoint}},
};
static_assert(std::size(kPresetLockGroups) == kPresetLockGroupCount);

// One stored list file: its path from the user INI and the printer's section in it.
class ListFile {
public:
    // The path is copied because callers pass the text of a temporary string that is gone after
    // the declaration. The section is held by pointer only and must outlive the object.
    ListFile(LPCWSTR path, LPCWSTR section) : path_(path), section_(section) {}
    // The key's text, empty when missing (or when the file cannot be read).
    std::u16string Read(const std::u16string& key) const {
        // Room for 260 characters and a terminator. The zero fill leaves an empty text if nothing
        // is stored.
        WCHAR text[kListTextLength + 1] = {};
        ReadIniString(section_, key.c_str(), u"", text, kListTextLength + 1, path_.c_str());
        return text;
    }
    void Write(const std::u16string& key, const std::u16string& value) const {
        WriteIniString(section_, key.c_str(), value.c_str(), path_.c_str());
    }
    // A null value removes the key itself, whereas Write with an empty string passes an empty
    // text.
    void Delete(const std::u16string& key) const { WriteIniString(section_, key.c_str(), nullptr, path_.c_str()); }

private:
    std::u16string path_;
    LPCWSTR section_;
};

// The 64-bit parameter holds the full range of both LONG and DWORD. The digits and a leading minus
// are plain ASCII, so widening character by character is enough.
std::u16string Decimal(LONGLONG value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The path that list key `key` names in the list section of the user INI; empty
// when missing.
std::u16string ListFilePath(SettingsContext* ctx, LPCWSTR key, LPCWSTR userIni) {
    WCHAR path[kListTextLength + 1] = {};
    ReadIniString(GetPrinterListSection(ctx), key, u"", path, kListTextLength + 1, userIni);
    return path;
}

// The decimal text of a numeric setting's current value, as settings files write it.
std::u16string CurrentValueText(SettingsContext* ctx, FieldDescriptor* field) {
    const UINT type = GetPackedType(field->packed);
    const ULONGLONG value = ReadFieldValue(ctx, field);
    const ValueTypeRow* row = GetValueTypeRow(type);
    // A bit setting is written as 0 or 1, whatever non-zero value the read gave.
    if (row->valueClass == kValueBit) return Decimal(value != 0 ? 1 : 0);
    // The low 32 bits are reinterpreted as signed: 0xFFFFFFFF gives "-1" here, but "4294967295"
    // through the unsigned case below.
    if (row->valueClass == kValueSigned) return Decimal(static_cast<LONG>(static_cast<DWORD>(value)));
    return Decimal(static_cast<DWORD>(value));
}

// The current text of a text setting, at most kListTextLength characters.
std::u16string CurrentText(SettingsContext* ctx, FieldDescriptor* field) {
    // The buffer has one character for each byte of the field plus a terminator, and is never
    // shorter than 261 characters. A long field is therefore fetched whole and cut afterwards.
    std::u16string buffer(std::max<size_t>(GetPackedSize(field->packed) + 1, kListTextLength + 1), u'\0');
    if (GetFieldText(ctx, field, buffer.data()) == nullptr) return {};
    std::u16string text(buffer.c_str());
    if (text.size() > static_cast<size_t>(kListTextLength)) text.resize(kListTextLength);
    return text;
}

// The field name N of a setting and its lock key; false when the setting has none.
bool FieldKeys(SettingsContext* ctx, WORD id, FieldDescriptor** field, std::u16string* name,
               std::u16string* lockKey) {
    *field = FindFieldDescriptor(ctx, id);
    LPCWSTR fieldName = GetFieldName(ctx, id);
    // On this failure `field` has already been set, perhaps to null, while both key texts are left
    // as they were. Callers must test the result before using any of them.
    if (*field == nullptr || fieldName == nullptr || fieldName[0] == 0) return false;
    *name = fieldName;
    *lockKey = *name + kLockSuffix;
    return true;
}

// Writes the horizontal and vertical dots per inch that belong to a combined resolution code, so a
// list's separate keys agree with it. A code without a table row leaves both keys alone.
void WriteDotsPerInch(const ListFile& file, SettingsContext* ctx, DWORD resolution) {
    const ResolutionRow* row = FindResolutionByCode(static_cast<WORD>(resolution));
    if (row == nullptr) return;
    file.Write(GetFieldName(ctx, kId_qdmDstResolutionW), Decimal(row->xDpi));
    file.Write(GetFieldName(ctx, kId_qdmDstResolutionH), Decimal(row->yDpi));
}

// Answers 1 for a command handled here and 0 for one that is not. Item-change commands, both range
// ends included, are taken only while IsDefaultLocked holds; otherwise they get 0.
int LocksCommand(SettingsContext* ctx, WORD code, void*) {
    if (code == kCommandCaptureLockInfo) {
        CaptureLockValues(ctx);
        return 1;
    }
    if (code == kCommandLockedHeaderFooterFont) return LoadLockedHFFont(ctx);
    if (code >= kCommandItemChangedFirst && code <= kCommandItemChangedLast)
        return IsDefaultLocked(ctx) ? RestoreLockedItem(ctx, code) : 0;
    return 0;
}

// The two events rewrite stored list files rather than the settings in the context. Neither looks
// at the event record, and other events get 0.
int LocksEvent(SettingsContext* ctx, DWORD event, void*, void*) {
    if (event == kEventLocksToPresets) {
        ApplyLocksToPresets(ctx);
        return 1;
    }
    if (event == kEventResolutionLockToQualityLists) {
        ApplyResolutionLockToQualityLists(ctx);
        return 1;
    }
    return 0;
}

}  // namespace

constinit const FeatureModule kLocksModuleRow = {0, nullptr, LocksCommand, ModuleDialogNotAnswered, LocksEvent};

// The result points to static storage with kPresetLockGroupCount rows, so the caller must not free
// it.
const LockGroup* GetPresetLockGroups() { return kPresetLockGroups; }

// No target is also a source in the table, so the order of the pairs does not affect the result.
void CaptureLockValues(SettingsContext* ctx) {
    for (const auto& pair : kCapturedLockValues) SetFieldValue(ctx, pair.target, GetFieldValue(ctx, pair.source));
}

// Copies the locked header/footer font name from the printer's data into the font name setting. It
// answers 0 only without a context or when that lock is off; an unreadable value or a missing
// field still gives 1 and leaves the setting unchanged.
int LoadLockedHFFont(SettingsContext* ctx) {
    if (ctx == nullptr || !IsHeaderFooterLocked(ctx)) return 0;
    // 260 bytes are 130 characters, and the array has 131, so the last one is beyond the reach of
    // the read.
    WCHAR name[kLockedFontBytes / sizeof(WCHAR) + 1] = {};
    if (!ReadPrinterDataValue(ctx->printer, name, kLockedFontBytes, kLockedFontValue)) return 1;
    // The stored text need not be terminated: the spare last character stays 0, and
    // the conversion leaves room for the field's terminator.
    FieldDescriptor* field = FindFieldDescriptor(ctx, kId_qdmHFFontName);
    if (field == nullptr) return 1;
    const int fieldBytes = static_cast<int>(GetPackedSize(field->packed));
    std::string ansi(static_cast<size_t>(fieldBytes), '\0');
    // For a 32-byte field at most 31 bytes are converted, so the zero-filled last byte ends the
    // text. A field of one byte or less skips the conversion.
    if (fieldBytes > 1) WideToAnsi(ansi.data(), name, fieldBytes - 1);
    WriteFieldText(ctx, field, ansi.c_str());
    return 1;
}

// Puts the locked default back into the setting that an item command changes. It answers 0 only
// when the command maps to no setting.
int RestoreLockedItem(SettingsContext* ctx, WORD code) {
    const WORD id = FindItemCommandSetting(code);
    if (id == 0) return 0;
    if (id >= kFirstFontListId && id <= kLastFontListId) return 1;
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    // A setting without a lock default keeps its current value, yet the command still counts as
    // answered.
    if (field != nullptr && GetLockDefaultFieldAddress(ctx, field) != nullptr)
        WriteFieldValue(ctx, field, ReadLockDefaultFieldValue(ctx, field));
    return 1;
}

// Brings every preset file in line with the current state of each lock. The lock setting is read
// once per group, so all settings of a group are locked or released together.
void ApplyLocksToPresets(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    const int count = GetPresetCount(ctx);
    LPCWSTR userIni = GetUserIniPath(ctx);
    for (const LockGroup& group : kPresetLockGroups) {
        const DWORD lockOn = GetFieldValue(ctx, group.lockId) != 0 ? 1 : 0;
        for (WORD id : group.settings) {
            if (id == 0) break;
            // The two text settings need string handling and differ on release: the font name gets
            // the user's kept text back, while for the header/footer string only the kept copy is
            // deleted.
            if (id == kId_qdmHFString) ApplyTextLockToPresetFiles(ctx, id, lockOn, 0);
            else if (id == kId_qdmHFFontName) ApplyTextLockToPresetFiles(ctx, id, lockOn, 1);
            else ApplyLockToPresetFiles(ctx, id, lockOn, count, userIni);
        }
    }
}

// Locks or releases one numeric setting in each of the first `count` preset files. With current
// value 4 and N = 2, locking gives N + "Lock" = 2 and N = 4. Locking again at 5 changes only N,
// and releasing then brings back 2 and removes the lock key. The answer is always 1.
int ApplyLockToPresetFiles(SettingsContext* ctx, WORD id, DWORD lockOn, int count, LPCWSTR userIni) {
    FieldDescriptor* field = nullptr;
    std::u16string name, lockKey;
    if (ctx == nullptr || !FieldKeys(ctx, id, &field, &name, &lockKey)) return 1;
    const std::u16string current = CurrentValueText(ctx, field);
    LPCWSTR section = GetPrinterSectionName(ctx);
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        const ListFile file(ListFilePath(ctx, FormatPresetKey(key, i, kPresetKeyPath), userIni).c_str(), section);
        // Both keys are read before anything is written, so the decisions below rest on the file's
        // state at entry.
        const std::u16string value = file.Read(name), kept = file.Read(lockKey);
        if (lockOn) {
            // A preset that does not store this setting is not given one by the lock.
            if (value.empty()) continue;
            // Only the first locking saves the user's value. On a repeat N already holds a locked
            // value, and saving that would lose the user's own.
            if (kept.empty()) file.Write(lockKey, value);
            if (value != current) file.Write(name, current);
        } else if (!kept.empty()) {
            if (kept != current) file.Write(name, kept);
            file.Delete(lockKey);
        }
    }
    return 1;
}

// The text counterpart of ApplyLockToPresetFiles, which finds the preset count and user INI
// itself. While locking, it writes N even in a file that had none. `restore` matters only on
// release: 1 copies the kept text back to N, 0 leaves N as it is.
int ApplyTextLockToPresetFiles(SettingsContext* ctx, WORD id, DWORD lockOn, int restore) {
    FieldDescriptor* field = nullptr;
    std::u16string name, lockKey;
    if (ctx == nullptr || !FieldKeys(ctx, id, &field, &name, &lockKey)) return 1;
    const int count = GetPresetCount(ctx);
    LPCWSTR userIni = GetUserIniPath(ctx);
    LPCWSTR section = GetPrinterSectionName(ctx);
    const std::u16string current = CurrentText(ctx, field);
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        const std::u16string path = ListFilePath(ctx, FormatPresetKey(key, i, kPresetKeyPath), userIni);
        // A list entry without a path names no file, so nothing is read or written for it.
        if (path.empty()) continue;
        const ListFile file(path.c_str(), section);
        const std::u16string kept = file.Read(lockKey);
        if (lockOn) {
            // This must come before the write of N below, which overwrites the user's text.
            if (kept.empty()) file.Write(lockKey, file.Read(name));
            file.Write(name, current);
        } else if (!kept.empty()) {
            if (restore) file.Write(name, kept);
            file.Delete(lockKey);
        }
    }
    return 1;
}

// Tries the combined resolution setting first. Its pass also maintains the width and height keys,
// so the separate passes run only when it answers 0, meaning that a list without the combined key
// was met.
void ApplyResolutionLockToQualityLists(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    const int count = GetQualityListCount(ctx);
    const DWORD lockOn = GetFieldValue(ctx, kId_qdmLock000InfoBitResolution) != 0 ? 1 : 0;
    LPCWSTR userIni = GetUserIniPath(ctx);
    if (ApplyLockToQualityListFiles(ctx, kId_qdmDstResolutionBoth, lockOn, count, userIni) != 0) return;
    ApplyLockToQualityListFiles(ctx, kId_qdmDstResolutionW, lockOn, count, userIni);
    ApplyLockToQualityListFiles(ctx, kId_qdmDstResolutionH, lockOn, count, userIni);
}

// Locks or releases one setting in the quality-list files. The answer is 0 only when the combined
// resolution is asked for and a list lacks it; otherwise it is 1, also for no lists at all.
int ApplyLockToQualityListFiles(SettingsContext* ctx, WORD id, DWORD lockOn, int count, LPCWSTR userIni) {
    FieldDescriptor* field = nullptr;
    std::u16string name, lockKey;
    if (ctx == nullptr || !FieldKeys(ctx, id, &field, &name, &lockKey)) return 1;
    const bool resolution = id == kId_qdmDstResolutionBoth;
    const DWORD currentValue = static_cast<DWORD>(ReadFieldValue(ctx, field));
    const std::u16string current = CurrentValueText(ctx, field);
    const std::u16string dpiKeys[2] = {GetFieldName(ctx, kId_qdmDstResolutionW), GetFieldName(ctx, kId_qdmDstResolutionH)};
    LPCWSTR section = GetPrinterSectionName(ctx);
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        const ListFile file(ListFilePath(ctx, MakeQualityListKey(key, i), userIni).c_str(), section);
        const std::u16string value = file.Read(name), kept = file.Read(lockKey);
        // The loop ends at the first such list. Lists before it keep the changes already made, and
        // later ones are not looked at by this pass.
        if (resolution && value.empty()) return 0;
        // The user's value was kept by an earlier run, so only the locked value is refreshed, and
        // the lock key must not be touched.
        if (lockOn && !kept.empty()) {
            if (!value.empty() && value != current) {
                file.Write(name, current);
                if (resolution) WriteDotsPerInch(file, ctx, currentValue);
            }
        } else if (lockOn) {
            if (value.empty()) continue;
            // Saved even when the value already equals the locked one, so a later run with another
            // locked value still finds what the user had.
            file.Write(lockKey, value);
            if (value == current) continue;
            file.Write(name, current);
            if (!resolution) continue;
            // May be null for a code without a row. The user's dots per inch are then still kept
            // below, but their keys are not given new values.
            const ResolutionRow* row = FindResolutionByCode(static_cast<WORD>(currentValue));
            for (int k = 0; k < 2; ++k) {
                const std::u16string dots = file.Read(dpiKeys[k]);
                // A width or height key that the list does not have is neither kept nor created.
                if (dots.empty()) continue;
                file.Write(dpiKeys[k] + kLockSuffix, dots);
                if (row != nullptr) file.Write(dpiKeys[k], Decimal(k == 0 ? row->xDpi : row->yDpi));
            }
        } else if (!kept.empty()) {
            if (kept != current) {
                file.Write(name, kept);
                // The `resolution` test in the loop condition makes this loop do nothing for a
                // separate width or height pass, which has just restored its own key.
                for (int k = 0; resolution && k < 2; ++k) {
                    const std::u16string keptDots = file.Read(dpiKeys[k] + kLockSuffix);
                    // Without a kept copy, the dots-per-inch key stays as it is.
                    if (keptDots.empty()) continue;
                    file.Write(dpiKeys[k], keptDots);
                    file.Delete(dpiKeys[k] + kLockSuffix);
                }
            }
            file.Delete(lockKey);
        }
    }
    return 1;
}
