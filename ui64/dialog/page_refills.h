// Page-specific work of the dialog engine that is not a table row: the texts the
// interface module's page hook puts on some pages when they open, and the refills of
// lists whose source another part of the library just changed (trays, paper sizes,
// edit types, presets, stamp types).
#pragma once

#include "platform/winuser.h"
#include "ui64/dialog/dialog_engine.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The interface module's first dialog hook: texts of some pages at WM_INITDIALOG;
// always 0, so the engine's own work follows.
LRESULT UiPageInitHook(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message);
// Sets every listed control of an open page up again.
void RefillControls(SettingsContext* ctx, const RefillPair* pairs);
void ReinitSourceTrayCombos(SettingsContext* ctx);
void ReinitPaperSizeCombos(SettingsContext* ctx);
void ReinitOutputTrayCombos(SettingsContext* ctx);
void ReinitEditTypeCombos(SettingsContext* ctx);
// Refills the 16 preset controls; a preset icon list past the last preset shows the first.
void RefreshPresetControls(SettingsContext* ctx);
// With a watermark active, empties and refills the stamp-type combo.
void RefillStampTypeList(SettingsContext* ctx);

// Sets `window`'s text to the text of setting `id`.
void ShowSettingTextIn(SettingsContext* ctx, HWND window, WORD id);
