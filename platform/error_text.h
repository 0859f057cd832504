// The system's message texts: FormatMessageW for the error codes the stand-in sets.
#pragma once

#include "platform/wintypes.h"

enum : DWORD {
    FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100,
    FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200,
    FORMAT_MESSAGE_FROM_STRING = 0x00000400,
    FORMAT_MESSAGE_FROM_HMODULE = 0x00000800,
    FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000,
    ERROR_MR_MID_NOT_FOUND = 317,
};

// FormatMessageW: with FORMAT_MESSAGE_FROM_SYSTEM, the text of `messageId` followed
// by "\r\n", into `buffer` (`size` characters) or, with ALLOCATE_BUFFER, into a
// LocalAlloc block whose address goes to *(LPWSTR*)buffer (freed with LocalFree).
// Answers the characters written without the terminator; 0 with
// ERROR_MR_MID_NOT_FOUND for a code without text, ERROR_INSUFFICIENT_BUFFER when
// the text does not fit, ERROR_INVALID_PARAMETER for other sources. The language
// and the inserts are not used.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     void* arguments);
