// The escape text rows the interface library hands to the graphics library when a
// document starts: three rows whose texts come from the library named after the
// printer's help file, sent to the job's device context by driver escape.

#include "ui64/messages/escape_text_rows.h"

#include <cstring>
#include <iterator>

#include "core/settings/wide_text_ops.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/modules.h"
#include "platform/printer_dc.h"
#include "platform/resources.h"
#include "ui64/messages/resource_strings.h"

namespace {

// The constant rows: option code and string id of each text, then the zero row.
constexpr EscapeTextRow kUiStringEscapeTable[kEscapeTextRowCount + 1] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};
static_assert(std::size(kUiStringEscapeTable) == 4);
// The escape carries the rows and the zero row: 2,104 bytes.
static_assert(sizeof(kUiStringEscapeTable) == 2104);

// Characters of the "HelpFileName" value read (2,050 bytes with the terminator).
constexpr int kHelpValueChars = 1025;

}  // namespace

// The last path component of `value` (after the last backslash or slash), or null
// when it could lead out of the driver folder or names no file: empty, "." or
// "..", or holding a drive colon. The value may come from a print server, and the
// library it names is loaded as code.
const WCHAR* SafeHelpFileName(const WCHAR* value) {
    const WCHAR* name = value;
    for (const WCHAR* p = value; *p != 0; ++p)
        if (*p == u'\\' || *p == u'/') name = p + 1;
    if (name[0] == 0 || wtext::EqualNoCase(name, u".") || wtext::EqualNoCase(name, u"..")) return nullptr;
    for (const WCHAR* p = name; *p != 0; ++p)
        if (*p == u':') return nullptr;
    return name;
}

const EscapeTextRow* GetUiStringEscapeTable() {
    return kUiStringEscapeTable;
}

HMODULE LoadHelpNamedResourceLibrary(HANDLE printer, HMODULE* module) {
    if (module == nullptr) return nullptr;
    if (*module != nullptr) return *module;
    WCHAR value[kHelpValueChars] = {};
    if (!ReadPrinterDataValue(printer, value, (kHelpValueChars - 1) * sizeof(WCHAR), kHelpFileNameValue))
        return nullptr;
    const WCHAR* name = SafeHelpFileName(value);
    if (name == nullptr) return nullptr;
    WCHAR path[MAX_PATH] = {};
    GetDriverDirectoryOfPrinter(path, MAX_PATH, printer);
    if (path[0] == 0) return nullptr;
    // The file name with its extension replaced by "dll" (added when it has none),
    // joined only when the whole path fits.
    int extensionLength = 0;
    const WCHAR* extension = FindFileExtension(name, &extensionLength);
    int stemLength = wtext::Length(name);
    if (extension != nullptr && extension != name && extension[-1] == u'.')
        stemLength = static_cast<int>(extension - name) - 1;
    const int folderLength = wtext::Length(path);
    if (folderLength + stemLength + 4 >= MAX_PATH) return nullptr;
    std::memcpy(path + folderLength, name, static_cast<size_t>(stemLength) * sizeof(WCHAR));
    path[folderLength + stemLength] = 0;
    if (!wtext::Append(path, MAX_PATH, u".dll")) return nullptr;
    *module = LoadLibraryW(path);
    return *module;
}

int LoadEscapeRowText(HANDLE printer, HMODULE* module, UINT id, WCHAR* destination, int capacity) {
    if (destination == nullptr || capacity <= 0) return 0;
    destination[0] = 0;
    HMODULE library = LoadHelpNamedResourceLibrary(printer, module);
    if (library == nullptr) return 0;
    return LoadStringW(library, id, destination, capacity);
}

void SendEscapeTextRows(HANDLE printer, HDC dc) {
    // A copy for this call: two documents may start at once on different threads,
    // and each must send its own texts.
    EscapeTextRow rows[kEscapeTextRowCount + 1];
    std::memcpy(rows, kUiStringEscapeTable, sizeof rows);
    HMODULE module = nullptr;
    int count = 0;
    for (; rows[count].optionCode != 0; ++count)
        LoadEscapeRowText(printer, &module, rows[count].stringId, rows[count].text, kEscapeTextUnits);
    const int bytes = (count + 1) * static_cast<int>(sizeof(EscapeTextRow));
    ExtEscape(dc, kSetOptionTextsEscape, bytes, reinterpret_cast<LPCSTR>(rows), 0, nullptr);
    if (module != nullptr) FreeLibrary(module);
}
