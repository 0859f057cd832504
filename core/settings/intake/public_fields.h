// Public settings fields: the platform's part of the settings record as callers
// hand it in and as the driver reports it. Callers' records of any public and
// private size are copied into the driver's record, the public fields a caller names
// are merged into the context's record one by one, each checked against the model,
// and the private settings that depend on them are derived; in the other direction
// the public fields are rewritten from the private settings.
#pragma once

#include "platform/devmode.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Bytes of a caller's record that are read before its sizes can be trusted: up to
// and including dmFields. A record whose dmSize is smaller is no record.
constexpr WORD kDevmodeHeaderSize = 76;

// The spec version a settings record stands for, judged by its public size: 188
// bytes 0x320, 212 bytes 0x400, 220 bytes 0x401, any other size the record's own
// dmSpecVersion; 0 for no record.
WORD GetDevmodeSpecVersion(const DEVMODEW* devmode);

// Copies `source` into the driver's record `target`: the public bytes both sizes
// share (the target keeps its own size and version words and gets the spec version
// of its size), then, only when the source carries this driver's private size and
// driver version, the private part, whose area words are then the driver's own. The
// public plus private bytes copied, or -1 for a null pointer or a private part not
// taken. A 0x320 source goes through CopyDevmodeLegacy.
int CopyDevmodeInto(const DEVMODEW* source, DEVMODEW* target);
// The same for a 0x320 source, whose private bytes are taken whatever its private
// size and driver version say (as many as both records hold). -1 for a null pointer,
// a spec version of 0, or a source that is neither 220 bytes nor of version 0x320.
int CopyDevmodeLegacy(const DEVMODEW* source, DEVMODEW* target);

// Rewrites the public fields of `record` (the context's current record) from the
// settings: RefreshDerivedSettings, WriteDevmodeDuplex, WriteDevmodeMediaType.
void SyncDevmodeFromSettings(DEVMODEW* record, SettingsContext* ctx, int type);
// Brings the resolution, the paper fields, the environment bytes that follow the
// printer and the cut position in millimetres in line with the settings; `type` 1,
// 3 or 4 also rewrites the model code text.
void RefreshDerivedSettings(void* record, SettingsContext* ctx, int type);
// dmDuplex from qdmFuncSelectDuplex and qdmDuplexType in the record's orientation.
void WriteDevmodeDuplex(DEVMODEW* record, SettingsContext* ctx);
// dmMediaType from qdmMediaType.
void WriteDevmodeMediaType(DEVMODEW* record, SettingsContext* ctx);

// qdmPresentUIMode, qdmBidiSupport and qdmServerClientMode, the environment bytes
// that follow the printer rather than the document, as the default build sets them.
void RefreshPrinterEnvironmentBytes(SettingsContext* ctx);

// 1 when the sort setting offers a value other than 0, so collation can be asked for.
int IsCollateAvailable(SettingsContext* ctx);
// Runs setting `id`'s model transact list; its answer, 0 without setting or item.
int RunFieldTransact(SettingsContext* ctx, WORD id);
// Loads the quality list of the active user macro (32-39) again.
void ReloadUserMacroQualityList(SettingsContext* ctx);
// Tells the feature modules that stored settings were reloaded (event 11).
void NotifySettingsReloaded(SettingsContext* ctx);
