// Choices that reach the printer only while their switch is on (see the header): the
// table of types and their switches, the value their lists show, and the notice when
// the rules take a chosen type away.

#include "ui64/dialog/switched_choices.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "ui64/dialog/control_values.h"

namespace {

// A type and the switch that lets it reach the printer. A type taken away by the rules
// is announced with the note of its lists, which says why; collation and scaling have no
// such note and no rule of the document pages takes them away.
struct SwitchedType {
    WORD type, switchId;
    bool announced;
};
constexpr SwitchedType kSwitchedTypes[] = {
    {kId_qdmStapleType, kId_qdmFuncSelectStaple, true},
    {kId_qdmPunchType, kId_qdmFuncSelectPunch, true},
    {kId_qdmNUPType, kId_qdmFuncSelectNup, true},
    {kId_qdmSortType, kId_qdmFuncSelectSort, false},
    {kId_qdmScaleType, kId_qdmFuncSelectScale, false},
};
// The line after the reason that names the choice ("%s" has been turned off...).
constexpr UINT kTurnedOffText = 14140;
constexpr int kCaptionChars = 260;
constexpr int kNameChars = 256;
constexpr int kNoticeChars = 1025;

const SwitchedType* FindSwitchedType(ULONGLONG id) {
    for (const SwitchedType& t : kSwitchedTypes)
        if (t.type == id) return &t;
    return nullptr;
}

// The option named "OFF" of setting `type`, or 0 when the type has none.
DWORD OffOptionOf(WORD type) {
    for (const ValueSymbolTable* table : {&kValueSymbolTable1, &kValueSymbolTable2})
        for (SHORT i = 0; i < table->count; ++i) {
            const ValueSymbolRow& row = table->rows[i];
            if (static_cast<WORD>(row.fieldId) == type && row.name != nullptr && std::strcmp(row.name, "OFF") == 0)
                return row.optionId;
        }
    return 0;
}

// The note text of the first control of the context's pages bound to setting `type`
// that has one, or 0.
UINT NoteOfListsOf(const SettingsContext* ctx, WORD type) {
    for (SHORT p = 0; ctx->dialogPages != nullptr && p < ctx->dialogPages->count; ++p) {
        const DialogPage& page = ctx->dialogPages->pages[p];
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const FieldDescriptor* field = GetControlBoundField(&page.controls[c]);
            const WORD note = GetControlWord(&page.controls[c], kControlNoteOffset);
            if (field != nullptr && field->id == type && note != 0) return note;
        }
    }
    return 0;
}

}  // namespace

DWORD ShownChoiceOf(const SettingsContext* ctx, const FieldDescriptor* field, DWORD held) {
    if (ctx == nullptr || field == nullptr) return held;
    const SwitchedType* type = FindSwitchedType(field->id);
    if (type == nullptr || GetFieldValue(ctx, type->switchId) != 0) return held;
    const DWORD off = OffOptionOf(type->type);
    return off != 0 ? off : held;
}

DWORD GetShownControlValue(const SettingsContext* ctx, const DialogControlRow* control) {
    return ShownChoiceOf(ctx, GetControlBoundField(control), GetControlValue(ctx, control));
}

bool FollowsChangedSwitch(const SettingsContext* ctx, const FieldDescriptor* field) {
    const SwitchedType* type = field != nullptr ? FindSwitchedType(field->id) : nullptr;
    const FieldDescriptor* switchField = type != nullptr ? FindFieldDescriptor(ctx, type->switchId) : nullptr;
    return switchField != nullptr && (switchField->flags & kWriteStateMask) != 0;
}

int DropRefusedChoices(SettingsContext* ctx, DialogPage* dialog) {
    if (ctx == nullptr || ctx->modelImage == nullptr) return 0;
    int dropped = 0;
    for (const SwitchedType& t : kSwitchedTypes) {
        if (!t.announced || GetFieldValue(ctx, t.switchId) == 0) continue;
        const ModelOffset node = GetItemNode(t.type, ctx);
        const DWORD chosen = GetFieldOptionValueById(ctx, t.type);
        const DWORD off = OffOptionOf(t.type);
        if (node == 0 || off == 0 || chosen == off || IsOptionDisabled(node, chosen, ctx) == 0) continue;
        // The name is taken before the type changes: it is the choice the user made.
        WCHAR name[kNameChars] = {}, why[kNoticeChars] = {}, line[kNoticeChars] = {}, notice[kNoticeChars] = {};
        LoadMessageText(ctx, chosen, name, kNameChars, TRUE);
        SetFieldValue(ctx, t.switchId, 0);
        SetFieldOptionValueById(ctx, t.type, off);
        ++dropped;
        if (const UINT note = NoteOfListsOf(ctx, t.type); note != 0) LoadMessageText(ctx, note, why, kNoticeChars, TRUE);
        LoadMessageText(ctx, kTurnedOffText, line, kNoticeChars, TRUE);
        WCHAR named[kNoticeChars] = {};
        wsprintfW(named, line, name);
        int n = 0;
        for (const WCHAR* part : {static_cast<const WCHAR*>(why), u"\n\n", static_cast<const WCHAR*>(named)})
            for (int i = 0; part[i] != 0 && n < kNoticeChars - 1; ++i) notice[n++] = part[i];
        WCHAR caption[kCaptionChars] = {};
        if (LPCWSTR printer = GetPrinterSectionName(ctx); printer != nullptr)
            for (int i = 0; i < kCaptionChars - 1 && printer[i] != 0; ++i) caption[i] = printer[i];
        MessageBoxW(dialog != nullptr ? dialog->window : nullptr, notice, caption, MB_OK | MB_ICONINFORMATION);
    }
    return dropped;
}
