// Calls of the computed condition items into parts of the core that are not built
// yet: the paper and resolution refresh of the public fields, the chapter rows and
// the finisher, punch, fold and cut rules. Each answers the neutral value (0, or
// nothing written) until the part that owns it replaces it here.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The paper code that the output paper setting stands for: 1024 follows dmPaperSize,
// 1025-1028 name the standard output size (the larger one: Tabloid in an inch region,
// A3 elsewhere), any other code stands for itself.
WORD GetEffectiveOutputPaperSize(SettingsContext* ctx);
// The resolution a model forces on every job; 0 (none).
DWORD GetForcedResolution(SettingsContext* ctx);
// Paper refresh after a resolution change; nothing written yet.
void SyncResolutionFromPrintQuality(SettingsContext* ctx);
void SyncResolutionFromDestination(SettingsContext* ctx);
void ApplyDevmodePaperDimensions(SettingsContext* ctx);
void ApplySourcePaper(SettingsContext* ctx, WORD paper);
void ApplyOutputPaper(SettingsContext* ctx, WORD paper);

// The first chapter row of the context: 1 and its kind and page when the working
// record holds a chapter array whose first row is in use, else 0.
int GetFirstChapterRow(const SettingsContext* ctx, BYTE* kind, WORD* page);

// Finisher, punch, fold and cut rules: 0 each.
DWORD IsFreeSizeSupported(SettingsContext* ctx, DWORD windowKind);
enum BindingPunch : int { kBindingPunchGbc = 1, kBindingPunchRing = 2 };
DWORD IsBindingPunchSize(SettingsContext* ctx, int punch);
DWORD IsBindingPunchLandSet(SettingsContext* ctx, int punch);
DWORD IsBindingPunchTypeSupported(SettingsContext* ctx);
DWORD GetFinisherEdgeKind(SettingsContext* ctx);
DWORD IsFoldPaperType(SettingsContext* ctx, int paperClass);
enum FoldDirection : int { kFoldRightLeft = 1, kFoldBottom = 2 };
DWORD IsFoldDirectionAvailable(SettingsContext* ctx, int direction, int multiFold);
DWORD IsMultiFoldTwoFoldOnly(SettingsContext* ctx);
DWORD IsCutForeEdgeSize(SettingsContext* ctx);
// The Trok and Fin100 finisher rules and the bind-finisher size, by the judge hook id
// that names them (817-833).
DWORD EvalFinisherRule(SettingsContext* ctx, WORD id);
