// The capability handlers that serve many rows of one form: flags of a setting's
// model item, option and enabled-value lists, names, the length of a text item and
// the ends of numeric ranges. Each reads the setting its row names in the table.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int CapsAlwaysOne(SettingsContext* ctx, DWORD id, void* data);
int CapsPresentFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsEnabledFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsEnabledUnrestrictedFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsUnrestrictedFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsOptionList(SettingsContext* ctx, DWORD id, void* data);
int CapsMatchedNames(SettingsContext* ctx, DWORD id, void* data);
int CapsEnabledValueList(SettingsContext* ctx, DWORD id, void* data);
int CapsGatedEnabledValues(SettingsContext* ctx, DWORD id, void* data);
int CapsValueMapKeyNames(SettingsContext* ctx, DWORD id, void* data);
int CapsStringItemLength(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMaximumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMinimumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMaximumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMinimumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMaximumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMinimumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMaximumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMinimumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMaximumWord(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMinimumWord(SettingsContext* ctx, DWORD id, void* data);
int CapsIcmList(SettingsContext* ctx, DWORD id, void* data);
