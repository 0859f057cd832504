// Install options: the language, paper, unit and user code an installer can preset
// per printer in the install-options INI, taken over once at setup, else derived
// from the user's locale and written back so that the file tells how the printer
// was set up.
#pragma once

#include "platform/wintypes.h"
#include "ui64/base/ui_state.h"

struct SettingsContext;

// Keys of the install-options INI besides the user-code keys.
inline constexpr WCHAR kInstallDoneKey[] = u"QvexInstDone";
inline constexpr WCHAR kDisplayLanguageKey[] = u"DispLang";
inline constexpr WCHAR kDefaultPaperKey[] = u"DefPaper";
inline constexpr WCHAR kDefaultUnitKey[] = u"DefUnit";

// The display language, paper, unit and country zone of the user's locale into the
// working record (the help file's language when the locale's has no row). 1.
int DeriveLocaleDefaults(const WCHAR* sectionName, SettingsContext* ctx);

// Applies the install options of the install INI, or derives locale defaults.
int ApplyInstallOptions(const WCHAR* sectionName, SettingsContext* ctx);
// Takes the install options of the install INI over once; true when taken.
bool ReadInstallOptions(const WCHAR* sectionName, SettingsContext* ctx);
// Writes the working install options back into the install INI; 0 without memory.
int RewriteInstallOptions(const WCHAR* sectionName, SettingsContext* ctx);

// The context's install record (inside the interface library's own record); null
// without a context of its own or memory.
InstallWorkState* GetInstallWorkState(SettingsContext* ctx);
