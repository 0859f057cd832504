// The machine's installed font families: one list kept in a file under the machine
// root, so every library and every process on the root sees the same families.
// It starts with a default set; tests add and remove families. Every family still
// draws with the built-in font, so its metrics are the built-in font's.
// Also the stock fonts' records and the fonts the system owns for dialogs.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

#include "platform/allocation_scope.h"
#include "platform/builtin_font.h"
#include "platform/gdi_internal.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/unicode.h"

namespace {

const WCHAR kListPath[] = u"C:\\Windows\\Fonts\\families.tsv";

struct Family {
    std::u16string face;
    bool trueType;
    BYTE charSet;
};

// The set a machine starts with: a Latin face, a Japanese Gothic face, its
// vertical-writing family, one face that is not TrueType, and the serif and
// fixed-pitch Latin faces that documents commonly use.
const Family kDefaultFamilies[] = {
    {u"Arial", true, ANSI_CHARSET},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", true, SHIFTJIS_CHARSET},
    {u"@\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", true, SHIFTJIS_CHARSET},
    {u"System", false, ANSI_CHARSET},
    {u"Times New Roman", true, ANSI_CHARSET},
    {u"Courier New", true, ANSI_CHARSET},
};

bool ListPath(std::string* path) {
    return QvexMapPath(kListPath, path);
}

// Writes the list whole through a temporary file of a name no other writer uses,
// reached through no link, so a reader never sees half of it. The caller holds the
// list's lock.
bool Store(const std::vector<Family>& families) {
    std::string path;
    if (!ListPath(&path)) return false;
    QvexMakeHostFolders(path.substr(0, path.rfind('/')));
    std::ostringstream out;
    for (const Family& family : families) {
        std::string face;
        QvexUtf16ToUtf8(family.face.data(), family.face.size(), &face);
        out << face << '\t' << (family.trueType ? 1 : 0) << '\t' << static_cast<int>(family.charSet) << '\n';
    }
    return QvexReplaceHostFile(path, out.str());
}

// The list's lock across processes, held while it is read, changed and written.
struct ListLock {
    std::string path;
    QvexStoredFileLock hold;
    ListLock() : hold(ListPath(&path) ? path : std::string(), true) {}
};

// The installed families, made from the default set on first use.
std::vector<Family> Load() {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::vector<Family> families;
    std::string path;
    if (!ListPath(&path)) return {std::begin(kDefaultFamilies), std::end(kDefaultFamilies)};
    std::string text;
    if (!QvexReadHostFile(path, &text)) {
        // Made on first use only: a list that cannot be read (a link planted at it)
        // is answered from the default set and left as it is.
        const bool missing = errno == ENOENT;
        families.assign(std::begin(kDefaultFamilies), std::end(kDefaultFamilies));
        if (missing) {
            ListLock lock;
            if (lock.hold.Held() && !QvexReadHostFile(path, &text) && errno == ENOENT) Store(families);
        }
        if (text.empty()) return families;
        families.clear();
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string face;
        int trueType = 0, charSet = 0;
        if (!std::getline(fields, face, '\t') || !(fields >> trueType >> charSet) || face.empty()) continue;
        families.push_back({QvexUtf8ToUtf16(face), trueType != 0, static_cast<BYTE>(charSet)});
    }
    return families;
}

void Describe(const Family& family, ENUMLOGFONTW* font, NEWTEXTMETRICW* metrics) {
    *font = {};
    BuiltinFontMetrics cell = QvexBuiltinFontMetrics(kBuiltinFontDesignHeight);
    font->elfLogFont.lfHeight = cell.height;
    font->elfLogFont.lfWidth = cell.advance;
    font->elfLogFont.lfWeight = FW_NORMAL;
    font->elfLogFont.lfCharSet = family.charSet;
    font->elfLogFont.lfPitchAndFamily = FF_MODERN;
    size_t length = std::min<size_t>(family.face.size(), LF_FACESIZE - 1);
    std::memcpy(font->elfLogFont.lfFaceName, family.face.data(), length * sizeof(WCHAR));
    std::memcpy(font->elfFullName, family.face.data(), std::min<size_t>(family.face.size(), 63) * sizeof(WCHAR));
    const char16_t style[] = u"Regular";
    std::memcpy(font->elfStyle, style, sizeof(style));
    *metrics = {};
    QvexTextMetricsOf(font->elfLogFont, &metrics->tm);
    metrics->tm.tmPitchAndFamily = FF_MODERN | (family.trueType ? 0x04 : 0);  // TMPF_TRUETYPE
    metrics->ntmFlags = NTM_REGULAR;
    metrics->ntmSizeEM = static_cast<UINT>(cell.height);
    metrics->ntmCellHeight = static_cast<UINT>(cell.height);
    metrics->ntmAvgWidth = static_cast<UINT>(cell.advance);
}

}  // namespace

INT EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM param) {
    const QvexPlatformScope platformScope;
    if (!QvexFindDc(dc) || callback == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    INT answer = 1;
    for (const Family& each : Load()) {
        if (family != nullptr && !QvexNamesEqual(std::u16string(family), each.face)) continue;
        ENUMLOGFONTW font;
        NEWTEXTMETRICW metrics;
        Describe(each, &font, &metrics);
        answer = QvexCallOut(callback, &font.elfLogFont, &metrics.tm,
                             each.trueType ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, param);
        if (answer == 0) break;
    }
    return answer;
}

BOOL QvexAddFontFamily(LPCWSTR face, BOOL trueType, BYTE charSet) {
    const QvexPlatformScope platformScope;
    if (face == nullptr || face[0] == 0 || std::u16string(face).find_first_of(u"\t\r\n") != std::u16string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    ListLock lock;
    if (!lock.hold.Held()) return FALSE;
    std::vector<Family> families = Load();
    for (const Family& each : families) {
        if (each.face == face) return TRUE;
    }
    families.push_back({face, trueType != FALSE, charSet});
    return Store(families);
}

BOOL QvexRemoveFontFamily(LPCWSTR face) {
    const QvexPlatformScope platformScope;
    if (face == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    ListLock lock;
    if (!lock.hold.Held()) return FALSE;
    std::vector<Family> families = Load();
    size_t before = families.size();
    std::erase_if(families, [&](const Family& each) { return each.face == face; });
    return families.size() != before && Store(families);
}

// --- Stock fonts and the fonts the system owns -------------------------------------

namespace {

LOGFONTW FontRecord(LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily, std::u16string_view face) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = charSet;
    font.lfPitchAndFamily = pitchAndFamily;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfPitchAndFamily == b.lfPitchAndFamily && std::u16string_view(a.lfFaceName) == std::u16string_view(b.lfFaceName);
}

// The fonts handed out by QvexSharedFont, each with the object its handle was given to.
struct SharedFont {
    LOGFONTW font;
    HFONT handle;
    std::shared_ptr<GdiObject> object;
};
std::vector<SharedFont> sharedFonts;

}  // namespace

std::shared_ptr<GdiObject> QvexMakeStockFont(INT index) {
    const QvexPlatformScope platformScope;
    LOGFONTW record;
    switch (index) {
    // The System font: bold, a 16-pixel cell; every new context and every window
    // without a font of its own draw with it.
    case SYSTEM_FONT: record = FontRecord(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"System"); break;
    // The interface font: the 8-point shell dialog face, 11 pixels at 96 dots per inch.
    case DEFAULT_GUI_FONT: record = FontRecord(-11, FW_NORMAL, DEFAULT_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg"); break;
    // The variable-pitch ANSI font: a 12-pixel cell.
    case ANSI_VAR_FONT: record = FontRecord(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif"); break;
    default: return nullptr;
    }
    auto font = std::make_shared<GdiFont>();
    font->type = OBJ_FONT;
    font->font = record;
    return font;
}

HFONT QvexSharedFont(const LOGFONTW& font) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    LOGFONTW wanted = font;
    wanted.lfFaceName[LF_FACESIZE - 1] = 0;
    // A reset of the drawing area forgets every handle; a font found no longer is made anew.
    std::erase_if(sharedFonts, [](const SharedFont& each) { return QvexGdiFind(each.handle) != each.object; });
    for (const SharedFont& each : sharedFonts)
        if (SameFont(each.font, wanted)) return each.handle;
    auto made = std::make_shared<GdiFont>();
    made->type = OBJ_FONT;
    made->stock = true;  // the system's: a caller's DeleteObject leaves it for the other windows using it
    made->font = wanted;
    auto handle = static_cast<HFONT>(QvexGdiAdd(made));
    sharedFonts.push_back({wanted, handle, made});
    return handle;
}
