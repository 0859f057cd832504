// Whether a font a status record names is installed: the TrueType families the
// desktop's device context enumerates, without the vertical-writing ('@') ones.

#include "exclude/drv/support/api_fonts.h"

#include "core/settings/text_buffers.h"
#include "exclude/drv/support/api_file_checks.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace {

constexpr int kFaceChars = 32;  // a face name's characters, terminator included

// What the enumeration looks for and whether it found it.
struct FontMatch {
    const WCHAR* face;
    bool found;
};

INT MatchTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM param) {
    auto* match = reinterpret_cast<FontMatch*>(param);
    if ((fontType & TRUETYPE_FONTTYPE) == 0 || font->lfFaceName[0] == u'@') return 1;
    for (int i = 0; i < kFaceChars; ++i) {
        if (font->lfFaceName[i] != match->face[i]) return 1;
        if (font->lfFaceName[i] == 0) break;
    }
    match->found = true;
    return 0;
}

}  // namespace

// The match lives in the enumeration's own callback data, so two enumerations never
// see each other's answer.
int IsFontInstalled(SettingsContext* /*ctx*/, const char* name) {
    if (name == nullptr) return 0;
    // One character more than a face holds: a longer name is refused, never cut to
    // the name of another family.
    WCHAR face[kFaceChars + 1] = {};
    AnsiToWide(face, name, kFaceChars + 1);
    if (face[kFaceChars - 1] != 0) return 0;
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (dc == nullptr) return 0;
    FontMatch match{face, false};
    EnumFontFamiliesW(dc, nullptr, MatchTrueTypeFamily, reinterpret_cast<LPARAM>(&match));
    ReleaseDC(desktop, dc);
    return match.found ? 1 : 0;
}
