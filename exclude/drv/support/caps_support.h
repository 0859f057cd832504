// What the capability handlers share: the setting a shared handler reads for its
// row, asking another capability, the forms of the answers (entries, ANSI names,
// lengths in tenths of a millimetre) and the temporary changes a query undoes.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The setting the shared handler of capability `id` reads; 0 for rows without one.
WORD GetCapsRowSetting(DWORD id);
// The number of rows that name a setting.
int GetCapsRowSettingCount();

// Capability `id` answered by its row's handler directly, whatever the version in
// force; 0 for a row without handler.
int CallCapsHandler(SettingsContext* ctx, DWORD id, void* data);
// Capability `id` asked as an outside program asks it: 0 unless the id is enabled at
// the version in force, then the dispatch with its checks.
int AskCapsThroughDispatch(SettingsContext* ctx, DWORD id, void* data);

// The caller's buffer as 32-bit entries, or null.
inline DWORD* CapsEntries(void* data) {
    return static_cast<DWORD*>(data);
}
// Entry `index` of the caller's 32-bit entries when there is a buffer.
inline void PutCapsEntry(void* data, int index, DWORD value) {
    if (data != nullptr) static_cast<DWORD*>(data)[index] = value;
}

// Writes `text` into an ANSI entry of `width` bytes, cleared first: converted in the
// system code page and cut at a character boundary so that it always ends inside
// the entry. False when the conversion fails (the entry is left empty).
bool WriteAnsiEntry(char* entry, int width, const WCHAR* text);

// A 1200-dpi length in tenths of a millimetre, magnitude rounded up, sign kept.
LONG LengthInTenthMm(LONG dots);
// The signed-magnitude answer: |value|, and with a buffer the word 1 when value is
// positive, else 0.
int AnswerSignedMagnitude(void* data, LONG value);

// Enabled model item checks of the capability rows.
int IsPresent(SettingsContext* ctx, WORD setting);
int IsEnabled(SettingsContext* ctx, WORD setting);

// While alive, qdmAdjustMode is 0 when it was 1; put back on every path.
class AdjustModeOff {
public:
    explicit AdjustModeOff(SettingsContext* ctx);
    ~AdjustModeOff();
    AdjustModeOff(const AdjustModeOff&) = delete;
    AdjustModeOff& operator=(const AdjustModeOff&) = delete;

private:
    SettingsContext* ctx_;
    bool wasOn_;
};

// A copy of the settings record taken for a query that changes settings; the
// destructor copies it back and frees it. Held() is false when no copy could be
// allocated: the query must then change nothing.
class SettingsRecordCopy {
public:
    explicit SettingsRecordCopy(SettingsContext* ctx);
    ~SettingsRecordCopy();
    SettingsRecordCopy(const SettingsRecordCopy&) = delete;
    SettingsRecordCopy& operator=(const SettingsRecordCopy&) = delete;
    bool Held() const { return copy_ != nullptr; }

private:
    SettingsContext* ctx_;
    BYTE* copy_;
};

// While alive, a settings snapshot is pushed; popped with restore at the end.
class SettingsSnapshotScope {
public:
    explicit SettingsSnapshotScope(SettingsContext* ctx);
    ~SettingsSnapshotScope();
    SettingsSnapshotScope(const SettingsSnapshotScope&) = delete;
    SettingsSnapshotScope& operator=(const SettingsSnapshotScope&) = delete;

private:
    SettingsContext* ctx_;
};
