// The byte length of a text in the system ANSI code page, which the text edits'
// limits are counted in (the settings store such texts as 8-bit characters).

#include "ui64/controls/ansi_text.h"

#include "platform/codepage.h"

int AnsiByteLength(const WCHAR* text, int count);

int AnsiByteLength(const WCHAR* text, int count) {
    if (text == nullptr || count <= 0) return 0;
    return WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
}
