// Value handlers of the command templates, for settings whose command needs more than
// a table lookup (date and time, lengths in dots, names, paths, chapters, option
// texts), and the lines the library composes itself (device fonts, font
// substitution, chapter keywords).
#pragma once

#include "gr64/stream/command_templates.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Writes "@PJL SET ", key, " = ", value, " \r\n"; the value filtered when `outside`.
void WritePjlSetLine(CommandOutput* out, const char* key, const char* value, bool outside);
// The keyword followed by `number` in decimal into `key` (at least 48 bytes).
void MakeNumberedKey(char* key, const char* keyword, int number);

// Runs the setting's value handler: 1 handled, 0 not (the node type decides), -1
// failure.
int RunValueHandler(CommandOutput* out, SettingCommand* s);

// The device font identity line (an entry of the font kind). Answers 0.
int WriteDeviceFontIdLine(CommandOutput* out, SettingsContext* ctx);
// The font substitution line after a FontTbl setting's choice.
void WriteFontSubstitutionLine(CommandOutput* out, SettingsContext* ctx);

// Whether setting `id` holds one of `values`.
bool IsSettingValueIn(SettingsContext* ctx, WORD id, const ULONGLONG* values, int count);
// The command text of the option of setting `id` for field value `value` (PickOne),
// or the on or off text (Boolean); null otherwise.
const char* GetOptionCommandText(SettingsContext* ctx, WORD id, DWORD value);
