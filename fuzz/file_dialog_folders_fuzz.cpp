// Fuzz target: the folders the printer-interface library's file dialogs start in,
// on an installed Lineo 520, from what a user or another program may have stored:
// the folder each dialog kind remembers in the printer's section of the user INI
// (a value of any length and characters), the spool folder of the driver's
// registry key and of the printer's data (any type, any length, no terminator),
// and the folder a chosen file's path and name offset give to remember. Every
// kind is prepared; the request's texts must end within their buffers, and a
// folder remembered must read back as the part of the path before the name. No
// call may crash or leak.
//
// Input: byte 0 picks the kind (its low three bits: the kinds in their order of
// precedence) and with bit 3 sets the overlay's path setting to the chosen file's
// path (a save-overlay dialog starts in its folder); then three values, each a 16-bit length and its bytes: the
// remembered folder (UTF-16, written to the user INI as it stands), the spool
// folder of the registry and that of the printer data; a byte with their types
// (bits 0-1 the registry value's: a string, binary, none at all or an empty
// string; bits 2-3 the printer data's the same way); then a 16-bit name offset and
// the rest as the path of a file chosen (UTF-16).
//
// Coverage (libFuzzer's count over the committed corpus): 10 of the 15 functions of
// the dialog table's file dialogs (ui64/dialog/file_dialogs.cpp): PrepareFileDialog
// with every kind and all it calls (the spool folder from the registry, the printer
// data or neither, a start folder from the overlay's path or the default),
// ReadRememberedFolder and RememberFileFolder; not the five that answer from the
// constant table or the name a user just chose (IsFileDialogEntry,
// IsPlainDialogEntry, GetFileDialogFilter, MatchFileExtension, GetLastChosenFile).
//
// Speed: an input writes a few INI keys, one registry value and one printer-data
// value on the run's context and reads them back: about 115 inputs a second on a
// machine at a load of 20. In a profile the sanitizer's allocator (filling, finding
// and mapping the large blocks the INI and registry calls take) is over a third and
// libFuzzer's feature bookkeeping 8%. Nothing is put back after an input, since
// every input stores what it reads first.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/printer_data_names.h"
#include "core/store/printer_sections.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/commdlg.h"
#include "platform/regtypes.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "ui64/dialog/file_dialogs.h"

namespace {

using qvexui::kFileDialogTextChars;

constexpr DWORD kKinds[] = {qvexui::kFileKindOpenSettings, qvexui::kFileKindSettingsFile,
                            qvexui::kFileKindColourProfile, qvexui::kFileKindBitmap,
                            qvexui::kFileKindSaveOverlay,  qvexui::kFileKindReferOverlay,
                            qvexui::kFileKindSaveSettings, qvexui::kFileKindSpoolFolder};
constexpr size_t kMostValueBytes = 4200;

void Fail(const char* what) {
    std::fprintf(stderr, "file_dialog_folders: %s\n", what);
    std::abort();
}

// UTF-16 units of `bytes` (an odd last byte dropped), cut at the first zero.
std::u16string Units(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

// Whether `text` ends within `units` units.
bool EndsWithin(const WCHAR* text, size_t units) {
    for (size_t i = 0; i < units; ++i)
        if (text[i] == 0) return true;
    return false;
}

// Stores a value the way bits `how` say: 0 a string, 1 binary, 2 none, 3 empty.
void StoreRegistryValue(uint8_t how, const std::vector<uint8_t>& bytes) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDriverRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const WCHAR empty[1] = {0};
    if (how == 2) RegDeleteValueW(key, kSpoolFolderValue);
    else if (how == 3) RegSetValueExW(key, kSpoolFolderValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), 2);
    else RegSetValueExW(key, kSpoolFolderValue, 0, how == 0 ? REG_SZ : REG_BINARY, bytes.data(), DWORD(bytes.size()));
    RegCloseKey(key);
}
void StorePrinterValue(HANDLE printer, uint8_t how, const std::vector<uint8_t>& bytes) {
    const WCHAR empty[1] = {0};
    if (how == 2) DeletePrinterDataW(printer, kSpoolFolderValue);
    else if (how == 3) SetPrinterDataW(printer, kSpoolFolderValue, REG_SZ, reinterpret_cast<const BYTE*>(empty), 2);
    else SetPrinterDataW(printer, kSpoolFolderValue, how == 0 ? REG_SZ : REG_BINARY, bytes.data(), DWORD(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsContext* ctx = OpenInterfaceFuzzContext();
    if (ctx == nullptr || ctx->working == nullptr) Fail("the printer or its context could not be made");
    FuzzReader in(data, size);
    DialogPage dialog{};
    const uint8_t choice = in.Byte();
    dialog.flags = kKinds[choice & 7];
    const std::u16string remembered = Units(in.Bytes(in.Word(2) % kMostValueBytes));
    const std::vector<uint8_t> registryFolder = in.Bytes(in.Word(2) % kMostValueBytes);
    const std::vector<uint8_t> printerFolder = in.Bytes(in.Word(2) % kMostValueBytes);
    const uint8_t types = in.Byte();
    const int nameOffset = int(in.Word(2) % 2100);
    std::vector<uint8_t> rest;
    while (!in.AtEnd()) rest.push_back(in.Byte());
    const std::u16string chosen = Units(rest);

    const WCHAR* key = qvexui::GetRememberedFolderKey(&dialog);
    LPCWSTR section = GetPrinterSectionName(ctx);
    LPCWSTR userIni = GetUserIniPath(ctx);
    if (key != nullptr) WriteIniString(section, key, remembered.c_str(), userIni);
    StoreRegistryValue(types & 3, registryFolder);
    StorePrinterValue(ctx->printer, (types >> 2) & 3, printerFolder);

    // The overlay's path setting names the file a save-overlay dialog starts from.
    FieldDescriptor* overlayPath = FindFieldDescriptor(ctx, kId_wdmOvlPath);
    static WCHAR keptOverlayPath[4096];
    if ((choice & 8) != 0 && overlayPath != nullptr) {
        GetFieldText(ctx, overlayPath, keptOverlayPath);
        SetFieldText(ctx, overlayPath, chosen.c_str());
    }

    static std::vector<WCHAR> filter, file, folder, title;
    for (std::vector<WCHAR>* text : {&filter, &file, &folder, &title}) text->assign(kFileDialogTextChars, 0xFFFF);
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.lpstrFilter = filter.data();
    request.lpstrFile = file.data();
    request.nMaxFile = kFileDialogTextChars;
    request.lpstrInitialDir = folder.data();
    request.lpstrTitle = title.data();
    if (qvexui::PrepareFileDialog(ctx, &dialog, &request) != 1) Fail("a file dialog was not prepared");
    if (!EndsWithin(file.data(), kFileDialogTextChars) || !EndsWithin(folder.data(), kFileDialogTextChars) ||
        !EndsWithin(title.data(), kFileDialogTextChars))
        Fail("a text of the request runs past its buffer");

    WCHAR read[MAX_PATH];
    qvexui::ReadRememberedFolder(ctx, &dialog, read);
    if (!EndsWithin(read, MAX_PATH)) Fail("a remembered folder runs past its buffer");
    qvexui::RememberFileFolder(ctx, &dialog, nameOffset, chosen.c_str());
    const DWORD length = qvexui::ReadRememberedFolder(ctx, &dialog, read);
    const int kept = nameOffset == 3 ? 3 : nameOffset - 1;
    if (key != nullptr && nameOffset > 0 && !chosen.empty() && kept <= int(chosen.size()) &&
        kept < kFileDialogTextChars && kept < MAX_PATH) {
        // The folder part of the path is what the INI now gives back, when it is
        // plain text the file holds as it stands (no blanks or quotes the reader
        // trims at its ends, nothing outside printable ASCII).
        const std::u16string folderPart = chosen.substr(0, size_t(kept));
        bool plain = !folderPart.empty() && folderPart.front() != u' ' && folderPart.back() != u' ' &&
                     folderPart.front() != u'"' && folderPart.front() != u'\'';
        for (char16_t c : folderPart) plain = plain && c >= u' ' && c <= u'~';
        if (plain && std::u16string(read, length) != folderPart) Fail("a remembered folder reads back otherwise");
    }
    if ((choice & 8) != 0 && overlayPath != nullptr) SetFieldText(ctx, overlayPath, keptOverlayPath);
    // The stored values stay as the input left them: every input stores the ones it
    // reads first.
    return 0;
}
