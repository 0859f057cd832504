// Whether the driver interface may offer a setting, option or dialog control: the
// item node a setting answers through, the disabling and restriction rules, and the
// session, macro, stamp-slot and alert tests the handlers share.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogControlRow;
struct DialogPage;

// The control that shows `setting` through its field-item link, and its page; null
// when the link, the page or the control is missing.
DialogControlRow* FindLinkedControl(SettingsContext* ctx, WORD setting, DialogPage** page);
// The item node a setting answers through: its dialog control's item when that page
// offers it, else the setting's own item node.
ModelOffset GetEffectiveItemNode(WORD setting, SettingsContext* ctx);
// Flags of the offer tests: 1 the disabling rule, 2 the restriction rule.
enum : DWORD { kOfferNotDisabled = 0x1, kOfferNotRestricted = 0x2 };
// The setting has a usable node and an effective node, and with the flags `option`
// is not disabled / restricted.
int IsSettingSelectable(SettingsContext* ctx, WORD setting, DWORD option, DWORD flags);
// The dialog page has the control, the control a symbol key, and with the flags its
// item is not disabled / restricted (a key without rules counts as restricted).
int IsDialogControlUsable(SettingsContext* ctx, WORD dialogId, WORD controlId, DWORD flags);
// True on a terminal-services session (and, second, without administrator rights).
bool IsTerminalServicesContext(SettingsContext* ctx);
bool IsTerminalServicesNonAdmin(SettingsContext* ctx);
// True when the user print macro in use is number 160.
bool IsUserMacro160(SettingsContext* ctx);
// True when the interface's stamp slot (stamp 256) holds a stamp.
bool HasApiStampSlot(SettingsContext* ctx);
// 1 when the first alert of the setting's item that holds (with mode 1: with `value`
// tried in the setting, put back afterwards) shows message text `messageId`. On the
// paths that answer 0 a tried value stays set.
int SelectsAlertMessage(SettingsContext* ctx, WORD setting, DWORD messageId, DWORD value, int mode);
