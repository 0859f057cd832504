// User codes on the dialog side, over the core's user-code INI keys and its restore
// of a printer's user code.

#include "ui64/intake/user_code_side.h"

#include "core/options/option_listing.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_data_names.h"
#include "core/store/registry_data.h"
#include "core/store/user_code.h"
#include "platform/codepage.h"

namespace {

// Printer data of a user code a print server set.
inline constexpr WCHAR kServerUseValue[] = u"ServerUse";
inline constexpr WCHAR kUserCodeUseValue[] = u"UserCodeUse";
// "UserCode" holds the code's 8 characters and a terminator, as ANSI text.
constexpr int kUserCodeLength = 8;

}  // namespace

bool UpdateUserCodeIni(const WCHAR* printerName, int mode, SettingsContext* ctx) {
    if (printerName == nullptr || ctx == nullptr || (mode != 0 && mode != 2)) return false;
    WCHAR path[MAX_PATH] = {};
    if (MakeDataFolderPath(path, MAX_PATH, kInstallOptionsIniName, ctx)[0] == 0) return false;
    WriteIniString(printerName, kUserCodeKey, u"0", path);
    WriteIniString(printerName, kUserCodeFixKey, u"0", path);
    if (mode == 2) return true;
    WriteIniString(printerName, kUserCodeStringKey, u"", path);
    WCHAR code[32] = {};
    FieldDescriptor* logCode = FindFieldDescriptor(ctx, kId_qdmLogCode);
    if ((GetFieldValue(ctx, kId_qdmLogCodeUse) & 0xFF) == 0 || logCode == nullptr ||
        GetFieldText(ctx, logCode, code) == nullptr || code[0] == 0)
        return false;
    WriteIniString(printerName, kUserCodeKey, u"1", path);
    WriteIniString(printerName, kUserCodeFixKey, u"1", path);
    WriteIniString(printerName, kUserCodeStringKey, code, path);
    return true;
}

int ReadServerUserCode(SettingsContext* ctx) {
    if (ctx == nullptr || IsRemotePrinter(ctx)) return 0;
    BYTE serverUse = 0;
    if (!ReadPrinterDataValue(ctx->printer, &serverUse, sizeof(serverUse), kServerUseValue) || serverUse == 0)
        return LoadUserCodeSettings(ctx);
    BYTE use = 0;
    if (!ReadPrinterDataValue(ctx->printer, &use, sizeof(use), kUserCodeUseValue)) use = 0;
    char stored[kUserCodeLength + 1] = {};
    if (!ReadPrinterDataValue(ctx->printer, stored, sizeof(stored), kUserCodeValue)) stored[0] = 0;
    // The value comes from printer data that anyone may write: only the code's eight
    // characters are taken, and the text is always terminated.
    int length = 0;
    while (length < kUserCodeLength && stored[length] != 0) ++length;
    WCHAR code[kUserCodeLength + 1] = {};
    if (length > 0) {
        const int converted = MultiByteToWideChar(CP_ACP, 0, stored, length, code, kUserCodeLength);
        code[converted > 0 && converted <= kUserCodeLength ? converted : 0] = 0;
    }
    SetFieldValue(ctx, kId_qdmLogCodeUse, use);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmLogCode), code);
    return 1;
}

// The outside user-code provider is switched off in this build (IsUserCodeDllEnabled
// answers 0): its steps return at once.
int ApplyInstallUserCodeGated(SettingsContext* /*ctx*/) { return 1; }
int RestoreUserCodeGated(SettingsContext* /*ctx*/) { return 1; }
int SetUserCodeProviderModeGated(SettingsContext* /*ctx*/) { return 0; }
int SaveUserCodeGated(SettingsContext* /*ctx*/) { return 0; }

int HasSelectableValues(SettingsContext* ctx, DWORD settingId) {
    int count = 0;
    return ListOptionValuesEx(ctx, static_cast<WORD>(settingId), 0, nullptr, &count, 1) == 1 ? 1 : 0;
}
