// The output filter plug-in double: a library that sits between the graphics
// library and the output module. It answers IQVEXGetInterface(256) with its
// interface table, loads the next library of the chain it is opened with (another
// filter, which it binds and opens with the rest of the chain, or the output module,
// whose exports it calls) and forwards every call and every byte unchanged, logging
// them. Up to three filters can stand at once, each with its own script.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// The interface table a filter gives: 4 bytes the driver does not read, then seven
// function references packed at these byte offsets. They are not 8-byte aligned,
// so they are read and written through byte copies.
inline constexpr size_t kFilterTableSize = 60;
enum : size_t {
    kFilterOpenAt = 4,
    kFilterCloseAt = 12,
    kFilterStartDocAt = 20,
    kFilterEndDocAt = 28,
    kFilterStartPageAt = 36,
    kFilterEndPageAt = 44,
    kFilterWriteAt = 52,
};
inline constexpr DWORD kFilterInterfaceVersion = 256;
inline constexpr char kFilterGetInterfaceExport[] = "IQVEXGetInterface";
inline constexpr char kFilterDisposeInterfaceExport[] = "IQVEXDisposeInterface";
inline constexpr char kFilterPluginKind[] = "iQVEXFilter";

using FilterOpenFn = BOOL (*)(HANDLE* job, LPSTR* chain);  // 0: failure
using FilterJobFn = BOOL (*)(HANDLE job);                  // close, end document, start page, end page
using FilterStartDocFn = BOOL (*)(HANDLE job, HANDLE printer, DWORD jobId);
using FilterWriteFn = BOOL (*)(HANDLE job, LPVOID bytes, DWORD length, DWORD* written);
using FilterGetInterfaceFn = BOOL (*)(DWORD version, BYTE** table);
using FilterDisposeInterfaceFn = void (*)(BYTE* table);

// The function reference at `offset` of an interface table.
template <typename F>
F FilterEntry(const BYTE* table, size_t offset);

struct OutputFilterCall {
    std::string entry;  // "open", "close", "start document", "end document", "start page", "end page", "write"
    ULONGLONG job = 0;
    DWORD length = 0;
};

struct OutputFilterScript {
    bool opens = true;          // open answers non-zero
    BOOL endPageAnswer = TRUE;  // what end page answers (after forwarding)
    // What the filter did.
    std::vector<OutputFilterCall> calls;
    std::string received;       // every byte written through it
    std::vector<std::string> chains;  // the chain each open received, joined by '|'
    int disposes = 0;
};

// The script of filter `index` (0-2).
OutputFilterScript& OutputFilterStandin(int index);
// Puts filter `index`'s file at the Windows path `path` and registers it under its
// file name with a fresh script; without `withDispose` the library lacks
// IQVEXDisposeInterface.
void InstallOutputFilterStandin(int index, const std::u16string& path, bool withDispose = true);
// Announces a filter in the registry ("Software\VORNA\QvexPlugins\iQVEXFilter\<id>")
// with its ANSI install path and ForceRAW.
void AnnounceOutputFilter(const std::string& id, const std::string& installPath, DWORD forceRaw = 0);
// Announces filters in the driver directory's "QVEXPLUG.ini": a section listing the
// ids and one section per id whose "InstallPath" is relative to the directory.
void AnnounceOutputFiltersInIni(const std::vector<std::pair<std::string, std::string>>& idsAndPaths,
                                DWORD forceRaw = 0);

template <typename F>
F FilterEntry(const BYTE* table, size_t offset) {
    F entry;
    static_assert(sizeof(F) == 8);
    std::memcpy(&entry, table + offset, sizeof entry);
    return entry;
}
