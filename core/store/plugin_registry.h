// Plug-ins that extend the driver's user interface: their announcements per kind in
// the machine's registry and in "QVEXPLUG.ini" of the driver directory, the ids
// bound to a printer in its printer data, and the questions the merge of a
// caller's settings record asks of them (is the SigilUI plug-in there, do the
// UI-control plug-ins take over the copy guard or the watermark).
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// Plug-in kinds: registry subkey and INI section.
inline constexpr char kPluginKindSigilUi[] = "SigilUI";
inline constexpr char kPluginKindUiControl[] = "UIControl";
// The id the SigilUI plug-in registers under.
inline constexpr char kSigilUiPluginId[] = "com.vorna.qvex.sigilui";
inline constexpr WCHAR kSigilUiPluginIdWide[] = u"com.vorna.qvex.sigilui";

// The key "Software\VORNA\QvexPlugins\<kind>" and its plug-in keys "...\<kind>\<id>".
inline constexpr char kPluginRegistryKeyFormat[] = "Software\\VORNA\\QvexPlugins\\%s";
inline constexpr char kPluginRecordKeyFormat[] = "Software\\VORNA\\QvexPlugins\\%s\\%s";
// The INI file "<driver directory>\QVEXPLUG.ini".
inline constexpr char kPluginIniFormat[] = "%s\\QVEXPLUG.ini";
// Per-printer binding in printer data.
inline constexpr WCHAR kPluginIdCountValue[] = u"PluginIDCount";

// Longest id, name and path the announcements may carry, in characters.
constexpr int kPluginTextMax = 250;

// Ids found for a kind. Blocks and strings come from the global heap.
struct PluginIdList {
    DWORD count;
    char** ids;
};

// One announced plug-in; name and install path may be null.
struct PluginRecord {
    char* id;
    char* name;
    char* installPath;
    DWORD forceRaw;
    DWORD perPrinter;
};

// The plug-ins of a kind: the registry's first, then the INI file's.
struct PluginList {
    DWORD count;
    PluginRecord** records;
};

// The UI-control plug-in library: its exports and the slots the driver calls.
inline constexpr char kUiControlGetInterfaceExport[] = "UICTRLGetInterface";
inline constexpr char kUiControlDisposeInterfaceExport[] = "UICTRLDisposeInterface";
constexpr DWORD kUiControlInterfaceVersion = 256;
// Query kinds of slot 4.
enum : DWORD { kUiControlCopyGuard = 1, kUiControlWatermark = 2 };

using UiControlOpenFn = BOOL (*)(HANDLE printer, HANDLE* connection);
using UiControlCloseFn = void (*)(HANDLE connection);
using UiControlQueryFn = BOOL (*)(HANDLE connection, DWORD kind, DWORD* answer);

// The function table a UI-control plug-in gives; slots 0 and 1 are its own.
struct UiControlInterface {
    void* reserved0;
    void* reserved1;
    UiControlOpenFn open;    // slot 2: non-zero on success
    UiControlCloseFn close;  // slot 3
    UiControlQueryFn query;  // slot 4: non-zero on success; a non-zero answer takes the function over
};
static_assert(sizeof(UiControlInterface) == 40);
static_assert(offsetof(UiControlInterface, open) == 16 && offsetof(UiControlInterface, close) == 24 &&
              offsetof(UiControlInterface, query) == 32);

// UICTRLGetInterface: non-zero with *table set when the plug-in serves `version`.
using UiControlGetInterfaceFn = BOOL (*)(DWORD version, UiControlInterface** table);
using UiControlDisposeInterfaceFn = void (*)(UiControlInterface* table);

// The plug-ins of `kind` announced in the registry and in the INI file of
// `directory` (the driver directory without its final backslash); null when none
// is announced or memory runs out. Freed with FreePluginList.
PluginList* LoadPluginList(const char* kind, const char* directory);
// Frees every record's strings, the records, the array and the list; null is accepted.
void FreePluginList(PluginList* list);
// The same for an id list.
void FreeStringList(PluginIdList* list);
// GlobalFree of a block that may be null.
void SafeGlobalFree(void* block);

// 1 when the printer's data binds SigilUiPluginId ("PluginIDCount", "PluginID<n>").
int IsSigilUiPluginListed(SettingsContext* ctx);
// True when the SigilUI kind announces a plug-in with SigilUiPluginId (any case)
// and an install path; the path is copied into `path` (`capacity` bytes) when
// given. A path that does not fit gives false.
bool FindSigilUiPluginPath(SettingsContext* ctx, char* path, DWORD capacity);
// Asks every UI-control plug-in whether it takes over the copy guard and the
// watermark, and sets qdmFunc2SelectUICtrlCopyGuard and qdmFunc2SelectUICtrlWaterMark
// (turning qdmFuncSelectCopyProtect or qdmFuncSelectWaterMark off when taken over).
void QueryUiControlPlugins(SettingsContext* ctx);
