// Key and section names of the driver's INI files, one name each for every part of
// the driver that reads or writes them: the user INI (per printer and per user), the
// driver INI, the device-configuration and install-options INIs, and the settings
// packages, preset files and setup scenarios that carry the same keys.
#pragma once

#include "platform/wintypes.h"

// The user INI's lists, in the printer's list section: their counts, the entry keys
// ("PresetList%d" + "Name"/"Comment"), and the sections of the stamp and custom-size
// entries ("Stamp%d", "FreeSize%d").
inline constexpr WCHAR kPresetCountKey[] = u"Count";
inline constexpr WCHAR kQualityCountKey[] = u"QualityCount";
inline constexpr WCHAR kStampCountKey[] = u"StampCount";
inline constexpr WCHAR kFreeSizeCountKey[] = u"FreeSizeCount";
inline constexpr WCHAR kPresetKeyBase[] = u"PresetList";
inline constexpr WCHAR kQualityKeyBase[] = u"QualityList";
inline constexpr WCHAR kNameSuffix[] = u"Name";
inline constexpr WCHAR kCommentSuffix[] = u"Comment";
inline constexpr WCHAR kStampSectionBase[] = u"Stamp";
inline constexpr WCHAR kFreeSizeSectionBase[] = u"FreeSize";
// The name a preset or quality entry is stored under when it has none.
inline constexpr WCHAR kNoName[] = u"NoName";
// Presets the user may not change ("1"), in the printer section and in a package's
// language section.
inline constexpr WCHAR kReadonlyKey[] = u"Readonly";
// The user INI's section of the printer's information, copied whole between folders.
inline constexpr WCHAR kPrinterInformationSection[] = u"PrinterInformation";
// Whether the default presets are installed again once ("1"), in the printer section.
inline constexpr WCHAR kPresetRefreshKey[] = u"PresetRefresh";
// The driver version text a copy was last brought up to.
inline constexpr WCHAR kInstallVersionKey[] = u"DrvInstVersion";

// Settings packages: the driver INI's (and a scenario list's or batch INI's) key that
// names the package, the batch INI's key of a package by its file name, the default
// lists of a package's language section, the texts of a preset or quality file, and
// the sections of a preset's rules.
inline constexpr WCHAR kDefaultPackageKey[] = u"DefaultQst";
inline constexpr WCHAR kDefaultPackageNameKey[] = u"DefaultQstName";
inline constexpr WCHAR kPackagePresetCountKey[] = u"NumDeficonfiles";
inline constexpr WCHAR kPackagePresetEntryKey[] = u"Deficonfiles";
inline constexpr WCHAR kPackageQualityCountKey[] = u"NumDefqualityfiles";
inline constexpr WCHAR kPackageQualityEntryKey[] = u"Defqualityfiles";
inline constexpr WCHAR kSetNameKey[] = u"setname";
inline constexpr WCHAR kSetCommentKey[] = u"setcomment";
inline constexpr WCHAR kQualityNameKey[] = u"qualityname";
inline constexpr WCHAR kConditionSection[] = u"condition";
inline constexpr WCHAR kDisableSection[] = u"disable";
// A stored path that starts with this token lies in the system folder.
inline constexpr WCHAR kSystemFolderToken[] = u"%sysdir%";

// The printer's section of the device-configuration INI file.
inline constexpr WCHAR kBidiFlagKey[] = u"BidiFlag";
inline constexpr WCHAR kBidiFuncKey[] = u"BidiFunc";
inline constexpr WCHAR kBidiExFlagKey[] = u"BidiExFlag";
inline constexpr WCHAR kTwoColorPrintKey[] = u"qdmBidiFuncDataTwoColorPrint";

// The install-options INI: the printer's user-code keys and the code last used.
inline constexpr WCHAR kUserCodeKey[] = u"UserCode";
inline constexpr WCHAR kUserCodeStringKey[] = u"UserCodeString";
inline constexpr WCHAR kUserCodeFixKey[] = u"UserCodeFIX";
inline constexpr WCHAR kUserCodeMruSection[] = u"VORNA UserCode";
inline constexpr WCHAR kUserCodeMruKey[] = u"MRUUserCode";

// The folder settings of the driver INI and the batch INI.
inline constexpr WCHAR kDataFolderKey[] = u"QVEXDirectory";
inline constexpr WCHAR kClientFolderKey[] = u"QVEXDirectoryClient";
inline constexpr WCHAR kSpoolFolderKey[] = u"SpoolDirectory";
inline constexpr WCHAR kSpoolFolderAllKey[] = u"SpoolDirectoryAll";

// The action settings (kId_qdmActionSecurity .. kId_qdmAction15) stored together as
// one 16-bit word under this key.
inline constexpr WCHAR kActionWordKey[] = u"qdmAction";

// The colour-profile list in the user INI's profile section: its count, the default
// entry and the most entries it holds; each entry's profile name and path.
inline constexpr WCHAR kKeyCmmCount[] = u"CmmCount";
inline constexpr WCHAR kKeyCmmDefault[] = u"CmmDefault";
inline constexpr WCHAR kKeyCmmMax[] = u"CmmMax";
inline constexpr WCHAR kKeyProfileName[] = u"qdmColorMatchingMode";
inline constexpr WCHAR kKeyProfilePath[] = u"wdmColorProfilePath";

// The chapter limits a field without a value name of its own is stored under.
inline constexpr WCHAR kDefaultChapterMaxKey[] = u"ChapterMax";
inline constexpr WCHAR kDefaultChapterTrayMaxKey[] = u"ChapterTrayMax";

// A locked setting's key: the setting's key with this suffix.
inline constexpr WCHAR kLockSuffix[] = u"Lock";

// The section of an administrator's defaults: the printer's section name with this suffix.
inline constexpr WCHAR kDefaultSectionSuffix[] = u".DefaultSection";

// The default presets and qualities a package installs: whether each was installed,
// the condition options of a preset ("ConditionOption%d") and the two perfect-binding
// keys a preset file carries.
inline constexpr WCHAR kPresetInstallDoneKey[] = u"DrvInstPresetDone";
inline constexpr WCHAR kQualityDoneKey[] = u"DrvInstQualityDone";
inline constexpr WCHAR kPackInstallDoneKey[] = u"PackInstallDone";
inline constexpr WCHAR kConditionKeyBase[] = u"ConditionOption";
inline constexpr WCHAR kBodyPrintKey[] = u"qdmBodyPrint";
inline constexpr WCHAR kPerfectBindSizeKey[] = u"qdmPfectBindFinSize";
