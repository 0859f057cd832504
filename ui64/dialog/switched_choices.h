// Choices the rules may take away. Stapling, punching, pages per sheet, collation and
// scaling each keep a type beside an on/off switch, and a job carries Off for the type
// while its switch is off: a list of such a type shows Off while the switch is off,
// and a type the rules take away after a change is turned off with its switch. Any
// other list's choice the rules take away is put on one they allow. Each is told to
// the user, so that the sheets, the record returned and the job agree.
#pragma once

#include <unordered_map>

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct DialogPage;
struct DialogControlRow;

// The option a list of `field` shows for the held option `held`: the type's Off while
// the type's switch is off, else `held`.
DWORD ShownChoiceOf(const SettingsContext* ctx, const FieldDescriptor* field, DWORD held);
// The option a list control shows: its setting's option (GetControlValue) as above.
DWORD GetShownControlValue(const SettingsContext* ctx, const DialogControlRow* control);
// True when `field` is a switched type whose switch was written since the last
// refresh: its lists show another option although the type itself is unchanged.
bool FollowsChangedSwitch(const SettingsContext* ctx, const FieldDescriptor* field);
// The choice every list of the context's dialogs shows, by setting, taken before a
// change so that the change's follow-ups can be told apart from the user's own.
struct HeldChoices {
    std::unordered_map<const FieldDescriptor*, DWORD> held;
};
void TakeHeldChoices(SettingsContext* ctx, HeldChoices* held);
// After a change of `cause` (null when none is known): turns off every switched-on
// type whose chosen option the rules now refuse (switch 0, type Off), and puts every
// other list's setting whose held option the rules now refuse on the setting's
// default, or the list's first offered option when the default is refused too. Each
// change is told to the user in a notice over `dialog` that names the choice taken
// away, what replaced it and the cause's name and value; so is, when `before` is
// given, every other list the change's follow-up actions moved. Answers how many
// choices the rules took away.
int DropRefusedChoices(SettingsContext* ctx, DialogPage* dialog, const DialogControlRow* cause,
                       const HeldChoices* before);
