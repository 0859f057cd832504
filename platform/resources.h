// Resources of the stand-in. The driver's resource libraries are kept as text
// resource scripts (the project's resources/ folder, form in resource_script.h)
// installed under the library's file name, with their bitmaps beside them; a module
// loaded from such a file serves its strings, dialog templates, bitmaps, cursors and
// menus, as a resource-only library does on Windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bmp_reader.h"
#include "platform/resource_script.h"
#include "platform/wintypes.h"

enum : DWORD {
    ERROR_RESOURCE_DATA_NOT_FOUND = 1812,
    ERROR_RESOURCE_TYPE_NOT_FOUND = 1813,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
};

using HRSRC = HANDLE;
#define RT_BITMAP (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(2)))

// FindResourceW: resource `name` (MAKEINTRESOURCEW) of type RT_BITMAP in
// `module`; null with ERROR_RESOURCE_TYPE_NOT_FOUND for another type, or the
// errors of LoadBitmapW. The same resource always answers the same handle.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// LoadResource: the resource's data handle, which is its address; null with
// ERROR_RESOURCE_DATA_NOT_FOUND for a handle FindResourceW did not give.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// LockResource: the address of the data (the packed DIB of a bitmap).
LPVOID LockResource(HGLOBAL data);
// SizeofResource: the data's size in bytes; 0 for an unknown handle.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// FreeResource: nothing to do while the library is loaded; answers FALSE.
BOOL FreeResource(HGLOBAL data);

// Image types and load flags of LoadImageW.
enum : UINT {
    IMAGE_CURSOR = 2,
    LR_DEFAULTCOLOR = 0x0000,
    LR_DEFAULTSIZE = 0x0040,
    LR_SHARED = 0x8000,
};

// LoadStringW: copies string `id` of `module` into `buffer` (at most size - 1
// characters, always terminated) and answers the number of characters copied.
// 0 with ERROR_RESOURCE_DATA_NOT_FOUND when the module has no resources,
// ERROR_RESOURCE_NAME_NOT_FOUND when the table lacks the id (the buffer then
// holds an empty text), ERROR_INVALID_PARAMETER for a missing buffer or a size
// below 1 (the read-only pointer form of size 0 is not offered).
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
// LoadBitmapW: bitmap `name` (an id made with MAKEINTRESOURCEW) of `module` as a
// new 32-bit drawing-area bitmap, which the caller deletes (DeleteObject); null
// with ERROR_RESOURCE_NAME_NOT_FOUND when the module lacks it.
HANDLE LoadBitmapW(HINSTANCE module, LPCWSTR name);
// LoadImageW: IMAGE_BITMAP or IMAGE_CURSOR `name` of `module` (sizes and flags are
// taken as given: the picture keeps its own size); null with
// ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_INVALID_PARAMETER for another type.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);

// True when the host file at `hostPath` is a resource script whose bitmaps and
// cursors all read. A file that looks like a script but fails reports the reason
// (with its line) through OutputDebugStringA once per version of the file.
bool QvexIsResourceScript(const std::string& hostPath);
// The dialog template `name` of `module`, copied; false with the error as LoadBitmapW.
bool QvexFindDialogTemplate(HINSTANCE module, LPCWSTR name, DialogTemplate* out);
// The menu template `name` of `module` (the menu bar's items), copied.
bool QvexFindMenuTemplate(HINSTANCE module, LPCWSTR name, std::vector<MenuTemplateItem>* out);
// A module's resource cursor (LoadCursorW with a module comes here).
HANDLE QvexLoadResourceCursor(HINSTANCE module, LPCWSTR name);
// The BMP file of bitmap `name` of `module`, as read (FindResourceW serves its
// packed DIB); false with the error as LoadBitmapW.
bool QvexResourceBitmapFile(HINSTANCE module, LPCWSTR name, std::shared_ptr<const std::string>* bytes);
// A module's icon (LoadIconW comes here), and DestroyIcon's side of it: false for
// a handle that is no loaded icon.
HANDLE QvexLoadResourceIcon(HINSTANCE module, LPCWSTR name);
bool QvexFreeResourceIcon(HANDLE icon);
// The pixels of a bitmap, cursor or icon loaded from a resource library (or of
// any drawing-area bitmap), and a cursor's hot spot; false for any other handle.
// The drawing area reads pictures through it.
bool QvexResourceImagePixels(HANDLE image, DecodedBitmap* pixels, LONG* hotX, LONG* hotY);
// Forgets the loaded bitmaps and cursors (part of the platform reset).
void QvexResetResourceImages();
