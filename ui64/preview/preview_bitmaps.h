// The preview's tables and the loading of its pictures: which resource library holds
// a bitmap id, the layer rows, bitmaps and packed DIBs from the libraries, ".bmp"
// files and icons. Files and resources are outside data: their headers are checked
// before anything is allocated or read on their word.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"
#include "ui64/base/ui_state.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_dib.h"

struct SettingsContext;

// The context's preview state, made on first use with neutral colour parameters and
// the button-face background; null without a context of its own or memory.
PreviewState* GetPreviewState(SettingsContext* ctx);

// The range table (kPreviewBitmapRangeCount rows and the end row).
const PreviewBitmapRange* GetPreviewBitmapRangeTable();
// The layer table (kPreviewLayerCount rows and the end row with id 0).
const PreviewLayerRow* GetPreviewLayerTable();
// The first layer row of `id`, or null.
const PreviewLayerRow* FindPreviewLayerRow(WORD id);
// The library that holds bitmap `id` by the first range row after row `from` (-1:
// from the start) that holds it; answers the row index, -1 for an id in no range.
int FindPreviewBitmapRange(LONG id, int from = -1);

// Bitmap `id` from the first library of its range rows that can be had; null for an
// id in no range, a missing bitmap or one of more than kPreviewMaxResourcePixels
// pixels. The caller deletes it.
HBITMAP LoadPreviewBitmap(SettingsContext* ctx, UINT id);
// The RT_BITMAP resource (a packed DIB) of `id` from the library chosen as
// LoadPreviewBitmap chooses it, and its size in *size; null when there is none or it
// is too large (as above).
HGLOBAL FindPreviewBitmapResource(SettingsContext* ctx, UINT id, DWORD* size);
// Named bitmap `name` of the common resource library; null without that library or
// when it is too large (as above).
HBITMAP LoadNamedPreviewBitmap(SettingsContext* ctx, LPCWSTR name);
// The bitmap of ".bmp" file `path` with its size; null for a file that is not a
// bitmap with a 40-byte header, palette and bits the file really holds.
HBITMAP LoadBitmapFile(LPCWSTR path, INT* width, INT* height);
// Reads `count` bytes from the file's position into `block` in pieces of at most
// 16,384 bytes; FALSE when the file ends early or a read fails.
BOOL ReadFileInChunks(HANDLE file, HGLOBAL block, DWORD count);

// Draws icon `id` of the model's resource library at the top-left of `window`.
void DrawIconOnWindow(SettingsContext* ctx, HWND window, UINT id);
// Draws icon `id` (low 16 bits) of the model's resource library at (x, y) of `dc`.
void DrawResourceIcon(SettingsContext* ctx, HDC dc, INT x, INT y, UINT id);

// Test hook: searches `rows` (ended by id 0) instead of the layer table; null puts
// the table back.
void UsePreviewLayerTable(const PreviewLayerRow* rows);

// Whether the first `size` bytes hold a header the preview draws; fills `shape`.
bool CheckPreviewDibHeader(const BYTE* bytes, size_t size, PreviewDibShape* shape);
// Whether `size` bytes at `data` are a packed DIB holding all it announces.
bool ReadPreviewDib(const void* data, size_t size, PreviewDib* dib);
