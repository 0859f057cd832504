// The capability handlers of what the user stored: watermark stamps, presets and
// quality lists, listed and named by loading each entry inside a settings snapshot
// that is restored afterwards, and the stamp kinds the pages offer.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// While one lives on a thread, the stamp list and the stamp names of the context load
// each stored stamp once between them: one all-capabilities record build asks both,
// and the stamps stay as they are over it. Scopes do not nest.
class StampEntryScope {
public:
    explicit StampEntryScope(const SettingsContext* ctx);
    ~StampEntryScope();
    StampEntryScope(const StampEntryScope&) = delete;
    StampEntryScope& operator=(const StampEntryScope&) = delete;

private:
    bool active_;
};

int CapsWatermarkKinds(SettingsContext* ctx, DWORD id, void* data);
int CapsWatermarkList(SettingsContext* ctx, DWORD id, void* data);
int CapsWatermarkNames(SettingsContext* ctx, DWORD id, void* data);
int CapsTwoPlaneStampList(SettingsContext* ctx, DWORD id, void* data);
int CapsPresetList(SettingsContext* ctx, DWORD id, void* data);
int CapsPresetNames(SettingsContext* ctx, DWORD id, void* data);
int CapsUserMacroList(SettingsContext* ctx, DWORD id, void* data);
int CapsUserMacroNames(SettingsContext* ctx, DWORD id, void* data);
