// Choices that reach the printer only while their switch is on: stapling, punching,
// pages per sheet, collation and scaling each keep a type beside an on/off switch, and a job
// carries Off for the type while its switch is off. A list of such a type shows Off
// while the switch is off, and a type the rules take away after a change is turned
// off with its switch, with a word to the user, so that the sheets show what prints.
#pragma once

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
// Turns off every switched-on type whose chosen option the rules now refuse (switch 0,
// type Off) and tells the user, in a notice over `dialog`, which choice went and why.
// Answers how many were turned off.
int DropRefusedChoices(SettingsContext* ctx, DialogPage* dialog);
