// Finisher, punch, fold and cut rules of the computed condition items.

#include "core/model/finisher_rules.h"

#include <atomic>
#include <iterator>

#include "core/model/computed_items.h"
#include "core/model/tray_paper_rules.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"

namespace {

// kId_wdmFreeSize1Width: four ids per registered size: width, length, ...
constexpr WORD kChapterUseTrayIds[] = {kId_wdmChapterUseTray1, kId_wdmChapterUseTray2, kId_wdmChapterUseTray3,
                                       kId_wdmChapterUseTray4, kId_wdmChapterUseTray5, kId_wdmChapterUseTray6,
                                       kId_wdmChapterUseTray7};

// Every list ends with a 0, which IsPaperInFinisherList uses as its stop mark, so 0 can't serve as
// a paper code here. The assertion after each list counts entries plus that terminator; adding a
// paper means raising the count with it.
constexpr SHORT kStapleSizeList[] = {8, 9, 12, 13, 3, 1, 5, 7, 564, 565, 574, 513, 14, 514, 517, 93, 0};
static_assert(std::size(kStapleSizeList) == 16 + 1);
constexpr SHORT kPunchSizeList[] = {8,   9,   11,  70,  12,  13,  88,  3,   6,   1,   5,   7,   564, 565, 512, 566,
                                    515, 567, 568, 569, 574, 570, 571, 572, 573, 513, 14,  514, 517, 93,  0};
static_assert(std::size(kPunchSizeList) == 30 + 1);
constexpr SHORT kNaEuPunchExclusionList[] = {9, 11, 70, 13, 88, 1, 5, 564, 565, 6, 7, 572, 93, 513, 14, 514, 0};
static_assert(std::size(kNaEuPunchExclusionList) == 16 + 1);
constexpr SHORT kBookletSizeList[] = {8, 12, 3, 5, 512, 570, 9, 1, 0};
static_assert(std::size(kBookletSizeList) == 8 + 1);
constexpr SHORT kMiddleStapleSizeList[] = {8, 12, 3, 5, 566, 515, 567, 568, 569, 570, 571, 572, 573, 9, 13, 1, 512, 0};
static_assert(std::size(kMiddleStapleSizeList) == 17 + 1);
constexpr SHORT kWideSizeList[] = {512, 566, 515, 567, 568, 569, 570, 571, 572, 573, 0};
static_assert(std::size(kWideSizeList) == 10 + 1);
// A paper in this list clears landFree in EvalFinisherRule, which makes PunchFeed refuse it for
// any non-zero orientation. Orientation 0 is unaffected.
constexpr SHORT kLandSetExclusionList[] = {8,   12,  5,   3,   514, 513, 14,  517, 512, 564,
                                           565, 566, 515, 567, 568, 569, 574, 570, 573, 0};
static_assert(std::size(kLandSetExclusionList) == 19 + 1);
constexpr SHORT kCutForeEdgeSizeList[] = {8, 9, 12, 13, 3, 1, 5, 512, 566, 515, 568, 567, 569, 570, 571, 572, 573, 0};
static_assert(std::size(kCutForeEdgeSizeList) == 17 + 1);
// Contains every paper of kMultiFoldClass1List as well, so a hit here alone doesn't tell the two
// classes apart. GetMultiFoldClass depends on testing the class 1 list first.
constexpr SHORT kMultiFoldClass2List[] = {8,   9,   12,  13,  3,   1,   5,   512, 566, 515,
                                          568, 567, 569, 570, 571, 572, 573, 517, 0};
static_assert(std::size(kMultiFoldClass2List) == 18 + 1);
constexpr SHORT kMultiFoldClass1List[] = {566, 515, 568, 567, 569, 570, 571, 572, 573, 0};
static_assert(std::size(kMultiFoldClass1List) == 9 + 1);

// GetFinisherPaperList indexes this array directly with a FinisherPaperList value, so the rows
// must stand in the order of that enum. The assertion below checks the number of rows, not their
// order; two swapped rows would still compile.
constexpr const SHORT* kPaperLists[] = {
    kStapleSizeList,  kPunchSizeList,        kNaEuPunchExclusionList, kBookletSizeList,     kMiddleStapleSizeList,
    kWideSizeList,    kLandSetExclusionList, kCutForeEdgeSizeList,    kMultiFoldClass2List, kMultiFoldClass1List,
};
static_assert(std::size(kPaperLists) == kFinisherPaperListCount);

// GetFoldClass scans this from the top and stops at the {0, 0} row, which is why the assertion
// expects one row more than kFoldClassRowCount. A paper missing from the table gets class 0,
// meaning no fold class.
constexpr FoldClassRow kFoldClassTable[] = {
    {512, 1}, {8, 1},   {12, 1},  {3, 1},   {5, 1},   {517, 1}, {9, 2},   {1, 2},   {11, 3},  {70, 3},  {13, 3},
    {88, 3},  {513, 3}, {564, 3}, {14, 3},  {514, 3}, {565, 3}, {7, 3},   {6, 3},   {93, 3},  {574, 3}, {566, 3},
    {515, 3}, {568, 3}, {567, 3}, {569, 3}, {570, 3}, {571, 3}, {572, 3}, {573, 3}, {384, 3}, {385, 3}, {386, 3},
    {387, 3}, {388, 3}, {389, 3}, {390, 3}, {391, 3}, {392, 3}, {393, 3}, {256, 3}, {448, 3}, {0, 0},
};
static_assert(std::size(kFoldClassTable) == kFoldClassRowCount + 1);

// Unlike the paper lists this one has no terminating 0, so a caller that gets it through
// GetFoldTrayList has to count up to kFoldTrayCount.
constexpr WORD kFoldTrayList[] = {kVal_TRAY1, kVal_TRAY2, kVal_TRAY3, kVal_TRAY4,
                                  kVal_TRAY5, kVal_TRAY6, kVal_TRAY7};
static_assert(std::size(kFoldTrayList) == kFoldTrayCount);

// Inclusive punch windows of the free sizes, by sheet orientation (0, 1).
struct PunchWindowRow {
    // A check asks for one kind and takes the row whose bit matches. Kinds 1 and 4 share the first
    // row, and no bit appears in two rows, so a kind has one window.
    DWORD kinds;  // window kinds of the row, as bits
    // Index 0 or 1 is the orientation flag of the free size. For kind 1 or 4, index 0 allows
    // widths 4960 to 15600 and lengths 6566 to 23055, while index 1 allows 6566 to 15600 for both.
    LONG widthMin[2], widthMax[2], lengthMin[2], lengthMax[2];
};
constexpr PunchWindowRow kPunchWindows[] = {
    {1 | 4, {4960, 6566}, {15600, 15600}, {6566, 6566}, {23055, 15600}},
    {2, {4724, 4724}, {15600, 15600}, {4724, 4724}, {23055, 15600}},
    {8, {11384, 6566}, {15600, 15600}, {11384, 6566}, {23055, 15600}},
    {16, {6566, 6566}, {15600, 15600}, {6566, 6566}, {23055, 15600}},
    {32, {6282, 6282}, {15600, 15600}, {6283, 6282}, {23055, 15600}},
};
static_assert(std::size(kPunchWindows) == 5);

// Whether the last punch window check passed, in any context of the process: a
// second printer's check sees the first one's answer. Threads that evaluate
// conditions on different contexts write it at the same time, so it is atomic.
std::atomic<DWORD> punchWindowPassed{0};

bool Has(SettingsContext* ctx, CachedSetting reader) { return ReadCachedSetting(ctx, reader) != 0; }
bool HasBindingPunch(SettingsContext* ctx) { return Has(ctx, kReadOptionPunch) || Has(ctx, kReadOptionPunch3); }
bool InList(FinisherPaperList list, WORD paper) { return IsPaperInFinisherList(list, paper) != 0; }

// The effective paper P, its feed b from the current source and the sheet flag SW.
struct Sheet {
    WORD paper;
    // Used as a bit mask: bit 1 and bit 2 stand for the two ways the paper can be fed, and 0 makes
    // the position rules answer 0.
    DWORD feed;
    int swapped;
    // The edge follows from feed and swap together: feed 1 unswapped and feed 2 swapped both give
    // edge A. EdgeB is the mirror case. With both feed bits set, the two functions are true at
    // once, so they aren't opposites of each other.
    bool EdgeA() const { return ((feed & 1) && swapped == 0) || ((feed & 2) && swapped == 1); }
    bool EdgeB() const { return ((feed & 1) && swapped == 1) || ((feed & 2) && swapped == 0); }
};
Sheet CurrentSheet(SettingsContext* ctx) {
    Sheet s{};
    // The paper has to be settled first, because the feed is looked up for that paper.
    s.paper = GetEffectiveOutputPaperSize(ctx);
    s.feed = GetPaperOrientationInSource(ctx, s.paper);
    s.swapped = IsFinisherOrientationSwapped(ctx);
    return s;
}

// A window check that applies only when `kind` is not 0.
bool WindowPasses(SettingsContext* ctx, WORD paper, DWORD kind) {
    // Kind 0 skips the call altogether, which matters because IsFreeSizeInPunchWindow can change
    // punchWindowPassed and even the punch setting while it answers.
    return kind == 0 || IsFreeSizeInPunchWindow(ctx, paper, kind) != 0;
}

// Item 830.
DWORD TrokStaplePosition(SettingsContext* ctx, const Sheet& s) {
    if (!IsTrokFinisherInstalled(ctx)) return 0;
    // Either list lets the paper through here; the switch then narrows it by staple type. Paper
    // 512 is in the middle staple list but not the staple list, so it gets this far for the sake
    // of the booklet case.
    if (!InList(kListStapleSize, s.paper) && !InList(kListMiddleStapleSize, s.paper)) return 0;
    if (s.feed == 0) return 0;
    // Papers of the wide list can be stapled as a booklet but at no corner or edge. Paper 512 with
    // TOP2 therefore gives 0, while BOOKLET with feed bit 1 gives 1.
    const bool narrow = !InList(kListWideSize, s.paper);
    switch (ReadCachedSetting(ctx, kReadStapleType)) {
    // A plain corner staple works for either feed, so no edge is tested. The slanted corner types
    // aren't handled by this finisher and fall to the default.
    case kVal_RIGHTTOP: case kVal_LEFTTOP: return narrow ? 1 : 0;
    case kVal_TOP2: return narrow && s.EdgeA() ? 1 : 0;
    case kVal_RIGHT2: case kVal_LEFT2: return narrow && s.EdgeB() ? 1 : 0;
    case kVal_BOOKLET: return (s.feed & 1) && InList(kListMiddleStapleSize, s.paper) ? 1 : 0;
    default: return 0;
    }
}

// Item 822.
DWORD Fin100StaplePosition(SettingsContext* ctx, const Sheet& s) {
    // The size test already takes the kReadOptionFinBF option into account: papers 512 and 570
    // pass it with that option alone, since the staple list doesn't hold them.
    if (!IsFin100FinisherInstalled(ctx) || !IsFin100FinisherSize(ctx, s.paper, kFinisherSizeStaple) || s.feed == 0)
        return 0;
    const bool bindFinisher = Has(ctx, kReadOptionFinBF);
    if (!bindFinisher && !Has(ctx, kReadOptionPunch2) && (s.paper == 512 || s.paper == 570)) return 0;
    switch (ReadCachedSetting(ctx, kReadStapleType)) {
    // Slanted corners are tied to an edge just as two-staple positions are, in contrast to the
    // plain corners below, which accept either feed.
    case kVal_RIGHTTOPSLANT: case kVal_TOP2: return s.EdgeA() ? 1 : 0;
    case kVal_LEFTTOPSLANT: case kVal_RIGHT2: case kVal_LEFT2: return s.EdgeB() ? 1 : 0;
    case kVal_RIGHTTOP: case kVal_LEFTTOP: return 1;
    // A booklet needs the kReadOptionFinBF option, feed bit 1 and a paper of the booklet list,
    // which is shorter than the middle staple list used for the other finisher.
    case kVal_BOOKLET: return bindFinisher && (s.feed & 1) && InList(kListBookletSize, s.paper) ? 1 : 0;
    default: return 0;
    }
}

// A group is three consecutive values starting at its first. With {1, 17} the values 1 to 3 and 17
// to 19 pass, and 4 or 33 fails.
bool InGroups(DWORD value, std::initializer_list<DWORD> firsts) {
    for (DWORD first : firsts)
        if (value >= first && value <= first + 2) return true;
    return false;
}

// The side holes of patterns 17-19 and 33-35: `top` picks the first value of a group.
DWORD SideHoles(const Sheet& s, bool top, bool plainHoles) {
    // With `top` the two branches together accept the same feeds as EdgeA, without it those of
    // EdgeB; each branch adds its own paper condition. They can't both apply, as they ask for
    // opposite swap flags.
    const int wantSwapped = top ? 1 : 0;
    // Feed bit 2 depends on `plainHoles` alone; the exclusion list isn't consulted here.
    if ((s.feed & 2) && s.swapped == wantSwapped) return plainHoles ? 1 : 0;
    // Feed bit 1 ignores `plainHoles` and asks the exclusion list instead. For `top` with feed 1
    // and swap 0, paper 8 gives 1, but paper 9 is in the list and gives 0.
    return (s.feed & 1) && s.swapped == 1 - wantSwapped && IsOutsideNaEuPunchExclusion(s.paper) ? 1 : 0;
}

// Item 829.
DWORD TrokPunchPosition(SettingsContext* ctx, const Sheet& s) {
    const bool binding = HasBindingPunch(ctx);
    // A finisher without a punch unit ends the rule unless a binding punch option is present,
    // which may still supply the position.
    if ((Has(ctx, kReadOptionFin1NoPunch) && !binding) || !IsTrokFinisherInstalled(ctx)) return 0;
    if (!IsTrokFinisherSize(ctx, s.paper, kFinisherSizePunch) || s.feed == 0) return 0;
    // A supported binding punch type is accepted before the group test, because its values 67 to
    // 75 lie in none of the groups below and would be refused there.
    if (binding && IsBindingPunchTypeSupported(ctx)) return 1;
    const DWORD c = ReadCachedSetting(ctx, kReadPunchType);
    const bool mf = Has(ctx, kReadOptionFinMF), na = Has(ctx, kReadOptionFin1NA);
    const bool eu = Has(ctx, kReadOptionFin1EU), ne = Has(ctx, kReadOptionFin1NE);
    // The first option present, in the order mf, na, eu, ne, decides which groups of punch types
    // are allowed. With eu the types 1 to 3 and 33 to 35 pass, and 17 is refused. With none of the
    // four, the switch alone limits the type.
    if (mf ? !InGroups(c, {1}) : na ? !InGroups(c, {1, 17}) : eu ? !InGroups(c, {1, 33}) : ne ? !InGroups(c, {49})
                                                                                            : false)
        return 0;
    // The window kind follows the same order of options as the group test. It stays 0 when no
    // option matches, and WindowPasses then skips the window.
    const DWORD plainKind = mf || eu ? 4 : na ? 2 : ne ? 32 : 0;
    const DWORD sideKind = na ? 8 : eu ? 16 : 0;
    switch (c) {
    case 1: case 49: return WindowPasses(ctx, s.paper, plainKind) && s.EdgeA() ? 1 : 0;
    case 2: case 3: case 50: case 51: return WindowPasses(ctx, s.paper, plainKind) && s.EdgeB() ? 1 : 0;
    case 17: case 33: case 18: case 19: case 34: case 35:
        if (!WindowPasses(ctx, s.paper, sideKind)) return 0;
        // The last argument bars paper 6 for na and eu, but it takes effect for feed bit 2 only;
        // SideHoles decides feed bit 1 by the exclusion list.
        return SideHoles(s, c == 17 || c == 33, (!na && !eu) || s.paper != 6);
    default: return 0;
    }
}

// Item 821.
DWORD Fin100PunchPosition(SettingsContext* ctx, const Sheet& s) {
    const bool binding = HasBindingPunch(ctx);
    if ((Has(ctx, kReadOptionFin3NoPunch) && !binding) || !IsFin100FinisherInstalled(ctx)) return 0;
    if (!IsFin100FinisherSize(ctx, s.paper, kFinisherSizePunch) || s.feed == 0) return 0;
    if (binding && IsBindingPunchTypeSupported(ctx)) return 1;
    const DWORD c = ReadCachedSetting(ctx, kReadPunchType);
    const bool fin100 = Has(ctx, kReadOptionFin100), na = Has(ctx, kReadOptionFin3NA);
    const bool eu = Has(ctx, kReadOptionFin3EU), ne = Has(ctx, kReadOptionFin3NE);
    // Here the fin100 and na options share one set of groups, so types 17 to 19 are open to both,
    // whereas the other finisher's mf option allows 1 to 3 only.
    if (fin100 || na ? !InGroups(c, {1, 17}) : eu ? !InGroups(c, {1, 33}) : ne ? !InGroups(c, {49}) : false) return 0;
    // The ne option has no kind here because its types 49 to 51 choose kind 32 in their own cases
    // further down.
    const DWORD plainKind = fin100 || eu ? 4 : na ? 2 : 0;
    // Two papers, 6 and 11, are barred from the side holes on this finisher, against paper 6 alone
    // in TrokPunchPosition.
    const bool notSmall = s.paper != 6 && s.paper != 11;
    switch (c) {
    case 1: return WindowPasses(ctx, s.paper, plainKind) && s.EdgeA() ? 1 : 0;
    case 2: case 3: return WindowPasses(ctx, s.paper, plainKind) && s.EdgeB() ? 1 : 0;
    case 17: case 18: case 19:
        if (!WindowPasses(ctx, s.paper, na ? 8 : 0)) return 0;
        return SideHoles(s, c == 17, !na || notSmall);
    case 33: case 34: case 35:
        if (!WindowPasses(ctx, s.paper, eu ? 16 : 0)) return 0;
        return SideHoles(s, c == 33, !eu || notSmall);
    case 49: return WindowPasses(ctx, s.paper, ne ? 32 : 0) && s.EdgeA() ? 1 : 0;
    case 50: case 51: return WindowPasses(ctx, s.paper, ne ? 32 : 0) && s.EdgeB() ? 1 : 0;
    default: return 0;
    }
}

// The feed of the binding punch positions, or 0 when none applies.
DWORD BindingPunchEdge(SettingsContext* ctx, int swapped) {
    // The punch function must be switched on as well as installed; a punch type left over in the
    // settings has no effect by itself.
    if (ReadCachedSetting(ctx, kReadFuncSelectPunch) == 0 || !HasBindingPunch(ctx)) return 0;
    switch (ReadCachedSetting(ctx, kReadPunchType)) {
    // The swap flag exchanges feeds 1 and 2. Type 67 gives 1 unswapped and 2 swapped, and
    // IsBindingPunchTypeSupported accepts these types just where the answer here is 2.
    case 67: case 71: case 75: return swapped ? 2 : 1;
    case 68: case 69: case 70: case 72: case 73: case 74: return swapped ? 1 : 2;
    default: return 0;
    }
}

DWORD EdgeKindTail(SettingsContext* ctx, int swapped) {
    // The binding punch outranks the staple: its edge is returned before the staple settings are
    // read.
    if (const DWORD edge = BindingPunchEdge(ctx, swapped)) return edge;
    // 3 means that neither feed is preferred, as with a plain corner staple below. It is distinct
    // from 0, which stands for a position that no case covers.
    if (ReadCachedSetting(ctx, kReadFuncSelectStaple) == 0) return 3;
    switch (ReadCachedSetting(ctx, kReadStapleType)) {
    case kVal_RIGHTTOPSLANT: case kVal_TOP2: return swapped ? 2 : 1;
    case kVal_LEFTTOPSLANT: case kVal_RIGHT2: case kVal_LEFT2: return swapped ? 1 : 2;
    case kVal_RIGHTTOP: case kVal_LEFTTOP: return 3;
    case kVal_BOOKLET: return 1;
    default: return 0;
    }
}

// The feed of a finisher punch position, or 0 when none applies.
DWORD FinisherPunchEdge(SettingsContext* ctx, CachedSetting noPunch, int swapped, bool fin100) {
    // A 0 from here isn't final: GetFinisherEdgeKind then goes on to EdgeKindTail, which looks at
    // the binding punch and the staple.
    if (Has(ctx, noPunch) || ReadCachedSetting(ctx, kReadFuncSelectPunch) == 0) return 0;
    switch (ReadCachedSetting(ctx, kReadPunchType)) {
    case 1: case 17: case 33: case 49: return swapped ? 2 : 1;
    case 2: case 3: case 18: case 19: case 34: case 35: case 50: case 51: return swapped ? 1 : 2;
    // This type fixes feed 1 whatever the swap flag says, and only for the Fin100 finisher.
    case 66: return fin100 ? 1 : 0;
    default: return 0;
    }
}

// Papers, fold class or paper, in the fold trays fed with orientation bit `o`.
bool FoldTrayHolds(SettingsContext* ctx, WORD paper, DWORD foldClass, DWORD o) {
    for (WORD tray : kFoldTrayList) {
        // The start values match no paper in the tables and neither orientation 0 nor 1, so a tray
        // for which the call fills in nothing is passed over.
        WORD held = 0xFFFF;
        DWORD orientation = 0xFFFFFFFF;
        GetTrayPaperAndOrientation(ctx, tray, &held, &orientation);
        // `o` is compared as a whole value, not as a feed bit: orientation 0 here is a different
        // scale from Sheet::feed, where 0 means no feed.
        if (orientation != o) continue;
        // With `foldClass` 0 the tray must hold exactly `paper`; otherwise `paper` is ignored and
        // any paper of that fold class will do.
        if (foldClass == 0 ? held == paper : GetFoldClass(ctx, held) == foldClass) return true;
    }
    return false;
}

bool IsBypassTrayUnused(SettingsContext* ctx) {
    // A special page's tray counts only while its function is on, so a leftover bypass choice for
    // a cover that isn't printed doesn't block folding.
    const auto on = [ctx](WORD id) { return GetFieldValue(ctx, id) == 1; };
    const auto bypass = [ctx](CachedSetting r) { return ReadCachedSetting(ctx, r) == kVal_SOURCE4; };
    // The default source needs no such function: choosing the bypass there is enough to count as
    // using it.
    if (bypass(kReadDefaultSource)) return false;
    if (bypass(kReadCoverTray) && on(kId_qdmFuncSelectCover)) return false;
    if (bypass(kReadMarkPageTray) && on(kId_qdmFuncSelectMark)) return false;
    if (bypass(kReadBackCoverTray) && on(kId_qdmFuncSelectBack)) return false;
    if (bypass(kReadReverseCoverTray) && on(kId_qdmFuncSelectReverseCover)) return false;
    // Chapter pages have a general tray and seven further ones. Any of the eight set to the bypass
    // counts, provided the chapter function is on.
    bool chapter = GetFieldValue(ctx, kId_wdmChapterTray) == kVal_SOURCE4;
    for (WORD id : kChapterUseTrayIds) chapter = chapter || GetFieldValue(ctx, id) == kVal_SOURCE4;
    return !(chapter && on(kId_qdmFuncSelectChapter));
}

DWORD GetMultiFoldClass(WORD paper) {
    // This order matters, since the class 1 papers are also in the class 2 list. Paper 566 gives
    // 1, paper 8 gives 2 and paper 6, in neither list, gives 0; reversed, 566 would come out as 2.
    if (InList(kListMultiFoldClass1, paper)) return 1;
    return InList(kListMultiFoldClass2, paper) ? 2 : 0;
}

}  // namespace

const SHORT* GetFinisherPaperList(FinisherPaperList list) {
    return list >= 0 && list < kFinisherPaperListCount ? kPaperLists[list] : nullptr;
}

int IsPaperInFinisherList(FinisherPaperList list, WORD paper) {
    const SHORT* row = GetFinisherPaperList(list);
    // An unknown list and paper 0 both count as not contained. Rules that negate the answer, such
    // as IsOutsideNaEuPunchExclusion, therefore answer 1 for paper 0.
    if (row == nullptr || paper == 0) return 0;
    for (; *row != 0; ++row)
        if (static_cast<WORD>(*row) == paper) return 1;
    return 0;
}

const FoldClassRow* GetFoldClassTable() { return kFoldClassTable; }
const WORD* GetFoldTrayList() { return kFoldTrayList; }

DWORD IsTrokFinisherSize(SettingsContext* ctx, WORD paper, int mode) {
    // Any mode other than kFinisherSizeStaple is treated as punching.
    if (mode == kFinisherSizeStaple) return InList(kListStapleSize, paper) ? 1 : 0;
    if (Has(ctx, kReadOptionFin1NE) && paper == 70) return 0;
    // A free size passes by its code alone; its measurements are checked separately by
    // IsFreeSizeInPunchWindow.
    return InList(kListPunchSize, paper) || IsAnyFreeSizePaperCode(paper) ? 1 : 0;
}

DWORD IsFin100FinisherSize(SettingsContext* ctx, WORD paper, int mode) {
    if (mode == kFinisherSizeStaple)
        return InList(kListStapleSize, paper) || (Has(ctx, kReadOptionFinBF) && (paper == 512 || paper == 570)) ? 1
                                                                                                                 : 0;
    if (Has(ctx, kReadOptionFin3NE) && paper == 70) return 0;
    return InList(kListPunchSize, paper) || IsAnyFreeSizePaperCode(paper) ? 1 : 0;
}

DWORD IsOutsideNaEuPunchExclusion(WORD paper) { return InList(kListNaEuPunchExclusion, paper) ? 0 : 1; }

// Relaxed order is enough because the flag stands alone: no other data is published through it.
DWORD GetPunchWindowPassed() { return punchWindowPassed.load(std::memory_order_relaxed); }

// Despite being a question, this changes state: it updates punchWindowPassed and may switch the
// punch function off. The order and number of calls can therefore influence later answers.
DWORD IsFreeSizeInPunchWindow(SettingsContext* ctx, WORD paper, DWORD kind) {
    WORD widthId = 0;
    // Maps the paper code to its width setting, with the length one id higher. Registered sizes
    // take four ids each, so paper 386 reads the width at kId_wdmFreeSize1Width + 8. Any other
    // code keeps id 0 and passes as a fixed size.
    if (paper == 256) widthId = kId_qdmPaperFreeSizeWidth;
    else if (paper == 448) widthId = kId_qdmPrintFreeSizeWidth;
    else if (paper >= 384 && paper <= 393) widthId = static_cast<WORD>(kId_wdmFreeSize1Width + 4 * (paper - 384));
    if (widthId == 0) return 1;
    if (!IsTrokFinisherInstalled(ctx) && !IsFin100FinisherInstalled(ctx)) return 1;
    if (Has(ctx, kReadOptionFin3NoPunch) || Has(ctx, kReadOptionFin1NoPunch)) return 0;
    // Reduced to 0 or 1 because it indexes the two-element arrays of a window row.
    const DWORD o = IsFreeSizeOrientationSet(ctx, paper) != 0 ? 1 : 0;

    bool unit = false;
    switch (kind) {
    case 1: case 4:
        unit = Has(ctx, kReadOptionFinMF) || Has(ctx, kReadOptionFin100) || Has(ctx, kReadOptionFin1EU) ||
               Has(ctx, kReadOptionFin3EU);
        break;
    case 2: case 8: unit = Has(ctx, kReadOptionFin1NA) || Has(ctx, kReadOptionFin3NA); break;
    case 16: unit = Has(ctx, kReadOptionFin1EU) || Has(ctx, kReadOptionFin3EU); break;
    case 32: unit = Has(ctx, kReadOptionFin1NE) || Has(ctx, kReadOptionFin3NE); break;
    // An unknown kind leaves here, before the table lookup. Each kind that goes on has a row in
    // kPunchWindows, which is what keeps `window` from staying null; a new kind needs both a case
    // and a row.
    default: return 1;
    }
    // The window applies only with a matching punch unit installed; without one a free size is
    // refused whatever its measurements.
    if (!unit) return 0;

    const PunchWindowRow* window = nullptr;
    for (const PunchWindowRow& row : kPunchWindows)
        if (row.kinds & kind) window = &row;
    const auto width = static_cast<LONG>(GetFieldValue(ctx, widthId));
    const auto length = static_cast<LONG>(GetFieldValue(ctx, static_cast<WORD>(widthId + 1)));
    if (width < window->widthMin[o] || width > window->widthMax[o]) {
        // A width outside the window switches the punch function off when the orientation is 0,
        // the kind isn't 2 and the last recorded check failed. Kind 8 with width 6000 is below
        // 11384, so it qualifies. The flag itself isn't updated on this path.
        if (o == 0 && kind != 2 && GetPunchWindowPassed() == 0 && ReadCachedSetting(ctx, kReadFuncSelectPunch) != 0)
            SetFieldOptionValueById(ctx, GetCachedSettingId(kReadFuncSelectPunch), 0);
        return 0;
    }
    if (length < window->lengthMin[o] || length > window->lengthMax[o]) {
        // Unlike a width failure, a length failure is recorded. For kind 2 with orientation 1,
        // width 5000 passes but length 16000 exceeds 15600, so the flag becomes 0.
        punchWindowPassed.store(0, std::memory_order_relaxed);
        return 0;
    }
    punchWindowPassed.store(1, std::memory_order_relaxed);
    return 1;
}

DWORD GetFinisherEdgeKind(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    const Sheet s = CurrentSheet(ctx);
    if (IsTrokFinisherInstalled(ctx)) {
        if (!IsTrokFinisherSize(ctx, s.paper, kFinisherSizePunch)) return 0;
        // A non-zero edge from the finisher's own punch wins over the binding punch and the
        // staple, which EdgeKindTail looks at next.
        if (const DWORD edge = FinisherPunchEdge(ctx, kReadOptionFin1NoPunch, s.swapped, false)) return edge;
        return EdgeKindTail(ctx, s.swapped);
    }
    if (IsFin100FinisherInstalled(ctx)) {
        if (!IsFin100FinisherSize(ctx, s.paper, kFinisherSizePunch)) return 0;
        if (const DWORD edge = FinisherPunchEdge(ctx, kReadOptionFin3NoPunch, s.swapped, true)) return edge;
        return EdgeKindTail(ctx, s.swapped);
    }
    if (Has(ctx, kReadOptionStacker)) {
        // The stacker has no punch positions of its own, so after the two binding punch papers are
        // checked only the binding punch can fix an edge.
        if (s.paper != 9 && s.paper != 1) return 0;
        if (const DWORD edge = BindingPunchEdge(ctx, s.swapped)) return edge;
        return ReadCachedSetting(ctx, kReadFuncSelectStaple) == 0 ? 3 : 0;
    }
    return 0;
}

// Kind 3 answers 0 here and in IsFinisherEdgeKindTwo, so two zeros don't mean that the finisher
// refuses the sheet.
DWORD IsFinisherEdgeKindOne(SettingsContext* ctx) { return GetFinisherEdgeKind(ctx) == 1 ? 1 : 0; }
DWORD IsFinisherEdgeKindTwo(SettingsContext* ctx) { return GetFinisherEdgeKind(ctx) == 2 ? 1 : 0; }

DWORD IsFreeSizeSupported(SettingsContext* ctx, DWORD kind) {
    if (ctx == nullptr) return 0;
    const Sheet s = CurrentSheet(ctx);
    const bool binding = HasBindingPunch(ctx);
    // Without a punch unit the binding punch must do the work, and it can't when the paper is fed
    // by bit 1 alone.
    if ((Has(ctx, kReadOptionFin3NoPunch) || Has(ctx, kReadOptionFin1NoPunch)) && (!binding || s.feed == 1)) return 0;
    const bool trok = IsTrokFinisherInstalled(ctx) != 0, fin100 = IsFin100FinisherInstalled(ctx) != 0;
    if (!trok && !fin100 && !Has(ctx, kReadOptionStacker)) return 0;
    // A context without its own record falls back to the built-in kModelRecord, so the machine id
    // below can be read either way.
    const ModelRecord* record = ctx->modelRecord != nullptr ? ctx->modelRecord : &kModelRecord;
    // The window is checked for machine 121 only. Paper sizes that aren't free sizes pass it
    // unchanged.
    if (record->slots[kSlotMachineId].number == 121 && !IsFreeSizeInPunchWindow(ctx, s.paper, kind)) return 0;
    if (fin100) return IsFin100FinisherSize(ctx, s.paper, kFinisherSizePunch);
    if (trok) return IsTrokFinisherSize(ctx, s.paper, kFinisherSizePunch);
    return binding && (s.paper == 9 || s.paper == 1) ? 1 : 0;
}

DWORD IsBindingPunchSize(SettingsContext* ctx, int punch) {
    if (ctx == nullptr) return 0;
    // kCachedSettingCount serves as the mark for an unknown punch. It is tested before Has, so it
    // is never read as a setting.
    const CachedSetting option = punch == kBindingPunchGbc    ? kReadOptionPunch
                                 : punch == kBindingPunchRing ? kReadOptionPunch3
                                                              : kCachedSettingCount;
    if (option == kCachedSettingCount || !Has(ctx, option)) return 0;
    const WORD paper = GetEffectiveOutputPaperSize(ctx);
    return paper == 9 || paper == 1 ? 1 : 0;
}

DWORD IsBindingPunchLandSet(SettingsContext* ctx, int punch) {
    if (!IsBindingPunchSize(ctx, punch)) return 0;
    const WORD paper = GetEffectiveOutputPaperSize(ctx);
    return !InList(kListLandSetExclusion, paper) && IsPaperInSourceWithOrientation(ctx, paper, 1) ? 1 : 0;
}

DWORD IsBindingPunchTypeSupported(SettingsContext* ctx) {
    if (ctx == nullptr || !HasBindingPunch(ctx)) return 0;
    const Sheet s = CurrentSheet(ctx);
    if ((s.paper != 9 && s.paper != 1) || s.feed == 0) return 0;
    const bool gbc = Has(ctx, kReadOptionPunch), ring = Has(ctx, kReadOptionPunch3);
    // The binding punches need feed bit 2; the swap flag then has to agree with the side that the
    // type stands for.
    const bool long2 = (s.feed & 2) != 0;
    switch (ReadCachedSetting(ctx, kReadPunchType)) {
    case 67: return gbc && long2 && s.swapped == 1 ? 1 : 0;
    case 68: case 69: return gbc && long2 && s.swapped == 0 ? 1 : 0;
    case 70: case 72: case 73: case 74: return ring && long2 && s.swapped == 0 ? 1 : 0;
    case 71: case 75: return ring && long2 && s.swapped == 1 ? 1 : 0;
    default: return 0;
    }
}

DWORD GetFoldClass(SettingsContext* ctx, WORD paper) {
    const auto machine = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmMachineID));
    // Fold classes exist for these two machine ids; on others each paper has class 0, and
    // IsFoldDirectionAvailable then refuses every single fold.
    if ((machine != 121 && machine != 187) || paper == 0) return 0;
    for (const FoldClassRow* row = kFoldClassTable; row->paper != 0; ++row)
        if (static_cast<WORD>(row->paper) == paper) return row->foldClass;
    return 0;
}

DWORD IsFoldPaperType(SettingsContext* ctx, int paperClass) {
    if (ctx == nullptr) return 0;
    // Asking for class 0 answers 1 when the paper has no fold class, including on machines without
    // fold classes.
    return GetFoldClass(ctx, GetEffectiveOutputPaperSize(ctx)) == static_cast<DWORD>(paperClass) ? 1 : 0;
}

DWORD IsFoldDirectionAvailable(SettingsContext* ctx, int direction, int multiFold) {
    // The tray search further down covers trays 1 to 7, so a job that draws on the bypass is
    // refused beforehand.
    if (ctx == nullptr || !IsBypassTrayUnused(ctx)) return 0;
    const Sheet s = CurrentSheet(ctx);
    const bool sameWay = s.swapped == direction;
    if (multiFold) {
        if (GetMultiFoldClass(s.paper) == 0) return 0;
        // Multi-fold goes by the sheet's own feed and direction and doesn't search the trays.
        return (s.feed & 1) && sameWay ? 1 : 0;
    }
    switch (GetFoldClass(ctx, s.paper)) {
    // Class 1 needs the same paper at orientation 0 in a fold tray and folds only in the sheet's
    // own direction.
    case 1: return sameWay && FoldTrayHolds(ctx, s.paper, 0, 0) ? 1 : 0;
    // Class 2 folds its own direction from the same paper, the other one from any class 1 paper.
    // On machine 121, paper 9 with swap 1 and direction 0 is available when a tray holds paper 8
    // at orientation 0.
    case 2: return (sameWay ? FoldTrayHolds(ctx, s.paper, 0, 0) : FoldTrayHolds(ctx, 0, 1, 0)) ? 1 : 0;
    // Class 3 ignores the direction: any class 1 or class 2 paper at orientation 0 will do.
    case 3: return FoldTrayHolds(ctx, 0, 1, 0) || FoldTrayHolds(ctx, 0, 2, 0) ? 1 : 0;
    default: return 0;
    }
}

DWORD IsMultiFoldTwoFoldOnly(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    const WORD paper = GetEffectiveOutputPaperSize(ctx);
    // Restricted to multi-fold class 1; a class 2 paper such as 8 answers 0 even when it is loaded
    // at orientation 0.
    return GetMultiFoldClass(paper) == 1 && IsPaperInSourceWithOrientation(ctx, paper, 0) ? 1 : 0;
}

DWORD IsCutForeEdgeSize(SettingsContext* ctx) {
    if (ctx == nullptr || !Has(ctx, kReadOptionCuttingUnit)) return 0;
    const WORD paper = GetEffectiveOutputPaperSize(ctx);
    return (GetPaperOrientationInSource(ctx, paper) & 1) && InList(kListCutForeEdgeSize, paper) ? 1 : 0;
}

namespace {

// What every finisher rule reads: the sheet, the installed finisher family and
// whether the paper may be fed landscape.
struct FinisherFacts {
    Sheet sheet;
    bool trok;
    bool fin100;
    // Taken from kLandSetExclusionList once per evaluation and read by PunchFeed.
    bool landFree;
};

// One finisher rule: the handler answers 0 or 1 (a position rule its own answer) from
// the facts and the row's argument.
using FinisherRuleHandler = DWORD (*)(SettingsContext* ctx, const FinisherFacts& f, DWORD argument);
struct FinisherRuleRow {
    WORD id;
    FinisherRuleHandler handler;
    // Its meaning belongs to the handler: an orientation, a size mode or a paper list. Handlers
    // that leave the parameter unnamed ignore it.
    DWORD argument;
};

// The handlers the rows name.
DWORD TrokMiddleStapleFeed(SettingsContext* ctx, const FinisherFacts& f, DWORD) {
    const WORD p = f.sheet.paper;
    return f.trok && InList(kListMiddleStapleSize, p) && IsPaperInSourceWithOrientation(ctx, p, 0) ? 1 : 0;
}
// The paper fits the family's punch and can be fed with `orientation`.
DWORD PunchFeed(SettingsContext* ctx, const FinisherFacts& f, bool family,
                DWORD (*fits)(SettingsContext*, WORD, int), DWORD orientation) {
    const WORD p = f.sheet.paper;
    // landFree matters only for a non-zero orientation, so a paper of the exclusion list can still
    // pass with orientation 0.
    return family && fits(ctx, p, kFinisherSizePunch) && (orientation == 0 || f.landFree) &&
                   IsPaperInSourceWithOrientation(ctx, p, orientation)
               ? 1
               : 0;
}
DWORD Fin100PunchFeed(SettingsContext* ctx, const FinisherFacts& f, DWORD orientation) {
    return PunchFeed(ctx, f, f.fin100, IsFin100FinisherSize, orientation);
}
DWORD TrokPunchFeed(SettingsContext* ctx, const FinisherFacts& f, DWORD orientation) {
    return PunchFeed(ctx, f, f.trok, IsTrokFinisherSize, orientation);
}
DWORD Fin100Size(SettingsContext* ctx, const FinisherFacts& f, DWORD mode) {
    // Judges the size alone, without asking whether the finisher is installed; TrokSize does the
    // same.
    return IsFin100FinisherSize(ctx, f.sheet.paper, static_cast<int>(mode)) != 0 ? 1 : 0;
}
DWORD TrokSize(SettingsContext* ctx, const FinisherFacts& f, DWORD mode) {
    return IsTrokFinisherSize(ctx, f.sheet.paper, static_cast<int>(mode)) != 0 ? 1 : 0;
}
DWORD Fin100PunchPlace(SettingsContext* ctx, const FinisherFacts& f, DWORD) { return Fin100PunchPosition(ctx, f.sheet); }
DWORD Fin100StaplePlace(SettingsContext* ctx, const FinisherFacts& f, DWORD) {
    return Fin100StaplePosition(ctx, f.sheet);
}
DWORD TrokPunchPlace(SettingsContext* ctx, const FinisherFacts& f, DWORD) { return TrokPunchPosition(ctx, f.sheet); }
DWORD TrokStaplePlace(SettingsContext* ctx, const FinisherFacts& f, DWORD) { return TrokStaplePosition(ctx, f.sheet); }
DWORD OutsideNaEuPunchExclusion(SettingsContext*, const FinisherFacts& f, DWORD) {
    return IsOutsideNaEuPunchExclusion(f.sheet.paper) != 0 ? 1 : 0;
}
DWORD BindFinisherBooklet(SettingsContext* ctx, const FinisherFacts& f, DWORD) {
    return Has(ctx, kReadOptionFinBF) && InList(kListBookletSize, f.sheet.paper) ? 1 : 0;
}
DWORD PaperInList(SettingsContext*, const FinisherFacts& f, DWORD list) {
    // A row naming a list out of range would answer 0, because GetFinisherPaperList returns null
    // for it.
    return InList(static_cast<FinisherPaperList>(list), f.sheet.paper) ? 1 : 0;
}

constexpr WORD kFinisherRuleFirst = 817;
// The rows come from the included file, expanded through FINISHER_RULE. With 17 rows from 817 on,
// they cover ids 817 to 833.
constexpr FinisherRuleRow kFinisherRuleRows[] = {
#define FINISHER_RULE(id, handler, argument) {id, handler, static_cast<DWORD>(argument)},
#include "core/model/finisher_rule_rows.inc"
#undef FINISHER_RULE
};
static_assert(std::size(kFinisherRuleRows) == 17);

// The rows stand one per id from kFinisherRuleFirst, so an id finds its row by index.
consteval bool FinisherRulesAreDense() {
    // Runs at compile time, so a row that is missing, doubled or out of order stops the build
    // instead of sending an id to another rule's handler.
    for (size_t i = 0; i < std::size(kFinisherRuleRows); ++i)
        if (kFinisherRuleRows[i].id != kFinisherRuleFirst + i) return false;
    return true;
}
static_assert(FinisherRulesAreDense());

}  // namespace

DWORD EvalFinisherRule(SettingsContext* ctx, WORD id) {
    if (ctx == nullptr) return 0;
    FinisherFacts f{};
    f.sheet = CurrentSheet(ctx);
    f.trok = IsTrokFinisherInstalled(ctx) != 0;
    f.fin100 = IsFin100FinisherInstalled(ctx) != 0;
    f.landFree = !InList(kListLandSetExclusion, f.sheet.paper);
    // Both bounds are checked before the table is indexed: 816 and 834 answer 0, while 830 takes
    // index 13.
    if (id < kFinisherRuleFirst || id - kFinisherRuleFirst >= static_cast<int>(std::size(kFinisherRuleRows))) return 0;
    const FinisherRuleRow& rule = kFinisherRuleRows[id - kFinisherRuleFirst];
    return rule.handler(ctx, f, rule.argument);
}
