// Enable's steps on a new context of the driver interface: the dialog controls bound
// to their item nodes and the load-share rows the model offers.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Stores in the control that shows `setting` the item node of its symbol key.
void BindFieldControlNode(WORD setting, SettingsContext* ctx);
// Marks available every load-share row whose option the model offers.
void FillLoadShareAvailability(SettingsContext* ctx);
