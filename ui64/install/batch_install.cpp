// The administrator's batch install. The batch INI is a shared file of the machine
// that an administrator may have made read-only: its read-only attribute is cleared
// before each write. A key that was processed is removed whether or not its value
// passed its check, so that the same section is never applied twice.

#include "ui64/install/batch_install.h"

#include <algorithm>
#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/default_presets.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/ini_text.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/paths.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "ui64/base/interface_paths.h"
#include "ui64/features/stamp_lists.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/install_options.h"
#include "ui64/install/printer_keys.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/intake/write_back.h"
#include "ui64/modules/default_packages.h"

namespace {

constexpr WCHAR kSetUserCodeKey[] = u"SetUserCode";
constexpr WCHAR kSetUserIdKey[] = u"SetUserID";
constexpr WCHAR kSetOwnerIdKey[] = u"SetOwnerID";
constexpr WCHAR kAuthModeKey[] = u"SetAuthenticationMode";
constexpr WCHAR kAuthSecureModeKey[] = u"SetAuthenticationSecureMode";
constexpr WCHAR kAuthNetworkKeyKey[] = u"SetAuthenticationNetworkKey";
constexpr WCHAR kAuthUserNameKey[] = u"SetAuthenticationUserName";
constexpr WCHAR kDrvInstSetKey[] = u"DrvInstSet";
// Passed as the default of a read, it marks an absent key. A key written with nothing after the
// equals sign reads as an empty text instead, and for several keys that is an order to clear the
// setting.
constexpr WCHAR kUnset[] = u"*";
// Read for an absent "DrvInstSet".
constexpr int kAbsent = 0x7FFF;

// Buffer sizes of the keys (terminator included): one more than the longest valid
// value, so that a longer value is read long enough to fail its check.
constexpr DWORD kUserCodeChars = 9;
// Holds nine characters and the terminator, so a nine-character ID arrives whole and fails the
// limit of 8 instead of being cut down to a valid one.
constexpr DWORD kUserIdChars = 10;
constexpr DWORD kOwnerChars = 18;
// Two characters fit, so a value such as "10" reaches ModeValue with its second character and is
// refused there, not taken for "1".
constexpr DWORD kModeChars = 3;
constexpr DWORD kNetworkKeyChars = 34;
constexpr DWORD kUserNameChars = 130;
constexpr int kMaxUserId = 8;
constexpr int kMaxOwner = 16;
constexpr int kMaxNetworkKey = 32;
constexpr int kMaxUserName = 128;

// Flags of the default-list installers.
constexpr DWORD kListsAdd = 0x1;
constexpr DWORD kListsBatch = 0x100;
// Contains kListsBatch and one bit more. PrepareBatchInstall passes it without kListsAdd, while
// ApplyDefaultLists adds that bit to whatever it is given: flags 0 from RunBatchInstall become
// 0x101.
constexpr DWORD kListsBatchRefresh = 0x102;
// ImportSettingsFile's flags: the package's language section, the custom-size members.
constexpr DWORD kImportPackage = 8;
constexpr DWORD kImportCustomSize = 0x80;
// The setup kind of a connection, which writes no printer data.
constexpr int kSetupConnection = 2;

bool FileExists(const WCHAR* path) {
    return path != nullptr && path[0] != 0 && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}
bool HasText(const WCHAR* text) { return text != nullptr && text[0] != 0; }

// Text of `key`, `unset` when absent.
void ReadKey(const WCHAR* ini, const WCHAR* section, const WCHAR* key, const WCHAR* unset, WCHAR* value,
             DWORD capacity) {
    ReadIniString(section, key, unset, value, capacity, ini);
}
// True for a key that is present, even with an empty value. It suits the keys where empty means
// "clear"; HasValue suits those where empty means "nothing given".
bool IsSetValue(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
    WCHAR value[MAX_PATH] = {};
    ReadKey(ini, section, key, kUnset, value, MAX_PATH);
    return !wtext::EqualNoCase(value, kUnset);
}
bool HasValue(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
    WCHAR value[MAX_PATH] = {};
    ReadKey(ini, section, key, u"", value, MAX_PATH);
    return value[0] != 0;
}

// Writes (null deletes) a key of the batch INI after clearing its read-only attribute.
void WriteBatchKey(const WCHAR* ini, const WCHAR* section, const WCHAR* key, const WCHAR* value) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the read-only bit included, so it must be ruled
    // out before that bit is tested. Otherwise a file that does not exist yet would look
    // read-only.
    const DWORD attributes = GetFileAttributesW(ini);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(ini, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    WriteIniString(section, key, value, ini);
}
void DeleteBatchKey(const WCHAR* ini, const WCHAR* section, const WCHAR* key) {
    WriteBatchKey(ini, section, key, nullptr);
}
void WriteBatchNumber(const WCHAR* ini, const WCHAR* section, const WCHAR* key, int value) {
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    WCHAR text[16];
    wtext::FormatSignedDecimal(text, 16, value);
    WriteBatchKey(ini, section, key, text);
}

// ASCII letters and digits only, at most `limit` characters (an empty text passes).
bool IsAlphanumeric(const WCHAR* text, int limit) {
    // The first other character ends the scan with false, so "abc-1" fails whatever the limit is.
    // The length is compared after the loop, which is why the caller's buffer must hold at least
    // one character more than the limit.
    int length = 0;
    for (; text[length] != 0; ++length) {
        const WCHAR c = text[length];
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!ok) return false;
    }
    return length <= limit;
}

// Bytes of the text in the ANSI code page.
int AnsiLength(const WCHAR* text) {
    // With a length of -1 the call counts the terminator too, so one is taken off the result. In a
    // double-byte code page nine characters can need 18 bytes, which is why a character count
    // would not do for a field measured in bytes.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    return bytes > 0 ? bytes - 1 : 0;
}

// A non-empty code of digits only after conversion to the ANSI code page (9 bytes).
bool IsDigitCode(const WCHAR* code) {
    // The zeroed buffer gives an empty text when the conversion yields nothing, and that is
    // refused. The loop stops at the buffer's end as well as at the terminator.
    char ansi[kUserCodeChars] = {};
    WideToAnsi(ansi, code, static_cast<int>(kUserCodeChars));
    if (ansi[0] == 0) return false;
    for (size_t i = 0; i < kUserCodeChars && ansi[i] != 0; ++i)
        if (ansi[i] < '0' || ansi[i] > '9') return false;
    return true;
}

void SetText(SettingsContext* ctx, WORD id, const WCHAR* text) {
    SetFieldText(ctx, FindFieldDescriptor(ctx, id), text);
}
void GetText(SettingsContext* ctx, WORD id, WCHAR* text) {
    // Emptied first, so the caller holds a terminated text even if the read writes nothing. No
    // size is passed on: the buffer must be large enough for the field, as the members of
    // SavedIdentity are.
    text[0] = 0;
    GetFieldText(ctx, FindFieldDescriptor(ctx, id), text);
}

// Stores qdmLogCodeUse and qdmLogCode where the printer keeps them.
void StoreUserCodeFields(SettingsContext* ctx) {
    SaveField(ctx->printer, ctx, FindFieldDescriptor(ctx, kId_qdmLogCodeUse), nullptr);
    SaveField(ctx->printer, ctx, FindFieldDescriptor(ctx, kId_qdmLogCode), nullptr);
}

// Sends the masked kinds to the job-control library and stores their items.
void SaveJobControlKinds(SettingsContext* ctx, DWORD mask) {
    // Both calls work from the current settings, so callers change the fields first and then pass
    // the mask of the kinds they changed.
    SaveJobControlValues(ctx, mask);
    StoreJobControlItems(ctx, mask);
}

const WCHAR* PrinterSection(SettingsContext* ctx) { return GetSectionNameForPrinter(ctx); }

// The text of the settings the package import must not overwrite.
struct SavedIdentity {
    // The arrays are roomier than the batch limits (8, 16, 32 and 128 characters), because they
    // receive whatever the settings hold, through GetText, which knows no size.
    WCHAR userId[64];
    WCHAR owner[64];
    ULONGLONG authMode;
    ULONGLONG authSecureMode;
    WCHAR networkKey[64];
    WCHAR userName[160];
};

void SaveIdentity(SettingsContext* ctx, SavedIdentity* saved) {
    GetText(ctx, kId_qdmUserID, saved->userId);
    GetText(ctx, kId_qdmOwnerName, saved->owner);
    // Without the authentication feature the remaining members keep the caller's zeros. The two
    // restoring functions make the same test and so never read them.
    if (!IsFeatureCompiledIn(ctx, kFeatureAuthentication)) return;
    saved->authMode = GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode);
    saved->authSecureMode = GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode);
    GetText(ctx, kId_wdmAuthenticationNetworkKey, saved->networkKey);
    GetText(ctx, kId_wdmAuthenticationUserName, saved->userName);
}

void RestoreIdentityTexts(SettingsContext* ctx, const SavedIdentity& saved, BYTE authBits) {
    // An empty saved ID or owner is not put back, so the package's own value stands. The two
    // authentication texts below go by their bits instead, and an empty one is restored: a key the
    // batch INI cleared must stay cleared after the import.
    if (saved.userId[0] != 0) SetText(ctx, kId_qdmUserID, saved.userId);
    if (saved.owner[0] != 0) SetText(ctx, kId_qdmOwnerName, saved.owner);
    if (!IsFeatureCompiledIn(ctx, kFeatureAuthentication)) return;
    if (authBits & kBatchAuthNetworkKeySet) SetText(ctx, kId_wdmAuthenticationNetworkKey, saved.networkKey);
    if (authBits & kBatchAuthUserNameSet) SetText(ctx, kId_wdmAuthenticationUserName, saved.userName);
}

// Kept apart from the texts because RunBatchInstall calls it after the default lists are in, and
// only when they succeeded. On failure the whole record is copied back, modes included.
void RestoreAuthModes(SettingsContext* ctx, const SavedIdentity& saved, BYTE authBits) {
    if (!IsFeatureCompiledIn(ctx, kFeatureAuthentication)) return;
    if (authBits & kBatchAuthModeSet) SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, saved.authMode);
    if (authBits & kBatchAuthSecureModeSet)
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode, saved.authSecureMode);
}

// A mode key's value: -1 for anything but empty (0), "0" or "1".
int ModeValue(const WCHAR* text) {
    // Empty counts as 0, "1" gives 1, and "2" or "01" gives -1. The test of the second character
    // is what refuses "01".
    if (text[0] == 0) return 0;
    if ((text[0] == u'0' || text[0] == u'1') && text[1] == 0) return text[0] - u'0';
    return -1;
}

// The authentication keys of the batch INI; adds to *changed and *modeGiven.
bool ApplyBatchAuthentication(const WCHAR* ini, const WCHAR* section, SettingsContext* ctx, BYTE* bits,
                              DWORD* changed, bool* modeGiven) {
    // The keys are taken in order of rank, and each one deletes the lower mode keys it decides.
    // With a network key "abc123", a secure mode "0" and a mode "0" in the section, the first
    // block sets both modes to 1 and removes both mode keys, so the later blocks find them absent.
    // Changing the order of the blocks changes which key wins.
    bool processed = false;
    WCHAR networkKey[kNetworkKeyChars] = {};
    ReadKey(ini, section, kAuthNetworkKeyKey, kUnset, networkKey, kNetworkKeyChars);
    if (!wtext::EqualNoCase(networkKey, kUnset)) {
        processed = true;
        // An empty value is an order to clear. The "cleared" bit is set besides the usual ones,
        // because ApplyBatchIdentity stores a cleared key by another way than a new one.
        if (networkKey[0] == 0) {
            SetText(ctx, kId_wdmAuthenticationNetworkKey, u"");
            *bits |= kBatchAuthModeSet | kBatchAuthSecureModeSet | kBatchAuthNetworkKeySet |
                     kBatchAuthNetworkKeyCleared;
            *changed |= kJobMask_AuthenticationNetworkKey;
        } else if (IsAlphanumeric(networkKey, kMaxNetworkKey)) {
            // The mode bits are set along with the key's own, so that the modes this key switches
            // on also survive the package import.
            SetText(ctx, kId_wdmAuthenticationNetworkKey, networkKey);
            *bits |= kBatchAuthModeSet | kBatchAuthSecureModeSet | kBatchAuthNetworkKeySet;
            *changed |= kJobMask_AuthenticationNetworkKey;
        }
        // Naming a network key switches both modes on. Their own keys are deleted in the same
        // step, or the blocks below would read them and overrule this.
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode, 1);
        DeleteBatchKey(ini, section, kAuthSecureModeKey);
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, 1);
        DeleteBatchKey(ini, section, kAuthModeKey);
        // The key is overwritten before it goes, so that the secret does not stay in
        // the file's free space.
        WriteBatchKey(ini, section, kAuthNetworkKeyKey, u" ");
        DeleteBatchKey(ini, section, kAuthNetworkKeyKey);
    }
    // Finds nothing when a network key was processed above, since that block has already deleted
    // this key.
    WCHAR secureMode[kModeChars] = {};
    ReadKey(ini, section, kAuthSecureModeKey, kUnset, secureMode, kModeChars);
    if (!wtext::EqualNoCase(secureMode, kUnset)) {
        processed = true;
        const int value = ModeValue(secureMode);
        if (value >= 0) {
            SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode, static_cast<ULONGLONG>(value));
            *bits |= kBatchAuthModeSet | kBatchAuthSecureModeSet;
            // An empty value sets the mode to 0 but does not count as given, so alone it does not
            // make ApplyBatchIdentity raise the DrvInstSet marker.
            if (secureMode[0] != 0) *modeGiven = true;
        }
        // Authentication itself goes on even for a secure mode of "0": the value chooses the kind
        // of authentication, and a plain mode key beside it is dropped unread.
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, 1);
        DeleteBatchKey(ini, section, kAuthModeKey);
        DeleteBatchKey(ini, section, kAuthSecureModeKey);
    }
    WCHAR userName[kUserNameChars] = {};
    ReadKey(ini, section, kAuthUserNameKey, kUnset, userName, kUserNameChars);
    if (!wtext::EqualNoCase(userName, kUnset)) {
        processed = true;
        if (userName[0] == 0) {
            SetText(ctx, kId_wdmAuthenticationUserName, u"");
            *bits |= kBatchAuthModeSet | kBatchAuthUserNameSet | kBatchAuthUserNameCleared;
            *changed |= kJobMask_AuthenticationUserName;
        } else if (IsAlphanumeric(userName, kMaxUserName)) {
            // A name that fails the check leaves the stored name and the change mask alone, but
            // the key is still removed below and still counts as processed.
            SetText(ctx, kId_wdmAuthenticationUserName, userName);
            *bits |= kBatchAuthModeSet | kBatchAuthUserNameSet;
            *changed |= kJobMask_AuthenticationUserName;
        }
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, 1);
        DeleteBatchKey(ini, section, kAuthModeKey);
        DeleteBatchKey(ini, section, kAuthUserNameKey);
    }
    // Reached with a value only when no other authentication key was in the section, as each of
    // the blocks above deletes this one. It is therefore the one way to switch authentication off
    // here.
    WCHAR mode[kModeChars] = {};
    ReadKey(ini, section, kAuthModeKey, kUnset, mode, kModeChars);
    if (!wtext::EqualNoCase(mode, kUnset)) {
        processed = true;
        const int value = ModeValue(mode);
        if (value >= 0) {
            SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, static_cast<ULONGLONG>(value));
            *bits |= kBatchAuthModeSet;
            if (mode[0] != 0) *modeGiven = true;
        }
        DeleteBatchKey(ini, section, kAuthModeKey);
    }
    // True as soon as one key was present, even if its value was refused. Whether something has to
    // be stored is told by *changed and *modeGiven.
    return processed;
}

}  // namespace

// ---- paths and predicates ------------------------------------------------------

const WCHAR* GetBatchIniPath(SettingsContext* ctx) {
    InstallWorkState* state = GetInstallWorkState(ctx);
    if (state == nullptr) return u"";
    // The path is built anew in the context's record on each call, and the pointer stays owned by
    // that record. A caller that keeps the path across other work copies it, as RunBatchInstall
    // does. Without a record the answer is an empty path, which FileExists refuses.
    MakeSystemFolderPath(state->batchIniPath, MAX_PATH, kBatchIniName);
    return state->batchIniPath;
}

void MakeBatchIniPath(WCHAR* buffer, DWORD size) {
    // A buffer shorter than MAX_PATH is left untouched, so callers zero theirs first and then see
    // an empty path.
    if (buffer == nullptr || size < MAX_PATH) return;
    MakeSystemFolderPath(buffer, static_cast<int>(size), kBatchIniName);
}

bool IsBatchSectionEmpty(const WCHAR* iniPath, const WCHAR* section) {
    if (!HasText(section)) return false;
    if (HasValue(iniPath, section, kDefaultPackageKey)) return false;
    // Tested for presence and not for content: an empty user code orders the code to be cleared,
    // so it is work to do. The user ID and owner below need content, because ApplyBatchIdentity
    // ignores them when empty.
    if (IsSetValue(iniPath, section, kSetUserCodeKey)) return false;
    if (HasValue(iniPath, section, kSetUserIdKey)) return false;
    if (HasValue(iniPath, section, kSetOwnerIdKey)) return false;
    if (IsFeatureCompiledIn(nullptr, kFeatureAuthentication)) {
        for (const WCHAR* key : {kAuthModeKey, kAuthSecureModeKey, kAuthNetworkKeyKey, kAuthUserNameKey})
            if (IsSetValue(iniPath, section, key)) return false;
    }
    // A folder key by itself makes the section count as filled. RunBatchInstall then goes on past
    // its first test but finds no package and returns 0.
    if (IsSetValue(iniPath, section, kDataFolderKey)) return false;
    if (IsSetValue(iniPath, section, kClientFolderKey)) return false;
    return true;
}

bool HasBatchSettingsForName(const WCHAR* sectionName) {
    WCHAR ini[MAX_PATH] = {};
    MakeBatchIniPath(ini, MAX_PATH);
    return FileExists(ini) && !IsBatchSectionEmpty(ini, sectionName);
}

bool HasBatchSettingsForContext(SettingsContext* ctx) {
    return ctx != nullptr && HasBatchSettingsForName(PrinterSection(ctx));
}

// Works from the bare handle, with the printer's name as the section, for callers that have no
// settings context.
bool HasBatchSettingsForPrinter(HANDLE printer) {
    WCHAR ini[MAX_PATH] = {};
    MakeBatchIniPath(ini, MAX_PATH);
    if (!FileExists(ini)) return false;
    WCHAR name[MAX_PATH] = {};
    GetPrinterNameByHandle(printer, name, MAX_PATH);
    // The name must be tested here, because IsBatchSectionEmpty answers false for an empty name
    // and a printer whose name cannot be had would otherwise count as having batch settings.
    if (name[0] == 0 || IsIniSectionWithoutEntries(name, ini)) return false;
    return !IsBatchSectionEmpty(ini, name);
}

// Asks the same question of the driver package's INI, which can carry the same keys as the batch
// INI.
bool HasPackageBatchSettings(const WCHAR* sectionName, HANDLE printer) {
    WCHAR ini[MAX_PATH] = {};
    GetDriverIniPath(printer, ini, MAX_PATH);
    return FileExists(ini) && !IsBatchSectionEmpty(ini, sectionName);
}

namespace {

bool ReadDefaultQstFrom(const WCHAR* ini, WCHAR* buffer, SettingsContext* ctx) {
    buffer[0] = 0;
    // The path must begin with a drive, such as "C:". The test for an empty text comes first, so
    // that the second character is looked at only when there is one.
    if (ini == nullptr || ini[0] == 0 || ini[1] != u':') return false;
    return ReadIniString(PrinterSection(ctx), kDefaultPackageKey, u"", buffer, MAX_PATH, ini) > 0;
}

}  // namespace

// Gives the name as the INI holds it. Callers run it through ResolveDriverRelativePath before they
// open the file.
bool ReadBatchDefaultQst(WCHAR* buffer, SettingsContext* ctx) {
    return ReadDefaultQstFrom(GetBatchIniPath(ctx), buffer, ctx);
}

bool ReadUserDefaultQst(WCHAR* buffer, SettingsContext* ctx) {
    return ReadDefaultQstFrom(GetUserIniPath(ctx), buffer, ctx);
}

bool IsUsableSettingsFile(const WCHAR* path) {
    return HasText(path) && HasShortExtension(path) && FileExists(path);
}

bool IsBackupSettingsFile(const WCHAR* path) {
    if (!IsUsableSettingsFile(path)) return false;
    int length = 0;
    const WCHAR* extension = FindFileExtension(path, &length);
    // The length test keeps longer extensions out: "office.QSB" passes, whereas "office.qsbx"
    // begins with the same letters and fails.
    return length == 3 && wtext::StartsWithNoCase(extension, u"qsb");
}

// ---- markers ---------------------------------------------------------------------

int WriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value) {
    return WriteIniInt(iniPath, section, value, kBatchInstallDoneKey);
}

int WriteDrvInstSet(const WCHAR* iniPath, const WCHAR* section, int value) {
    return WriteIniInt(iniPath, section, value, kDrvInstSetKey);
}

bool IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section) {
    if (!HasText(iniPath) || !HasText(section)) return false;
    // An absent marker and a marker of 0 both answer false. ConsumeDrvInstSet relies on this when
    // it writes 0 instead of deleting the key.
    const int value = ReadIniInt(section, kDrvInstSetKey, kAbsent, iniPath);
    return value != kAbsent && value != 0;
}

int MarkBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value, int withPrinterData,
                         SettingsContext* ctx) {
    const int written = WriteBatchInstallDone(iniPath, section, value);
    if (withPrinterData && ctx != nullptr) {
        // Stored as a four-byte number because IsBatchInstallDoneSet accepts exactly that size.
        // The result of this write is not reported: the answer is that of the INI write alone.
        DWORD data = static_cast<DWORD>(value);
        SetPrinterDataW(ctx->printer, kBatchInstallDoneKey, REG_DWORD, reinterpret_cast<BYTE*>(&data), sizeof data);
    }
    return written;
}

int IsBatchInstallDoneSet(HANDLE printer, const void*) {
    DWORD value = 0, needed = 0;
    // The size is compared as well as the status, so a stored value of one to three bytes does not
    // pass for a marker.
    return GetPrinterDataW(printer, kBatchInstallDoneKey, nullptr, reinterpret_cast<BYTE*>(&value), sizeof value,
                           &needed) == ERROR_SUCCESS && needed == sizeof value && value != 0
               ? 1
               : 0;
}

// ---- the batch keys ------------------------------------------------------------------

int ApplyBatchUserCode(const WCHAR* iniPath, const WCHAR* section, int* codeFlag, SettingsContext* ctx) {
    // Four cases. No key: the flag stays 0. An empty key clears the code, and digits such as
    // "1234" become the new code; both set the flag and batchUserCodeSet. Anything else, such as
    // "12a4", sets the flag but leaves the code and batchUserCodeSet alone, so RunBatchInstall may
    // still take a code from the package.
    InstallWorkState* state = GetInstallWorkState(ctx);
    *codeFlag = 0;
    if (state != nullptr) state->batchUserCodeSet = 0;
    WCHAR code[kUserCodeChars] = {};
    ReadKey(iniPath, section, kSetUserCodeKey, kUnset, code, kUserCodeChars);
    if (wtext::EqualNoCase(code, kUnset)) {
        SetFieldValue(ctx, kId_qdmPrintLog, 0);
    } else if (code[0] == 0) {
        UpdateUserCodeIni(section, 2, ctx);
        SetFieldValue(ctx, kId_qdmLogCodeUse, 0);
        SetUserCodeFIX(ctx, 0);
        SetText(ctx, kId_qdmLogCode, u"");
        SetText(ctx, kId_qdmUserCode, u"");
        // Comes after the fields are emptied, since the saving reads them from the settings.
        // StoreUserCodeFields then keeps the log-code pair in step with it.
        SaveJobControlKinds(ctx, kJobMask_UserCode);
        StoreUserCodeFields(ctx);
        *codeFlag = 1;
        if (state != nullptr) state->batchUserCodeSet = 1;
        SetFieldValue(ctx, kId_qdmPrintLog, 0);
    } else if (IsDigitCode(code)) {
        SetFieldValue(ctx, kId_qdmLogCodeUse, 1);
        SetText(ctx, kId_qdmLogCode, code);
        SetText(ctx, kId_qdmUserCode, code);
        SaveJobControlKinds(ctx, kJobMask_UserCode);
        StoreUserCodeFields(ctx);
        *codeFlag = 1;
        if (state != nullptr) state->batchUserCodeSet = 1;
        // qdmPrintLog is 1 in this case alone. PrepareBatchInstall reads it right after the call
        // and merges it with the flag into userCodeApplied.
        SetFieldValue(ctx, kId_qdmPrintLog, 1);
    } else {
        *codeFlag = 1;
        SetFieldValue(ctx, kId_qdmPrintLog, 0);
    }
    // Reached from all four cases, so a refused code is not met again on the next run.
    DeleteBatchKey(iniPath, section, kSetUserCodeKey);
    return 1;
}

bool ApplyBatchIdentity(const WCHAR* iniPath, const WCHAR* section, SettingsContext* ctx) {
    InstallWorkState* state = GetInstallWorkState(ctx);
    if (state == nullptr) return false;
    // Reset before the feature test, so that bits from an earlier run cannot make RunBatchInstall
    // restore texts this run did not set.
    state->batchAuthBits = 0;
    DWORD changed = 0;
    bool modeGiven = false;
    bool processed = false;
    WCHAR userId[kUserIdChars] = {};
    ReadKey(iniPath, section, kSetUserIdKey, u"", userId, kUserIdChars);
    if (userId[0] != 0) {
        processed = true;
        if (IsAlphanumeric(userId, kMaxUserId)) {
            SetText(ctx, kId_qdmUserID, userId);
            changed = kJobMask_UserID;
        }
        DeleteBatchKey(iniPath, section, kSetUserIdKey);
    }
    WCHAR owner[kOwnerChars] = {};
    ReadKey(iniPath, section, kSetOwnerIdKey, u"", owner, kOwnerChars);
    if (owner[0] != 0) {
        processed = true;
        // Measured in ANSI bytes, and with no limit on the kind of character, unlike the user ID.
        // Sixteen plain letters pass, but nine characters of two bytes each come to 18 and are
        // refused.
        if (AnsiLength(owner) <= kMaxOwner) {
            SetText(ctx, kId_qdmOwnerName, owner);
            changed |= kJobMask_OwnerName;
        }
        DeleteBatchKey(iniPath, section, kSetOwnerIdKey);
    }
    if (IsFeatureCompiledIn(ctx, kFeatureAuthentication) &&
        ApplyBatchAuthentication(iniPath, section, ctx, &state->batchAuthBits, &changed, &modeGiven))
        processed = true;
    // Keys may have been processed without leaving anything to store, for example when the values
    // were refused. The marker for later contexts is then not raised, yet the caller still learns
    // that keys were there.
    if (changed == 0 && !modeGiven) return processed;
    if (changed != 0) {
        // A cleared network key is saved as an empty value on its own and its bit is taken out of
        // the mask, so that SaveJobControlKinds does not handle it again.
        if (state->batchAuthBits & kBatchAuthNetworkKeyCleared) {
            SetText(ctx, kId_wdmAuthenticationNetworkKey, u"");
            SaveJobControlValues(ctx, kJobMask_AuthenticationNetworkKey);
            changed &= ~kJobMask_AuthenticationNetworkKey;
        }
        // A cleared user name has its stored value deleted; saving an empty one would leave an
        // entry behind. Its bit leaves the mask for the same reason as above.
        if (state->batchAuthBits & kBatchAuthUserNameCleared) {
            DeleteJobControlValue(ctx, kJobItem_AuthenticationUserName);
            changed &= ~kJobMask_AuthenticationUserName;
        }
        SaveJobControlKinds(ctx, changed);
    }
    // Tells contexts built later that new values are waiting: ConsumeDrvInstSet looks for this
    // marker in the same section. It is also raised when just a mode was given and no item
    // changed.
    WriteBatchNumber(iniPath, section, kDrvInstSetKey, 1);
    return processed;
}

// ---- the package -----------------------------------------------------------------------

int ImportPackageSettings(const WCHAR* name, const WCHAR*, SettingsContext* ctx) {
    ImportSettingsFile(ctx->printer, name, kImportPackage, ctx);
    ReadPackageDeviceItems(name, kImportPackage, ctx);
    // Must follow the import, because it is derived from the imported value. Any non-zero mode
    // becomes 1.
    SetFieldValue(ctx, kId_qdmPresentUIMode, GetFieldValue(ctx, kId_qdmUIModeChange) != 0 ? 1 : 0);
    return 1;
}

int ImportPackageCustomSizes(const WCHAR* name, const WCHAR* language, SettingsContext* ctx) {
    // Only the user sizes' own slots can be stored; a size the package names but does
    // not hold leaves the user's size of that slot as it is.
    const int count = std::min(ReadIniInt(language, kFreeSizeCountKey, 0, name), kFreeSizeSlotCount);
    IniTextHold package(name);  // each size's import would read the package whole
    IniWriteBatch list(ctx, GetUserIniPath(ctx));  // the sizes are saved in one write
    for (int slot = 0; slot < count; ++slot) {
        WCHAR section[kEntrySectionLength];
        FormatFreeSizeSection(section, slot, ctx);
        // Skipped before the swap and the zeroing below, so a slot the package leaves out is
        // neither cleared nor saved.
        if (IsIniSectionWithoutEntries(section, name)) continue;
        int imported = 0;
        {
            // The inner block limits the swap to the import. It has to end before SaveFreeSize,
            // which stores into the user's own section for the slot.
            ListSectionSwap swap(ctx, section);
            // Zeroed for each slot, so that a member missing from this section does not keep the
            // value imported for the slot before it.
            for (WORD id : {kId_wdmFreeSizeName, kId_wdmFreeSizeWidth, kId_wdmFreeSizeLength, kId_wdmFreeSizeTray,
                            kId_wdmFreeSizeOrient})
                SetFieldValue(ctx, id, 0);
            imported = ImportSettingsFile(ctx->printer, name, kImportCustomSize, ctx);
        }
        // A failed import leaves the stored size alone; otherwise the zeroed fields would replace
        // it.
        if (imported != 0) SaveFreeSize(ctx, slot);
    }
    return 1;
}

int ImportPackageStamps(const WCHAR* name, const WCHAR* language, SettingsContext* ctx) {
    // Stamps live in the language section every printer of the driver shares: a stamp
    // the package names but does not hold leaves the user's stamp of that index, and
    // the list grows only to the last stamp the package holds, with its count written
    // once.
    const int count = std::min(qvexui::ReadStampCountFromFile(name, language), kMaxStampCount);
    // One entry for each possible index. The cap on the count above is what keeps the loops inside
    // this array.
    bool held[kMaxStampCount] = {};
    int end = 0;
    for (int index = 0; index < count; ++index) {
        WCHAR section[kEntrySectionLength];
        held[index] = !IsIniSectionWithoutEntries(FormatStampSection(section, index, ctx), name);
        // Ends as one past the last stamp held. For a count of 5 with stamps 0 and 2 present it is
        // 3: a list of two grows to three, a list of six keeps its length, and stamp 1 is not
        // touched in either case.
        if (held[index]) end = index + 1;
    }
    if (end == 0) return 1;
    if (GetStampCount(ctx) < end) SetStampCount(ctx, end);
    IniTextHold package(name);  // each stamp's import would read the package whole
    // Loading and saving the stamps may move the selection, so the user's choice is kept here and
    // put back after the loop.
    const ULONGLONG selected = GetFieldValue(ctx, kId_qdmWmID);
    {
        IniWriteBatch list(ctx, GetUserIniPath(ctx));  // the stamps are saved in one write
        for (int index = 0; index < end; ++index) {
            if (!held[index]) continue;
            qvexui::LoadStampFromFile(name, index, ctx);
            SaveStamp(ctx, index);
        }
    }
    SetFieldValue(ctx, kId_qdmWmID, selected);
    return 1;
}

bool ApplyDefaultLists(const WCHAR* name, const WCHAR* language, DWORD flags, SettingsContext* ctx) {
    ReadPackageDeviceItems(name, kImportPackage, ctx);
    // Both installers run before their results are joined, so a failure with the presets does not
    // keep the quality files from being installed.
    const int presets = InstallDefaultPresets(name, language, flags | kListsAdd, ctx, 0, nullptr);
    const int qualities = InstallDefaultQualityFiles(name, language, flags | kListsAdd, ctx);
    return presets != 0 && qualities != 0;
}

// ---- the steps of printer setup -----------------------------------------------------------

int PrepareBatchInstall(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    InstallWorkState* state = GetInstallWorkState(ctx);
    const WCHAR* ini = GetBatchIniPath(ctx);
    if (state == nullptr || !FileExists(ini)) return 0;
    const WCHAR* section = PrinterSection(ctx);
    int result = 1;
    // This covers the package alone. The user code, the identity keys and the spool folders below
    // are handled even when the section is empty.
    if (!IsBatchSectionEmpty(ini, section)) {
        WCHAR name[MAX_PATH] = {};
        if (ReadBatchDefaultQst(name, ctx)) {
            ResolveDriverRelativePath(name, MAX_PATH, ctx);
            if (name[0] != 0) {
                // The per-user copies of the package's lists are refreshed first.
                InstallDefaultPresets(name, GetLanguageSection(ctx), kListsBatchRefresh, ctx, 0, nullptr);
                InstallDefaultQualityFiles(name, GetLanguageSection(ctx), kListsBatchRefresh, ctx);
            }
        } else {
            // Other keys but no package: there is nothing left for RunBatchInstall to import, so
            // the install is marked done now, in the batch INI, the user INI and the printer data.
            result = 0;
            WriteBatchNumber(ini, section, kBatchInstallDoneKey, 1);
            MarkBatchInstallDone(GetUserIniPath(ctx), section, 1, 1, ctx);
        }
    }
    int codeFlag = 0;
    // These two calls fill batchUserCodeSet and batchAuthBits in the shared record.
    // RunBatchInstall reads both to decide which values the package must not replace, so this has
    // to happen before it.
    ApplyBatchUserCode(ini, section, &codeFlag, ctx);
    ApplyBatchIdentity(ini, section, ctx);
    // Zero only if there was no user-code key: absent gives 0 | 0, empty gives 0 | 1, "1234" gives
    // 1 | 1 and a refused "12a4" gives 0 | 1.
    state->userCodeApplied = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmPrintLog)) | static_cast<DWORD>(codeFlag);
    // Copied because the driver INI's path lives in a buffer of the context that later calls may
    // use again.
    WCHAR driverIni[MAX_PATH] = {};
    wtext::Copy(driverIni, MAX_PATH, GetDriverIniPath(ctx));
    ApplySpoolDirectorySetting(driverIni, section, ctx);
    ApplySpoolDirectorySetting(ini, section, ctx);
    return result;
}

int RunBatchInstall(DWORD flags, SettingsContext* ctx, int upgrade) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    InstallWorkState* state = GetInstallWorkState(ctx);
    if (state == nullptr) return 0;
    WCHAR ini[MAX_PATH] = {};
    // A copy of its own, since ReadBatchDefaultQst rebuilds the shared path buffer during the run
    // and this path is needed to the end.
    wtext::Copy(ini, MAX_PATH, GetBatchIniPath(ctx));
    const WCHAR* section = PrinterSection(ctx);
    const bool sectionEmpty = IsBatchSectionEmpty(ini, section);
    const bool terminalServer = IsTerminalServicesCached(ctx->printer) != 0;
    bool proceed = !sectionEmpty;
    // An earlier run removes the package key, so on an upgrade the section can look empty although
    // the printer was batch-installed. On a terminal server the done marker is enough to go on,
    // with the package name taken from the user INI further down.
    if (upgrade == 1 && terminalServer && ReadIniInt(section, kBatchInstallDoneKey, 0, ini) != 0) proceed = true;
    if (!proceed) return 0;

    const UINT size = GetSettingsBufferSize();
    auto* name = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    auto* backup = static_cast<BYTE*>(AllocZeroedBuffer(size));
    if (name == nullptr || backup == nullptr) {
        if (name != nullptr) GlobalFree(name);
        if (backup != nullptr) GlobalFree(backup);
        return 0;
    }
    const bool found = sectionEmpty && terminalServer ? ReadUserDefaultQst(name, ctx) : ReadBatchDefaultQst(name, ctx);
    if (!found) {
        // Returns without the done marker and without deleting keys, so a package named later is
        // still picked up.
        WritePrinterPathKeys(ctx, 4, nullptr);
        GlobalFree(name);
        GlobalFree(backup);
        return 0;
    }
    ResolveDriverRelativePath(name, MAX_PATH, ctx);
    const WCHAR* language = GetLanguageSection(ctx);
    int result = 1;
    if (HasText(language) && IsUsableSettingsFile(name)) {
        // Taken before the import changes anything. Size and copy both use GetSettingsBufferSize,
        // so the record can be put back whole if the lists fail.
        std::memcpy(backup, ctx->settings, size);
        SavedIdentity saved{};
        SaveIdentity(ctx, &saved);
        ImportPackageSettings(name, language, ctx);
        // The texts go back before the lists are installed, the modes after them. Both rely on
        // batchAuthBits, so authentication values that did not come from the batch INI are left as
        // the package set them.
        RestoreIdentityTexts(ctx, saved, state->batchAuthBits);
        if (ApplyDefaultLists(name, language, flags | kListsBatch, ctx)) {
            RestoreAuthModes(ctx, saved, state->batchAuthBits);
        } else {
            // A half-installed package must not leave its settings behind.
            std::memcpy(ctx->settings, backup, size);
            result = 0;
        }
        WritePrinterPathKeys(ctx, 3, name);
    } else {
        WritePrinterPathKeys(ctx, 4, nullptr);
        result = 0;
    }
    // Custom sizes, stamps and job-control items follow a complete import only. After a failure
    // the settings are the old ones and none of this is stored.
    if (result == 1) {
        ImportPackageCustomSizes(name, language, ctx);
        ImportPackageStamps(name, language, ctx);
        DWORD mask = kJobControlPersonalItems;
        // The package's user code is considered only if the batch INI neither set nor cleared one;
        // an administrator's explicit choice goes before the package.
        if (state->batchUserCodeSet == 0 && ReadBatchDefaultQst(name, ctx)) {
            // The name stays as the batch INI wrote it; the package is read where it lies.
            WCHAR package[MAX_PATH];
            wtext::Copy(package, MAX_PATH, name);
            ResolveDriverRelativePath(package, MAX_PATH, ctx);
            WCHAR code[kUserCodeChars] = {};
            ReadIniString(language, GetFieldName(ctx, kId_qdmUserCode), u"", code, kUserCodeChars, package);
            // The text read here serves as a test: a valid code adds the user-code kind to the
            // mask, and the value saved is the one in the settings. An empty or non-digit code
            // leaves the kind out.
            if (IsDigitCode(code)) {
                SetFieldValue(ctx, kId_qdmPrintLog, 0);
                mask |= kJobMask_UserCode;
            }
        }
        SaveJobControlKinds(ctx, mask);
        // Raised after the items are saved. The next context built for this printer then passes
        // them on through ConsumeDrvInstSet.
        WriteBatchNumber(ini, section, kDrvInstSetKey, 1);
        if (mask & kJobMask_UserCode) StoreUserCodeFields(ctx);
    }
    // Written after a failure too, and the package key is deleted below, so a package that cannot
    // be installed is not tried again at every start.
    WriteBatchNumber(ini, section, kBatchInstallDoneKey, 1);
    MarkBatchInstallDone(GetUserIniPath(ctx), section, 1, 1, ctx);
    WriteBatchKey(ini, section, kDefaultPackageNameKey, name);
    DeleteBatchKey(ini, section, kDefaultPackageKey);
    GlobalFree(name);
    GlobalFree(backup);
    return result;
}

int InstallPackageDefaults(DWORD flags, int setupKind, SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    const WCHAR* section = PrinterSection(ctx);
    WCHAR name[MAX_PATH] = {};
    const bool found = ReadPackageDefaultQst(name, ctx);
    if (found) ResolveDriverRelativePath(name, MAX_PATH, ctx);
    const WCHAR* language = GetLanguageSection(ctx);
    // Takes nothing but a "qsb" file. Other packages, and a missing one, fall through to the
    // clearing of the batch records below.
    if (found && HasText(language) && IsBackupSettingsFile(name)) {
        const bool installed = ApplyDefaultLists(name, language, flags, ctx);
        // A failed install stores 0 instead of leaving the marker out. For a connection the marker
        // goes into the user INI alone.
        MarkBatchInstallDone(GetUserIniPath(ctx), section, installed ? 1 : 0, setupKind != kSetupConnection, ctx);
        SetFieldValue(ctx, kId_qdmBatchInst, installed ? 1 : 0);
        WritePrinterPathKeys(ctx, 1, name);
    }
    WritePrinterPathKeys(ctx, 4, nullptr);
    const WCHAR* ini = GetBatchIniPath(ctx);
    if (FileExists(ini)) {
        // Removes what an earlier RunBatchInstall recorded. Without the done marker, its upgrade
        // path on a terminal server no longer goes ahead on an empty section.
        DeleteBatchKey(ini, section, kDefaultPackageNameKey);
        DeleteBatchKey(ini, section, kBatchInstallDoneKey);
    }
    return 1;
}

// ---- the hand-over to every newly built context ------------------------------------------

int ConsumeDrvInstSet(SettingsContext* ctx) {
    // A context without settings has nothing to hand over. The answer is 1 here as on every other
    // path, so callers cannot tell from it whether items were sent.
    if (ctx == nullptr || ctx->settings == nullptr) return 1;
    // Asked for every context the library builds: no per-context record is made here.
    WCHAR ini[MAX_PATH] = {};
    MakeBatchIniPath(ini, MAX_PATH);
    if (!FileExists(ini)) return 1;
    const WCHAR* section = PrinterSection(ctx);
    if (!IsDrvInstSet(ini, section)) return 1;
    // The stored items are loaded into this context first, because the saving that follows sends
    // what the settings hold. In the other order the context's old values would go out.
    ReloadJobControlItems(ctx, kJobControlPersonalItems);
    OpenJobControl(ctx);
    SaveJobControlValues(ctx, kJobControlPersonalItems);
    CloseJobControl(ctx);
    // The user code is not among the items sent above without a condition. It follows in a session
    // of its own, and only if a value was found for it.
    if (ReadItemUnderAltName(ctx->printer, ctx, FindFieldDescriptor(ctx, kId_qdmUserCode)) != 0) {
        OpenJobControl(ctx);
        SaveJobControlValues(ctx, kJobMask_UserCode);
        CloseJobControl(ctx);
    }
    // Lowered after the items have gone out, so the hand-over happens once: later contexts read 0
    // and return at the test above. Lowering it earlier would lose the items if the work stopped
    // in between.
    WriteBatchNumber(ini, section, kDrvInstSetKey, 0);
    return 1;
}
