// INI access of the core and the paths of its INI files. Each access works on a
// sanitised private copy of the section name, so the caller's text (often the
// working record's printer name) is never changed.

#include "core/store/ini_files.h"

#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_text.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/working_texts.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "platform/profile.h"

namespace {

// A sanitised copy of `section` for one call, in at least 261 characters (longer
// names keep their whole length). Every INI read and write makes one: a name of the
// usual length is copied in place, a longer one into a block. Null text when the
// block cannot be had.
class SectionCopy {
public:
    explicit SectionCopy(LPCWSTR section) {
        const int length = wtext::Length(section);
        int capacity = kSectionNameLength;
        if (length + 1 > kSectionNameLength) {
            capacity = length + 1;
            block_ = static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(capacity) * sizeof(WCHAR)));
            if (block_ == nullptr) return;
            text_ = block_;
        } else {
            for (WCHAR& c : local_) c = 0;
            text_ = local_;
        }
        wtext::CopyN(text_, capacity, section, length);
        SanitiseSectionName(text_);
    }
    ~SectionCopy() {
        if (block_ != nullptr) GlobalFree(block_);
    }
    SectionCopy(const SectionCopy&) = delete;
    SectionCopy& operator=(const SectionCopy&) = delete;
    WCHAR* Text() const { return text_; }

private:
    WCHAR local_[kSectionNameLength];
    WCHAR* block_ = nullptr;
    WCHAR* text_ = nullptr;
};

// Copies at most capacity - 1 characters of the default into the zeroed destination.
DWORD ReadDefault(LPCWSTR defaultValue, LPWSTR destination, DWORD capacity) {
    if (destination == nullptr || capacity == 0) return 0;
    for (DWORD i = 0; i < capacity; ++i) destination[i] = 0;
    return static_cast<DWORD>(wtext::CopyCut(destination, static_cast<int>(capacity), defaultValue));
}

bool HoldsLineBreak(LPCWSTR text) {
    for (const WCHAR* p = text; p != nullptr && *p != 0; ++p)
        if (*p == u'\r' || *p == u'\n') return true;
    return false;
}

// A key or value with a line break, or a key read as a section header, would add
// lines of its own to the file: entries of other keys or sections, or a cut file.
bool IsStorableEntry(LPCWSTR key, LPCWSTR value) {
    if (HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
    return key == nullptr || key[0] != u'[';
}

// The decimal text of `value` (at most 11 characters and the terminator).
void FormatDecimal(int value, WCHAR* text) {
    wtext::FormatSignedDecimal(text, 12, value);
}

}  // namespace

WCHAR* SanitiseSectionName(WCHAR* text) {
    if (text == nullptr) return nullptr;
    const bool win9x = IsWin9xPlatform() != 0;
    for (WCHAR* p = text; *p != 0; ++p) {
        if (win9x && IsDBCSLeadByte(static_cast<BYTE>(*p & 0xFF))) {
            if (p[1] == 0) break;
            ++p;
            continue;
        }
        // A bracket would end the header early and a line break would split it: the
        // name could not be found again.
        if (*p == u'[' || *p == u']' || *p == u'\r' || *p == u'\n') *p = u',';
    }
    return text;
}

int ReadIniInt(LPCWSTR section, LPCWSTR key, int defaultValue, LPCWSTR file) {
    if (!IsDrivePath(file)) return defaultValue;
    FlushIniWriteBatch(file);
    const SectionCopy copy(section);
    if (copy.Text() == nullptr) return defaultValue;
    return static_cast<int>(GetPrivateProfileIntW(copy.Text(), key, defaultValue, file));
}

DWORD ReadIniString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR destination, DWORD capacity,
                    LPCWSTR file) {
    if (!IsDrivePath(file)) return ReadDefault(defaultValue, destination, capacity);
    const SectionCopy copy(section);
    if (copy.Text() == nullptr) return ReadDefault(defaultValue, destination, capacity);
    FlushIniWriteBatch(file);
    return GetPrivateProfileStringW(copy.Text(), key, defaultValue, destination, capacity, file);
}

BOOL IsIniSectionWithoutEntries(LPCWSTR section, LPCWSTR file) {
    if (!IsDrivePath(file)) return FALSE;
    const SectionCopy copy(section);
    if (copy.Text() == nullptr) return FALSE;
    FlushIniWriteBatchOfSection(file, copy.Text());
    // Three units hold no entry and its two terminators: a section with any entry
    // answers more than 0 (its cut length), an empty or missing one 0.
    WCHAR probe[3] = {};
    const DWORD copied = GetPrivateProfileSectionW(copy.Text(), probe, 3, file);
    return copied == 0 ? TRUE : FALSE;
}

BOOL WriteIniString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    if (!IsDrivePath(file) || !IsStorableEntry(key, value)) return FALSE;
    const SectionCopy copy(section);
    if (copy.Text() == nullptr) return FALSE;
    if (KeepBatchedIniWrite(copy.Text(), key, value, file)) return TRUE;
    BOOL written = WritePrivateProfileStringW(copy.Text(), key, value, file);
    // Flush the system's cached copy so other processes read the change at once.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
    return written;
}

int ReadIniStringChecked(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR destination) {
    if (file == nullptr || section == nullptr || key == nullptr || destination == nullptr) return 0;
    return ReadIniString(section, key, u"", destination, MAX_PATH, file) > 0 ? 1 : 0;
}

BOOL WriteIniInt(LPCWSTR file, LPCWSTR section, int value, LPCWSTR key) {
    WCHAR text[12];
    FormatDecimal(value, text);
    return WriteIniString(section, key, text, file);
}

LPWSTR GetUserIniPath(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->modelRecord == nullptr) return nullptr;
    WCHAR* path = ctx->working->userIniPath;
    LPCWSTR name = ctx->modelRecord->slots[kSlotUserIniName].text;
    if (IsDrivePath(name)) {
        if (!wtext::Copy(path, MAX_PATH, name)) path[0] = 0;
        return path;
    }
    int folder = 0;
    if (IsTerminalServicesCached(ctx->printer) && (ctx->working->modeWord & kModeConversionBit) == 0)
        folder = GetContextUserDataFolder(path, MAX_PATH, ctx);
    if (folder == 0) folder = GetSettingsDataFolder(path, MAX_PATH, ctx);
    if (folder == 0 || !wtext::Append(path, MAX_PATH, u"\\") || !wtext::Append(path, MAX_PATH, name)) path[0] = 0;
    return path;
}

LPWSTR GetDriverIniPath(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return nullptr;
    WCHAR* path = DriverIniPathBuffer(ctx);
    LPCWSTR name = ctx->modelRecord->slots[kSlotDriverIniName].text;
    if (IsDrivePath(name)) {
        if (!wtext::Copy(path, kDriverIniPathLength, name)) path[0] = 0;
        return path;
    }
    const WCHAR* folder = GetDriverDirectory(ctx);
    if (folder == nullptr || folder[0] == 0 || !wtext::Copy(path, kDriverIniPathLength, folder) ||
        !wtext::Append(path, kDriverIniPathLength, name))
        path[0] = 0;
    return path;
}

int GetIniFileNameForPrinter(LPWSTR destination, void* /*ignored*/, int kind, HANDLE printer) {
    if (destination == nullptr) return 0;
    WCHAR folder[MAX_PATH];
    int length = kind == 1 ? GetUserDataFolder(folder, MAX_PATH, printer)
                           : GetSettingsDataFolderOfPrinter(folder, MAX_PATH, printer);
    if (length == 0) return 0;
    LPCWSTR name = GetSettingsContextTemplate().modelRecord->slots[kSlotUserIniName].text;
    if (!wtext::Copy(destination, MAX_PATH, folder) || !wtext::Append(destination, MAX_PATH, u"\\") ||
        !wtext::Append(destination, MAX_PATH, name)) {
        destination[0] = 0;
        return 0;
    }
    return 1;
}

LPWSTR ReadModelDatabaseName(SettingsContext* ctx) {
    if (ctx == nullptr) return nullptr;
    WCHAR* name = ModelDatabaseNameBuffer(ctx);
    ReadIniString(GetDriverSectionName(ctx), kKeyModels, u"", name, kModelDatabaseNameLength, GetDriverIniPath(ctx));
    return name[0] != 0 ? name : nullptr;
}

DWORD HasBatchInstallSettingsFile(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    LPCWSTR section = GetPrinterSectionName(ctx);
    if (section == nullptr || section[0] == 0) return 0;
    WCHAR path[MAX_PATH] = {};
    MakeDataFolderPath(path, MAX_PATH, ctx->modelRecord->slots[kSlotUserIniName].text, ctx);
    if (path[0] == 0) return 0;
    auto* value = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (value == nullptr) return 0;
    DWORD length = ReadIniString(section, kKeyBatchInstQst, u"", value, MAX_PATH, path);
    GlobalFree(value);
    return length;
}
