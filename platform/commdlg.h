// The common file dialogs of the stand-in: GetOpenFileNameW and GetSaveFileNameW in
// the explorer style (a hook sees WM_INITDIALOG and CDN_FILEOK) and in the old style
// built from the caller's template (the hook sees every message first and the
// standard controls behave as the old dialog's). The responder picks the file.
#pragma once

#include <cstddef>

#include "platform/dialogs.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, lpstrFilter) == 24);
static_assert(offsetof(OPENFILENAMEW, nFilterIndex) == 44);
static_assert(offsetof(OPENFILENAMEW, lpstrFile) == 48);
static_assert(offsetof(OPENFILENAMEW, nMaxFile) == 56);
static_assert(offsetof(OPENFILENAMEW, lpstrInitialDir) == 80);
static_assert(offsetof(OPENFILENAMEW, Flags) == 96);
static_assert(offsetof(OPENFILENAMEW, nFileOffset) == 100);
static_assert(offsetof(OPENFILENAMEW, lpstrDefExt) == 104);
static_assert(offsetof(OPENFILENAMEW, lCustData) == 112);
static_assert(offsetof(OPENFILENAMEW, lpfnHook) == 120);
static_assert(offsetof(OPENFILENAMEW, lpTemplateName) == 128);
static_assert(offsetof(OPENFILENAMEW, FlagsEx) == 148);

// The WM_NOTIFY record of the explorer-style notifications.
struct OFNOTIFYW {
    NMHDR hdr;
    OPENFILENAMEW* lpOFN;
    LPWSTR pszFile;
};
static_assert(sizeof(OFNOTIFYW) == 40);

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

inline constexpr UINT CDN_FIRST = static_cast<UINT>(-601);
inline constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
inline constexpr UINT CDN_FILEOK = CDN_FIRST - 5;

inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
inline constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
inline constexpr DWORD CDERR_NOHOOK = 0x000B;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Control ids of the old-style dialog's standard controls.
inline constexpr INT kOfnFileList = 1120;   // lst1
inline constexpr INT kOfnFolderList = 1121; // lst2
inline constexpr INT kOfnTypeList = 1136;   // cmb1
inline constexpr INT kOfnFolderText = 1088; // stc1
inline constexpr INT kOfnNameEdit = 1152;   // edt1

// GetOpenFileNameW, GetSaveFileNameW: TRUE when the user chose a file, whose path
// is written into lpstrFile (bounded by nMaxFile: FNERR_BUFFERTOOSMALL otherwise,
// the size needed in its first character) with nFileOffset and nFileExtension set.
// FALSE on cancel (CommDlgExtendedError 0) or with the error set.
BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);
// CommDlgExtendedError: the error of the calling thread's last file dialog.
DWORD CommDlgExtendedError();
