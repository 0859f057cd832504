// What the host program and the tests do on a property sheet as a user would: show
// a page by its tab, pick a drop-down entry by its text, and save each page of a
// sheet as a picture.
#pragma once

#include <string>

#include "platform/winuser.h"

// Shows the first page of `sheet` that holds control `controlId` by clicking its
// tab; that page's window, or null when no page holds the control.
HWND ShowPageWithControl(HWND sheet, INT controlId);
// Shows the page of `sheet` made from dialog `dialogId` by clicking its tab; that
// page's window, or null when the sheet has no such page.
HWND ShowPageOfDialog(HWND sheet, WORD dialogId);
// Picks the entry of drop-down `controlId` of `page` whose text is `text`, as the
// user would; false when the control or the entry is missing.
bool ChooseComboText(HWND page, INT controlId, const std::u16string& text);
// Ticks check box `controlId` of `page` with a click, as the user would, unless it is
// ticked already; true when it is ticked afterwards.
bool TickCheckBox(HWND page, INT controlId);
// The text of the selected entry of drop-down `controlId` of `page`; empty when none.
std::u16string SelectedComboText(HWND page, INT controlId);
// Shows each page of `sheet` in turn and saves the sheet as "<prefix>-<n>.png" in
// host folder `folder` (n from 1); the number of pictures saved.
int SaveSheetPages(HWND sheet, const std::string& folder, const std::string& prefix);
