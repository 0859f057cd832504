// Merging the public fields of a caller's settings record into the context's record
// and deriving the private settings that follow them.
#pragma once

#include "platform/devmode.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Merges the public fields that `caller`'s dmFields names into `record`, the
// context's current record, each checked against the model; a refused value becomes
// the model's or the driver's default, a scale or a count of copies beyond the
// model's range the nearest the printer can print. Fields that lie beyond the caller's dmSize
// are taken as not named. Nothing without both records.
void MergePublicDevmode(DEVMODEW* record, const DEVMODEW* caller, SettingsContext* ctx);
// A caller's request for collated copies: sorting on, and where no kind of sorting is
// chosen yet, plain collation (the kind the job then names), when the model offers it.
void TakeCollateRequest(SettingsContext* ctx);
// The print-quality step of the merge: the caller's resolution, a preset's model
// default, or the answer of the module that knows a selectable one; then the quality
// list of an active user macro and the paper's resolution cap.
void MergePrintQuality(DEVMODEW* record, const DEVMODEW* caller, SettingsContext* ctx);
// Derives the private settings that follow the public fields both records name
// (duplex, media type, resolution, paper), then the environment bytes, and runs the
// field default table in pass 2. Nothing without both records.
void DerivePrivateFromPublic(DEVMODEW* record, const DEVMODEW* caller, SettingsContext* ctx);
