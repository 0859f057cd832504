// Locale defaults and capability probes: each reads its source afresh and answers
// "not supported" when the source is missing.

#include "core/store/locale_probes.h"

#include <atomic>

#include "core/options/option_listing.h"
#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/locale.h"
#include "platform/modules.h"

namespace {

constexpr WCHAR kNotificationLibrary[] = u"RIVEVer.dll";
using CapabilityExport = DWORD (*)(LPCSTR printerName, DWORD* flags);
using ValueExport = DWORD (*)(DWORD* flags);

// Null stands for ListOptionValues, so sorting is judged by the real lists until a hook is set.
std::atomic<OptionValueLister> valueLister{nullptr};

int ListValues(SettingsContext* ctx, WORD id, int capacity, int* values, int* count) {
    // Loaded once, so the test for null and the call use the same pointer even if another thread
    // changes the hook in between.
    OptionValueLister lister = valueLister.load();
    return lister != nullptr ? lister(ctx, id, capacity, values, count)
                             : ListOptionValues(ctx, id, capacity, values, count);
}

}  // namespace

WORD GetAmericasCountryCode(SettingsContext* /*ctx*/) {
    WCHAR country[7] = {};
    // The buffer starts zeroed, so a failed query leaves no digit to match and the answer is 0.
    // Only the first character counts: "1" gives 1, "55" gives 5, "49" gives 0.
    GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, country, 7);
    if (country[0] == u'1' || country[0] == u'2' || country[0] == u'5') return static_cast<WORD>(country[0] - u'0');
    return 0;
}

ULONGLONG ApplyCountryDefaults(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WORD locale = GetAmericasCountryCode(ctx);
    WorkingRecord* w = ctx->working;
    w->defaultLocale = locale;
    w->defaultUnit = locale != 0 ? 1 : 0;
    w->defaultPaper = locale != 0 ? kVal_LETTER : kVal_A4;
    return SetFieldValue(ctx, kId_qdmLocaleID, locale);
}

void ReadPrintNotificationSupport(SettingsContext* ctx, DWORD flags) {
    if (ctx == nullptr) return;
    auto* path = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (path == nullptr) return;
    MakeSystemFolderPath(path, MAX_PATH, kNotificationLibrary);
    // With an empty path no load is tried; a null library then passes through the steps below and
    // ends with both support settings at 0.
    HMODULE library = path[0] != 0 ? LoadLibraryW(path) : nullptr;
    auto capability =
        library != nullptr ? reinterpret_cast<CapabilityExport>(GetProcAddress(library, "HXGetPrintNotificationCapability"))
                           : nullptr;
    auto value = library != nullptr ? reinterpret_cast<ValueExport>(GetProcAddress(library, "HXGetPrintNotificationValue"))
                                    : nullptr;
    DWORD supported = 0;
    char printer[MAX_PATH];
    // Both exports must be present: with either one missing neither is called and `supported`
    // stays 0.
    if (capability != nullptr && value != nullptr) {
        WideToAnsi(printer, GetPrinterSectionName(ctx), MAX_PATH);
        printer[MAX_PATH - 1] = 0;
        // A nonzero status is a failure; bits the call may already have written are dropped.
        if (capability(printer, &supported) != 0) {
            supported = 0;
        } else if ((flags & kNotificationSupportOnly) == 0) {
            // Bit 0 is the completion notice and bit 1 the error notice, so 2 turns on only the
            // error one. If the call fails, both settings keep their values.
            DWORD on = 0;
            if (value(&on) == 0) {
                SetFieldValue(ctx, kId_qdmFunc2SelectJobComplete, on & 1);
                SetFieldValue(ctx, kId_qdmFunc2SelectJobErr, (on >> 1) & 1);
            }
        }
    }
    SetFieldValue(ctx, kId_qdmSupportFunc2SelectJobComplete, supported & 1);
    SetFieldValue(ctx, kId_qdmSupportFunc2SelectJobErr, (supported >> 1) & 1);
    // Freed only here, since `capability` and `value` point into the library.
    if (library != nullptr) FreeLibrary(library);
    GlobalFree(path);
}

int IsSortAvailable(SettingsContext* ctx) {
    int count = 0;
    // The first pass has no room for values and only asks their number; it must answer 1, while
    // the filling pass below answers 0 on success.
    if (ListValues(ctx, kId_qdmSortType, 0, nullptr, &count) != 1 || count <= 0) return 0;
    auto* values = static_cast<int*>(AllocZeroedBuffer(static_cast<SIZE_T>(count) * sizeof(int)));
    if (values == nullptr) return 0;
    int listed = 0;
    int available = 0;
    // A lone value 0 leaves nothing to choose and gives 0; a lone 2, or 0 and 2 together, gives 1.
    if (ListValues(ctx, kId_qdmSortType, count, values, &listed) == 0)
        available = listed > 1 || (listed == 1 && values[0] != 0) ? 1 : 0;
    GlobalFree(values);
    return available;
}

DWORD GetCustomFuncFlag(const SettingsContext* ctx, WORD id) {
    // The range check relies on the 32 ids being consecutive.
    if (id < kId_wdmCustomFunc0 || id > kId_wdmCustomFunc31) return 0;
    return static_cast<DWORD>(GetFieldValue(ctx, id));
}

int IsTrayRowOverrideEnabled() {
    return IsBuildSwitchOn(kSwitchTrayRowOverride);
}

void QvexUseOptionValueLister(OptionValueLister lister) {
    valueLister.store(lister);
}
