// The tray model and the paper rules of the computed condition items.

#include "core/model/tray_paper_rules.h"

#include <algorithm>
#include <iterator>

#include "core/model/node_queries.h"
#include "core/settings/build_switches.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/platform_checks.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "platform/devmode.h"

namespace {

// kId_wdmFreeSize1Orient: the ten registered sizes, 4 ids apart

constexpr DWORD kPaperDimensionFields = 0x0C;  // DM_PAPERLENGTH | DM_PAPERWIDTH

// The tray that a paper source value selects: its settings and when it is there.
enum Presence : int { kAlways, kWithLct1, kWithLct2, kWithManual, kWithMulti };
// The settings are held as plain ints so that the table can write them as a base plus an offset.
// The lock of -1 is no valid reader, and TakesPartInAuto reads the lock without testing for it, so
// a row without a lock must stay outside the kinds below kAutoKinds.
struct TrayKind {
    int paper;        // CachedSetting of the paper code
    int orientation;  // CachedSetting of the orientation bit
    int lock;         // CachedSetting of the lock bit, -1 for none
    Presence presence;
};
// Row order matters: rows 0 to 6 are trays 1 to 7, which SelectTray returns as literal indexes and
// IsPaperInTray tests with kind <= 6. The external tray stays last, because the Auto loops run
// over every row before it.
constexpr TrayKind kTrayKinds[] = {
    {kReadTray1Paper + 0, kReadTrayOrient0 + 0, kReadTrayLock0 + 0, kAlways},  // tray 1
    {kReadTray1Paper + 1, kReadTrayOrient0 + 1, kReadTrayLock0 + 1, kAlways},  // tray 2
    {kReadTray1Paper + 2, kReadTrayOrient0 + 2, kReadTrayLock0 + 2, kAlways},  // tray 3
    {kReadTray1Paper + 3, kReadTrayOrient0 + 3, kReadTrayLock0 + 3, kAlways},  // tray 4
    {kReadTray1Paper + 4, kReadTrayOrient0 + 4, kReadTrayLock0 + 4, kAlways},  // tray 5
    {kReadTray1Paper + 5, kReadTrayOrient0 + 5, kReadTrayLock0 + 5, kAlways},  // tray 6
    {kReadTray1Paper + 6, kReadTrayOrient0 + 6, kReadTrayLock0 + 6, kAlways},  // tray 7
    {kReadTray26PaperLct1, kReadTrayOrient25 + 0, kReadTrayLock25 + 0, kWithLct1},
    {kReadTray27PaperLct2, kReadTrayOrient25 + 1, kReadTrayLock25 + 1, kWithLct2},
    {kReadTray28PaperManual, kReadTrayOrient25 + 2, kReadTrayLock25 + 2, kWithManual},
    {kReadTray29PaperMulti, kReadTrayOrient25 + 3, kReadTrayLock25 + 3, kWithMulti},
    {kReadTray30PaperExt1, kReadTrayOrient25 + 4, -1, kAlways},  // external tray
};
// These are row positions in kTrayKinds; inserting or moving a row there means changing them too.
constexpr int kKindLct1 = 7, kKindLct2 = 8, kKindManual = 9, kKindMulti = 10, kKindExternal = 11;
constexpr int kAutoKinds = kKindExternal;  // every kind before the external tray

DWORD Read(SettingsContext* ctx, int reader) {
    return ReadCachedSetting(ctx, static_cast<CachedSetting>(reader));
}

// Only the large-capacity, manual and multi rows depend on an option; kAlways falls to the default
// and reads nothing.
bool IsPresent(SettingsContext* ctx, const TrayKind& kind) {
    switch (kind.presence) {
    case kWithLct1: return Read(ctx, kReadOptionLct1) != 0;
    case kWithLct2: return Read(ctx, kReadOptionLct2) != 0;
    case kWithManual: return Read(ctx, kReadOptionManual) != 0;
    case kWithMulti: return Read(ctx, kReadOptionMulti) != 0;
    default: return true;
    }
}

// Valid only for kinds below kAutoKinds. Presence is tested first, so the lock of an absent tray
// is not read.
bool TakesPartInAuto(SettingsContext* ctx, int kind) {
    const TrayKind& k = kTrayKinds[kind];
    return IsPresent(ctx, k) && Read(ctx, k.lock) == 0;
}

WORD TrayPaper(SettingsContext* ctx, int kind) {
    return static_cast<WORD>(Read(ctx, kTrayKinds[kind].paper));
}

DWORD TrayOrientation(SettingsContext* ctx, int kind) {
    return Read(ctx, kTrayKinds[kind].orientation);
}

// The tray kind of a single-tray source (the bypass and large-capacity values through
// their first kind that is there); -1 for Auto and values without a tray.
int SelectTray(SettingsContext* ctx, WORD source, bool withExternal) {
    // Trays 1 to 7 are returned without asking whether they are fitted. The external tray is
    // returned only on request: GetTrayPaperAndOrientation asks for it, while the questions
    // whether a source holds a paper do not and so get -1.
    switch (source) {
    case kVal_TRAY1: return 0;
    case kVal_TRAY2: return 1;
    case kVal_TRAY3: return 2;
    case kVal_TRAY4: return 3;
    case kVal_TRAY5: return 4;
    case kVal_TRAY6: return 5;
    case kVal_TRAY7: return 6;
    // With both units present the first one wins, and the second one's paper is not looked at
    // through this source.
    case kVal_SOURCE11:
        if (IsPresent(ctx, kTrayKinds[kKindLct1])) return kKindLct1;
        return IsPresent(ctx, kTrayKinds[kKindLct2]) ? kKindLct2 : -1;
    case kVal_SOURCE4:
        if (IsPresent(ctx, kTrayKinds[kKindManual])) return kKindManual;
        return IsPresent(ctx, kTrayKinds[kKindMulti]) ? kKindMulti : -1;
    case kVal_SOURCE286: return withExternal ? kKindExternal : -1;
    default: return -1;
    }
}

bool IsSeventhOrMiddleTray(WORD source) {
    return source == kVal_TRAY2 || source == kVal_TRAY3 || source == kVal_TRAY7;
}
bool IsLargeTray(WORD source) {
    return source == kVal_TRAY4 || source == kVal_TRAY5 || source == kVal_TRAY6;
}

// The trays that may be asked for a free size with its orientation.
bool TakesFreeSizeWithOrientation(SettingsContext* ctx, WORD source) {
    // Every source accepted here is one of trays 2 to 7, for which SelectTray gives 1 to 6.
    // Callers rely on that when they index kTrayKinds without testing for -1.
    return IsSeventhOrMiddleTray(source) || (IsLargeTray(source) && Read(ctx, kReadOptionLct2) != 0);
}

// One bit per feed direction, so that the answers of several trays can be joined with OR.
DWORD FeedBits(DWORD orientation) { return orientation != 0 ? 2 : 1; }

// Each row pairs a paper code with a mask of the kTraySupport flags. The rows are not sorted: the
// list is searched from the top, and the row with paper 0 ends the search, so it must stay last.
constexpr TraySupportRow kPortraitSupport[] = {
    {8, 0x33}, {9, 0x33}, {12, 0x33}, {3, 0x33}, {5, 0x33}, {1, 0x33},
    {11, 0x3E}, {6, 0x3E},
    {13, 0x32}, {513, 0x32}, {564, 0x32}, {14, 0x32}, {514, 0x32}, {565, 0x32}, {7, 0x32},
    {517, 0x32}, {93, 0x32}, {512, 0x32}, {574, 0x32}, {569, 0x32}, {570, 0x32}, {571, 0x32},
    {572, 0x32}, {573, 0x32}, {449, 0x32}, {384, 0x32}, {385, 0x32}, {386, 0x32}, {387, 0x32},
    {388, 0x32}, {389, 0x32}, {390, 0x32}, {391, 0x32}, {392, 0x32}, {393, 0x32},
    {70, 0x30}, {88, 0x30}, {566, 0x30}, {515, 0x30}, {567, 0x30}, {568, 0x30},
    {0, 0},
};
// The extra row is the terminator, which the row count in the header leaves out.
static_assert(std::size(kPortraitSupport) == kTraySupportPortraitRows + 1);

// A paper without a row here is supported by no tray in this orientation: paper 8 stands only in
// the portrait list, so a tray holding it with a nonzero orientation is refused.
constexpr TraySupportRow kLandscapeSupport[] = {
    {9, 0x3F}, {1, 0x3F},
    {11, 0x3E}, {13, 0x3E}, {6, 0x3E},
    {7, 0x32}, {93, 0x32}, {571, 0x32}, {572, 0x32},
    {0, 0},
};
static_assert(std::size(kLandscapeSupport) == kTraySupportLandscapeRows + 1);

// Product machines that choose the tray themselves.
constexpr DWORD kAutoSourceMachines[] = {121, 142, 144, 146, 149, 150, 151, 158, 160, 162, 164,
                                         165, 166, 167, 170, 172, 174, 175, 179, 186, 187};

LONG ReadSigned(SettingsContext* ctx, WORD id) { return static_cast<LONG>(GetFieldValue(ctx, id)); }
DWORD ReadUnsigned(SettingsContext* ctx, WORD id) { return static_cast<DWORD>(GetFieldValue(ctx, id)); }

// The limit itself still passes. The comparison is unsigned, so a negative size counts as a huge
// one and fails.
bool BothWithin(SettingsContext* ctx, WORD widthId, WORD lengthId, DWORD limit) {
    return ReadUnsigned(ctx, widthId) <= limit && ReadUnsigned(ctx, lengthId) <= limit;
}

// The paper test at the current resolution: true when the page fits the dot limits.
bool PaperFitsResolution(SettingsContext* ctx) {
    // Read as a signed 16-bit value, so the negative quality codes that a DEVMODE may hold instead
    // of a dpi pass here as well.
    if (static_cast<SHORT>(GetFieldValue(ctx, kId_dmPrintQuality)) <= 600) return true;
    const DWORD share = ReadUnsigned(ctx, kId_qdmLoadShare);
    // Up to a share of 2 the destination page gets the wide limit. Win9x also holds the source
    // page to the narrower one, and output size 1024 is judged by the source page instead of the
    // destination.
    if (share <= 2) {
        if (IsWin9xPlatform())
            return BothWithin(ctx, kId_qdmSrcPaperWidthDot, kId_qdmSrcPaperLengthDot, kDotLimit) &&
                   IsDestinationPaperWithinWideDotLimit(ctx);
        if (static_cast<WORD>(GetFieldValue(ctx, kId_qdmOutPaperSize)) == 1024)
            return IsSourcePaperWithinDotLimit(ctx) != 0;
        return IsDestinationPaperWithinWideDotLimit(ctx) != 0;
    }
    // Above a share of 2 the destination must keep to the narrower limit, and the source page must
    // also fit after scaling or N-up.
    return IsDestinationPaperWithinDotLimit(ctx) && IsScaledPaperWithinDotLimit(ctx);
}

}  // namespace

const TraySupportRow* GetTraySupportList(DWORD orientation) {
    return orientation != 0 ? kLandscapeSupport : kPortraitSupport;
}

void GetTrayPaperAndOrientation(SettingsContext* ctx, WORD source, WORD* paper, DWORD* orientation) {
    const int kind = SelectTray(ctx, source, true);
    // Both outputs are left untouched when the source selects no tray.
    // IsSpecialPageTrayPaperInSource presets them and recognises this case by the values still
    // being there.
    if (kind < 0) return;
    *paper = TrayPaper(ctx, kind);
    *orientation = TrayOrientation(ctx, kind);
}

// The registered sizes 384 to 393 map to ids by their distance from 384: paper 386 reads
// kId_wdmFreeSize1Orient + 8. Papers that are no free size answer 0.
DWORD IsFreeSizeOrientationSet(SettingsContext* ctx, WORD paper) {
    WORD id = 0;
    if (paper == 256) id = kId_qdmPaperFreeSizeOrient;
    else if (paper == 448) id = kId_qdmPrintFreeSizeOrient;
    else if (paper >= 384 && paper <= 393) id = static_cast<WORD>(kId_wdmFreeSize1Orient + 4 * (paper - 384));
    // 449 has no orientation setting of its own: it is taken as fed upright.
    if (id == 0) return 0;
    // Only the value 1 counts as upright; any other value, 0 included, answers 1.
    return GetFieldValue(ctx, id) != 1 ? 1 : 0;
}

DWORD IsPaperInTray(SettingsContext* ctx, WORD source, WORD paper) {
    // Auto compares paper codes exactly, so the free-size rule for single trays below does not
    // apply to it.
    if (source == kVal_ALL) {
        for (int kind = 0; kind < kAutoKinds; ++kind)
            if (TakesPartInAuto(ctx, kind) && TrayPaper(ctx, kind) == paper) return 1;
        return 0;
    }
    const int kind = SelectTray(ctx, source, false);
    if (kind < 0) return 0;
    const WORD held = TrayPaper(ctx, kind);
    // Trays 1 to 7 answer yes to any free size as long as they hold some registered size; which of
    // them it is does not matter. The large-capacity and bypass kinds go on to the exact
    // comparison.
    if (kind <= 6 && IsAnyFreeSizePaperCode(paper)) return IsRegisteredSizePaperCode(held) ? 1 : 0;
    return held == paper ? 1 : 0;
}

DWORD IsPaperInTrayWithOrientation(SettingsContext* ctx, WORD source, WORD paper, DWORD orientation) {
    // Free sizes are settled entirely in this branch. Auto, tray 1 and the bypass answer 0 here,
    // because TakesFreeSizeWithOrientation does not accept them.
    if (IsAnyFreeSizePaperCode(paper)) {
        if (!TakesFreeSizeWithOrientation(ctx, source)) return 0;
        const int kind = SelectTray(ctx, source, false);
        if (!IsRegisteredSizePaperCode(TrayPaper(ctx, kind))) return 0;
        // The requested orientation is compared with the paper's own setting; the orientation of
        // the tray is not consulted.
        return orientation == IsFreeSizeOrientationSet(ctx, paper) ? 1 : 0;
    }
    // Paper and orientation must match in the same tray; a match spread over two trays does not
    // count.
    if (source == kVal_ALL) {
        for (int kind = 0; kind < kAutoKinds; ++kind)
            if (TakesPartInAuto(ctx, kind) && TrayPaper(ctx, kind) == paper &&
                TrayOrientation(ctx, kind) == orientation)
                return 1;
        return 0;
    }
    const int kind = SelectTray(ctx, source, false);
    if (kind < 0) return 0;
    return TrayPaper(ctx, kind) == paper && TrayOrientation(ctx, kind) == orientation ? 1 : 0;
}

// Answers a mask: 0 when the default source does not hold the paper, 1 for orientation 0, 2 for
// any other, 3 for both. Under Auto, with paper 9 in tray 1 at orientation 0 and in tray 2 at
// orientation 1, the result is 1 | 2 = 3.
DWORD GetPaperOrientationInSource(SettingsContext* ctx, WORD paper) {
    const WORD source = static_cast<WORD>(Read(ctx, kReadDefaultSource));
    if (IsAnyFreeSizePaperCode(paper)) {
        if (!TakesFreeSizeWithOrientation(ctx, source)) return 0;
        return IsFreeSizeOrientationSet(ctx, paper) ? 2 : 1;
    }
    if (source == kVal_ALL) {
        DWORD feed = 0;
        for (int kind = 0; kind < kAutoKinds; ++kind)
            if (TakesPartInAuto(ctx, kind) && TrayPaper(ctx, kind) == paper)
                feed |= FeedBits(TrayOrientation(ctx, kind));
        return feed;
    }
    const int kind = SelectTray(ctx, source, false);
    if (kind < 0 || TrayPaper(ctx, kind) != paper) return 0;
    return FeedBits(TrayOrientation(ctx, kind));
}

DWORD IsPaperInSourceWithOrientation(SettingsContext* ctx, WORD paper, DWORD orientation) {
    const WORD source = static_cast<WORD>(Read(ctx, kReadDefaultSource));
    return IsPaperInTrayWithOrientation(ctx, source, paper, orientation);
}

DWORD IsPaperInSourceForSpecialPage(SettingsContext* ctx, WORD paper, DWORD orientation) {
    WORD source = static_cast<WORD>(Read(ctx, kReadDefaultSource));
    // Unless the machine chooses the tray itself, Auto is narrowed to tray 1, so a paper lying
    // only in tray 2 answers 0.
    if (source == kVal_ALL && !IsAutoSourceMachine(ctx)) source = kVal_TRAY1;
    return IsPaperInTrayWithOrientation(ctx, source, paper, orientation);
}

DWORD IsSpecialPageTrayPaperInSource(SettingsContext* ctx, CachedSetting trayReader) {
    const WORD tray = static_cast<WORD>(ReadCachedSetting(ctx, trayReader));
    // Start values that reveal whether GetTrayPaperAndOrientation wrote anything; it sets both or
    // neither.
    WORD paper = 0xFFFF;
    DWORD orientation = 0xFFFFFFFF;
    GetTrayPaperAndOrientation(ctx, tray, &paper, &orientation);
    if (paper == 0xFFFF && orientation == 0xFFFFFFFF) return 0;  // names no tray
    // The question is whether the default source offers the same paper and orientation, not
    // whether it is the same tray.
    return IsPaperInSourceForSpecialPage(ctx, paper, orientation);
}

// A null context, or one without a model record, is answered from kModelRecord.
int IsAutoSourceMachine(const SettingsContext* ctx) {
    const ModelRecord* record = ctx != nullptr && ctx->modelRecord != nullptr ? ctx->modelRecord : &kModelRecord;
    const auto machine = static_cast<DWORD>(record->slots[kSlotMachineId].number);
    const auto driverType = static_cast<DWORD>(record->slots[kSlotDriverType].number);
    if (std::find(std::begin(kAutoSourceMachines), std::end(kAutoSourceMachines), machine) !=
        std::end(kAutoSourceMachines))
        return 1;
    // Machines 145 and 148 count only with driver type 1, so they must stay out of the list above.
    return (machine == 145 || machine == 148) && driverType == 1 ? 1 : 0;
}

DWORD IsTrayPaperSupported(SettingsContext* ctx, WORD paperId, WORD orientationId) {
    // The seven paper ids are consecutive, and so are the orientation ids. Both ids must belong to
    // the same tray: kId_qdmTray1Paper + 2 is tray 3 and goes only with kId_qdmTrayOrient0 + 2.
    if (paperId < kId_qdmTray1Paper || paperId > kId_qdmTray1Paper + 6) return 0;
    const int tray = paperId - kId_qdmTray1Paper + 1;
    if (orientationId != kId_qdmTrayOrient0 + tray - 1) return 0;
    const auto paper = static_cast<SHORT>(GetFieldValue(ctx, paperId));
    WORD flag = 0;
    switch (tray) {
    case 1: flag = kTraySupport1; break;
    case 2: case 3: flag = kTraySupport2And3; break;
    case 4: case 5: case 6:
        // The first large-capacity option takes precedence over the second, and only under the
        // first does tray 6 have a flag of its own. With neither option, trays 4 to 6 support
        // nothing.
        if (Read(ctx, kReadOptionLct1) != 0) flag = tray == 6 ? kTraySupport6Lct1 : kTraySupport4And5Lct1;
        else if (Read(ctx, kReadOptionLct2) != 0) flag = kTraySupport4To6Lct2;
        else return 0;
        break;
    default: flag = kTraySupport7; break;
    }
    // The orientation picks the list, and the first row with the paper decides; reaching the
    // terminator means the paper is not supported.
    for (const TraySupportRow* row = GetTraySupportList(static_cast<DWORD>(GetFieldValue(ctx, orientationId)));
         row->paper != 0; ++row)
        if (row->paper == paper) return (row->trays & flag) != 0 ? 1 : 0;
    return 0;
}

DWORD IsDestinationPaperWithinDotLimit(SettingsContext* ctx) {
    return BothWithin(ctx, kId_qdmDstPaperWidthDot, kId_qdmDstPaperLengthDot, kDotLimit) ? 1 : 0;
}

DWORD IsDestinationPaperWithinWideDotLimit(SettingsContext* ctx) {
    return BothWithin(ctx, kId_qdmDstPaperWidthDot, kId_qdmDstPaperLengthDot, kWideDotLimit) ? 1 : 0;
}

DWORD IsSourcePaperWithinDotLimit(SettingsContext* ctx) {
    // This uses the wide limit; the Win9x branch of PaperFitsResolution, which needs the narrower
    // one for the source, calls BothWithin itself.
    return BothWithin(ctx, kId_qdmSrcPaperWidthDot, kId_qdmSrcPaperLengthDot, kWideDotLimit) ? 1 : 0;
}

DWORD IsScaledPaperWithinDotLimit(SettingsContext* ctx) {
    // Worked in 64 bits: a large page at a large scale must not wrap round into a
    // small (or negative) size that would pass.
    LONGLONG width = ReadSigned(ctx, kId_qdmSrcPaperWidthDot);
    LONGLONG length = ReadSigned(ctx, kId_qdmSrcPaperLengthDot);
    const DWORD scaleType = ReadUnsigned(ctx, kId_qdmScaleType);
    const DWORD nupType = ReadUnsigned(ctx, kId_qdmNUPType);
    // Scale type 2 does not apply the percentages and falls through to the N-up test.
    if (GetFieldValue(ctx, kId_qdmFuncSelectScale) != 0 && scaleType != 2) {
        const LONGLONG scaleH = ReadSigned(ctx, kId_qdmScaleH);
        width = width * scaleH / 100;
        // Type 1 uses the horizontal percentage for both sides. The division drops the fraction:
        // 7016 dots at 141 percent give 989256 / 100 = 9892.
        length = length * (scaleType == 1 ? scaleH : ReadSigned(ctx, kId_qdmScaleV)) / 100;
    } else if (GetFieldValue(ctx, kId_qdmFuncSelectNup) != 0 && ReadUnsigned(ctx, kId_qdmNUPPOSTKind) == 9 &&
               nupType >= 0x8001) {
        // 0x8001 doubles only the shorter side, so 4960 x 7016 becomes 9920 x 7016; of two equal
        // sides the length is doubled.
        if (nupType == 0x8001) {
            if (width < length) width *= 2;
            else length *= 2;
        } else {
            // The amount above 0x8000 multiplies both sides: 0x8002 turns 4960 x 7016 into 9920 x
            // 14032, and at 0x8005 the length of 35080 fails.
            width *= nupType - 0x8000;
            length *= nupType - 0x8000;
        }
    }
    return width < 30709 && length < 30709 ? 1 : 0;
}

// Answers the dpi to fall back to, or 0 for no limit. It works on the context itself: the locked
// resolution and the results of the sync and paper calls stay there after the return.
DWORD ComputePaperResolutionLimit(SettingsContext* ctx, int which, int mode) {
    const WORD chosen = which == kResolutionPrintQuality ? kId_dmPrintQuality : kId_qdmDstResolutionW;
    // The administrator's resolution lock pins the chosen setting to the locked
    // resolution. A locked code the resolution table does not know gives no dpi to pin
    // to: the lock is then left out rather than writing a resolution of 0.
    bool locked = false;
    LONG lockedDpi = 0;
    LONG current = 0;
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsResolutionLocked(ctx)) {
        const ResolutionRow* row =
            FindResolutionByCode(static_cast<WORD>(GetFieldValue(ctx, kId_qdmLockDstResolutionBoth)));
        if (row != nullptr && row->xDpi != 0) {
            locked = true;
            lockedDpi = row->xDpi;
            // Taken before the write below replaces it, since the lock step at the end compares
            // the result with the setting as it was.
            current = chosen == kId_dmPrintQuality ? static_cast<SHORT>(GetFieldValue(ctx, chosen))
                                                : ReadSigned(ctx, chosen);
            SetFieldValue(ctx, chosen, static_cast<ULONGLONG>(lockedDpi));
        }
    }

    LONG result = 0;
    const DWORD forced = which == kResolutionPrintQuality ? GetForcedResolution(ctx) : 0;
    if (forced != 0) {
        result = static_cast<LONG>(forced);
        // Without a lock a forced resolution is final, and the paper steps are skipped. With one
        // it still goes through the lock step at the end.
        if (!locked) return forced;
    } else {
        const WORD paper = static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize));
        if (which == kResolutionPrintQuality) {
            SyncResolutionFromPrintQuality(ctx);
            // Both dimension flags are needed; with only one of them set the paper code decides.
            if ((ReadUnsigned(ctx, kId_dmFields) & kPaperDimensionFields) == kPaperDimensionFields)
                ApplyDevmodePaperDimensions(ctx);
            else
                ApplySourcePaper(ctx, paper);
        } else {
            SyncResolutionFromDestination(ctx);
            ApplySourcePaper(ctx, paper);
        }
        ApplyOutputPaper(ctx, static_cast<WORD>(GetFieldValue(ctx, kId_qdmOutPaperSize)));
        // The fit test reads dot sizes from the context, so it has to follow the resolution and
        // paper calls above.
        result = PaperFitsResolution(ctx) ? 0 : 600;
    }

    if (locked) {
        // With a result of 600, mode 0 gives 0 if the setting was already 600, else 600 capped at
        // the locked dpi, so a lock at 300 gives 300. Mode 1 answers only when the result lies
        // below the former setting. A result of 0 stays 0 in both.
        if (mode == 0) result = result == current ? 0 : std::min(result, lockedDpi);
        else result = result < current ? std::min(result, lockedDpi) : 0;
    }
    return static_cast<DWORD>(result);
}

DWORD GetPaperResolutionLimit(SettingsContext* ctx, int which) {
    return ComputePaperResolutionLimit(ctx, which, 0);
}

// Differs from GetPaperResolutionLimit only while a lock applies and the result is above the
// former setting: a forced 1200 with setting and lock at 600 gives 0 here and 600 there.
DWORD GetPaperResolutionLimitBelowCurrent(SettingsContext* ctx, int which) {
    return ComputePaperResolutionLimit(ctx, which, 1);
}

bool IsOptionFedBySource(SettingsContext* ctx, WORD source, WORD setting, DWORD option) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, kId_dmDefaultSource);
    const ModelOffset item = FindItemNodeById(setting, ctx);
    BYTE* held = field != nullptr ? GetFieldAddress(ctx, field) : nullptr;
    const UINT size = field != nullptr ? GetPackedSize(field->packed) : 0;
    // Everything is checked before the record is touched. The size may not exceed the four bytes
    // of the saved copy, and an option the item does not have answers false instead of passing as
    // not disabled.
    if (held == nullptr || item == 0 || size == 0 || size > 4 || FindItemOption(ctx, item, option) == 0) return false;
    // The source goes into the record's bytes for the question alone: a write through
    // the setting would mark it changed and queue refreshes for a value never chosen.
    BYTE saved[4] = {};
    std::copy_n(held, size, saved);
    // Low byte first, cut to the field's size: 0x0107 in a two-byte field is stored as 07 01, and
    // bytes beyond the second become 0.
    for (UINT i = 0; i < size; ++i) held[i] = static_cast<BYTE>(source >> (8 * i));
    // No return may come between the trial write and the restore below, or the trial source would
    // stay in the record.
    const bool fed = IsOptionDisabled(item, option, ctx) == 0;
    std::copy_n(saved, size, held);
    return fed;
}
