// User-code values of the install-options INI taken into a context.

#include "core/store/user_code.h"

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"

namespace {

}  // namespace

int ApplyUserCodeDefaultsIfEnabled(SettingsContext* ctx) {
    // With the switch off this answers success and touches neither the context nor the INI.
    if (!GetBuildSwitchOff()) return 1;
    return LoadUserCodeForPrinter(ctx);
}

int LoadUserCodeForPrinter(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    // Both conditions must hold: a remote printer whose qdmServerLogCode is 0 still takes its
    // values from the INI, as a local one does.
    if (IsRemotePrinter(ctx) && GetFieldValue(ctx, kId_qdmServerLogCode) != 0) return 1;
    return LoadUserCodeSettings(ctx);
}

int LoadUserCodeSettings(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    auto* path = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    auto* code = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    auto* text = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    // GlobalFree accepts null, so one exit serves whichever allocation failed. It comes before the
    // first read or write, so an answer of 0 leaves the context and the INI unchanged.
    if (path == nullptr || code == nullptr || text == nullptr) {
        GlobalFree(path);
        GlobalFree(code);
        GlobalFree(text);
        return 0;
    }
    MakeDataFolderPath(path, MAX_PATH, kInstallOptionsIniName, ctx);
    LPCWSTR section = GetPrinterSectionName(ctx);
    int use = 0;
    if (FileExists(path)) {
        // The key is read as text only to see whether it holds anything: a stored "0" counts as
        // the printer's own value, a missing or empty key does not.
        bool ownValues = ReadIniString(section, kUserCodeKey, u"", text, MAX_PATH, path) > 0;
        if (ownValues) {
            use = ReadIniInt(section, kUserCodeKey, 0, path);
            ReadIniString(section, kUserCodeStringKey, u"", code, MAX_PATH, path);
        } else {
            // A printer without values of its own starts from the code last used.
            ReadIniString(kUserCodeMruSection, kUserCodeMruKey, u"", code, MAX_PATH, path);
            // Storing "0" makes the next load take the branch above. With a last used code of
            // 1234, the printer gets 0 and 1234 here, and a later change of the last used code no
            // longer reaches it.
            WriteIniString(section, kUserCodeKey, u"0", path);
            WriteIniString(section, kUserCodeStringKey, code, path);
        }
    } else {
        // The code buffer is still zeroed here, so the fields below get an empty text and a use of
        // 0.
        WriteIniString(section, kUserCodeKey, u"0", path);
        WriteIniString(section, kUserCodeStringKey, u"", path);
        WriteIniString(kUserCodeMruSection, kUserCodeMruKey, u"", path);
    }
    // Read for all three cases above; a missing key gives 0, and it is not written back.
    int fix = ReadIniInt(section, kUserCodeFixKey, 0, path);
    SetFieldValue(ctx, kId_qdmLogCodeUse, static_cast<DWORD>(use));
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmLogCode), code);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmDllLogCode), code);
    SetUserCodeFIX(ctx, static_cast<DWORD>(fix));
    GlobalFree(path);
    GlobalFree(code);
    GlobalFree(text);
    return 1;
}
