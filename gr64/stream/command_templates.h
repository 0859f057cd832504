// Expansion of the model description's command templates into the job-control text
// of the job stream: the walk through a command group and the lines the library
// composes itself (the value of each kind of setting is command_values.h's). Every
// expansion runs twice, a size pass without a buffer and a write pass into the block
// buffer the size gave.
#pragma once

#include <cstddef>

#include "core/model/model_image.h"
#include "core/model/node_queries.h"
#include "gr64/stream/output_channel.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// Where the text goes: in the size pass (no buffer) only the position advances; in
// the write pass bytes land only below the capacity, so a text that grew between the
// passes is cut rather than written past the block.
struct CommandOutput {
    char* buffer;     // null in the size pass
    int capacity;     // bytes of text the buffer takes (its closing zero byte beyond)
    LONGLONG position;
    // The settings' item nodes, found for the whole expansion in one read of the
    // item chain; null: each is found by a walk of the chain.
    ItemKeyPairIndex* items = nullptr;
};

// The item node and setting a handler works on.
struct SettingCommand {
    SettingsContext* ctx;
    FieldDescriptor* field;
    ModelOffset item;
    ItemNode node;
    ULONGLONG value;  // option id or number; the text's address for a text setting
};

// Expands the group at image offset `group`: with no capacity or no buffer the size
// pass (1 for a text, 0 for none, -1 on failure), else the write pass (0, or -1), the
// text followed by a zero byte. *length gets the text's length (or what was written).
int ExpandCommandGroup(SettingsContext* ctx, ModelOffset group, int capacity, char* buffer, int* length);

// Appends bytes as they stand: literal texts of the model description and of the
// library.
void AppendLiteral(CommandOutput* out, const char* text, LONGLONG n = -1);
// Appends a value taken from outside (a setting, a name, a path, a resource string):
// every byte below 0x20 becomes a space, so that no value can end its line.
void AppendValue(CommandOutput* out, const char* text, LONGLONG n = -1);
// Appends a wide value as ANSI, filtered as AppendValue, at most `maxBytes` bytes.
void AppendWideValue(CommandOutput* out, const WCHAR* text, int maxBytes);
// Appends a name between double quotes; a quote inside it becomes an apostrophe.
void CopyWideAsQuotedAnsi(CommandOutput* out, const WCHAR* text, int maxBytes);

// Writes the node's prefix, the value text (filtered when `outside`), and its suffix.
void EmitCommand(CommandOutput* out, const SettingCommand* s, const char* value, bool outside);

// The option of the node's list with 16-bit id `option`, or 0; its text in *text.
ModelOffset FindNodeOption(const SettingCommand* s, DWORD option, const char** text);

// The expanders of the JobStart, PageStart and PageEnd command groups.
int ExpandJobStartCommands(SettingsContext* ctx, int capacity, char* buffer, int* length);
int ExpandPageStartCommands(SettingsContext* ctx, int capacity, char* buffer, int* length);
int ExpandPageEndCommands(SettingsContext* ctx, int capacity, char* buffer, int* length);
