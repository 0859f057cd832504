// The checks a status set makes on the ANSI texts of a caller's record before it
// stores them: character classes, file-name and path syntax that steps over
// double-byte characters whole, and whether a named file, font or path is usable.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// ---- text tests (ANSI, system code page) ----------------------------------------

// 1 when every byte is a digit or an ASCII letter; an empty text answers 1.
int IsAlphanumericText(const char* text);
// 1 when `byte` occurs as a single-byte character; a double-byte character's trail
// byte never matches.
int ContainsByteDbcs(const char* text, BYTE byte);
// 0 for null or for a single byte among / : ; , * ? " < > | (and a backslash unless
// `allowBackslash`); else 1.
int IsValidNameChars(const char* text, BOOL allowBackslash);
// A file name: IsValidNameChars without backslashes.
int IsValidFileNameText(const char* text);
// A path: a drive prefix ("X:") is skipped and the rest must be valid name
// characters with backslashes; 0 for null.
int IsValidPathText(const char* text);
// The part after the last backslash; the whole text when it has none; null for null.
const char* AfterLastBackslash(const char* text);
// The extension of the file part (after its last full stop) and its length; the
// whole text and length 0 when the text has no backslash, an empty file part or no
// full stop in it.
const char* ExtensionOf(const char* text, int* length);
// 1 for a valid path with a folder part whose file name has the extension "qpo"
// (any case).
int IsOverlayFilePath(const char* text);
// 1 for the duplex kinds that bind along an edge (1, 2, 3).
int UsesBindingMargin(DWORD duplexKind);

// ---- file and font checks ---------------------------------------------------------

// Kinds of CheckRecordFile.
enum : int { kRecordFileImage = 2, kRecordFileOverlay = 3 };
// 1 when `name` is a full path of the kind: an image opens as a bitmap with a
// 40-byte header; an overlay exists and has the extension "qpo". Other kinds: 0.
int CheckRecordFile(SettingsContext* ctx, int kind, const char* name);
// 1 when file `name` exists or can be created (in a missing last folder, which is
// made and removed again); nothing is left behind and an existing file is never
// touched. With `fullPath` (MAX_PATH bytes) its full ANSI path, empty when none.
int ProbeWritablePath(const char* name, char* fullPath);
// The path a status hands on for `source` into `out` (MAX_PATH bytes): the path
// unchanged. 0 when either is missing or the path does not fit.
int GetApiShortPath(const char* source, char* out);
