// Section names and language codes of a printer's INI values, and the driver id of
// the driver INI.

#include "core/store/printer_sections.h"

#include <iterator>

#include "core/settings/field_access.h"
#include "core/settings/language_table.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

// Fills the working record's printer and driver names from the printer's level-2
// information where they are still empty.
void CachePrinterNames(SettingsContext* ctx) {
    // The level-2 block belongs to this function, so the names must be cached before it is freed.
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
    // On failure the names stay empty, so the next request for either one asks the spooler again.
    if (info == nullptr) return;
    CachePrinterInfo2(info, ctx);
    GlobalFree(info);
}

// Reads "HelpFileName" into the working record's text scratch; null when missing.
LPCWSTR ReadHelpFileNameIntoScratch(SettingsContext* ctx) {
    WCHAR* scratch = ctx->working->textScratch;
    const int length = static_cast<int>(std::size(ctx->working->textScratch));
    // The whole buffer is cleared first, since a stored value without a terminator would otherwise
    // run on into text left by an earlier use.
    for (int i = 0; i < length; ++i) scratch[i] = 0;
    // The last character stays zero whatever the value holds.
    DWORD size = static_cast<DWORD>((length - 1) * sizeof(WCHAR));
    // A failed read and an empty value both become null, which the callers' file-name functions
    // turn into their default language.
    if (!ReadPrinterDataValue(ctx->printer, scratch, size, kHelpFileNameValue) || scratch[0] == 0) return nullptr;
    return scratch;
}

}  // namespace

LPCWSTR GetPrinterSectionName(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    // A name already present is returned as it stands, which is how PrinterSectionSwap can
    // redirect the section by overwriting this buffer.
    if (ctx->working->printerName[0] == 0) CachePrinterNames(ctx);
    return ctx->working->printerName;
}

LPCWSTR GetDriverSectionName(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    WorkingRecord* w = ctx->working;
    if (w->driverName[0] == 0) CachePrinterNames(ctx);
    // The fallback is stored in the record as well, so once it is non-empty later calls no longer
    // ask the spooler.
    if (w->driverName[0] == 0 && ctx->modelRecord != nullptr)
        wtext::CopyCut(w->driverName, static_cast<int>(std::size(w->driverName)),
                       ctx->modelRecord->slots[kSlotDefaultDriverSection].text);
    return w->driverName;
}

LPCWSTR StoreSettingsLanguageCode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    WCHAR* code = ctx->working->languageCode;
    wtext::CopyCut(code, static_cast<int>(std::size(ctx->working->languageCode)), GetSettingsLanguageCode(ctx));
    return code;
}

// Shares its buffer with StoreSettingsLanguageCode: a pointer kept from either call shows the
// other's letters after the later one.
LPCWSTR CacheHelpFileLanguageCode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    WCHAR* code = ctx->working->languageCode;
    wtext::CopyCut(code, static_cast<int>(std::size(ctx->working->languageCode)), GetHelpFileLanguageCode(ctx));
    return code;
}

LPCWSTR GetHelpFileLanguageCode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return GetLanguageCodeFromFileName(nullptr);
    return GetLanguageCodeFromFileName(ReadHelpFileNameIntoScratch(ctx));
}

WORD GetHelpFileLanguageId(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return GetLanguageIdFromFileName(nullptr);
    // Overwrites the text scratch, so a caller must not keep text of its own there across this
    // call.
    return GetLanguageIdFromFileName(ReadHelpFileNameIntoScratch(ctx));
}

DWORD LoadDriverId(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    LPCWSTR path = GetDriverIniPath(ctx);
    DWORD id = 0;
    // The tests run left to right and stop at the first mismatch, so a short path is not read past
    // its terminator. "C:\a.ini" passes; "\\host\a.ini" fails at its second character and leaves
    // the id 0.
    if (path != nullptr && path[0] != 0 && path[1] == u':' && path[2] == u'\\')
        id = static_cast<DWORD>(ReadIniInt(GetDriverSectionName(ctx), kKeyDriverId, 0, path));
    // Stored even when nothing was read, so an id from an earlier load does not linger.
    SetFieldValue(ctx, kId_qdmDriverID, id);
    return id;
}
