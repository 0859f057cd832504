// A small double of a printer graphics library, registered under a test name,
// for the print-job host's tests: its hooks record what they are handed, its
// surface is a device surface or a band bitmap with the hook flags a test chooses,
// and its document start writes one framed block through the output module.
#pragma once

#include <string>
#include <vector>

#include "platform/winddi.h"

// The double's file name; the file is put in the driver folder when registered.
inline constexpr char16_t kDriverDoubleFile[] = u"QVEXGRDBL.DLL";

struct DriverDoubleConfig {
    bool banding = false;
    FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                  HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
    SIZEL page = {1200, 1600};
    LONG bandHeight = 512;
    // The origins DrvNextBand answers in turn; empty: one band height further down
    // until the page length is reached, then (-1, -1).
    std::vector<POINTL> bandOrigins;
    ULONG pathAnswer = TRUE;  // what the path hooks answer: TRUE, FALSE or DDI_ERROR
    DWORD pathError = 0;      // the last error set with a DDI_ERROR
    std::vector<ULONG> failingHooks;  // function indices whose hook answers FALSE
    std::vector<ULONG> missingHooks;  // function indices left out of the hook table
    bool exportEnableDriver = true;
    bool writeBlock = true;  // the document start writes one job-command block
};

// What one hook was handed.
struct DriverDoubleCall {
    std::string hook;
    DHPDEV pdev = nullptr;
    RECTL rect = {0, 0, 0, 0};  // the target rectangle of a blit
    BYTE clipComplexity = 0;
    std::vector<RECTL> clip;    // the clip's rectangles (DC_RECT: its bounds)
    ROP4 rop4 = 0;
    POINTL origin = {0, 0};     // the band origin answered
    ULONG value = 0;            // job id, escape number, settings record size, mix
    std::u16string text;        // document or device name
};

// A band bitmap as it stood when DrvNextBand was called for it.
struct BandSnapshot {
    POINTL origin = {0, 0};
    SIZEL size = {0, 0};
    LONG delta = 0;
    std::vector<BYTE> bits;

    // Whether pixel (x, y) of the 24-bit band is not white.
    bool Inked(LONG x, LONG y) const;
};

// Registers the double with `config` (its log emptied) and puts its file in place.
void RegisterDriverDouble(const DriverDoubleConfig& config = {});
// The double's full path in the driver folder.
std::u16string DriverDoublePath();
const std::vector<DriverDoubleCall>& DriverDoubleCalls();
// The hook names in call order.
std::vector<std::string> DriverDoubleHookNames();
const std::vector<BandSnapshot>& DriverDoubleBands();
// PDEVs made and not yet disabled.
int DriverDoubleLivePdevs();
