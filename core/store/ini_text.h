// The INI text engine: settings files hold a thousand and more keys, so they are
// read and written as whole texts in memory instead of one profile call per key. A
// file is loaded once, keys are looked up with a moving cursor (keys read in file
// order are found at once), and a new section is built as text that replaces the
// old one in a single rewrite. Texts are in the system's ANSI code page; a file in
// UTF-16LE (with its byte-order mark, as the profile functions read and write it) is
// read as such and keeps its encoding when a section is rewritten. The key syntax is
// the profile functions', so files written either way read either way,
// except that the engine matches only "key=" in the first column and keeps a
// value's blanks, where the profile functions trim both.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// A section being built: a zero-filled block of the global heap that grows as lines
// are added, so the largest section always fits. The text stays terminated.
struct IniTextBuffer {
    char* text;
    DWORD size;  // bytes in the block
};
constexpr DWORD kIniSectionInitialSize = 32768;

// Allocates the first 32,768 bytes; 1, or 0 when memory runs out.
int AllocIniTextBuffer(IniTextBuffer* buffer);
// Frees the block and empties the record.
void FreeIniTextBuffer(IniTextBuffer* buffer);

// Loads a whole file (a drive path; a missing file is created empty) as a block of
// its size plus a terminating zero; a UTF-16LE file is converted to ANSI. Null when
// it cannot be opened, read or decoded (a UTF-16 file of an odd length).
char* LoadIniText(LPCWSTR path);
// Frees a loaded text; answers 1.
int FreeIniText(char* text);

// While one is alive, LoadIniText of its path on the same thread answers a copy of
// the text read when it began instead of reading the file again: a caller that loads
// many entries of one file in a row (each load reads the whole file) reads it once.
// Whoever holds it writes nothing to that file meanwhile. An inner hold while one is
// alive on the thread holds nothing.
class IniTextHold {
public:
    explicit IniTextHold(LPCWSTR path);
    ~IniTextHold();
    IniTextHold(const IniTextHold&) = delete;
    IniTextHold& operator=(const IniTextHold&) = delete;

private:
    bool holding_ = false;
};

// The text an IniTextHold of this thread holds for `path` (any letter case), to be
// read in place and never freed or changed, or null when none is held for it. The
// text lives as long as the hold.
const char* GetHeldIniText(LPCWSTR path);

// For a caller that looks every setting up in one section body (a settings load):
// while the hold lives, this thread's IniTextGetString calls on `body` answer a key
// that no line of the section begins with from one table of the section's keys,
// made once, instead of going round all its lines; every answer, the cursor's too,
// is the one the round gives. The body must stay as it is meanwhile. An inner hold
// while one is alive on the thread holds nothing.
class IniTextKeyHold {
public:
    explicit IniTextKeyHold(const char* body);
    ~IniTextKeyHold();
    IniTextKeyHold(const IniTextKeyHold&) = delete;
    IniTextKeyHold& operator=(const IniTextKeyHold&) = delete;

private:
    bool holding_ = false;
};

// The first byte of the body of the first section named `section` (sanitised, any
// letter case), or null.
const char* FindIniTextSection(LPCWSTR section, const char* text);
// Looks `key` up in a section body from the cursor on, wrapping round once; the
// cursor is an offset into this body (0, or as a lookup in it left it). Found:
// the value (to its line end, at most capacity - 1 characters) in `destination`,
// the cursor moved to the line after it, and the number of characters placed.
// Not found: the default (cut to capacity - 1) and its length.
DWORD IniTextGetString(LPCWSTR key, LPCWSTR defaultValue, LPWSTR destination, DWORD capacity, const char* body,
                       DWORD* cursor);
// The decimal value of `key` (an optional sign and the leading digits; 0 without
// digits), or the default when the key is missing or empty.
int IniTextGetInt(LPCWSTR key, int defaultValue, const char* body, DWORD* cursor);

// Writes "[section]\r\n" (sanitised) at the cursor and moves it past. An empty
// name writes nothing. 0 when an argument is missing or memory runs out.
int IniTextBeginSection(DWORD* cursor, LPCWSTR section, IniTextBuffer* buffer);
// Writes "key=value\r\n" at the cursor and moves it past; an empty key writes
// nothing. 0 when an argument is missing or memory runs out.
int IniTextPutString(DWORD* cursor, LPCWSTR key, LPCWSTR value, IniTextBuffer* buffer);

// Rewrites the file at `path` with the new section text first, then every other
// line of the old file in its old order without the first old section of that
// name. A UTF-16LE file gets the new section in UTF-16 and keeps every other byte;
// one it cannot decode is left untouched (ERROR_INVALID_DATA). The file is replaced
// through a temporary file beside it, so a failure leaves the old file whole. 1 when
// rewritten; 0 otherwise, with the system's error code as the context's last file
// status when the file cannot be decoded or the new file cannot be made.
int WriteIniTextSection(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, const char* text, DWORD length);

// While one is alive on a thread, the writes of its file through this engine
// (WriteIniTextSection) and through the core's INI functions (WriteIniString,
// WriteIniInt) are kept in order instead of each rewriting or editing the file,
// and Commit (or the batch's end) applies them all in one rewrite that has the
// same lines as the writes one by one would leave: a list of many sections or a
// section of many keys is saved with one file write. A read of the file through
// the engine or the core's INI functions first writes what the batch keeps. The
// rewrite goes through a temporary file, so a failure leaves the file as it was.
// A batch while one is alive on the thread holds nothing.
class IniWriteBatch {
public:
    IniWriteBatch(SettingsContext* ctx, LPCWSTR path);
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;
    // Writes what the batch keeps and ends it: 1 when every rewrite of the batch was
    // made (or there was nothing to write), 0 when one failed.
    int Commit();

private:
    bool holding_ = false;
};
// For the core's INI functions: keeps a profile write (null key: the section's
// removal, null value: the key's) of `path` in this thread's batch; false when no
// batch holds the file or the write is one to leave to the profile functions.
// `section` is sanitised.
bool KeepBatchedIniWrite(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);
// Writes what this thread's batch keeps for `path` before the file is read.
void FlushIniWriteBatch(LPCWSTR path);
// The same before a read of section `section` (any letter case) alone: what the
// batch keeps stays kept when none of it could change that section's lines, so a
// list whose entries are read and saved in turn is still written once.
void FlushIniWriteBatchOfSection(LPCWSTR path, LPCWSTR section);
// LoadIniText for a caller that looks at section `section` of the text only: the
// batch is written first only as FlushIniWriteBatchOfSection says, so the rest of
// the text may lack what the batch keeps.
char* LoadIniTextForSection(LPCWSTR path, LPCWSTR section);

// The first byte of the header line of the first section named `section` (ANSI,
// sanitised) within `length` bytes of `text`, or null; with `span`, the bytes from
// there to the next line beginning with '[' or the end of the text.
const char* FindSectionSpan(const char* section, const char* text, DWORD length, DWORD* span);
// The first byte after the next "\n" and, with `count`, the bytes stepped over; at
// the end of the text the byte after the terminating zero, the zero counted.
const char* NextTextLine(const char* text, DWORD* count);
// The first byte of the next line, or the terminating zero.
const char* SkipToNextLine(const char* text);
