// The finisher, punch, fold and cut rules behind the computed condition items: whether
// the effective paper can be stapled, punched, folded, cut or bound, and which way it
// must be fed for the chosen staple or punch position.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Zero-ended paper code lists of the rules.
enum FinisherPaperList : int {
    kListStapleSize,
    kListPunchSize,
    kListNaEuPunchExclusion,
    kListBookletSize,
    kListMiddleStapleSize,
    kListWideSize,
    kListLandSetExclusion,
    kListCutForeEdgeSize,
    kListMultiFoldClass2,
    kListMultiFoldClass1,
    kFinisherPaperListCount
};
const SHORT* GetFinisherPaperList(FinisherPaperList list);
int IsPaperInFinisherList(FinisherPaperList list, WORD paper);

// Fold classes of the papers on the folding machines, ended by paper code 0.
struct FoldClassRow {
    SHORT paper;
    BYTE foldClass;
};
constexpr int kFoldClassRowCount = 42;  // rows before the ending row
const FoldClassRow* GetFoldClassTable();
// The trays a folded sheet can come from.
constexpr int kFoldTrayCount = 7;
const WORD* GetFoldTrayList();

// Size modes of the finisher families: 0 staple, 1 punch.
enum : int { kFinisherSizeStaple = 0, kFinisherSizePunch = 1 };
DWORD IsTrokFinisherSize(SettingsContext* ctx, WORD paper, int mode);
DWORD IsFin100FinisherSize(SettingsContext* ctx, WORD paper, int mode);
DWORD IsOutsideNaEuPunchExclusion(WORD paper);

// 1 when the free size `paper` fits the punch window of `kind` (1, 2, 4, 8, 16, 32);
// papers that are no free size always fit. A width outside the window may switch
// punching off; the process remembers whether the last check passed.
DWORD IsFreeSizeInPunchWindow(SettingsContext* ctx, WORD paper, DWORD kind);
// Whether the process's last punch window check passed (0 before any check).
DWORD GetPunchWindowPassed();

// The feed the chosen staple or punch position needs: 1 short edge first, 2 long edge
// first, 3 either, 0 no rule.
DWORD GetFinisherEdgeKind(SettingsContext* ctx);
DWORD IsFinisherEdgeKindOne(SettingsContext* ctx);
DWORD IsFinisherEdgeKindTwo(SettingsContext* ctx);

// Free-size punching with window `kind`.
DWORD IsFreeSizeSupported(SettingsContext* ctx, DWORD kind);

enum BindingPunch : int { kBindingPunchGbc = 1, kBindingPunchRing = 2 };
DWORD IsBindingPunchSize(SettingsContext* ctx, int punch);
DWORD IsBindingPunchLandSet(SettingsContext* ctx, int punch);
DWORD IsBindingPunchTypeSupported(SettingsContext* ctx);

// Fold class of `paper` (1-3) on the folding machines, else 0.
DWORD GetFoldClass(SettingsContext* ctx, WORD paper);
DWORD IsFoldPaperType(SettingsContext* ctx, int paperClass);
// Directions compare with the sheet orientation flag: right/left 1, bottom 0.
enum FoldDirection : int { kFoldBottom = 0, kFoldRightLeft = 1 };
DWORD IsFoldDirectionAvailable(SettingsContext* ctx, int direction, int multiFold);
DWORD IsMultiFoldTwoFoldOnly(SettingsContext* ctx);
DWORD IsCutForeEdgeSize(SettingsContext* ctx);

// The Trok and Fin100 finisher rules and the bind-finisher size, by the judge hook id
// that names them (817-833); 0 for any other id.
DWORD EvalFinisherRule(SettingsContext* ctx, WORD id);
