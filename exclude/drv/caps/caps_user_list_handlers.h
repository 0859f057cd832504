// The capability handlers of what the user stored: watermark stamps, presets and
// quality lists, listed and named by loading each entry inside a settings snapshot
// that is restored afterwards, and the stamp kinds the pages offer.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int CapsWatermarkKinds(SettingsContext* ctx, DWORD id, void* data);
int CapsWatermarkList(SettingsContext* ctx, DWORD id, void* data);
int CapsWatermarkNames(SettingsContext* ctx, DWORD id, void* data);
int CapsTwoPlaneStampList(SettingsContext* ctx, DWORD id, void* data);
int CapsPresetList(SettingsContext* ctx, DWORD id, void* data);
int CapsPresetNames(SettingsContext* ctx, DWORD id, void* data);
int CapsUserMacroList(SettingsContext* ctx, DWORD id, void* data);
int CapsUserMacroNames(SettingsContext* ctx, DWORD id, void* data);
