// Small questions about settings that several parts of the driver ask alike: the
// display language's number format, the active watermark and user macro, the inch
// region, the reserved hidden functions, charset codes, administrator lock bits, the characters a text field takes,
// the controls that show a setting, and the last settings-file status.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// 1 when qdmLanguageID is a language that writes a decimal comma (2-15 and 21).
int UsesDecimalComma(const SettingsContext* ctx);
// qdmWmID while the watermark function is on, else -1.
LONG GetActiveWatermarkId(const SettingsContext* ctx);
// While qdmUseUserMacro is 1: the option of qdmUserPrintMacro counted from the first
// user-macro option (0 for the first); else -1.
LONG GetActiveUserMacroIndex(const SettingsContext* ctx);
// 1 when qdmDriverType and qdmLocaleID are both non-zero; the answer is inverted while
// qdmHiddenFunc16 is 1.
int IsInchRegion(const SettingsContext* ctx);
// True for a hidden function (qdmHiddenFunc0-31, qdmHidden2Func0-31, qdmHidden3Func0-31)
// that nothing in the driver reads: the service list names it reserved.
bool IsReservedHiddenFunction(WORD setting);

// The system ANSI code page's charset as the driver's charset code (1-13); 0 when the
// code page has no charset or the charset no code.
DWORD GetSystemCharsetCode();
// Stores GetSystemCharsetCode into setting `id`.
void SetFieldToSystemCharset(SettingsContext* ctx, WORD id);
// Flag 1: qdmAuthUserNameCharSet, flag 2: qdmAuthPasswordCharSet, each from the system.
void SetAuthCharsetsFromSystem(SettingsContext* ctx, DWORD flags);

// One row of the FieldItemLinkTable: the dialog group and item of the control that
// shows a setting.
struct FieldItemLink {
    SHORT settingId;
    SHORT groupId;
    SHORT itemId;
};
static_assert(sizeof(FieldItemLink) == 6);
static_assert(offsetof(FieldItemLink, groupId) == 2 && offsetof(FieldItemLink, itemId) == 4);

// The table (no end row) and its row count, 11.
const FieldItemLink* GetFieldItemLinkTable();
int GetFieldItemLinkCount();
// The row of setting `id`, or null.
const FieldItemLink* FindFieldItemLink(WORD id);

// Input kinds of IsAllowedInputChar.
enum : int {
    kInputIniText = 1,  // names and texts stored as INI values: no double quote
    kInputText = 2,
};
// 1 when a text field of `kind` accepts `character` (backspace always); 0 for any
// other kind.
int IsAllowedInputChar(WORD character, int kind);

// Administrator lock bits.
int IsAnyLockSet(const SettingsContext* ctx);
int IsDefaultLocked(const SettingsContext* ctx);
int IsTrayLocked(const SettingsContext* ctx);
int IsMediaLocked(const SettingsContext* ctx);
int IsNupKindLocked(const SettingsContext* ctx);
int IsNupKindAllLocked(const SettingsContext* ctx);
int IsDuplexLocked(const SettingsContext* ctx);
int IsPrintTypeLocked(const SettingsContext* ctx);
int IsResolutionLocked(const SettingsContext* ctx);
int IsColorLocked(const SettingsContext* ctx);
int IsHeaderFooterLocked(const SettingsContext* ctx);

// 1 for the settings whose option values the model's override list may replace.
int IsOptionOverrideSetting(WORD id);

// The working record's signed format switch.
DWORD GetSignedFormatSwitch(const SettingsContext* ctx);
// The result of the last settings-file load or save: 0 done, 1-3 the file's own
// errors, or a system error code.
void SetLastFileStatus(SettingsContext* ctx, LONG status);
LONG GetLastFileStatus(const SettingsContext* ctx);
