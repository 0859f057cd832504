// The optional functions of the driver interface that a printer's driver INI
// switches on ("QVEXAPIFunc1"), the extended capabilities that depend on them and on
// the version in force, and the small fixed tables the handlers look up.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Bits of "QVEXAPIFunc1".
enum : DWORD {
    kApiFunction1 = 0x1,
    kApiFunction2 = 0x2,
    kApiFunction3 = 0x4,
    kApiFunctionStatus73 = 0x200,
    kApiFunctionExtended4 = 0x400,
};
// GetPrivateProfileIntW of `key` in `section` of the printer's driver INI, default
// 0; 0 when there is no INI path.
int ReadApiFunctionSwitches(HANDLE printer, LPCWSTR section, LPCWSTR key);
// 1 when bit 0, 1 or 2 of "QVEXAPIFunc1" is set; IsApiFunctionSwitchOn: any bit of
// `mask`.
int IsApiFunction1On(SettingsContext* ctx);
int IsApiFunction2On(SettingsContext* ctx);
int IsApiFunction3On(SettingsContext* ctx);
int IsApiFunctionSwitchOn(SettingsContext* ctx, DWORD mask);
// While one lives on a thread, IsApiFunctionSwitchOn reads the switch word once for a
// printer handle and keeps it: one all-capabilities record build asks it many times,
// and the driver INI stays as it is over the build. Scopes do not nest.
class FunctionSwitchScope {
public:
    FunctionSwitchScope();
    ~FunctionSwitchScope();
    FunctionSwitchScope(const FunctionSwitchScope&) = delete;
    FunctionSwitchScope& operator=(const FunctionSwitchScope&) = delete;

private:
    friend int IsApiFunctionSwitchOn(SettingsContext* ctx, DWORD mask);
    bool active_;
    HANDLE printer_ = nullptr;  // the handle whose word was read, once read_
    bool read_ = false;
    DWORD word_ = 0;
};

// The watermark kinds capability 30 lists, in order.
constexpr int kCaps30ValueCount = 4;
extern const LONG kCaps30ValueList[kCaps30ValueCount];

// A watermark colour by its key.
struct PaletteColor {
    BYTE key;
    BYTE red;
    BYTE green;
    BYTE blue;
};
static_assert(sizeof(PaletteColor) == 4);
constexpr int kPaletteColorCount = 7;
// The row of `key`, or null.
const PaletteColor* FindPaletteColor(DWORD key);

// The tray code of each tray slot 0-31; the slot's settings are 10143 + i
// (orientation), 10175 + i (paper), 10207 + i (media) and 10239 + i (lock).
constexpr int kTraySlotCount = 32;
extern const LONG kTraySlotCodes[kTraySlotCount];

// 0x30000: qdmMachineTypeColor. 0x40000: 1 from version 17 with switch 0x400.
// 0x50000: from version 18, the header/footer lock. Else 0.
int CapsMachineTypeColor(SettingsContext* ctx, DWORD id, void* data);
int CapsExtendedFunction4(SettingsContext* ctx, DWORD id, void* data);
int CapsHeaderFooterLock(SettingsContext* ctx, DWORD id, void* data);
