// What the status set handlers share: the value check in the handlers' terms, the
// capability test, the record-version gate, the trial of a switched function on a
// copy of the settings record, the custom paper size limits, the switch rule and
// the bounded copy of a record's text.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// Last-error codes the set handlers store.
enum : int {
    kSetErrorFontMissing = 8,
    kSetErrorConflict = 15,
    kSetErrorGeneral = 100,
    kSetErrorMacroState = 1000,
};

// Keeps the context's printer handles across a nested interface call, which reopens
// the printer for itself and closes it again; puts them back when it ends.
class KeptPrinterHandles {
public:
    explicit KeptPrinterHandles(SettingsContext* ctx);
    ~KeptPrinterHandles();
    KeptPrinterHandles(const KeptPrinterHandles&) = delete;
    KeptPrinterHandles& operator=(const KeptPrinterHandles&) = delete;

private:
    SettingsContext* ctx_;
    HANDLE printer_;
    HANDLE second_;
};

// True when the model lets setting `id` take `value` now (the value check answers 1);
// a setting the catalogue leaves unlinked is judged by the model's item named after
// it, or else by the values it may take.
bool ValuePasses(SettingsContext* ctx, WORD id, DWORD value);
// The option state of `value` for setting `id`: 0 refused, 1 allowed, 4 disabled,
// 5 restricted.
int ValueState(SettingsContext* ctx, WORD id, DWORD value);
// True when capability `id`, asked as an outside program asks it, answers neither
// -1 nor 0; a capability that fails leaves the handler's last error as it was.
bool IsCapabilityOffered(SettingsContext* ctx, DWORD id);
// Capability `id`'s answer asked the same way, with the last error kept.
int AskCapabilityKeepingError(SettingsContext* ctx, DWORD id, void* data);
// True when the list capability `id` answers (asked for its length, then filled)
// holds `value`. A failed allocation stores last error 100 and answers false.
bool CapabilityListHas(SettingsContext* ctx, DWORD id, DWORD value);
// False when the record's version needs a higher API version than the one in force.
bool IsRecordVersionUsable(DWORD id, const void* record);
// The record's version (offset 0).
DWORD RecordVersion(const void* record);

// Whether `value` stays allowed for `valueSetting` once `switchSetting` is turned on
// and the model's rules for the switch have run; tried on a copy of the settings
// record, which is put back byte for byte. A switch already on answers true. Out of
// memory stores last error 100 and answers false.
bool TrySwitchedValue(SettingsContext* ctx, DWORD id, WORD switchSetting, WORD valueSetting, DWORD value);
// Whether a custom paper size in user units lies inside the printer's limits (in
// tenths of a millimetre, to which the size is converted first): capabilities 13
// and 14 as signed 16-bit pairs below API version 16, with the low 16 bits of the
// size, and 124 and 125 as 32-bit pairs from it. A width or length of 0 never fits.
bool FitsCustomSizeLimits(SettingsContext* ctx, DWORD width, DWORD length);

// The switch rule: with the record's switch field (at `offset`) 0, writes 0 into the
// status's switch setting and answers true; the handler then answers 1.
bool SwitchedOff(SettingsContext* ctx, WORD switchSetting, const void* record, size_t offset);

// A length of 0.1 mm as 1200-dpi dots.
DWORD TenthMmToInternal(DWORD tenthMm);

// A copy of the settings record for a check that changes settings (CopySettingsRecord);
// null with last error 100 when memory runs out.
BYTE* CopySettingsForTrial(SettingsContext* ctx);
// The settings record put back from `copy` (CopySettingsRecord) and the copy freed.
void RestoreSettingsRecord(SettingsContext* ctx, BYTE* copy);

// The text of a record field of `fieldSize` bytes, up to its terminator and never past
// the field, zero-terminated in `out` (at least fieldSize + 1 bytes).
void CopyRecordText(const void* record, size_t offset, size_t fieldSize, char* out);
// Writes a record's text field into text setting `id`, stored zero-padded.
void WriteRecordText(SettingsContext* ctx, WORD id, const void* record, size_t offset, size_t fieldSize);
// Writes a terminated ANSI text into text setting `id`, stored zero-padded.
void WriteSettingText(SettingsContext* ctx, WORD id, const char* text);
// Saves setting `setting` to its store in the user INI (as the action setting when
// `asAction`); nothing without a descriptor or a user INI path.
void SaveToUserIni(SettingsContext* ctx, WORD setting, bool asAction);
