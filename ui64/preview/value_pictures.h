// The value pictures of the property sheets: a picture control drawn as the stack of
// the preview bitmaps of its item's allowed options.
#pragma once

#include "platform/wingdi.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Draws the picture control into `dc` within `rect` when both are given, else into
// the control's window (the shared paint DC when set).
void ComposeValuePicture(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC dc, const RECT* rect);
