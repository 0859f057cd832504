// Section names and language codes of a printer's INI values.

#include "core/store/printer_sections.h"

#include <iterator>

#include "core/settings/settings_context.h"
#include "core/settings/system_services.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

void CopyName(WCHAR* destination, size_t capacity, LPCWSTR source) {
    size_t n = 0;
    for (; source != nullptr && n + 1 < capacity && source[n] != 0; ++n) destination[n] = source[n];
    destination[n] = 0;
}

}  // namespace

LPCWSTR GetDriverSectionName(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    WorkingRecord* w = ctx->working;
    if (w->driverName[0] == 0) {
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
        if (info != nullptr) {
            CachePrinterInfo2(info, ctx);
            GlobalFree(info);
        }
    }
    if (w->driverName[0] == 0 && ctx->modelRecord != nullptr)
        CopyName(w->driverName, std::size(w->driverName), ctx->modelRecord->slots[kSlotDefaultDriverSection].text);
    return w->driverName;
}

// Until help-file names are read, every printer's help file counts as the "us" one.
LPCWSTR CacheHelpFileLanguageCode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    CopyName(ctx->working->languageCode, std::size(ctx->working->languageCode), u"us");
    return ctx->working->languageCode;
}
