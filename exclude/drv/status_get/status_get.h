// The get handlers of the statuses whose records are a few settings: the opening every
// get handler makes (gates, record version, size query), the field rows that copy
// settings into fixed offsets, and the handlers whose fields depend on other settings.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// Runs the status's gates, checks its record version against the version in force
// and answers a size query. True when the handler goes on to fill `record`, with
// *size the size it answers; false with *answer what the handler answers at once.
bool OpenStatusGet(SettingsContext* ctx, DWORD id, const void* record, DWORD version, int* size, int* answer);
// The size a status's record of `version` has: the record-version table's entry for
// a multi-version status, else the status's one size.
int GetStatusRecordSize(DWORD id, DWORD version);
// True when capability `capsId`, asked as an outside program asks it, answers
// neither -1 nor 0.
bool CapabilityAnswers(SettingsContext* ctx, DWORD capsId);

// The setting's text in the system code page into `out` (`capacity` bytes, ended);
// the number of bytes, 0 when the setting has no text.
size_t ReadSettingAnsi(SettingsContext* ctx, WORD id, char* out, size_t capacity);
// Copies the setting's text into the record's text field at `offset` when it holds
// `minimum` to `maximum` bytes (a field of n bytes takes at most n - 1); otherwise
// the field stays as it is. True when copied.
bool CopySettingText(SettingsContext* ctx, WORD id, void* record, size_t offset, size_t maximum, size_t minimum = 1);
// Clears `bytes` bytes of the record at `offset`.
void ClearRecordBytes(void* record, size_t offset, size_t bytes);
// A 1200-dpi length setting in tenths of a millimetre, covering it.
DWORD SettingInTenthMm(SettingsContext* ctx, WORD id);

// The settings of the status's field rows, after its gates.
int GetStatusSettingFields(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusScale(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusWatermarkChoice(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusSort(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusPaperRotation(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusAuthMode(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusPreview(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusLoadShare(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusIndexShift(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusBackCover(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusReverseCover(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusFolding(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusQualityMacro(SettingsContext* ctx, DWORD id, void* record, DWORD version);
