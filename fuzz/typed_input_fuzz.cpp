// Fuzz target: what a user types into the dialogs' edits, on an installed Lineo 520.
// The number edits' parser at scales 0, 10 and 100 with a decimal point or comma, and
// the text edits' conversion for their setting (line breaks of a multi-line edit and
// the cut to a setting's bytes) on the 1252 and 932 code pages. Input: byte 0 picks
// the scale (low two bits), the decimal comma (bit 2), code page 932 (bit 3) and a
// multi-line edit (bit 4); byte 1 is the setting's byte count; the rest is UTF-16
// text, little-endian. No input may crash, and the converted text must fit the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "fuzz/fuzz_machine.h"
#include "platform/codepage.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/number_edit.h"
#include "ui64/controls/text_edits.h"

namespace {

constexpr size_t kHeader = 2;
constexpr DWORD kScales[] = {0, 10, 100, 100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsContext* ctx = OpenInterfaceFuzzContext();
    if (ctx == nullptr || size < kHeader) return 0;
    const uint8_t road = data[0];
    const int maxBytes = data[1];
    std::u16string text;
    for (size_t i = kHeader; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (unit == 0) break;
        text.push_back(unit);
    }
    // Languages 1 and 3 write a decimal point and a decimal comma.
    SetFieldValue(ctx, kId_qdmLanguageID, (road & 4) != 0 ? 3 : 1);
    const LONG parsed = ParseDecimalText(text.c_str(), kScales[road & 3], ctx);
    if (text.find_first_of(u"0123456789") == std::u16string::npos && parsed != 0) std::abort();

    QvexSetAnsiCodePage((road & 8) != 0 ? 932 : 1252);
    std::u16string out(1100, u'\0');
    ConvertEditTextForSetting(text.c_str(), (road & 0x10) != 0, maxBytes, out.data(), static_cast<int>(out.size()));
    const std::u16string_view converted(out.c_str());
    if ((road & 0x10) != 0 && converted.find(u"\r\n") != std::u16string_view::npos) std::abort();
    if (!converted.empty()) {
        std::string ansi(converted.size() * 2 + 4, '\0');
        const int bytes = WideCharToMultiByte(CP_ACP, 0, converted.data(), static_cast<int>(converted.size()),
                                              ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr);
        if (bytes > maxBytes) std::abort();
    }
    QvexSetAnsiCodePage(1252);
    return 0;
}
