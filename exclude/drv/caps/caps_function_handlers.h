// The capability handlers of colour, quality and the printer's own functions: colour
// and colour-matching lists (asked with the adjustment mode off), toner saving, job
// types, emulations, authentication, load sharing and the version-bound switches.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int CapsColor(SettingsContext* ctx, DWORD id, void* data);
int CapsColorList(SettingsContext* ctx, DWORD id, void* data);
int CapsColorModeList(SettingsContext* ctx, DWORD id, void* data);
int CapsTonerSave(SettingsContext* ctx, DWORD id, void* data);
int CapsTonerSaveList(SettingsContext* ctx, DWORD id, void* data);
int CapsColorMatching(SettingsContext* ctx, DWORD id, void* data);
int CapsIcmIntentNames(SettingsContext* ctx, DWORD id, void* data);
int CapsColorMatchingModeList(SettingsContext* ctx, DWORD id, void* data);
int CapsColorMatchingModeNames(SettingsContext* ctx, DWORD id, void* data);
int CapsPrintMethodList(SettingsContext* ctx, DWORD id, void* data);
int CapsEmulationList(SettingsContext* ctx, DWORD id, void* data);
int CapsActionMerge(SettingsContext* ctx, DWORD id, void* data);
int CapsHardDisk(SettingsContext* ctx, DWORD id, void* data);
int CapsApiSwitch4(SettingsContext* ctx, DWORD id, void* data);
int CapsApiVersionFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsPageSeparation(SettingsContext* ctx, DWORD id, void* data);
int CapsAuthMode(SettingsContext* ctx, DWORD id, void* data);
int CapsAuthModeCurrent(SettingsContext* ctx, DWORD id, void* data);
int CapsAuthModeList(SettingsContext* ctx, DWORD id, void* data);
int CapsLoadShareList(SettingsContext* ctx, DWORD id, void* data);
