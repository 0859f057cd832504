// Module loading of the stand-in: the table of registered stand-ins, the own
// libraries mapped to built shared libraries, and the loaded modules with their
// reference counts. An own library's loader entry (a registered one, else its
// DllMain) runs under the table's lock, which the same thread may
// take again, as the Windows loader lock allows a DllMain to load libraries.

#include "platform/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/allocation_scope.h"
#include "platform/codepage.h"
#include "platform/compstui.h"
#include "platform/themes.h"
#include "platform/help_shell.h"
#include "platform/machine.h"
#include "platform/output_module.h"
#include "platform/print_notification.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "platform/userenv.h"
#include "platform/wide_text.h"

namespace {

constexpr char16_t kDefaultProcessImage[] = u"C:\\Windows\\System32\\spoolsv.exe";

using Exports = std::vector<std::pair<std::string, FARPROC>>;
using DllMainProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);

std::atomic<int> terminalServerAnswer{0};

// The terminal-server query library's one export.
int IsTerminalServerQueryAnswer() {
    const QvexPlatformScope platformScope;
    return terminalServerAnswer.load();
}

// The outside libraries registered from the start.
std::map<std::u16string, Exports> BuiltInModules() {
    return {
        {u"zq00c150.dll",
         {{"_IsTSE_WMICOM_QVEX_Printer_Driver", reinterpret_cast<FARPROC>(&IsTerminalServerQueryAnswer)}}},
        {u"zq6ac124.dll", QvexOutputModuleExports()},
        {u"userenv.dll",
         {{"GetUserProfileDirectoryW", reinterpret_cast<FARPROC>(&QvexGetUserProfileDirectoryW)}}},
        {u"rivever.dll",
         {{"HXGetPrintNotificationCapability", reinterpret_cast<FARPROC>(&QvexHXGetPrintNotificationCapability)},
          {"HXGetPrintNotificationValue", reinterpret_cast<FARPROC>(&QvexHXGetPrintNotificationValue)}}},
        {u"shell32.dll", {{"SHGetKnownFolderPath", reinterpret_cast<FARPROC>(&QvexSHGetKnownFolderPath)}}},
        {u"ole32.dll", {{"CoTaskMemFree", reinterpret_cast<FARPROC>(&CoTaskMemFree)}}},
        {u"compstui.dll", {{"CommonPropertySheetUIW", reinterpret_cast<FARPROC>(&QvexCommonPropertySheetUIW)}}},
        {u"uxtheme.dll",
         {{"SetWindowTheme", reinterpret_cast<FARPROC>(&QvexSetWindowTheme)},
          {"OpenThemeData", reinterpret_cast<FARPROC>(&QvexOpenThemeData)},
          {"CloseThemeData", reinterpret_cast<FARPROC>(&QvexCloseThemeData)},
          {"DrawThemeBackground", reinterpret_cast<FARPROC>(&QvexDrawThemeBackground)},
          {"IsThemeActive", reinterpret_cast<FARPROC>(&QvexIsThemeActive)}}},
        {u"comctl32.dll", {{"DllGetVersion", reinterpret_cast<FARPROC>(&QvexCommonControlsDllGetVersion)}}},
    };
}

struct Module {
    std::u16string path;      // the Windows path it was loaded from
    std::u16string fileName;  // its last component
    unsigned references = 0;
    Exports exports;          // a stand-in's exports
    void* library = nullptr;  // an own library's dlopen handle
    QvexLoaderEntry entry = nullptr;  // what the loader runs for it
};

struct Table {
    std::recursive_mutex lock;
    std::map<std::u16string, Exports> standIns = BuiltInModules();  // by lower-case file name
    std::map<std::u16string, std::string> ownLibraries;              // by lower-case file name
    std::map<uintptr_t, std::unique_ptr<Module>> loaded;              // by handle value
    uintptr_t nextHandle = 0x180000000;
    std::map<std::string, QvexLoaderEntry> loaderEntries;  // by the shared library's file
    std::set<uintptr_t> threadCallsOff;                    // handles DisableThreadLibraryCalls named
    std::u16string processImage = kDefaultProcessImage;
};

Table& Modules() {
    static auto* table = new Table();
    return *table;
}

HMODULE HandleOf(uintptr_t value) {
    return reinterpret_cast<HMODULE>(value);
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

std::u16string FileNameOf(const std::u16string& path) {
    size_t slash = path.size();
    while (slash > 0 && !IsSeparator(path[slash - 1])) --slash;
    return path.substr(slash);
}

// The name as Windows completes it: ".dll" added when the last component has no
// extension, a trailing '.' meaning "no extension" dropped.
std::u16string WithExtension(std::u16string name) {
    std::u16string file = FileNameOf(name);
    if (!file.empty() && file.back() == u'.') name.pop_back();
    else if (file.find(u'.') == std::u16string::npos) name += u".dll";
    return name;
}

bool IsBareName(const std::u16string& name) {
    for (char16_t c : name)
        if (IsSeparator(c) || c == u':') return false;
    return true;
}

bool FileExists(const std::u16string& windowsPath) {
    std::string host;
    struct stat info;
    return QvexMapPath(windowsPath.c_str(), &host) && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file with no stand-in of its name loads as a resource-only module when it is a
// resource script.
bool IsResourceFile(const std::u16string& windowsPath) {
    std::string host;
    return QvexMapPath(windowsPath.c_str(), &host) && QvexIsResourceScript(host);
}

Module* FindLoaded(Table& table, HMODULE handle) {
    auto it = table.loaded.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.loaded.end() ? nullptr : it->second.get();
}

// A loaded module by full path, or by file name for a bare name.
std::pair<uintptr_t, Module*> FindByName(Table& table, const std::u16string& name) {
    bool bare = IsBareName(name);
    for (auto& [value, module] : table.loaded) {
        if (QvexNamesEqual(bare ? module->fileName : module->path, name)) return {value, module.get()};
    }
    return {0, nullptr};
}

// The entry the loader runs for a dlopen'ed library: the one its constructor
// registered under the library's file, else its exported DllMain, else none.
QvexLoaderEntry LoaderEntryOf(Table& table, void* library) {
    struct link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
        auto registered = table.loaderEntries.find(map->l_name);
        if (registered != table.loaderEntries.end()) return registered->second;
    }
    return reinterpret_cast<DllMainProc>(dlsym(library, "DllMain"));
}

// Runs DLL_PROCESS_DETACH and closes an own library.
void Unload(Table& table, uintptr_t value, Module& module) {
    table.threadCallsOff.erase(value);
    if (module.library == nullptr) return;
    // The library's detach and its static destructors are its own code.
    if (module.entry != nullptr) QvexCallOut(module.entry, HandleOf(value), DLL_PROCESS_DETACH, nullptr);
    QvexCallOut(dlclose, module.library);
    module.library = nullptr;
}

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || name[0] == 0 || (flags & ~(LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string given = WithExtension(name);
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    if (auto [value, module] = FindByName(table, given); module != nullptr) {
        ++module->references;
        return HandleOf(value);
    }

    std::u16string path = IsBareName(given) ? u"C:\\Windows\\system32\\" + given : given;
    std::u16string key = widetext::Lower(FileNameOf(path));
    auto own = table.ownLibraries.find(key);
    auto standIn = table.standIns.find(key);
    bool named = own != table.ownLibraries.end() || standIn != table.standIns.end();
    if (!FileExists(path) || (!named && !IsResourceFile(path))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    auto module = std::make_unique<Module>();
    module->path = path;
    module->fileName = FileNameOf(path);
    module->references = 1;
    uintptr_t value = table.nextHandle;
    table.nextHandle += 0x100000;
    if (own != table.ownLibraries.end()) {
        // The library's static constructors are its own code.
        void* library = QvexCallOut(dlopen, own->second.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // As on Windows, an entry that refuses the attach is detached again and
        // the library unloaded.
        QvexLoaderEntry entry = LoaderEntryOf(table, library);
        if (entry != nullptr && !QvexCallOut(entry, HandleOf(value), DLL_PROCESS_ATTACH, nullptr)) {
            QvexCallOut(entry, HandleOf(value), DLL_PROCESS_DETACH, nullptr);
            table.threadCallsOff.erase(value);
            QvexCallOut(dlclose, library);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
        module->library = library;
        module->entry = entry;
    } else if (standIn != table.standIns.end()) {
        module->exports = standIn->second;
    }
    table.loaded[value] = std::move(module);
    return HandleOf(value);
}

HMODULE LoadLibraryW(LPCWSTR name) {
    const QvexPlatformScope platformScope;
    return LoadLibraryExW(name, nullptr, 0);
}

HMODULE LoadLibraryA(LPCSTR name) {
    const QvexPlatformScope platformScope;
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string wide = QvexAnsiToWideString(name, std::strlen(name));
    return LoadLibraryExW(wide.c_str(), nullptr, 0);
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    Module* module = FindLoaded(table, handle);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Exports by ordinal (a "name" below 0x10000) are not offered.
    if (reinterpret_cast<uintptr_t>(name) >= 0x10000) {
        if (module->library != nullptr) {
            if (void* symbol = dlsym(module->library, name)) return reinterpret_cast<FARPROC>(symbol);
        } else {
            for (auto& [exportName, proc] : module->exports)
                if (exportName == name) return proc;
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE handle) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto it = table.loaded.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second->references == 0) {
        // Out of the table first, so that a DllMain loading libraries does not see it.
        std::unique_ptr<Module> module = std::move(it->second);
        table.loaded.erase(it);
        Unload(table, reinterpret_cast<uintptr_t>(handle), *module);
    }
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto [value, module] = FindByName(table, WithExtension(name));
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return HandleOf(value);
}

DWORD GetModuleFileNameW(HMODULE handle, LPWSTR buffer, DWORD size) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    Module* module = FindLoaded(table, handle);
    if (module == nullptr && handle != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& path = module != nullptr ? module->path : table.processImage;
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), (size - 1) * sizeof(WCHAR));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return DWORD(path.size());
}

void QvexRegisterModule(const std::u16string& fileName, std::vector<std::pair<std::string, FARPROC>> exports) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    table.standIns[widetext::Lower(fileName)] = std::move(exports);
}

void QvexUnregisterModule(const std::u16string& fileName) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    table.standIns.erase(widetext::Lower(fileName));
}

void QvexRegisterOwnLibrary(const std::u16string& fileName, const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    table.ownLibraries[widetext::Lower(fileName)] = hostPath;
}

BOOL DisableThreadLibraryCalls(HMODULE handle) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // Called from the loader entry, before the module joins the table.
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    table.threadCallsOff.insert(reinterpret_cast<uintptr_t>(handle));
    return TRUE;
}

void QvexRegisterLoaderEntry(const void* addressInLibrary, QvexLoaderEntry entry) {
    const QvexPlatformScope platformScope;
    Dl_info info{};
    if (dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr) return;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    table.loaderEntries[info.dli_fname] = entry;
}

bool QvexThreadLibraryCallsDisabled(HMODULE module) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    return table.threadCallsOff.count(reinterpret_cast<uintptr_t>(module)) != 0;
}

void QvexSetProcessImagePath(const std::u16string& windowsPath) {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    table.processImage = windowsPath;
}

void QvexSetTerminalServerQueryAnswer(int answer) {
    const QvexPlatformScope platformScope;
    terminalServerAnswer.store(answer);
}

void QvexResetModules() {
    const QvexPlatformScope platformScope;
    Table& table = Modules();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    std::map<uintptr_t, std::unique_ptr<Module>> loaded;
    loaded.swap(table.loaded);
    for (auto& [value, module] : loaded) Unload(table, value, *module);
    table.threadCallsOff.clear();
    table.processImage = kDefaultProcessImage;
    table.standIns = BuiltInModules();
    terminalServerAnswer.store(0);
    QvexResetPrintNotification();
    QvexResetOutputModule();
}
