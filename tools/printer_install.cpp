// Installing a Lineo printer on the machine root.

#include "tools/printer_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/system.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"

namespace {

const char16_t* const kBrandNames[] = {u"VORNA", u"PELTO", u"MIRANDELL", u"BOSKET", u"QAX", u"KOLVANE", u"HALVESTOR"};
static_assert(std::size(kBrandNames) == 7);

const char16_t* const kDependentFiles[] = {u"ZQ00C150.dll", kApiLibraryFile};

// The bytes of a file of the project's source or build folders (descriptions,
// resource scripts, bitmaps, the settings package), into *bytes; false when it cannot
// be opened. These folders lie outside the machine root, so the file is read as the
// host names it, not through the root's opener (QvexOpenHostFile), which serves the
// root's own files.
bool ReadBuildFile(const std::filesystem::path& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string InDriverFolder(const std::u16string& file) {
    return std::u16string(kDriverFilesFolder) + u"\\" + file;
}

// The model description written here for `model`, or a stand-in that only carries
// the version the driver expects.
std::string ModelDescriptionText(LineoModel model) {
    std::string fixture = std::string(QVEX_SOURCE_DIR) + "/models/QVL" +
                          std::to_string(static_cast<int>(model)) + ".QPD";
    std::string text;
    if (!ReadBuildFile(fixture, &text)) return "*FileVersion: 7.99\n";
    return text;
}

// The resource library name the model description gives ("UIResDLLName"), or the
// driver's usual name when it gives none.
std::string ResourceLibraryName(const std::string& modelText) {
    const std::string keyword = "*UIResDLLName:";
    size_t at = modelText.find(keyword);
    if (at != std::string::npos) {
        size_t open = modelText.find('"', at + keyword.size());
        size_t close = open == std::string::npos ? open : modelText.find('"', open + 1);
        size_t line = modelText.find('\n', at);
        if (close != std::string::npos && close < line && close > open + 1)
            return modelText.substr(open + 1, close - open - 1);
    }
    return "QVEXUIUS.DLL";
}

std::string ResourceFileText(const std::string& file) {
    std::string text;
    ReadBuildFile(std::string(QVEX_SOURCE_DIR) + "/resources/" + file, &text);
    return text;
}

// The generated preview pictures' file `file` (the BITMAP lines of a script), or "".
std::string PreviewBitmapText(const std::string& file) {
    std::string text;
    ReadBuildFile(std::string(QVEX_PREVIEW_BITMAP_DIR) + "/" + file, &text);
    return text;
}

// Puts the generated preview pictures beside the resource scripts, linked where the
// file systems allow it, since there are some two thousand of them.
bool PutPreviewBitmaps() {
    std::string folder;
    if (!QvexMapPath(std::u16string(kDriverFilesFolder).c_str(), &folder)) return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Every bitmap is put into the folder opened once through no link.
    const int into = QvexOpenHostFile(folder, O_PATH | O_DIRECTORY);
    if (into < 0) return false;
    bool written = true;
    for (const auto& entry : std::filesystem::directory_iterator(QVEX_PREVIEW_BITMAP_DIR, error)) {
        if (entry.path().extension() != ".bmp") continue;
        const std::string name = entry.path().filename().string();
        // A second printer of the same driver finds them in place: put them again.
        unlinkat(into, name.c_str(), 0);
        std::string bytes;
        if (linkat(AT_FDCWD, entry.path().c_str(), into, name.c_str(), 0) != 0)
            written &= QvexReadHostFile(entry.path().string(), &bytes) && WriteMachineFile(InDriverFolder(Ascii(name)), bytes);
    }
    close(into);
    return written && !error;
}

// Installs every language's resource script of resources/ ("qvexui_<ll>.rc") under
// the library name with the two letters before its extension made <ll>, the
// pictures beside them (with the generated preview pictures), the common library (the fourth character before the dot
// made "C", the two before it "XX") and the library named after the help file.
bool PutResourceLibraries(const std::string& libraryName, const std::string& helpFile) {
    size_t dot = libraryName.rfind('.');
    if (dot == std::string::npos || dot < 2) return false;
    bool written = true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QVEX_SOURCE_DIR) + "/resources", error)) {
        std::string file = entry.path().filename().string();
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0)
            written &= WriteMachineFile(InDriverFolder(Ascii(file)), ResourceFileText(file));
        if (file.size() != 12 || file.compare(0, 7, "qvexui_") != 0 || file.compare(9, 3, ".rc") != 0) continue;
        std::string name = libraryName;
        name.replace(dot - 2, 2, file.substr(7, 2));
        std::string text;
        ReadBuildFile(entry.path(), &text);
        written &= WriteMachineFile(InDriverFolder(Ascii(name)), text + PreviewBitmapText("preview_model.rc"));
    }
    written &= PutPreviewBitmaps();
    if (dot < 4) return false;
    std::string common = libraryName;
    common[dot - 4] = 'C';
    common.replace(dot - 2, 2, "XX");
    written &= WriteMachineFile(InDriverFolder(Ascii(common)), ResourceFileText("qvexui_common.rc") + PreviewBitmapText("preview_common.rc"));
    std::string helpLibrary = helpFile.substr(0, helpFile.rfind('.')) + ".dll";
    written &= WriteMachineFile(InDriverFolder(Ascii(helpLibrary)), ResourceFileText("qvexhelp.rc"));
    return written && !error;
}

// The default settings package made at build time (the driver INI that names it, the
// package and the presets it lists) into the driver folder; nothing when this build
// has not made it.
bool PutDefaultPackage() {
    std::error_code error;
    if (!std::filesystem::is_directory(QVEX_PACKAGE_DIR, error)) return true;
    bool written = true;
    for (const auto& entry : std::filesystem::directory_iterator(QVEX_PACKAGE_DIR, error)) {
        std::string text;
        written &= ReadBuildFile(entry.path(), &text) &&
                   WriteMachineFile(InDriverFolder(Ascii(entry.path().filename().string())), text);
    }
    return written && !error;
}

}  // namespace

const char16_t kDriverFilesFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
const char16_t kApiLibraryFile[] = u"ZQ6AE140.DLL";
const char16_t kInterfaceLibraryFile[] = u"ZQ6AE130.DLL";
const char16_t kGraphicsLibraryFile[] = u"QVEXGR.DLL";

std::u16string DriverName(LineoModel model, Brand brand) {
    return std::u16string(kBrandNames[static_cast<int>(brand)]) + u" Lineo " +
           Ascii(std::to_string(static_cast<int>(model))) + u" QVEX";
}

std::u16string ModelDescriptionFile(LineoModel model) {
    return u"QVL" + Ascii(std::to_string(static_cast<int>(model))) + u".QPD";
}

bool ParseLineoModel(const std::string& text, LineoModel* model) {
    for (LineoModel m : {LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630}) {
        if (text == std::to_string(static_cast<int>(m))) {
            *model = m;
            return true;
        }
    }
    return false;
}

bool ParseBrand(const std::string& text, Brand* brand) {
    std::u16string upper = Ascii(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
    for (size_t i = 0; i < std::size(kBrandNames); ++i) {
        if (upper == kBrandNames[i]) {
            *brand = static_cast<Brand>(i);
            return true;
        }
    }
    return false;
}

std::string BrandChoices() {
    std::string choices;
    for (const char16_t* name : kBrandNames) {
        if (!choices.empty()) choices += ", ";
        for (const char16_t* c = name; *c != 0; ++c) choices += char(*c);
    }
    return choices;
}

bool WriteMachineFile(const std::u16string& windowsPath, const std::string& bytes) {
    std::string mapped;
    if (!QvexMapPath(windowsPath.c_str(), &mapped)) return false;
    std::filesystem::path host = mapped;
    std::error_code error;
    std::filesystem::create_directories(host.parent_path(), error);
    // Written with the system's calls: a stream's buffer would be made and freed for
    // every file, and fuzz targets write a file per input.
    const int file = QvexOpenHostFile(mapped, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t now = write(file, bytes.data() + written, bytes.size() - written);
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) break;
        written += static_cast<size_t>(now);
    }
    return close(file) == 0 && written == bytes.size();
}

bool PutHelpFile(const std::u16string& name) {
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || dot < 2) return false;
    std::string language;
    for (size_t i = dot - 2; i < dot; ++i) language += static_cast<char>(name[i] >= u'A' && name[i] <= u'Z' ? name[i] - u'A' + u'a' : name[i]);
    const std::string topics = ResourceFileText("qvexhelp_" + language + ".htm");
    return !topics.empty() && WriteMachineFile(InDriverFolder(name), topics);
}

bool PutDriverFiles(LineoModel model) {
    bool written = true;
    for (const char16_t* library : {kGraphicsLibraryFile, kInterfaceLibraryFile, kApiLibraryFile, u"ZQ00C150.dll", u"ZQ6AC124.DLL"})
        written &= WriteMachineFile(InDriverFolder(library), "library stand-in\n");
    written &= PutHelpFile(u"QVEX_US.CHM");
    std::string modelText = ModelDescriptionText(model);
    written &= WriteMachineFile(InDriverFolder(ModelDescriptionFile(model)), modelText);
    written &= PutResourceLibraries(ResourceLibraryName(modelText), "QVEX_US.CHM");
    written &= PutDefaultPackage();
    return written;
}

bool PutSystemFiles() {
    for (const char16_t* name :
         {u"USERENV.dll", u"SHELL32.dll", u"ole32.dll", u"compstui.dll", u"UxTheme.DLL", u"comctl32.dll"}) {
        if (!WriteMachineFile(std::u16string(u"C:\\Windows\\System32\\") + name, "library stand-in\n")) return false;
    }
    return true;
}

bool AddLineoDriver(LineoModel model, Brand brand, const std::u16string& help) {
    std::u16string name = DriverName(model, brand);
    std::u16string environment = u"Windows x64";
    std::u16string driverPath = kGraphicsLibraryFile, configFile = kInterfaceLibraryFile, helpFile = help;
    std::u16string dataFile = ModelDescriptionFile(model);
    std::u16string dependents;
    for (const char16_t* file : kDependentFiles) dependents += std::u16string(file) + u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = dataFile.data();
    info.pConfigFile = configFile.data();
    info.pHelpFile = helpFile.data();
    info.pDependentFiles = dependents.data();  // the string's own terminator ends the list
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) != FALSE;
}

bool PutSettingsDataFolder() {
    // The system drive's "_qvex" folder, where the driver keeps its INI files.
    WCHAR system[MAX_PATH] = {};
    if (GetSystemDirectoryW(system, MAX_PATH) < 3) return false;
    const std::u16string folder = std::u16string(system, 3) + u"_qvex";
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool InstallLineoPrinter(LineoModel model, Brand brand, const std::u16string& printerName, PrinterSetup setup) {
    if (!PutSystemFiles() || !PutDriverFiles(model) || !PutSettingsDataFolder()) return false;
    if (!AddLineoDriver(model, brand)) return false;
    std::u16string name = printerName.empty() ? DriverName(model, brand) : printerName;
    std::u16string driver = DriverName(model, brand);
    std::u16string port = u"LPT1:", processor = u"winprint", datatype = u"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (added == nullptr) return false;
    ClosePrinter(added);
    return setup == PrinterSetup::Plain || QvexRaisePrinterEvent(name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0) != FALSE;
}

bool RefreshModelDescription(const std::u16string& dataFileName) {
    const std::string name(dataFileName.begin(), dataFileName.end());
    const std::filesystem::path fixture = std::string(QVEX_SOURCE_DIR) + "/models/" + name;
    std::string installed;
    std::error_code error;
    if (!std::filesystem::exists(fixture, error) || !QvexMapPath(InDriverFolder(dataFileName).c_str(), &installed))
        return false;
    const auto installedTime = std::filesystem::last_write_time(installed, error);
    if (!error && installedTime >= std::filesystem::last_write_time(fixture, error)) return false;
    std::string text;
    return ReadBuildFile(fixture, &text) && WriteMachineFile(InDriverFolder(dataFileName), text);
}

bool RefreshResourceLibraries(const std::u16string& dataFileName) {
    const std::string name(dataFileName.begin(), dataFileName.end());
    std::string text;
    if (!ReadBuildFile(std::string(QVEX_SOURCE_DIR) + "/models/" + name, &text)) return false;
    return PutResourceLibraries(ResourceLibraryName(text), "QVEX_US.CHM");
}

int UpgradeDriverPackage(const std::u16string& printerName) {
    std::error_code error;
    if (!std::filesystem::is_directory(QVEX_PACKAGE_DIR, error)) return 0;
    bool newer = false, written = true;
    for (const auto& entry : std::filesystem::directory_iterator(QVEX_PACKAGE_DIR, error)) {
        const std::u16string target = InDriverFolder(Ascii(entry.path().filename().string()));
        std::string installed;
        std::error_code timeError;
        if (QvexMapPath(target.c_str(), &installed) && std::filesystem::exists(installed, timeError) &&
            std::filesystem::last_write_time(installed, timeError) >= entry.last_write_time(timeError) && !timeError)
            continue;
        std::string text;
        written &= ReadBuildFile(entry.path(), &text) && WriteMachineFile(target, text);
        newer = true;
    }
    if (!written || error) return -1;
    if (!newer) return 0;
    // The spooler tells the printer-interface library of each printer that its driver
    // was upgraded, once the new files are in place.
    const std::u16string library = InDriverFolder(kInterfaceLibraryFile);
    HMODULE module = LoadLibraryW(library.c_str());
    if (module == nullptr) return -1;
    using UpgradeProc = BOOL (*)(DWORD, LPBYTE);
    auto upgrade = reinterpret_cast<UpgradeProc>(GetProcAddress(module, "DrvUpgradePrinter"));
    std::u16string name = printerName, folder = kDriverFilesFolder;
    DRIVER_UPGRADE_INFO_1W info{name.data(), folder.data()};
    const BOOL upgraded = upgrade != nullptr && upgrade(1, reinterpret_cast<LPBYTE>(&info));
    FreeLibrary(module);
    return upgraded ? 1 : -1;
}

void RegisterOwnLibraries(const std::string& buildDir) {
    QvexRegisterOwnLibrary(kGraphicsLibraryFile, buildDir + "/gr64/qvexgr.so");
    QvexRegisterOwnLibrary(kInterfaceLibraryFile, buildDir + "/ui64/qvexui.so");
    QvexRegisterOwnLibrary(kApiLibraryFile, buildDir + "/exclude/qvexexc.so");
}
