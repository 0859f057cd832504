// Binding of a context's control rows: once per context every control row of every
// dialog is tied to its setting and to the model-description item with its symbol
// key, the context's tables are fixed up, and the settings the pages open with
// (preset texts, stamp, quality list) are loaded before the snapshot that a cancel
// goes back to is taken.

#include "ui64/dialog/control_binding.h"

#include <cstdio>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/table_fixups.h"
#include "core/settings/value_names.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "platform/heap.h"
#include "platform/wingdi.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/features/preset_slots.h"

namespace {

constexpr DWORD kTextLength = 1025;

// Ties every control row to its setting and item node. A row the context's copy
// already bound (or a fix-up rebound) keeps its setting.
void BindRows(SettingsContext* ctx) {
    DialogPageTable* table = ctx->dialogPages;
    for (SHORT p = 0; p < table->count; ++p) {
        DialogPage& page = table->pages[p];
        for (SHORT c = 0; c < page.controlCount && page.controls != nullptr; ++c) {
            DialogControlRow* row = &page.controls[c];
            const WORD key = static_cast<WORD>(row->symbolKey);
            if (GetControlBoundField(row) == nullptr) SetControlBoundField(row, FindFieldBySymbolKey(ctx, key));
            ModelOffset node = 0;
            if (ctx->modelImage != nullptr) {
                node = FindSettingItemNode(ctx, static_cast<SHORT>(key));
                const WORD linked = GetControlLinked(row);
                if (GetControlKind(row) == kKindLinkedNode && linked != 0)
                    if (const DialogControlRow* from = FindControlById(ctx, &page, linked))
                        node = FindSettingItemNode(ctx, from->symbolKey);
            }
            SetControlItemNode(row, node);
            if (GetControlWord(row, kControlAlternateIdOffset) == 0)
                SetControlWord(row, kControlAlternateIdOffset, static_cast<WORD>(row->controlId));
        }
    }
}

// Cursors 8000 and 8001 of the resource library, the button-face colour and brushes.
void MakeDrawingResources(SettingsContext* ctx) {
    DialogEngineState* state = GetDialogEngineState(ctx);
    if (state == nullptr || state->resourcesMade) return;
    state->cursors[0] = LoadCursorW(ctx->resourceLibrary, MAKEINTRESOURCEW(8000));
    state->cursors[1] = LoadCursorW(ctx->resourceLibrary, MAKEINTRESOURCEW(8001));
    state->cursors[2] = nullptr;
    state->buttonFace = GetSysColor(COLOR_BTNFACE);
    state->faceBrush = CreateSolidBrush(state->buttonFace);
    state->whiteBrush = CreateSolidBrush(0xFFFFFF);
    state->resourcesMade = 1;
}

// The stored preset's name and comment into wdmPresetName and the comment setting.
void LoadPresetTexts(SettingsContext* ctx) {
    const ULONGLONG preset = GetFieldOptionValueById(ctx, kId_qdmPresetNo);
    if (preset < kFirstPresetOption || preset - kFirstPresetOption >= kPresetSlots) return;
    const int index = static_cast<int>(preset - kFirstPresetOption);
    WCHAR name[kTextLength];
    WCHAR comment[kTextLength];
    ReadPresetListText(ctx, index, kNameSuffix, name, kTextLength);
    ReadPresetListText(ctx, index, kCommentSuffix, comment, kTextLength);
    qvexui::StorePresetNameAndComment(ctx, name, comment);
}

// A selected stamp that exists is loaded; one that does not is switched off.
void LoadSelectedStamp(SettingsContext* ctx) {
    const ULONGLONG stamp = GetFieldValue(ctx, kId_qdmWmID);
    if (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 && stamp < static_cast<ULONGLONG>(GetStampCount(ctx))) {
        const ULONGLONG kind = GetFieldValue(ctx, kId_qdmWmKind);
        if (kind >= 1 && kind <= 3) {
            LoadStamp(ctx, static_cast<int>(stamp));
            SetFieldValue(ctx, kId_qdmWmID, stamp);
        }
        return;
    }
    SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 0);
    SetFieldValue(ctx, kId_qdmWmID, 0);
}

}  // namespace

void ReadPresetListText(SettingsContext* ctx, int index, const WCHAR* suffix, WCHAR* text, DWORD capacity) {
    if (text == nullptr || capacity == 0) return;
    text[0] = 0;
    char key8[48];
    std::snprintf(key8, sizeof(key8), "PresetList%d", index);
    WCHAR key[64] = {};
    int n = 0;
    for (; key8[n] != 0; ++n) key[n] = static_cast<WCHAR>(key8[n]);
    for (int i = 0; suffix != nullptr && suffix[i] != 0 && n < 63; ++i) key[n++] = suffix[i];
    key[n] = 0;
    ReadIniString(GetPrinterListSection(ctx), key, u"", text, capacity, GetUserIniPath(ctx));
}

int BindDialogControls(SettingsContext* ctx, DialogPage* dialog) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->dialogPages == nullptr || ctx->dialogPages->count == 0)
        return 0;
    FieldDescriptor* uiStart = nullptr;
    if (GetFieldValue(ctx, kId_wdmUIStart, &uiStart) == 0 && uiStart != nullptr) {
        WriteFieldValue(ctx, uiStart, 1);
        uiStart->flags &= ~kWriteStateMask;
    }
    if (ctx->working->chapters.rows == nullptr) {
        const ULONGLONG rows = GetSnapshotFieldValue(ctx, kId_wdmChapterMax) + 1;
        ctx->working->chapters.rows = GlobalAlloc(GPTR, static_cast<SIZE_T>(rows * sizeof(ChapterRow)));
        EnsureChapterSettingsLoaded(ctx);
    }
    DialogPage* looked = dialog != nullptr ? dialog : &ctx->dialogPages->pages[0];
    DialogEngineState* state = GetDialogEngineState(ctx);
    // A context without a model image binds no item node; the engine's own mark keeps
    // such a context from binding (and pushing its snapshot) again.
    bool bound = state != nullptr && state->controlsBound != 0;
    for (SHORT c = 0; !bound && c < looked->controlCount && looked->controls != nullptr; ++c)
        bound = GetControlItemNode(&looked->controls[c]) != 0;
    if (bound) return looked->controlCount;
    if (state != nullptr) state->controlsBound = 1;

    BindRows(ctx);
    FixUpContextTables(ctx);
    AddUpdateFlags(ctx, 0);
    LoadAllFreeSizes(ctx);
    MakeDrawingResources(ctx);
    LoadPresetTexts(ctx);
    LoadSelectedStamp(ctx);
    if (GetSnapshotFieldValue(ctx, kId_qdmUseUserMacro) == 1 &&
        GetSnapshotFieldValue(ctx, kId_qdmUserPrintMacro) >= kVal_USERMACRO0)
        LoadQualityList(ctx, static_cast<int>(GetSnapshotFieldValue(ctx, kId_qdmUserPrintMacro) - kVal_USERMACRO0));
    ctx->working->settingsChanged = 0;
    ClearChangeMarks(ctx);
    PushSettingsSnapshot(ctx);
    return 0;
}
