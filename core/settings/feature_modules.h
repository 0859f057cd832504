// Feature modules: the ten rows (presets, stamps, colour-matching profiles, custom
// paper size, chapters, installed-option list, font substitution, settings summary,
// locked settings, advanced page) that hang on every settings context. The core never
// calls a module by name: it walks the context's rows in table order with a numbered
// command or event, and the first row that answers non-zero ends the walk.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// Handlers of a row; each answers non-zero when it handled or consumed the code.
using ModuleCommandHandler = int (*)(SettingsContext* ctx, WORD code, void* privateData);
// The dialog engine's hook: dialog window, its control descriptor, the message and its
// two parameters.
using ModuleDialogHook = int (*)(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                                 LONG_PTR lParam, void* privateData);
using ModuleEventHandler = int (*)(SettingsContext* ctx, DWORD event, void* record, void* privateData);

// One row: five words. A null handler is skipped by the walks.
struct FeatureModule {
    LONGLONG privateSize;  // bytes of the module's private block; 0 = none
    void* privateData;     // null in the table; the context's own block in its copy
    ModuleCommandHandler command;
    ModuleDialogHook dialog;
    ModuleEventHandler event;
};
static_assert(sizeof(FeatureModule) == 40);
static_assert(offsetof(FeatureModule, privateData) == 8 && offsetof(FeatureModule, command) == 16 &&
              offsetof(FeatureModule, dialog) == 24 && offsetof(FeatureModule, event) == 32);

// A context's own copy of the rows, kept in its working record.
struct FeatureModuleList {
    FeatureModule* rows;
    LONG count;
};

constexpr LONG kFeatureModuleCount = 10;

// The constant table of the core's ten rows; writes 10 into *count when given.
const FeatureModule* GetFeatureModuleTable(LONG* count);

// Clears the chapter rows and the preset value cache, copies the module table into
// the context's list with a zeroed private block for every row that asks for one and
// raises event 1. Memory running out leaves the context without a list (no list
// block) or with an empty one (no row copy or private block), never half-built; the
// context goes on without modules then. FALSE only without a working record.
BOOL CreateContextModuleList(SettingsContext* ctx);
// Frees the chapter rows and every slot of the preset value cache; when the context
// has a list, raises event 2 and frees the private blocks, the row copy and the list.
void DestroyModuleList(SettingsContext* ctx);

// Walks the context's rows in order with command `code` until a command handler
// answers non-zero. A context without a list ignores it; so is a code no row knows.
// The list and its count are read again at every step, so a handler may raise
// further commands and events on the same context.
void DispatchModuleCommand(SettingsContext* ctx, WORD code);
// The same walk over the event handlers with `record` (the event's record or null);
// answers come back only through the record.
void DispatchContextEvent(SettingsContext* ctx, DWORD event, void* record);

// One row of the ItemCommandTable: an item-changed command and its setting.
struct ItemCommandRow {
    WORD code;
    WORD settingId;
};
static_assert(sizeof(ItemCommandRow) == 4 && offsetof(ItemCommandRow, settingId) == 2);

constexpr int kItemCommandCount = 1995;

// The ItemCommandTable: kItemCommandCount rows in code order, then a zero row.
const ItemCommandRow* GetItemCommandTable();
// The setting that item-changed command `code` names, or 0 when no row has the code.
WORD FindItemCommandSetting(WORD code);

// Test hook: contexts whose module list is created from now on copy `rows` (count
// rows) instead of the core's table; null restores the core's table.
void QvexUseFeatureModuleTable(const FeatureModule* rows, LONG count);
