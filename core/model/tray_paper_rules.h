// The tray model and the paper rules behind the computed condition items: which
// paper each paper source holds and how it is fed, whether a tray takes its paper,
// and the resolution a paper allows.
#pragma once

#include "core/model/computed_items.h"
#include "platform/wintypes.h"

struct SettingsContext;

// One row of a tray support list: a paper code and the trays that take it.
struct TraySupportRow {
    SHORT paper;
    WORD trays;
};
static_assert(sizeof(TraySupportRow) == 4);
// Tray bits of a support row.
enum : WORD {
    kTraySupport1 = 0x01,
    kTraySupport2And3 = 0x02,
    kTraySupport4And5Lct1 = 0x04,
    kTraySupport6Lct1 = 0x08,
    kTraySupport4To6Lct2 = 0x10,
    kTraySupport7 = 0x20,
};
constexpr int kTraySupportPortraitRows = 41;
constexpr int kTraySupportLandscapeRows = 9;
// The support list for trays whose orientation bit is `orientation` (0 or 1), ended
// by a zero row.
const TraySupportRow* GetTraySupportList(DWORD orientation);

// Paper code and orientation bit of the tray that `source` selects. Auto and values
// without a tray leave both untouched: callers set them to all ones first.
void GetTrayPaperAndOrientation(SettingsContext* ctx, WORD source, WORD* paper, DWORD* orientation);
// 1 when `source` holds `paper` (free sizes: any registered size, except from Auto).
DWORD IsPaperInTray(SettingsContext* ctx, WORD source, WORD paper);
// The same, fed with orientation bit `orientation`.
DWORD IsPaperInTrayWithOrientation(SettingsContext* ctx, WORD source, WORD paper, DWORD orientation);
// How the current dmDefaultSource feeds `paper`: bit 0 with orientation bit 0, bit 1
// with orientation bit 1; 0 when it does not hold it.
DWORD GetPaperOrientationInSource(SettingsContext* ctx, WORD paper);
DWORD IsPaperInSourceWithOrientation(SettingsContext* ctx, WORD paper, DWORD orientation);
// As IsPaperInSourceWithOrientation, Auto being read as tray 1 on machines without
// automatic tray selection.
DWORD IsPaperInSourceForSpecialPage(SettingsContext* ctx, WORD paper, DWORD orientation);
// 1 when the special page's tray (read by `trayReader`) holds a paper that the main
// source holds fed the same way.
DWORD IsSpecialPageTrayPaperInSource(SettingsContext* ctx, CachedSetting trayReader);
// 1 when the machine selects trays automatically.
int IsAutoSourceMachine(const SettingsContext* ctx);
// 1 when the tray whose paper and orientation settings are given takes its paper
// (trays 1-7 only; 0 otherwise).
DWORD IsTrayPaperSupported(SettingsContext* ctx, WORD paperId, WORD orientationId);
// Whether paper source `source` (a dmDefaultSource value) feeds option `option` of
// setting `setting` (a paper size, a media type): the option is on the setting's list
// and the description's rules do not refuse it while that source is the document's,
// as a choice of both through the sheets or the statuses would find. The settings are
// left as they were, unmarked.
bool IsOptionFedBySource(SettingsContext* ctx, WORD source, WORD setting, DWORD option);
// 1 when the orientation setting of free size `paper` says landscape.
DWORD IsFreeSizeOrientationSet(SettingsContext* ctx, WORD paper);

// Which resolution setting a limit is for.
enum : int {
    kResolutionPrintQuality = 0,  // dmPrintQuality
    kResolutionDestination = 1,   // qdmDstResolutionW
};
// The highest resolution the current paper allows, 0 for no cap; mode 1 answers a
// cap only when it is below the current value. Refreshes the paper settings.
DWORD ComputePaperResolutionLimit(SettingsContext* ctx, int which, int mode);
DWORD GetPaperResolutionLimit(SettingsContext* ctx, int which);
DWORD GetPaperResolutionLimitBelowCurrent(SettingsContext* ctx, int which);

// Dot limits of the paper settings at the current resolution.
constexpr DWORD kDotLimit = 30708;
constexpr DWORD kWideDotLimit = 32124;
DWORD IsDestinationPaperWithinDotLimit(SettingsContext* ctx);
DWORD IsDestinationPaperWithinWideDotLimit(SettingsContext* ctx);
DWORD IsSourcePaperWithinDotLimit(SettingsContext* ctx);
DWORD IsScaledPaperWithinDotLimit(SettingsContext* ctx);
