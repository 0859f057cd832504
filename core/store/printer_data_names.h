// Value names of the driver's printer data and registry values, one name each for
// every part of the driver that reads or writes them.
#pragma once

#include "platform/wintypes.h"

// Registry keys and values, all under HKEY_LOCAL_MACHINE.
inline constexpr WCHAR kDriverRegistryKey[] = u"SOFTWARE\\VORNA\\QvexDrv";
inline constexpr WCHAR kRelayDriverRegistryKey[] = u"Software\\VORNA\\Relay Printer Driver";
inline constexpr WCHAR kHxBidiFlagValue[] = u"HXBIDI_FLG";
inline constexpr WCHAR kTrelcomFlagValue[] = u"TRELCOM_FLG";
inline constexpr WCHAR kPageWeaverRegistryKey[] = u"Software\\VORNA\\ToolMosaic\\PageWeaver";
inline constexpr WCHAR kPageWeaverInstalledValue[] = u"INSTALL_COUNT";
inline constexpr WCHAR kPreviewRegistryKey[] = u"Software\\VORNA\\ToolMosaic\\Preview";
inline constexpr WCHAR kPreviewInstalledValue[] = u"VERSION";
// The per-user switch, under HKEY_CURRENT_USER.
inline constexpr WCHAR kUserSettingsRegistryKey[] = u"SOFTWARE\\VORNA\\DRIVER\\SETTINGS";
inline constexpr WCHAR kUserSettingsEnabledValue[] = u"Enabled";

// Printer data of the persistence.
inline constexpr WCHAR kLockDefaultDataValue[] = u"LockDefaultData";
inline constexpr WCHAR kCustomMediaDataNumValue[] = u"CustomMediaDataNum";
inline constexpr WCHAR kCustomMediaDataValue[] = u"CustomMediaData";
inline constexpr WCHAR kBidiFuncDataValue[] = u"BidiFuncData";
inline constexpr WCHAR kPresetRefreshValue[] = u"PresetRefresh";
inline constexpr WCHAR kTrelcomConnectionValue[] = u"TrelcomConnection";
inline constexpr WCHAR kHelpFileNameValue[] = u"HelpFileName";
// "BidiFlag" (4 bytes, bit 0: a device configuration is stored) and "BidiFunc"
// (1 byte, the device's function bits).
inline constexpr WCHAR kBidiFlagValue[] = u"BidiFlag";
inline constexpr WCHAR kBidiFuncValue[] = u"BidiFunc";
// The user code kept for the printer, and the one the interface for other programs
// sets for the job-control library.
inline constexpr WCHAR kUserCodeValue[] = u"UserCode";
inline constexpr WCHAR kJobControlUserCodeValue[] = u"JCUserCode";
// The spool folder (printer data and the driver's registry key).
inline constexpr WCHAR kSpoolFolderValue[] = u"SpoolDirectory";

// Printer data of the font lists: the device-font and option-font lists (a count and
// one block of rows each) and the substitution table (a count and, per row numbered
// from 1, the TrueType face and the device font as two values). The table is kept
// three times: the one in force, the model's defaults, and the rows last written,
// which are removed before a new table is written.
inline constexpr WCHAR kDeviceFontNumValue[] = u"DeviceFontNum";
inline constexpr WCHAR kDeviceFontValue[] = u"DeviceFont";
inline constexpr WCHAR kOptionFontNumValue[] = u"OptionFontNum";
inline constexpr WCHAR kOptionFontValue[] = u"OptionFont";
inline constexpr WCHAR kFontTableNumValue[] = u"FontTableNum";
inline constexpr WCHAR kDefFontTableNumValue[] = u"DefFontTableNum";
inline constexpr WCHAR kLastFontTableNumValue[] = u"LastFontTableNum";
inline constexpr WCHAR kFontTableFacePrefix[] = u"TTFontTable";
inline constexpr WCHAR kFontTableDevicePrefix[] = u"DevFontTable";
inline constexpr WCHAR kDefFontTableFacePrefix[] = u"TTFontDefTable";
inline constexpr WCHAR kDefFontTableDevicePrefix[] = u"DevFontDefTable";

// The font the administrator locked for headers and footers.
inline constexpr WCHAR kLockedFontValue[] = u"LockHFChoiceFontDataName";
