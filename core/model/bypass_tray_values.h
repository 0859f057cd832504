// Stored paper sources from before the trays had the source values they have now.
// The shipped printers fed their bypass tray as the third paper source (2) and kept
// its paper and media in the third tray's stored values; they have no third tray. They
// fed their large-capacity tray as source 11, where the vocabulary of the command-base
// interface and its printers name it tray 4 (256). A model that lists the new value
// and not the old one reads a stored old value as the new one, and keeps the bypass
// tray's paper and media in the third tray's stored values, so that settings files,
// presets and records written before read as the user chose them, and what is stored
// now reads the same way.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// True when the model's paper sources list the bypass tray and not the third tray.
bool ReadsStoredThirdTrayAsBypass(SettingsContext* ctx);
// A paper source value as read from what this driver stored itself (its private
// part, settings files, presets, user sizes): 2 is the bypass tray (4) where
// ReadsStoredThirdTrayAsBypass holds, 11 the large-capacity tray (256) where the model
// lists 256 and not 11; any other value is itself.
DWORD ReadStoredPaperSource(SettingsContext* ctx, DWORD value);
// A paper source value of a record that carries no private part of this driver: 11,
// every program's code for a large-capacity tray, is that tray as ReadStoredPaperSource
// reads it; 2 is a program's lower tray, not this driver's old bypass tray, and stays.
DWORD ReadCallerPaperSource(SettingsContext* ctx, DWORD value);
// ReadStoredPaperSource applied to every paper-source setting of the context (the
// document's source, the special pages' trays, the chapter and design trays, the
// custom and user sizes' trays and the trays of the cover and chapter defaults).
void ReadStoredPaperSources(SettingsContext* ctx);

// True when the model keeps the bypass tray's paper and media (the manual kind) in
// the third tray's stored values: it reads a stored 2 as the bypass tray, has the
// manual kind and describes the bypass tray's paper but not the third tray's.
bool KeepsBypassPaperInThirdTrayStore(SettingsContext* ctx);
// After a load of the stored settings: the bypass tray's paper and media from the
// third tray's stored values, each when it holds a value the bypass tray offers.
void TakeBypassPaperFromStore(SettingsContext* ctx);
// Before a save of the stored settings: the bypass tray's paper and media into the
// third tray's stored values.
void PutBypassPaperIntoStore(SettingsContext* ctx);
