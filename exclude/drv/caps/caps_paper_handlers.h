// The capability handlers of paper, copies, resolution and scale: the model's paper
// sizes with their names and dimensions, the custom-size and copy limits, the
// offered resolutions and the scale ranges, read through the capability getters.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int CapsLandscape(SettingsContext* ctx, DWORD id, void* data);
int CapsPaperSizeList(SettingsContext* ctx, DWORD id, void* data);
int CapsPaperSizeNames(SettingsContext* ctx, DWORD id, void* data);
int CapsPaperSizeDimensions(SettingsContext* ctx, DWORD id, void* data);
int CapsCustomSizeWords(SettingsContext* ctx, DWORD id, void* data);
int CapsCustomSizeLimits(SettingsContext* ctx, DWORD id, void* data);
int CapsMaxCopies(SettingsContext* ctx, DWORD id, void* data);
int CapsResolutionList(SettingsContext* ctx, DWORD id, void* data);
int CapsScale(SettingsContext* ctx, DWORD id, void* data);
int CapsScaleRange(SettingsContext* ctx, DWORD id, void* data);
