// Installing a Lineo printer the way an administrator does: the driver's files into
// the driver folder, the driver, then the printer. The host program and the tests
// both install printers through here.
#pragma once

#include <string>

#include "platform/wintypes.h"

// The three printer models and the seven brands they are sold under, in the order
// of the driver's name list.
enum class LineoModel { Lineo410 = 410, Lineo520 = 520, Lineo630 = 630 };
enum class Brand { Vorna, Pelto, Mirandell, Bosket, Qax, Kolvane, Halvestor };

// The folder the driver's files are installed in.
extern const char16_t kDriverFilesFolder[];
// The file names the three libraries are installed under: the interface library for
// other programs under the model record's name for it, the printer-interface
// library (the driver's configuration file) beside it, the graphics library under
// its own.
extern const char16_t kApiLibraryFile[];
extern const char16_t kInterfaceLibraryFile[];
extern const char16_t kGraphicsLibraryFile[];

// The driver name of a model under a brand, e.g. "VORNA Lineo 520 QVEX".
std::u16string DriverName(LineoModel model, Brand brand);
// The model description file of a model, e.g. "QVL520.QPD".
std::u16string ModelDescriptionFile(LineoModel model);
// Parses "410", "520" or "630" and a brand name in any case; false when unknown.
bool ParseLineoModel(const std::string& text, LineoModel* model);
bool ParseBrand(const std::string& text, Brand* brand);
// The brands a printer may carry, as a user types them: "VORNA, PELTO, ...".
std::string BrandChoices();

// Writes `bytes` to the file at `windowsPath` under the machine root, creating its
// folders. False when the path does not map or the file cannot be written.
bool WriteMachineFile(const std::u16string& windowsPath, const std::string& bytes);
// Puts the driver's files for `model` into the driver folder: the three libraries,
// the model description (the one in models/ when there is one), the
// help file, the terminal-server query library, the resource library of every
// language in resources/ named as the model description's "UIResDLLName" says, its
// pictures, the common resource library, the library named after the help file and
// the default settings package this build made (its presets and the driver INI).
bool PutDriverFiles(LineoModel model);
// Writes the help file `name` (such as "QVEX_GM.CHM") into the driver folder: the help
// topics in the language its last two letters before the extension name ("US", "GM").
bool PutHelpFile(const std::u16string& name);
// Puts the system's own library files the driver loads by name in place: the
// user-environment, shell and component libraries, the common property-sheet
// library and the theme library in the system folder.
bool PutSystemFiles();
// Makes the settings data folder the driver keeps its INI files in (the system
// drive's "_qvex"), as the driver's installation does; true when it is there.
bool PutSettingsDataFolder();
// Installs the driver for `model` under `brand` with help file `helpFile` (its
// files must be in place); an installed driver of that name is replaced.
bool AddLineoDriver(LineoModel model, Brand brand, const std::u16string& helpFile = u"QVEX_US.CHM");
// How far an install goes: the spooler's administrative calls alone, or also the
// printer event INITIALIZE that the spooler raises in the printer-interface library
// for a new printer, which sets the printer up.
enum class PrinterSetup { Plain, Initialise };
// Puts the files and the settings data folder in place, installs the driver and
// adds a printer named `printerName` (the driver name when empty), then with
// PrinterSetup::Initialise raises INITIALIZE for it. False with the spooler's last
// error, or when the event failed.
bool InstallLineoPrinter(LineoModel model, Brand brand, const std::u16string& printerName,
                         PrinterSetup setup = PrinterSetup::Plain);
// Copies the model description `dataFileName` (e.g. "QVL520.QPD") of
// models/ over the installed one when it is newer, so that a changed
// description reaches a printer installed before; true when it was copied.
bool RefreshModelDescription(const std::u16string& dataFileName);
// Installs the resource libraries of resources/ again for the printer whose model
// description is `dataFileName`, so that the dialogs and texts of a newer build reach
// a printer installed before; false when a file could not be written.
bool RefreshResourceLibraries(const std::u16string& dataFileName);
// Upgrades the driver of the installed printer `printerName` to this build's default
// settings package and driver INI, as a new driver version reaches a printer installed
// before: the package files newer than the installed ones are put into the driver
// folder, and then the printer-interface library is told of the upgrade
// (DrvUpgradePrinter). 1 when the driver was upgraded, 0 when the installed files
// were current, -1 when a file could not be written or the upgrade failed. The
// library must be registered (RegisterOwnLibraries).
int UpgradeDriverPackage(const std::u16string& printerName);
// Maps the system's own three libraries to the shared libraries under `buildDir`.
void RegisterOwnLibraries(const std::string& buildDir);
