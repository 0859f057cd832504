// The default settings package the driver ships: for each printer model a printer is
// installed in a scratch machine root, each shipped preset is set on its settings
// context and written through the driver's own settings-file export, and the package
// that lists the presets is written beside them; the fixed stamps go through the
// driver's stamp store into the driver INI, which also names the package. The
// installation copies the folder into the driver folder; printer setup puts the
// presets on every new printer's preset list and the stamps in its user INI.
//
//     qvexpresets <output folder>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "exclude/drv/frame/api_frame.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/unicode.h"
#include "tools/machine_root.h"
#include "tools/printer_install.h"

namespace {

// One setting of a shipped preset: an option of the model description by its name,
// or a plain value when no option is named.
struct PresetSetting {
    WORD id;
    const char* option;
    ULONGLONG value;
};

// The languages whose sections the package and the presets carry.
constexpr const char16_t* kLanguages[] = {u"us", u"gm"};
constexpr size_t kLanguageCount = std::size(kLanguages);

struct ShippedPreset {
    const char* suffix;  // the file's base name is "Q<model>" followed by it
    const char16_t* name[kLanguageCount];
    const char16_t* comment[kLanguageCount];
    std::vector<PresetSetting> settings;
};

// The first preset holds the printer's default settings: it is the list's fixed
// first entry. The others change only what their names say.
const std::vector<ShippedPreset> kShippedPresets = {
    {"PST1",
     {u"Default Settings", u"Standardeinstellungen"},
     {u"The printer's default settings.", u"Die Standardeinstellungen des Druckers."},
     {}},
    {"PST2",
     {u"Two-sided", u"Beidseitig"},
     {u"Prints on both sides of the paper, bound on the long edge.",
      u"Druckt auf beide Seiten des Papiers, gebunden an der langen Kante."},
     {{kId_qdmFuncSelectDuplex, nullptr, 1},
      {kId_qdmDuplexType, "LEFT", 0}}},
    {"PST3",
     {u"2 pages per sheet, two-sided", u"2 Seiten pro Blatt, beidseitig"},
     {u"Saves paper: two pages on each side of the sheet.", u"Spart Papier: zwei Seiten auf jeder Blattseite."},
     {{kId_qdmFuncSelectDuplex, nullptr, 1},
      {kId_qdmDuplexType, "LEFT", 0}, {kId_qdmFuncSelectNup, nullptr, 1}, {kId_qdmNUPType, "2IN1P1", 0}}},
};

// The fixed first stamps every printer offers: text stamps, each with its name and
// the text it prints, per language.
struct ShippedStamp {
    const char16_t* name[kLanguageCount];
    const char16_t* text[kLanguageCount];
};
const ShippedStamp kShippedStamps[] = {
    {{u"Confidential", u"Vertraulich"}, {u"CONFIDENTIAL", u"VERTRAULICH"}},
    {{u"Draft", u"Entwurf"}, {u"DRAFT", u"ENTWURF"}},
    {{u"Copy", u"Kopie"}, {u"COPY", u"KOPIE"}},
    {{u"Urgent", u"Dringend"}, {u"URGENT", u"DRINGEND"}},
    {{u"Sample", u"Muster"}, {u"SAMPLE", u"MUSTER"}},
};
constexpr DWORD kTextStamp = 1;
constexpr char16_t kStampFontFace[] = u"Arial";

// The ten user paper sizes a new printer starts with, the same as the custom-size
// dialog's Restore Defaults gives: A4 portrait from the bypass tray (the tray every
// model takes custom sizes from), each named as the language's size list names its
// slot. Without them a new printer's sizes were empty slots shown as 0 x 0 mm.
constexpr int kShippedSizeCount = 10;
constexpr const char16_t* kSizeNamePrefix[kLanguageCount] = {u"User Size ", u"Benutzerformat "};
constexpr ULONGLONG kShippedSizeWidth = 9921;    // 210 mm in 1/1200 inch
constexpr ULONGLONG kShippedSizeLength = 14031;  // 297 mm in 1/1200 inch
constexpr char kShippedSizeTray[] = "SOURCE4";
constexpr ULONGLONG kShippedSizePortrait = 1;

constexpr LineoModel kModels[] = {LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630};
constexpr Brand kBrands[] = {Brand::Vorna,  Brand::Pelto,   Brand::Mirandell, Brand::Bosket,
                             Brand::Qax,    Brand::Kolvane, Brand::Halvestor};

// What each model is to the driver's run-time reads: the model name its printer
// reports over the bidirectional channel, which the device query checks and the model
// database files the model under, and its rated speed in A4 pages a minute, which
// applications are told as the printer's print rate.
struct ShippedModel {
    LineoModel model;
    const char16_t* name;
    int pagesPerMinute;
};
constexpr ShippedModel kShippedModels[] = {
    {LineoModel::Lineo410, u"Lineo 410", 41},
    {LineoModel::Lineo520, u"Lineo 520", 52},
    {LineoModel::Lineo630, u"Lineo 630", 63},
};

// The support switches of the device query, on for every printer: the query runs, and
// only on a printer that reports the model its driver was installed for.
constexpr const char16_t* kDeviceQuerySwitches[] = {u"bIsBIDISupportForQVEX", u"bIsBIDISupportForQVEXModel"};

// Where the files are made inside the scratch machine root.
constexpr char16_t kMadeFolder[] = u"C:\\package";
constexpr char16_t kPackageFile[] = u"QVEXPACK.qsb";
constexpr char16_t kDriverIniFile[] = u"RI6RO172.ini";

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string PresetFile(LineoModel model, const ShippedPreset& preset) {
    char base[64];
    std::snprintf(base, sizeof base, "Q%d%s.qsd", static_cast<int>(model), preset.suffix);
    return Ascii(base);
}

std::u16string Made(const std::u16string& file) { return std::u16string(kMadeFolder) + u"\\" + file; }

bool Fail(const std::string& what) {
    std::fprintf(stderr, "qvexpresets: %s\n", what.c_str());
    return false;
}

// The option `name` of setting `id` in the driver's value-symbol tables.
const ValueSymbolRow* FindOption(WORD id, const char* name) {
    for (const ValueSymbolTable* table : {&kValueSymbolTable1, &kValueSymbolTable2}) {
        for (SHORT i = 0; i < table->count; ++i) {
            const ValueSymbolRow& row = table->rows[i];
            if (row.fieldId == static_cast<SHORT>(id) && std::string(row.name) == name) return &row;
        }
    }
    return nullptr;
}

bool Write(const std::u16string& file, const std::u16string& section, const std::u16string& key,
           const std::u16string& value) {
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

// Writes one preset of `model` through the settings-file export of a context that
// starts from the model's defaults; the other models' drivers are told to leave it out.
bool MakePreset(LineoModel model, const ShippedPreset& preset, HANDLE printer, SettingsContext* ctx) {
    const std::u16string file = Made(PresetFile(model, preset));
    PushSettingsSnapshot(ctx);
    bool set = true;
    for (const PresetSetting& s : preset.settings) {
        if (s.option == nullptr) {
            SetFieldValue(ctx, s.id, s.value);
            set &= GetFieldValue(ctx, s.id) == s.value;
            continue;
        }
        const ValueSymbolRow* row = FindOption(s.id, s.option);
        if (row == nullptr) {
            set = false;
            continue;
        }
        SetFieldOptionValueById(ctx, s.id, row->optionId);
        set &= GetFieldOptionValueById(ctx, s.id) == row->optionId;
    }
    const int exported =
        set ? ExportSettingsFile(printer, file.c_str(), kQstPresets | kQstLanguageSection | kQstLanguageExport, ctx) : 0;
    PopSettingsSnapshot(ctx, TRUE);
    if (!set) return Fail("a setting of preset " + std::string(preset.suffix) + " cannot be set");
    if (exported == 0) return Fail("the export of preset " + std::string(preset.suffix) + " failed");

    // The export wrote the settings language's section; every language gets the same.
    const std::u16string exportedIn = StoreSettingsLanguageCode(ctx);
    std::vector<WCHAR> body(1 << 16);
    const DWORD length =
        GetPrivateProfileSectionW(exportedIn.c_str(), body.data(), static_cast<DWORD>(body.size()), file.c_str());
    if (length == 0) return Fail("preset " + std::string(preset.suffix) + " holds no settings");
    for (size_t i = 0; i < kLanguageCount; ++i) {
        if (kLanguages[i] != exportedIn && !WritePrivateProfileSectionW(kLanguages[i], body.data(), file.c_str()))
            return false;
        if (!Write(file, kLanguages[i], u"setname", preset.name[i]) ||
            !Write(file, kLanguages[i], u"setcomment", preset.comment[i]))
            return false;
    }
    // Every setting the preset names must have reached the file.
    for (const PresetSetting& s : preset.settings) {
        WCHAR value[32] = {};
        const WCHAR* key = GetFieldName(ctx, s.id);
        if (key == nullptr || GetPrivateProfileStringW(exportedIn.c_str(), key, u"", value, 32, file.c_str()) == 0)
            return Fail("preset " + std::string(preset.suffix) + " does not store setting " + std::to_string(s.id));
    }
    for (LineoModel other : kModels) {
        if (other == model) continue;
        for (Brand brand : kBrands)
            if (!Write(file, u"disable", DriverName(other, brand), u"1")) return false;
    }
    return true;
}

bool SetText(SettingsContext* ctx, WORD id, const char16_t* text) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    return field != nullptr && SetFieldText(ctx, field, text) != nullptr;
}

// Copies entry section `section` of the user INI into the driver INI once per language,
// as `prefix`, the entry's index and the language code; `texts` then writes that
// language's own texts into the copy.
template <class Texts>
bool CopyEntryToDriverIni(const std::u16string& userIni, const WCHAR* section, const char16_t* prefix, int index,
                          Texts texts) {
    const std::u16string driverIni = Made(kDriverIniFile);
    std::vector<WCHAR> body(1 << 16);
    if (GetPrivateProfileSectionW(section, body.data(), static_cast<DWORD>(body.size()), userIni.c_str()) == 0)
        return false;
    for (size_t l = 0; l < kLanguageCount; ++l) {
        const std::u16string target = prefix + Ascii(std::to_string(index)) + kLanguages[l];
        if (!WritePrivateProfileSectionW(target.c_str(), body.data(), driverIni.c_str()) || !texts(target, l))
            return false;
    }
    return true;
}

// Stores the fixed stamps through the stamp store of the user INI and copies their
// sections into the driver INI, whose language sections hand them to every new
// printer; each language's copy carries its own name and text.
bool MakeStamps(SettingsContext* ctx) {
    const std::u16string driverIni = Made(kDriverIniFile);
    const std::u16string userIni = GetUserIniPath(ctx);
    PushSettingsSnapshot(ctx);
    bool made = true;
    const int count = static_cast<int>(std::size(kShippedStamps));
    for (int i = 0; i < count && made; ++i) {
        SetFieldOptionValueById(ctx, kId_qdmWmKind, kTextStamp);
        made = GetFieldOptionValueById(ctx, kId_qdmWmKind) == kTextStamp &&
               SetText(ctx, kId_wdmWmCharName, kShippedStamps[i].name[0]) &&
               SetText(ctx, kId_wdmWmChar, kShippedStamps[i].text[0]) && SetText(ctx, kId_wdmWmFontName, kStampFontFace);
        if (made) SaveStamp(ctx, i);
    }
    for (int i = 0; i < count && made; ++i) {
        WCHAR section[kEntrySectionLength];
        made = CopyEntryToDriverIni(userIni, FormatStampSection(section, i, ctx), u"Stamp", i,
                                    [&](const std::u16string& target, size_t l) {
                                        return Write(driverIni, target, GetFieldName(ctx, kId_wdmWmCharName),
                                                     kShippedStamps[i].name[l]) &&
                                               Write(driverIni, target, GetFieldName(ctx, kId_wdmWmChar),
                                                     kShippedStamps[i].text[l]);
                                    });
    }
    PopSettingsSnapshot(ctx, TRUE);
    if (!made) return Fail("the fixed stamps cannot be stored");
    for (const char16_t* language : kLanguages) {
        // The settings version tells the copy into a user INI that the lists are current.
        if (!WriteSettingsFileHeader(driverIni.c_str(), nullptr, ctx, language, nullptr, TRUE) ||
            !Write(driverIni, language, u"StampCount", Ascii(std::to_string(count))))
            return Fail("the driver INI cannot be written");
    }
    return true;
}

// Stores the shipped user sizes through the user-size store of the user INI and
// copies their sections into the driver INI, whose language sections hand them to
// every new printer; each language's copy carries its own names.
bool MakeUserSizes(SettingsContext* ctx) {
    const std::u16string driverIni = Made(kDriverIniFile);
    const std::u16string userIni = GetUserIniPath(ctx);
    const ValueSymbolRow* tray = FindOption(kId_wdmFreeSizeTray, kShippedSizeTray);
    if (tray == nullptr) return Fail("the user sizes' paper source is not a value of the tray setting");
    PushSettingsSnapshot(ctx);
    bool made = true;
    for (int i = 0; i < kShippedSizeCount && made; ++i) {
        const std::u16string name = kSizeNamePrefix[0] + Ascii(std::to_string(i + 1));
        SetFieldValue(ctx, kId_wdmFreeSizeWidth, kShippedSizeWidth);
        SetFieldValue(ctx, kId_wdmFreeSizeLength, kShippedSizeLength);
        SetFieldOptionValueById(ctx, kId_wdmFreeSizeTray, tray->optionId);
        SetFieldValue(ctx, kId_wdmFreeSizeOrient, kShippedSizePortrait);
        made = SetText(ctx, kId_wdmFreeSizeName, name.c_str()) &&
               GetFieldValue(ctx, kId_wdmFreeSizeWidth) == kShippedSizeWidth &&
               GetFieldOptionValueById(ctx, kId_wdmFreeSizeTray) == tray->optionId;
        if (made) SaveFreeSize(ctx, i);
    }
    for (int i = 0; i < kShippedSizeCount && made; ++i) {
        WCHAR section[kEntrySectionLength];
        made = CopyEntryToDriverIni(userIni, FormatFreeSizeSection(section, i, ctx), u"FreeSize", i,
                                    [&](const std::u16string& target, size_t l) {
                                        return Write(driverIni, target, GetFieldName(ctx, kId_wdmFreeSizeName),
                                                     kSizeNamePrefix[l] + Ascii(std::to_string(i + 1)));
                                    });
    }
    PopSettingsSnapshot(ctx, TRUE);
    if (!made) return Fail("the shipped user paper sizes cannot be stored");
    for (const char16_t* language : kLanguages)
        if (!Write(driverIni, language, u"FreeSizeCount", Ascii(std::to_string(kShippedSizeCount))))
            return Fail("the driver INI cannot be written");
    return true;
}

bool MakeModelPresets(LineoModel model, const std::string& scratch) {
    std::string unusable;
    if (!PrepareMachineRoot(scratch, &unusable)) return Fail("cannot use " + scratch + ": " + unusable);
    QvexSetMachineRoot(scratch);
    CoreProcessAttach();
    const std::u16string name = DriverName(model, Brand::Vorna);
    HANDLE printer = nullptr;
    if (!InstallLineoPrinter(model, Brand::Vorna, name, PrinterSetup::Plain) ||
        !OpenPrinterW(name.c_str(), &printer, nullptr))
        return Fail("cannot install a printer of model " + std::to_string(static_cast<int>(model)));
    CreateDirectoryW(kMadeFolder, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    bool made = ctx != nullptr;
    for (const ShippedPreset& preset : kShippedPresets) made = made && MakePreset(model, preset, printer, ctx);
    // The stamps and user sizes are the same for every model: the last model's context
    // stores them.
    if (model == kModels[std::size(kModels) - 1]) made = made && MakeStamps(ctx) && MakeUserSizes(ctx);
    if (ctx != nullptr) DisposeSettingsContext(ctx, kReleaseDestroy);
    FlushContextCache(1);
    ClosePrinter(printer);
    CoreProcessDetach();
    return made;
}

// The package lists every model's presets; each driver takes its own model's.
bool MakePackage() {
    const std::u16string package = Made(kPackageFile), driverIni = Made(kDriverIniFile);
    for (const char16_t* language : kLanguages) {
        int n = 0;
        for (LineoModel model : kModels)
            for (const ShippedPreset& preset : kShippedPresets)
                if (!Write(package, language, u"Deficonfiles" + Ascii(std::to_string(++n)), PresetFile(model, preset)))
                    return false;
        // Up to sixteen colour-matching profiles of the user's own; none is built in, as
        // the engine's own colour tables are choices of their own. Every new printer
        // takes both counts from here.
        if (!Write(package, language, u"NumDeficonfiles", Ascii(std::to_string(n))) ||
            !Write(driverIni, language, u"DefaultQst", kPackageFile) || !Write(driverIni, language, u"CmmMax", u"16") ||
            !Write(driverIni, language, u"CmmDefault", u"0"))
            return false;
    }
    return true;
}

// The driver INI's run-time values: the interface version this driver implements,
// which an outside program is offered, each driver name's model and print rate, and
// the device query's switches in every language section; and the package install INI
// with each model's library (the one the maker's other programs load, the interface
// library for other programs) and the driver's version, which the model database
// takes with the model record's data library.
bool MakeDriverValues() {
    const std::u16string driverIni = Made(kDriverIniFile);
    const std::u16string installIni = Made(kModelRecord.slots[kSlotInstallIniName].text);
    if (!Write(driverIni, u"QVEXAPI", u"QVEXAPIVer", Ascii(std::to_string(kApiHighestVersion))))
        return Fail("the driver INI cannot be written");
    for (const ShippedModel& shipped : kShippedModels) {
        for (Brand brand : kBrands) {
            const std::u16string section = DriverName(shipped.model, brand);
            if (!Write(driverIni, section, u"Models", shipped.name) ||
                !Write(driverIni, section, u"PPM", Ascii(std::to_string(shipped.pagesPerMinute))))
                return Fail("the driver INI cannot be written");
        }
        if (!Write(installIni, shipped.name, u"LoadDll32", kModelRecord.slots[kSlotApiLibraryName].text) ||
            !Write(installIni, shipped.name, u"Version32", kModelRecord.slots[kSlotModelFileVersion].text))
            return Fail("the package install INI cannot be written");
    }
    for (const char16_t* language : kLanguages)
        for (const char16_t* key : kDeviceQuerySwitches)
            if (!Write(driverIni, language, key, u"1")) return Fail("the driver INI cannot be written");
    return true;
}

// Copies the made files out of the scratch root into `output`.
bool CopyOut(const std::string& output) {
    std::string made;
    if (!QvexMapPath(kMadeFolder, &made)) return Fail("cannot find the made files");
    std::error_code error;
    std::filesystem::create_directories(output, error);
    for (const auto& entry : std::filesystem::directory_iterator(made, error)) {
        // Each made file is read below the root through no link, and written where
        // the user asked, as the host names that place.
        std::string bytes;
        const std::string target = (std::filesystem::path(output) / entry.path().filename()).string();
        const int fd = QvexReadHostFile(entry.path().string(), &bytes)
                           ? QvexOpenHostFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0644)
                           : -1;
        std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (file == nullptr && fd >= 0) close(fd);
        const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file == nullptr || std::fclose(file) != 0 || !written) return Fail("cannot copy " + entry.path().string());
    }
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvexpresets <output folder>\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string scratch = output + ".machine";
    // One scratch root holds every model's files: each model's printer is added to it.
    std::error_code error;
    std::filesystem::remove_all(scratch, error);
    std::filesystem::remove_all(output, error);  // the installation must not ship an old package meanwhile
    for (LineoModel model : kModels) {
        if (!MakeModelPresets(model, scratch)) return 1;
    }
    if (!MakePackage() || !MakeDriverValues() || !CopyOut(output)) return 1;
    std::filesystem::remove_all(scratch, error);
    return 0;
}
