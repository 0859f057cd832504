// Name helpers shared inside the stand-in's own areas (mutexes, spooler,
// modules): lengths of terminated wide texts, lower-case folding, and the
// spelling of a Windows name as a host file name.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace widetext {

// Length of a terminated wide text (0 for null).
size_t Length(LPCWSTR text);
// The text with A-Z and the Latin-1 capitals folded to lower case.
std::u16string Lower(std::u16string_view text);
// UTF-8 of a wide text; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// A file-name-safe, injective spelling of a name: lower-cased; ASCII letters,
// digits, '.' and '-' kept, every other UTF-8 byte written as "_xx" in hex.
std::string FileNameOf(std::u16string_view name);

}  // namespace widetext
