// The wrapped installation services of the event suite: each records its call in
// the live SetupServiceDoubles and answers the scripted value, or runs the real
// service (reached as its __real_ name through the linker's wrap option).

#include "tests/support/setup_service_doubles.h"

#include <gtest/gtest.h>

#include "core/settings/settings_context.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "ui64/base/driver_values.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/first_use.h"
#include "ui64/install/install_files.h"
#include "ui64/install/package_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_setup.h"
#include "ui64/install/user_data.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/sync/server_sync.h"

namespace {

// Stands between the driver and its installation services by way of the linker's wrap option: a
// call to a service lands in its Wrap function, which reports to the SetupServiceDoubles object in
// `live` and then answers the scripted value or calls the Real function. Through records each call
// while an object is live, Quietly only calls to watched names. The two mutex wrappers are
// different: they always run the real function and merely keep count, so that a recorded call can
// show whether the mutex was held. With no live object everything goes to the real services.
SetupServiceDoubles* live = nullptr;

std::u16string CurrentUserName() {
    // The size is in characters and includes the terminator. A failed query gives an empty name.
    WCHAR name[64] = {};
    DWORD size = 64;
    return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
}

// Records `name` and answers the scripted value, else runs `real`.
template <class Real>
auto Through(const char* name, Real real) {
    // The answer is scripted as an int and cast to whatever the real service returns, so that both
    // return statements have one type.
    int answer = 0;
    // Record runs even when nothing is scripted, so the call is noted before the real service
    // starts. A wrapped service called from inside another therefore comes after it in the record.
    if (live != nullptr && live->Record(name, &answer)) return static_cast<decltype(real())>(answer);
    return real();
}

// As Through for a quiet service: unwatched calls run unrecorded.
template <class Real>
auto Quietly(const std::string& name, Real real) {
    int answer = 0;
    // IsWatched is asked first, so a call to an unwatched name neither enters the record nor gets
    // a scripted answer.
    if (live != nullptr && live->IsWatched(name) && live->Record(name, &answer))
        return static_cast<decltype(real())>(answer);
    return real();
}

}  // namespace

SetupServiceDoubles::SetupServiceDoubles() {
    // ADD_FAILURE marks the test as failed but does not stop the constructor, so the newer object
    // becomes the live one.
    if (live != nullptr) ADD_FAILURE() << "one SetupServiceDoubles at a time";
    live = this;
}
// From here on the wrappers pass straight through to the real services.
SetupServiceDoubles::~SetupServiceDoubles() { live = nullptr; }

// Names in call order, with repeats kept, so a test can compare the whole sequence.
std::vector<std::string> SetupServiceDoubles::Names() const {
    std::vector<std::string> names;
    for (const auto& call : calls_) names.push_back(call.name);
    return names;
}

// The earliest call of that name, or null if there was none. The result points at the stored
// entry, not at a copy.
const SetupServiceCall* SetupServiceDoubles::Find(const std::string& name) const {
    for (const auto& call : calls_)
        if (call.name == name) return &call;
    return nullptr;
}

bool SetupServiceDoubles::Record(const std::string& name, int* answer) {
    // The conversion flag, mutex depth and user are taken at the moment of the call, before the
    // service can change them.
    calls_.push_back(SetupServiceCall{name, DevmodeConversionActive, mutexDepth_, CurrentUserName()});
    // Names match exactly: an answer for "SetUpPrinter" does not cover "SetUpPrinter(initialise)".
    // Without an entry *answer is left alone and the caller runs the real service.
    auto scripted = answers_.find(name);
    if (scripted == answers_.end()) return false;
    *answer = scripted->second;
    return true;
}

// The real services, and the wrapped names the event suite links its calls to.
int RealCheckFirstUseOfPrinter(HANDLE) asm("__real__Z22CheckFirstUseOfPrinterPv");
// The label is "__real_" followed by the mangled C++ name. In
// _Z16RunFirstUseCheckPviPK15PRINTER_INFO_2W, 16 is the length of the function name, Pv the
// HANDLE, i the int and PK15PRINTER_INFO_2W the pointer to const. Changing a service's parameters
// changes its mangled name, so the __real_ label, the __wrap_ label and the linker option must all
// follow.
int RealRunFirstUseCheck(HANDLE, int, const PRINTER_INFO_2W*) asm("__real__Z16RunFirstUseCheckPviPK15PRINTER_INFO_2W");
int RealSetUpPrinter(HANDLE, DEVMODEW*, int) asm("__real__Z12SetUpPrinterPvP8DEVMODEWi");
int RealWriteInstallStamp(HANDLE, int, int) asm("__real__Z17WriteInstallStampPvii");
int RealCopySharedListsToUserFolder(HANDLE) asm("__real__Z27CopySharedListsToUserFolderPv");
// The return type is not part of the mangled name, so the linker will not notice if it differs
// from the service's; it has to be kept equal by hand.
int RealUpgradePrinterData(HANDLE, int) asm("__real__Z18UpgradePrinterDataPvi");
int RealApplyBatchInstQstLists(HANDLE, const PRINTER_INFO_2W*) asm("__real__Z22ApplyBatchInstQstListsPvPK15PRINTER_INFO_2W");
int RealIsBatchInstallDoneSet(HANDLE, const void*) asm("__real__Z21IsBatchInstallDoneSetPvPKv");
bool RealHasBatchSettingsForPrinter(HANDLE) asm("__real__Z26HasBatchSettingsForPrinterPv");
int RealWriteDriverFileNames(HANDLE, SettingsContext*) asm("__real__Z20WriteDriverFileNamesPvP15SettingsContext");
// S0_ refers back to the first parameter type, the pointer to const char16_t, so the name stands
// for four such pointers.
int RealWriteIniKeepFileTime(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*) asm(
    "__real__Z20WriteIniKeepFileTimePKDsS0_S0_S0_");
// The closing j is unsigned int, which is how DWORD is mangled here; a plain int would be i.
int RealDeleteJobControlValue(SettingsContext*, DWORD) asm("__real__Z21DeleteJobControlValueP15SettingsContextj");
int RealWriteBatchInstallDone(const WCHAR*, const WCHAR*, int) asm("__real__Z21WriteBatchInstallDonePKDsS0_i");
int RealAdoptIncomingDevmode(SettingsContext*, const DEVMODEW*, DWORD) asm(
    "__real__Z20AdoptIncomingDevmodeP15SettingsContextPK8DEVMODEWj");
void RealAcquireSettingsMutex(const SettingsContext*) asm("__real__Z20AcquireSettingsMutexPK15SettingsContext");
void RealReleaseSettingsMutex(const SettingsContext*) asm("__real__Z20ReleaseSettingsMutexPK15SettingsContext");

int RealGetFirstUseKind(HANDLE, int*) asm("__real__Z15GetFirstUseKindPvPi");

// The same mangled names behind "__wrap_". The linker sends undefined references to a service
// here, so a call made inside the object file that defines the service may not pass through its
// wrapper.
int WrapCheckFirstUseOfPrinter(HANDLE) asm("__wrap__Z22CheckFirstUseOfPrinterPv");
int WrapGetFirstUseKind(HANDLE, int*) asm("__wrap__Z15GetFirstUseKindPvPi");
int WrapRunFirstUseCheck(HANDLE, int, const PRINTER_INFO_2W*) asm("__wrap__Z16RunFirstUseCheckPviPK15PRINTER_INFO_2W");
int WrapSetUpPrinter(HANDLE, DEVMODEW*, int) asm("__wrap__Z12SetUpPrinterPvP8DEVMODEWi");
int WrapWriteInstallStamp(HANDLE, int, int) asm("__wrap__Z17WriteInstallStampPvii");
int WrapCopySharedListsToUserFolder(HANDLE) asm("__wrap__Z27CopySharedListsToUserFolderPv");
int WrapUpgradePrinterData(HANDLE, int) asm("__wrap__Z18UpgradePrinterDataPvi");
int WrapApplyBatchInstQstLists(HANDLE, const PRINTER_INFO_2W*) asm("__wrap__Z22ApplyBatchInstQstListsPvPK15PRINTER_INFO_2W");
int WrapIsBatchInstallDoneSet(HANDLE, const void*) asm("__wrap__Z21IsBatchInstallDoneSetPvPKv");
bool WrapHasBatchSettingsForPrinter(HANDLE) asm("__wrap__Z26HasBatchSettingsForPrinterPv");
int WrapWriteDriverFileNames(HANDLE, SettingsContext*) asm("__wrap__Z20WriteDriverFileNamesPvP15SettingsContext");
int WrapWriteIniKeepFileTime(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*) asm(
    "__wrap__Z20WriteIniKeepFileTimePKDsS0_S0_S0_");
int WrapDeleteJobControlValue(SettingsContext*, DWORD) asm("__wrap__Z21DeleteJobControlValueP15SettingsContextj");
int WrapWriteBatchInstallDone(const WCHAR*, const WCHAR*, int) asm("__wrap__Z21WriteBatchInstallDonePKDsS0_i");
int WrapAdoptIncomingDevmode(SettingsContext*, const DEVMODEW*, DWORD) asm(
    "__wrap__Z20AdoptIncomingDevmodeP15SettingsContextPK8DEVMODEWj");
void WrapAcquireSettingsMutex(const SettingsContext*) asm("__wrap__Z20AcquireSettingsMutexPK15SettingsContext");
void WrapReleaseSettingsMutex(const SettingsContext*) asm("__wrap__Z20ReleaseSettingsMutexPK15SettingsContext");

int WrapCheckFirstUseOfPrinter(HANDLE p) {
    return Through("CheckFirstUseOfPrinter", [&] { return RealCheckFirstUseOfPrinter(p); });
}
int WrapRunFirstUseCheck(HANDLE p, int mode, const PRINTER_INFO_2W* info) {
    return Through("RunFirstUseCheck", [&] { return RealRunFirstUseCheck(p, mode, info); });
}
// A scripted answer is the kind, read successfully.
int WrapGetFirstUseKind(HANDLE p, int* kind) {
    // Does not use Through, because the scripted value belongs in *kind and not in the return
    // value: an answer of 2 sets *kind to 2 and returns 1. A null kind is allowed on the scripted
    // path.
    int answer = 0;
    if (live == nullptr || !live->Record("GetFirstUseKind", &answer)) return RealGetFirstUseKind(p, kind);
    if (kind != nullptr) *kind = answer;
    return 1;
}
int WrapSetUpPrinter(HANDLE p, DEVMODEW* record, int kind) {
    // The kind becomes part of the recorded name, so kinds 1 and 2 can be scripted and found
    // separately; all other kinds share the plain name.
    return Through(kind == 1 ? "SetUpPrinter(initialise)" : kind == 2 ? "SetUpPrinter(connection)" : "SetUpPrinter",
                   [&] { return RealSetUpPrinter(p, record, kind); });
}
int WrapWriteInstallStamp(HANDLE p, int kind, int scope) {
    return Through("WriteInstallStamp", [&] { return RealWriteInstallStamp(p, kind, scope); });
}
int WrapCopySharedListsToUserFolder(HANDLE p) {
    return Through("CopySharedListsToUserFolder", [&] { return RealCopySharedListsToUserFolder(p); });
}
int WrapUpgradePrinterData(HANDLE p, int kind) {
    return Through("UpgradePrinterData", [&] { return RealUpgradePrinterData(p, kind); });
}
int WrapApplyBatchInstQstLists(HANDLE p, const PRINTER_INFO_2W* info) {
    return Through("ApplyBatchInstQstLists", [&] { return RealApplyBatchInstQstLists(p, info); });
}
int WrapIsBatchInstallDoneSet(HANDLE p, const void* unused) {
    // The second argument is handed on unchanged and does not show in the record.
    return Through("IsBatchInstallDoneSet", [&] { return RealIsBatchInstallDoneSet(p, unused); });
}
bool WrapHasBatchSettingsForPrinter(HANDLE p) {
    // The bool travels as 0 or 1 and is turned back at the end, so any non-zero scripted answer
    // means true.
    return Through("HasBatchSettingsForPrinter", [&] { return RealHasBatchSettingsForPrinter(p) ? 1 : 0; }) != 0;
}
int WrapWriteDriverFileNames(HANDLE p, SettingsContext* ctx) {
    return Through("WriteDriverFileNames", [&] { return RealWriteDriverFileNames(p, ctx); });
}
int WrapWriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
    return Through("WriteIniKeepFileTime", [&] { return RealWriteIniKeepFileTime(section, key, value, file); });
}
int WrapDeleteJobControlValue(SettingsContext* ctx, DWORD kind) {
    // The value kind is put into the name in decimal, so kind 3 is recorded as
    // "DeleteJobControlValue(3)". The temporary string lives until the whole return expression is
    // done, which keeps the c_str pointer valid throughout Through.
    return Through(("DeleteJobControlValue(" + std::to_string(kind) + ")").c_str(),
                   [&] { return RealDeleteJobControlValue(ctx, kind); });
}
int WrapWriteBatchInstallDone(const WCHAR* path, const WCHAR* section, int value) {
    return Through("WriteBatchInstallDone", [&] { return RealWriteBatchInstallDone(path, section, value); });
}
int WrapAdoptIncomingDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags) {
    return Through("AdoptIncomingDevmode", [&] { return RealAdoptIncomingDevmode(ctx, record, flags); });
}
void WrapAcquireSettingsMutex(const SettingsContext* ctx) {
    // Counted only once the real mutex is taken, so the depth never runs ahead of a thread that is
    // still waiting.
    RealAcquireSettingsMutex(ctx);
    if (live != nullptr) live->MutexTaken(1);
}
void WrapReleaseSettingsMutex(const SettingsContext* ctx) {
    // The mirror of the acquire: counted down while the mutex is still held, so that the count
    // changes only under the mutex.
    if (live != nullptr) live->MutexTaken(-1);
    RealReleaseSettingsMutex(ctx);
}

// Printer setup's steps, quiet unless watched.
int RealInstallPackageFiles(SettingsContext*, DWORD) asm("__real__Z19InstallPackageFilesP15SettingsContextj");
bool RealRepairUserLists(SettingsContext*) asm("__real__Z15RepairUserListsP15SettingsContext");
int RealPrepareBatchInstall(SettingsContext*) asm("__real__Z19PrepareBatchInstallP15SettingsContext");
// The parameter order is DWORD, context, int, which the name shows as j, P15SettingsContext, i.
int RealRunBatchInstall(DWORD, SettingsContext*, int) asm("__real__Z15RunBatchInstalljP15SettingsContexti");
int RealGetServerServiceConnectionState(SettingsContext*) asm(
    "__real__Z31GetServerServiceConnectionStateP15SettingsContext");
int RealClearServerRegistration(SettingsContext*) asm("__real__Z23ClearServerRegistrationP15SettingsContext");
int RealSyncWithPrintServer(int, SettingsContext*) asm("__real__Z19SyncWithPrintServeriP15SettingsContext");
bool RealWriteLogSettings(bool, SettingsContext*) asm("__real__Z16WriteLogSettingsbP15SettingsContext");
bool RealRegisterModelInDatabase(SettingsContext*) asm("__real__Z23RegisterModelInDatabaseP15SettingsContext");

int WrapInstallPackageFiles(SettingsContext*, DWORD) asm("__wrap__Z19InstallPackageFilesP15SettingsContextj");
bool WrapRepairUserLists(SettingsContext*) asm("__wrap__Z15RepairUserListsP15SettingsContext");
int WrapPrepareBatchInstall(SettingsContext*) asm("__wrap__Z19PrepareBatchInstallP15SettingsContext");
int WrapRunBatchInstall(DWORD, SettingsContext*, int) asm("__wrap__Z15RunBatchInstalljP15SettingsContexti");
int WrapGetServerServiceConnectionState(SettingsContext*) asm(
    "__wrap__Z31GetServerServiceConnectionStateP15SettingsContext");
int WrapClearServerRegistration(SettingsContext*) asm("__wrap__Z23ClearServerRegistrationP15SettingsContext");
int WrapSyncWithPrintServer(int, SettingsContext*) asm("__wrap__Z19SyncWithPrintServeriP15SettingsContext");
bool WrapWriteLogSettings(bool, SettingsContext*) asm("__wrap__Z16WriteLogSettingsbP15SettingsContext");
bool WrapRegisterModelInDatabase(SettingsContext*) asm("__wrap__Z23RegisterModelInDatabaseP15SettingsContext");

int WrapInstallPackageFiles(SettingsContext* ctx, DWORD flags) {
    return Quietly("InstallPackageFiles", [&] { return RealInstallPackageFiles(ctx, flags); });
}
bool WrapRepairUserLists(SettingsContext* ctx) {
    // Converted through 0 and 1 in the same way as HasBatchSettingsForPrinter.
    return Quietly("RepairUserLists", [&] { return RealRepairUserLists(ctx) ? 1 : 0; }) != 0;
}
int WrapPrepareBatchInstall(SettingsContext* ctx) {
    return Quietly("PrepareBatchInstall", [&] { return RealPrepareBatchInstall(ctx); });
}
int WrapRunBatchInstall(DWORD flags, SettingsContext* ctx, int upgrade) {
    // Upgrade and plain runs have separate names, so each has to be watched and scripted under its
    // own.
    return Quietly(upgrade != 0 ? "RunBatchInstall(upgrade)" : "RunBatchInstall",
                   [&] { return RealRunBatchInstall(flags, ctx, upgrade); });
}
int WrapGetServerServiceConnectionState(SettingsContext* ctx) {
    return Quietly("GetServerServiceConnectionState", [&] { return RealGetServerServiceConnectionState(ctx); });
}
int WrapClearServerRegistration(SettingsContext* ctx) {
    return Quietly("ClearServerRegistration", [&] { return RealClearServerRegistration(ctx); });
}
int WrapSyncWithPrintServer(int which, SettingsContext* ctx) {
    // `which` is not part of the name: synchronisations from every switch share one entry and one
    // scripted answer.
    return Quietly("SyncWithPrintServer", [&] { return RealSyncWithPrintServer(which, ctx); });
}
bool WrapWriteLogSettings(bool writeLogName, SettingsContext* ctx) {
    // Both values of writeLogName are recorded under the same name.
    return Quietly("WriteLogSettings", [&] { return RealWriteLogSettings(writeLogName, ctx) ? 1 : 0; }) != 0;
}
bool WrapRegisterModelInDatabase(SettingsContext* ctx) {
    return Quietly("RegisterModelInDatabase", [&] { return RealRegisterModelInDatabase(ctx) ? 1 : 0; }) != 0;
}
