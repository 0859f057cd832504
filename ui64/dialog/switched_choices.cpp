// Choices the rules may take away (see the header): the table of switched types and
// their switches, the value their lists show, and the sweep that, after a change,
// puts every list whose held choice the rules now refuse on a choice they allow and
// tells the user what changed and which choice caused it.

#include "ui64/dialog/switched_choices.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/model/model_image_access.h"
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
#include "ui64/base/control_kind_names.h"
#include "ui64/dialog/control_values.h"

namespace {

// A type and the switch that lets it reach the printer.
struct SwitchedType {
    WORD type, switchId;
};
constexpr SwitchedType kSwitchedTypes[] = {
    {kId_qdmStapleType, kId_qdmFuncSelectStaple}, {kId_qdmPunchType, kId_qdmFuncSelectPunch},
    {kId_qdmNUPType, kId_qdmFuncSelectNup},       {kId_qdmSortType, kId_qdmFuncSelectSort},
    {kId_qdmScaleType, kId_qdmFuncSelectScale},
};
// The line that names a choice turned off ("%s" has been turned off...), the line that
// names a choice changed (the list's name, the choice taken away, the choice put in
// its place) and the line that names the cause (the changed control's name, its value).
constexpr UINT kTurnedOffText = 14140;
constexpr UINT kChangedText = 14141;
constexpr UINT kCausedByText = 14142;
// The line that names a choice a follow-up action changed (list, old, new).
constexpr UINT kFollowedText = 14143;
constexpr UINT kOnText = 370, kOffText = 371;
constexpr int kCaptionChars = 260;
constexpr int kNameChars = 256;
constexpr int kNoticeChars = 1025;
// A change may take away a choice whose replacement takes away another: the sweep
// runs again until nothing changes, a few rounds at most.
constexpr int kSweepRounds = 4;

// The kinds whose control shows one option of its setting's list: list box, combo,
// picture list and drawn combo (the check list and the preset list keep their own).
bool ShowsOneOption(WORD kind) {
    return kind == kKindOptionList || kind == kKindCombo || kind == kKindPictureList || kind == kKindOptionCombo;
}

ModelOffset ItemOf(const DialogControlRow* control) { return static_cast<ModelOffset>(GetControlItemNode(control)); }

// Settings of value types 2 and 5 hold 16 bits: their lists compare the low half.
DWORD OptionMask(const FieldDescriptor* field) {
    const UINT type = GetPackedType(field->packed);
    return type == 2 || type == 5 ? 0xFFFFu : 0xFFFFFFFFu;
}

// Calls `visit(code)` for every option of list item `item` the rules leave offered,
// in list order, as the list shows them; stops when `visit` answers false. The walk
// is bounded so that a damaged chain cannot hang a dialog.
template <class Visit>
void ForEachAllowedOption(SettingsContext* ctx, ModelOffset item, Visit visit) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node)) return;
    const WORD type = node.uiType & ~kUiFlagBits;
    if (type == kUiBoolean || type == kUiNumeric) return;
    ModelOffset entry = PlainOffset(node.data);
    for (int guard = 0; entry != 0 && guard < 65536; ++guard) {
        const DWORD code = GetNodeOptionValue(ctx, item, entry, nullptr);
        if (code == 0) return;
        if (IsOptionDisabled(item, code, ctx) == 0 && !visit(code)) return;
        OptionEntry option;
        if (!ReadImageRecord(ctx->modelImage, entry, &option)) return;
        entry = PlainOffset(option.next);
    }
}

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

// Appends `part` to `text` (kNoticeChars), cut where it would not fit.
void Append(WCHAR* text, const WCHAR* part) {
    int n = 0;
    while (n < kNoticeChars - 1 && text[n] != 0) ++n;
    for (int i = 0; part[i] != 0 && n < kNoticeChars - 1; ++i) text[n++] = part[i];
    text[n] = 0;
}

// The words a control window shows, without its mnemonic marks and a closing colon,
// followed by a space; empty without a window or words.
void ReadControlName(HWND window, WCHAR* name) {
    name[0] = 0;
    if (window == nullptr) return;
    WCHAR raw[kNameChars] = {};
    GetWindowTextW(window, raw, kNameChars);
    int n = 0;
    for (int i = 0; raw[i] != 0 && n < kNameChars - 2; ++i)
        if (raw[i] != u'&') name[n++] = raw[i];
    while (n > 0 && (name[n - 1] == u' ' || name[n - 1] == u':')) --n;
    if (n > 0) name[n++] = u' ';
    name[n] = 0;
}

// The name of a control as its dialog shows it: a check box or radio button names
// itself; a list, edit or slider is named by the label row directly before it.
// Empty while the control's dialog has no window.
void ReadShownName(const DialogPage* page, const DialogControlRow* control, WCHAR* name) {
    name[0] = 0;
    if (page == nullptr || page->window == nullptr || control == nullptr) return;
    const WORD kind = GetControlKind(control);
    if (kind == kKindCheckBox || kind == kKindRadio) {
        ReadControlName(GetDlgItem(page->window, control->controlId), name);
        return;
    }
    // A row outside the page's table (a copy a caller made) has no label row before it.
    if (control <= page->controls || control >= page->controls + page->controlCount) return;
    const DialogControlRow* label = control - 1;
    if (GetControlKind(label) != kKindStaticText || GetControlBoundField(label) != nullptr) return;
    ReadControlName(GetDlgItem(page->window, label->controlId), name);
}

// The name and the value of the control whose change started the sweep, as the
// notice's last line shows them; empty when there is none to name.
void ReadCause(SettingsContext* ctx, const DialogPage* dialog, const DialogControlRow* cause, WCHAR* name,
               WCHAR* value) {
    name[0] = value[0] = 0;
    if (cause == nullptr || dialog == nullptr) return;
    ReadShownName(dialog, cause, name);
    const WORD kind = GetControlKind(cause);
    if (ShowsOneOption(kind) || kind == kKindRadio) {
        if (kind != kKindRadio) LoadMessageText(ctx, GetShownControlValue(ctx, cause), value, kNameChars, TRUE);
    } else if (kind == kKindCheckBox) {
        LoadMessageText(ctx, GetControlValue(ctx, cause) != 0 ? kOnText : kOffText, value, kNameChars, TRUE);
    } else if (dialog->window != nullptr) {
        GetWindowTextW(GetDlgItem(dialog->window, cause->controlId), value, kNameChars);
    }
    // A radio button's words are its value: the line names them as the value.
    if (kind == kKindRadio) {
        int n = 0;
        while (name[n] != 0) ++n;
        if (n > 0 && name[n - 1] == u' ') name[n - 1] = 0;
        for (int i = 0; i <= n && i < kNameChars; ++i) value[i] = name[i];
        name[0] = 0;
    }
}

// Shows the notice over `dialog`, captioned with the printer's name.
void ShowNotice(SettingsContext* ctx, DialogPage* dialog, const WCHAR* notice) {
    WCHAR caption[kCaptionChars] = {};
    if (LPCWSTR printer = GetPrinterSectionName(ctx); printer != nullptr)
        for (int i = 0; i < kCaptionChars - 1 && printer[i] != 0; ++i) caption[i] = printer[i];
    MessageBoxW(dialog != nullptr ? dialog->window : nullptr, notice, caption, MB_OK | MB_ICONINFORMATION);
}

// Appends the cause's line to `notice` when the cause has a value to name.
void AppendCause(SettingsContext* ctx, WCHAR* notice, const WCHAR* causeName, const WCHAR* causeValue) {
    if (causeValue[0] == 0) return;
    WCHAR format[kNoticeChars] = {}, line[kNoticeChars] = {};
    LoadMessageText(ctx, kCausedByText, format, kNoticeChars, TRUE);
    if (format[0] == 0) return;
    wsprintfW(line, format, causeName, causeValue);
    Append(notice, u"\n\n");
    Append(notice, line);
}

// The option a list of `item` should hold in place of a refused one: the setting's
// default when the rules allow it, else the first option the list offers; 0 when the
// list offers none.
DWORD ReplacementOf(SettingsContext* ctx, WORD id, ModelOffset item, DWORD mask) {
    const auto fallback = static_cast<DWORD>(GetItemDefault(id, ctx));
    DWORD first = 0, chosen = 0;
    ForEachAllowedOption(ctx, item, [&](DWORD code) {
        if (first == 0) first = code;
        if ((code & mask) == (fallback & mask) && fallback != 0) {
            chosen = code;
            return false;
        }
        return true;
    });
    return chosen != 0 ? chosen : first;
}

// Turns off switched type `t` whose chosen option the rules refuse; false when it
// stands (its switch is off, the option is allowed, or the type has no Off).
bool DropSwitchedType(SettingsContext* ctx, DialogPage* dialog, const SwitchedType& t, const WCHAR* causeName,
                      const WCHAR* causeValue) {
    if (GetFieldValue(ctx, t.switchId) == 0) return false;
    const ModelOffset node = GetItemNode(t.type, ctx);
    const DWORD chosen = GetFieldOptionValueById(ctx, t.type);
    const DWORD off = OffOptionOf(t.type);
    if (node == 0 || off == 0 || chosen == off || IsOptionDisabled(node, chosen, ctx) == 0) return false;
    // The name is taken before the type changes: it is the choice the user made.
    WCHAR name[kNameChars] = {}, line[kNoticeChars] = {}, named[kNoticeChars] = {}, notice[kNoticeChars] = {};
    LoadMessageText(ctx, chosen, name, kNameChars, TRUE);
    SetFieldValue(ctx, t.switchId, 0);
    SetFieldOptionValueById(ctx, t.type, off);
    if (const UINT note = NoteOfListsOf(ctx, t.type); note != 0) {
        LoadMessageText(ctx, note, notice, kNoticeChars, TRUE);
        Append(notice, u"\n\n");
    }
    LoadMessageText(ctx, kTurnedOffText, line, kNoticeChars, TRUE);
    wsprintfW(named, line, name);
    Append(notice, named);
    AppendCause(ctx, notice, causeName, causeValue);
    ShowNotice(ctx, dialog, notice);
    return true;
}

// Puts the setting of list `control` (on `page`) on a choice the rules allow when
// its held choice is refused, and says so; false when the held choice stands.
bool ReplaceRefusedChoice(SettingsContext* ctx, DialogPage* dialog, const DialogPage* page,
                          const DialogControlRow* control, const WCHAR* causeName, const WCHAR* causeValue) {
    const FieldDescriptor* field = GetControlBoundField(control);
    const ModelOffset item = ItemOf(control);
    if (field == nullptr || item == 0) return false;
    const DWORD held = GetControlValue(ctx, control);
    if (held == 0 || IsOptionDisabled(item, held, ctx) == 0) return false;
    const DWORD mask = OptionMask(field);
    const DWORD replacement = ReplacementOf(ctx, static_cast<WORD>(field->id), item, mask);
    if (replacement == 0 || (replacement & mask) == (held & mask)) return false;
    WCHAR list[kNameChars] = {}, was[kNameChars] = {}, now[kNameChars] = {};
    WCHAR format[kNoticeChars] = {}, notice[kNoticeChars] = {};
    ReadShownName(page, control, list);
    LoadMessageText(ctx, held, was, kNameChars, TRUE);
    SetControlValue(ctx, control, replacement);
    LoadMessageText(ctx, replacement, now, kNameChars, TRUE);
    LoadMessageText(ctx, kChangedText, format, kNoticeChars, TRUE);
    wsprintfW(notice, format, list, was, now);
    AppendCause(ctx, notice, causeName, causeValue);
    ShowNotice(ctx, dialog, notice);
    return true;
}

// A setting shown by lists, through the first list whose dialog is open (its name
// can then be read), else its first list.
struct ShownSetting {
    const FieldDescriptor* field;
    const DialogPage* page;
    const DialogControlRow* control;
};

// Every setting the context's dialogs show in a list of one option, once each. The
// preset lists are left out: a preset is given up whenever any setting changes, and
// the lists say so themselves.
std::vector<ShownSetting> CollectShownSettings(SettingsContext* ctx) {
    std::vector<ShownSetting> lists;
    const DialogPageTable* table = ctx->dialogPages;
    if (table == nullptr) return lists;
    std::unordered_map<const FieldDescriptor*, size_t> known;
    for (SHORT p = 0; p < table->count; ++p) {
        const DialogPage& page = table->pages[p];
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            const DialogControlRow* control = &page.controls[c];
            const FieldDescriptor* field = GetControlBoundField(control);
            if (!ShowsOneOption(GetControlKind(control)) || field == nullptr || ItemOf(control) == 0 ||
                field->id == kId_qdmPresetNo)
                continue;
            const auto at = known.find(field);
            if (at == known.end()) {
                known.emplace(field, lists.size());
                lists.push_back({field, &page, control});
            } else if (lists[at->second].page->window == nullptr && page.window != nullptr) {
                lists[at->second] = {field, &page, control};
            }
        }
    }
    return lists;
}

// One round of the sweep over every list of every dialog of the context; the
// settings it changed are added to *changedFields. Answers how many it changed.
int SweepRefusedChoices(SettingsContext* ctx, DialogPage* dialog, const std::vector<ShownSetting>& lists,
                        const WCHAR* causeName, const WCHAR* causeValue,
                        std::unordered_set<const FieldDescriptor*>* changedFields) {
    int changed = 0;
    for (const SwitchedType& t : kSwitchedTypes)
        if (DropSwitchedType(ctx, dialog, t, causeName, causeValue)) {
            ++changed;
            changedFields->insert(FindFieldDescriptor(ctx, t.type));
        }
    for (const ShownSetting& l : lists) {
        if (FindSwitchedType(l.field->id) != nullptr) continue;
        if (!ReplaceRefusedChoice(ctx, dialog, l.page, l.control, causeName, causeValue)) continue;
        ++changed;
        changedFields->insert(l.field);
    }
    return changed;
}

// Tells the user of every list whose shown choice differs from `before` though the
// user did not touch it and no notice of the sweep named it: a choice the change's
// follow-up actions made.
void AnnounceFollowedChoices(SettingsContext* ctx, DialogPage* dialog, const DialogControlRow* cause,
                             const std::vector<ShownSetting>& lists, const HeldChoices& before,
                             const std::unordered_set<const FieldDescriptor*>& announced, const WCHAR* causeName,
                             const WCHAR* causeValue) {
    const FieldDescriptor* touched = cause != nullptr ? GetControlBoundField(cause) : nullptr;
    for (const ShownSetting& l : lists) {
        if (l.field == touched || announced.count(l.field) != 0) continue;
        const auto was = before.held.find(l.field);
        if (was == before.held.end()) continue;
        const DWORD now = GetShownControlValue(ctx, l.control);
        const DWORD mask = OptionMask(l.field);
        if ((now & mask) == (was->second & mask)) continue;
        WCHAR list[kNameChars] = {}, old[kNameChars] = {}, current[kNameChars] = {};
        WCHAR format[kNoticeChars] = {}, notice[kNoticeChars] = {};
        ReadShownName(l.page, l.control, list);
        LoadMessageText(ctx, was->second, old, kNameChars, TRUE);
        LoadMessageText(ctx, now, current, kNameChars, TRUE);
        LoadMessageText(ctx, kFollowedText, format, kNoticeChars, TRUE);
        wsprintfW(notice, format, list, old, current);
        AppendCause(ctx, notice, causeName, causeValue);
        ShowNotice(ctx, dialog, notice);
    }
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

void TakeHeldChoices(SettingsContext* ctx, HeldChoices* held) {
    if (ctx == nullptr || held == nullptr) return;
    held->held.clear();
    for (const ShownSetting& l : CollectShownSettings(ctx)) held->held[l.field] = GetShownControlValue(ctx, l.control);
}

int DropRefusedChoices(SettingsContext* ctx, DialogPage* dialog, const DialogControlRow* cause,
                       const HeldChoices* before) {
    if (ctx == nullptr || ctx->modelImage == nullptr) return 0;
    // The cause is read before anything changes: it is what the user chose.
    WCHAR causeName[kNameChars] = {}, causeValue[kNameChars] = {};
    ReadCause(ctx, dialog, cause, causeName, causeValue);
    const std::vector<ShownSetting> lists = CollectShownSettings(ctx);
    std::unordered_set<const FieldDescriptor*> changedFields;
    int dropped = 0;
    for (int round = 0; round < kSweepRounds; ++round) {
        const int changed = SweepRefusedChoices(ctx, dialog, lists, causeName, causeValue, &changedFields);
        if (changed == 0) break;
        dropped += changed;
    }
    if (before != nullptr)
        AnnounceFollowedChoices(ctx, dialog, cause, lists, *before, changedFields, causeName, causeValue);
    return dropped;
}
