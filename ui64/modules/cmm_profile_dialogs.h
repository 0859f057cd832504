// The dialog side of the colour-matching profiles and the user quality settings:
// the check of a profile file, the selection in the profile list, the hook of the
// profile file dialog and the colour-adjustment binding table.
#pragma once

#include "platform/commdlg.h"
#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// One row of the colour-adjustment binding table: the control and the setting it
// shows for the whole page and for text, lines and images. A row without settings
// is the colour sample, whose record of six setting ids is rewritten instead.
struct ColourBindingRow {
    WORD dialogId;
    WORD controlId;
    WORD overall;
    WORD text;
    WORD line;
    WORD image;
};
static_assert(sizeof(ColourBindingRow) == 12);
constexpr int kColourBindingRowCount = 20;
// The table: kColourBindingRowCount rows, then a zero row.
const ColourBindingRow* GetColourBindingTable();

// 1 when the file at `path` can be opened and carries the header bytes of a profile
// of the printer's own colour-management kind, else 0 (a short file included).
int CheckColorProfileHeader(const WCHAR* path);
// Sets the profile list's setting to 200 + `index`, or, for an index that is not a
// stored profile, to the option of the list's first entry.
void SelectProfileInList(SettingsContext* ctx, int index);
// The hook procedure of the profile file dialog; 1 for messages it consumes.
UINT_PTR ColorProfileFileHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qvexui

// Selects an entry of the colour-profile list: nothing until the profile dialog
// comes; and the profile file check, which accepts every file until then.
void SelectInterfaceCmmProfile(SettingsContext* ctx, int index);
bool IsInterfaceCmmProfileFileAcceptable(const WCHAR* path);
