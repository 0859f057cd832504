// The output filter plug-in: a library announced for the driver that receives the
// job stream before the output module. The graphics library loads the first filter
// in place of the module, gives it the chain of library paths behind it and drives
// it through the interface table it hands back, whose entries mirror the module's
// exports.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct Pdev;
struct MemoryPool;
struct PluginList;

// The filter library's exports and the interface version asked for.
inline constexpr char kFilterGetInterfaceName[] = "IQVEXGetInterface";
inline constexpr char kFilterDisposeInterfaceName[] = "IQVEXDisposeInterface";
inline constexpr DWORD kFilterInterfaceVersionAsked = 256;

// Byte offsets of the seven entries of a filter's interface table, after 4 bytes the
// library does not read. They are not 8-byte aligned: read through byte copies.
enum : size_t {
    FILTER_ENTRY_OPEN = 4,
    FILTER_ENTRY_CLOSE = 12,
    FILTER_ENTRY_START_DOC = 20,
    FILTER_ENTRY_END_DOC = 28,
    FILTER_ENTRY_START_PAGE = 36,
    FILTER_ENTRY_END_PAGE = 44,
    FILTER_ENTRY_WRITE = 52,
};

using FilterOpenEntry = BOOL (*)(HANDLE* job, LPSTR* chain);  // 0: failure
using FilterJobEntry = BOOL (*)(HANDLE job);                  // close, end document, start and end page
using FilterStartDocEntry = BOOL (*)(HANDLE job, HANDLE printer, DWORD jobId);
using FilterGetInterfaceFn = BOOL (*)(DWORD version, BYTE** table);
using FilterDisposeInterfaceFn = void (*)(BYTE* table);

// The library paths handed to the first filter, in one pool block: the install path
// of every announced filter that has one, in list order, then the output module's
// path, then a null end mark.
struct FilterChain {
    DWORD count;  // install paths + 2: the module path and the end mark count
    LPSTR* paths;
};

// Builds the chain from `plugins` and the module path `modulePath` (ANSI) in `pool`;
// null without a plug-in list or memory.
FilterChain* BuildFilterChain(MemoryPool* pool, const PluginList* plugins, const char* modulePath);
// Looks up IQVEXGetInterface (missing: FALSE) and IQVEXDisposeInterface in the loaded
// filter and asks for the version 256 table; FALSE when the filter gives none.
BOOL BindFilterInterface(Pdev* pdev);
// The interface table's entry at byte `offset`, or null without a table.
void* FilterEntryAt(const Pdev* pdev, size_t offset);
// Calls the job entry at `offset` with the PDEV's job handle; its answer, TRUE when
// the filter has no such entry.
BOOL CallFilterJobEntry(const Pdev* pdev, size_t offset);
// Gives the interface table back through IQVEXDisposeInterface (when the filter has
// it) and forgets the table and both exports.
void DisposeFilterInterface(Pdev* pdev);
// Frees the plug-in list and the chain and stops using a filter.
void DropFilter(Pdev* pdev);
