// Whole INI sections copied from one file to another. A section that fills the
// read buffer is read again with a larger one, so that a copy never loses keys.

#include "ui64/base/ini_sections.h"

#include <iterator>

#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "platform/heap.h"
#include "platform/profile.h"

namespace {

// The first read of a section: 65,534 bytes.
constexpr DWORD kSectionFirstChars = 32767;
// A section that needs more than this is not one the driver wrote.
constexpr DWORD kSectionMostChars = 0x100000;

// Copies the section through a buffer of `size` characters; `whole` reads a section
// that filled the buffer again, larger, so that a copy never silently loses keys.
int CopySectionThrough(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target,
                       const WCHAR* targetSection, DWORD size, bool whole) {
    if (!IsDrivePath(source) || !IsDrivePath(target) || sourceSection == nullptr || targetSection == nullptr) return 0;
    WCHAR from[kSectionNameLength + MAX_PATH];
    WCHAR to[kSectionNameLength + MAX_PATH];
    wtext::CopyCut(from, static_cast<int>(std::size(from)), sourceSection);
    wtext::CopyCut(to, static_cast<int>(std::size(to)), targetSection);
    SanitiseSectionName(from);
    SanitiseSectionName(to);
    for (;;) {
        auto* lines = static_cast<WCHAR*>(AllocZeroedBuffer(size * sizeof(WCHAR)));
        if (lines == nullptr) return 0;
        const DWORD read = GetPrivateProfileSectionW(from, lines, size, source);
        if (whole && read + 2 >= size) {
            GlobalFree(lines);
            if (size >= kSectionMostChars) return 0;
            size *= 2;
            continue;
        }
        const BOOL written = read > 0 && WritePrivateProfileSectionW(to, lines, target);
        GlobalFree(lines);
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, target);
        return written ? 1 : 0;
    }
}

}  // namespace

int CopyIniSection(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target, const WCHAR* targetSection,
                   DWORD limit) {
    return limit != 0 ? CopySectionThrough(source, sourceSection, target, targetSection, limit, false)
                      : CopySectionThrough(source, sourceSection, target, targetSection, kSectionFirstChars, true);
}

int CopyWholeIniSection(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target,
                        const WCHAR* targetSection, DWORD firstChars) {
    return CopySectionThrough(source, sourceSection, target, targetSection, firstChars != 0 ? firstChars : kSectionFirstChars,
                              true);
}
