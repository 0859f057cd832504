// DrvEscape: the standard and private escapes of the device context. Every input and
// output is checked against the sizes the engine passes: a short input is refused or
// read only as far as it goes, a short output buffer counts as none.

#include "gr64/stream/driver_escapes.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/stream/option_text_table.h"
#include "gr64/stream/output_channel.h"

namespace {

// Answers the escape calls a program makes on a device context. DrvEscape checks the PDEV, lets
// IsServed turn away numbers without a handler, then tries the table of setting writes, the table
// of 16-bit reads and last a switch for the rest. Writes go into the PDEV's settings, the same
// store the reads answer from. A new private number needs both a place in IsServed and a handler
// in a table or the switch.
constexpr ULONG kEscapeFailed = 0xFFFFFFFF;
constexpr char kTechnology[] = "QVEX";
constexpr char kVersion[] = "VELCORE.LIB MASTER 1.72.03";
// Units of the user INI path escape 121 takes, its terminator excluded.
constexpr ULONG kIniPathUnits = 259;

// The private escapes that write a setting with the input as its value.
struct SettingEscape {
    ULONG escape;
    WORD id;
    // Used instead of id while kSwitchLongPasswords is off; the two differ only for escapes 113
    // and 118.
    WORD idWithoutSwitch14;
};
const SettingEscape kSettingEscapes[] = {
    {111, kId_qdmUserCode, kId_qdmUserCode},
    {112, kId_qdmOwnerName, kId_qdmOwnerName},
    {113, kId_wdmJOBPassword, kId_qdmJOBPassword},
    {114, kId_qdmUserID, kId_qdmUserID},
    {115, kId_qdmDocumentName, kId_qdmDocumentName},
    {116, kId_qdmTelNo, kId_qdmTelNo},
    {118, kId_wdmStoredPassword, kId_qdmStoredPassword},
    {123, kId_wdmAuthenticationUserName, kId_wdmAuthenticationUserName},
    {124, kId_wdmAuthenticationNetworkKey, kId_wdmAuthenticationNetworkKey},
    {125, kId_wdmAuthenticationPassword, kId_wdmAuthenticationPassword},
};
// These ten rows, the three of kReadEscapes and the switch cases 117, 121 and 122 fill the range
// 111 to 126 that IsServed accepts, without a gap or an overlap.
static_assert(sizeof kSettingEscapes / sizeof kSettingEscapes[0] == 10);

// The private escapes that answer a 16-bit setting.
struct ReadEscape {
    ULONG escape;
    WORD id;
};
const ReadEscape kReadEscapes[] = {
    {ESCAPE_GET_DEFAULT_SOURCE, kId_dmDefaultSource},
    {ESCAPE_GET_PRINT_METHOD, kId_qdmPrnMethod},
    {ESCAPE_GET_API_USE_FLAG, kId_qdmAPIUseFlag},
};

// Gates DrvEscape and also supplies the support query's answer, so a program is told the same
// thing it would meet when it sends the escape.
bool IsServed(const Pdev* pdev, ULONG escape) {
    switch (escape) {
        case ESCAPE_QUERYESCSUPPORT:
        case ESCAPE_SETCOPYCOUNT:
        case ESCAPE_GETTECHNOLOGY:
        case ESCAPE_GETDEVICEUNITS:
        case ESCAPE_GET_VERSION:
        case ESCAPE_GET_OUTPUT_MODULE: return true;
        // Depends on the PDEV: with bit 0 clear, pass-through is reported as unsupported and a
        // direct call returns 0 before PassThrough is reached.
        case ESCAPE_PASSTHROUGH: return (pdev->pageWeaver & 1) != 0;
        default: return escape >= 111 && escape <= 126;
    }
}

// Copies `n` answer bytes when the output buffer holds them all; whether it did.
bool Answer(ULONG outputSize, PVOID output, const void* bytes, ULONG n) {
    // Nothing is written in part: a buffer one byte too small stays untouched.
    if (output == nullptr || outputSize < n) return false;
    std::memcpy(output, bytes, n);
    return true;
}

ULONG SetCopyCount(Pdev* pdev, ULONG inputSize, const void* input, ULONG outputSize, PVOID output) {
    if (input == nullptr || inputSize < sizeof(DWORD)) return kEscapeFailed;
    DWORD requested;
    std::memcpy(&requested, input, sizeof requested);
    // The limit is applied while the value is still unsigned and 32 bits wide. Narrowing first
    // would turn 65537 into 1; here it becomes 999, and so does a negative count such as
    // 0xFFFFFFFF.
    auto count = static_cast<SHORT>(requested >= kMaxEscapeCopies ? kMaxEscapeCopies : requested);
    // Only a request of 0 gets here below 1; it becomes one copy.
    if (count < 1) count = 1;
    // The count is kept in the PDEV and in the settings, and both must change together.
    pdev->copies = count;
    SetFieldValue(pdev->settings, kId_dmCopies, static_cast<ULONGLONG>(count));
    const LONG set = count;
    // The program gets the count really set, as a LONG. A missing or short buffer does not fail
    // the escape, because the copies are already set.
    Answer(outputSize, output, &set, sizeof set);
    return 1;
}

// The input is a 16-bit byte count followed by that many raw bytes. Bad input answers 0, a failing
// channel answers kEscapeFailed, and success answers the count.
ULONG PassThrough(Pdev* pdev, ULONG inputSize, const BYTE* input) {
    if (input == nullptr || inputSize < sizeof(WORD)) return 0;
    WORD count;
    std::memcpy(&count, input, sizeof count);
    // The check above keeps this subtraction from wrapping. With 10 bytes of input a count of 8
    // passes and 9 is refused; surplus bytes are ignored.
    if (inputSize - sizeof(WORD) < count) return 0;
    // Bytes already waiting in the channel must go out first, or the raw data would overtake
    // output produced before it.
    if (!FlushChannel(&pdev->channel)) return kEscapeFailed;
    if (!WriteOutput(&pdev->channel, input + sizeof(WORD), count)) return kEscapeFailed;
    return count;
}

ULONG DeviceUnits(const Pdev* pdev, ULONG outputSize, PVOID output) {
    const bool open = (pdev->flags & PDEV_PAGE_OPEN) != 0;
    // The answer is four floats, 16 bytes: printable width, printable length and the two offsets,
    // which count only while a page is open and are 0 otherwise.
    const float units[4] = {static_cast<float>(pdev->printableWidth), static_cast<float>(pdev->printableLength),
                            open ? static_cast<float>(pdev->offsetX) : 0.0f,
                            open ? static_cast<float>(pdev->offsetY) : 0.0f};
    return Answer(outputSize, output, units, sizeof units) ? 1 : 0;
}

// Writes the setting from the input: a zero-filled copy of the setting's size holding
// at most the input's bytes, so a program may send just its text and terminator.
ULONG WriteSettingFromInput(Pdev* pdev, WORD id, ULONG inputSize, const void* input) {
    FieldDescriptor* field = FindFieldDescriptor(pdev->settings, id);
    // A setting without a descriptor is skipped, and the program still sees success.
    if (field == nullptr) return 1;
    const UINT size = GetPackedSize(field->packed);
    // Empty input resets the setting by writing 0 in place of a pointer to bytes.
    if (input == nullptr || inputSize == 0) {
        WriteFieldValue(pdev->settings, field, 0);
        return 1;
    }
    // The extra byte keeps a zero after a text that fills the whole setting. For a setting of 8
    // bytes and an input of 3, the buffer has 9 bytes: 3 copied, 6 zero.
    std::vector<BYTE> value(size + 1, 0);
    std::memcpy(value.data(), input, inputSize < size ? inputSize : size);
    WriteFieldValue(pdev->settings, field, reinterpret_cast<ULONGLONG>(value.data()));
    return 1;
}

// Escape 117: the number of the decimal text, read only inside the input.
ULONG SetTelLine(Pdev* pdev, ULONG inputSize, const char* input) {
    // Parses by hand because the input need not end in a zero. For " -12x" the blank is skipped,
    // the sign noted, 1 and then 12 built up, and x stops the loop, so -12 is written. Input
    // without digits writes 0.
    LONG number = 0;
    ULONG i = 0;
    while (input != nullptr && i < inputSize && (input[i] == ' ' || (input[i] >= '\t' && input[i] <= '\r'))) ++i;
    bool negative = false;
    if (input != nullptr && i < inputSize && (input[i] == '-' || input[i] == '+')) negative = input[i++] == '-';
    for (; input != nullptr && i < inputSize && input[i] >= '0' && input[i] <= '9'; ++i)
        number = static_cast<LONG>(static_cast<DWORD>(number) * 10u + static_cast<DWORD>(input[i] - '0'));
    SetFieldValue(pdev->settings, kId_qdmTelLine, static_cast<ULONGLONG>(negative ? -number : number));
    return 1;
}

// Escape 121: at most 259 units and a terminator, taken from inside the input.
ULONG SetUserIniPath(Pdev* pdev, ULONG inputSize, const BYTE* input) {
    SettingsContext* ctx = pdev->settings;
    if (ctx == nullptr || ctx->working == nullptr) return 1;
    WCHAR path[kIniPathUnits + 1] = {};
    // The division drops an odd last byte. Empty input gives 0 units and so clears the stored
    // path.
    const ULONG units = input != nullptr ? inputSize / sizeof(WCHAR) : 0;
    for (ULONG i = 0; i < units && i < kIniPathUnits; ++i) {
        // Copied as bytes, since the input may not be aligned for WCHAR.
        std::memcpy(&path[i], input + i * sizeof(WCHAR), sizeof(WCHAR));
        if (path[i] == 0) break;
    }
    // Copies the whole array, so no tail of a longer earlier path survives. The loop stops at 259
    // units, which leaves the last one zero.
    std::memcpy(ctx->working->userIniPath, path, sizeof path);
    return 1;
}

// Escape 141: the output module's file name as bytes with a terminator.
ULONG OutputModuleName(const Pdev* pdev, ULONG outputSize, PVOID output) {
    LPCWSTR name = pdev->outputModuleName != nullptr ? pdev->outputModuleName : u"";
    const size_t units = std::char_traits<char16_t>::length(name);
    // Leaves room for two bytes per UTF-16 unit and the terminator; the write to bytes[n] relies
    // on the conversion staying within 2 * units.
    std::vector<BYTE> bytes(2 * units + 1, 0);
    const DWORD n = ConvertToBytes(bytes.data(), name, static_cast<DWORD>(units * sizeof(WCHAR)), 0x80);
    bytes[n] = 0;
    return Answer(outputSize, output, bytes.data(), n + 1) ? 1 : 0;
}

}  // namespace

ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output) {
    auto* pdev = surface != nullptr ? reinterpret_cast<Pdev*>(surface->dhpdev) : nullptr;
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsServed(pdev, escape)) return 0;
    const auto* in = static_cast<const BYTE*>(input);
    // With the size forced to 0, the size checks further down also cover a null input.
    if (input == nullptr) inputSize = 0;
    for (const SettingEscape& row : kSettingEscapes)
        if (row.escape == escape)
            return WriteSettingFromInput(pdev, IsBuildSwitchOn(kSwitchLongPasswords) ? row.id : row.idWithoutSwitch14, inputSize, in);
    for (const ReadEscape& row : kReadEscapes) {
        if (row.escape != escape) continue;
        const auto value = static_cast<WORD>(GetFieldValue(pdev->settings, row.id));
        // The answer is 1 even when the buffer is too small to take the value.
        Answer(outputSize, output, &value, sizeof value);
        return 1;
    }
    switch (escape) {
        case ESCAPE_QUERYESCSUPPORT: {
            if (inputSize < sizeof(WORD)) return 0;
            WORD asked;
            std::memcpy(&asked, in, sizeof asked);
            // Must come before the general answer, which would report 1 instead of the largest
            // count.
            if (asked == ESCAPE_SETCOPYCOUNT) return kMaxEscapeCopies;
            return IsServed(pdev, asked) ? 1 : 0;
        }
        case ESCAPE_SETCOPYCOUNT: return SetCopyCount(pdev, inputSize, in, outputSize, output);
        case ESCAPE_PASSTHROUGH: return PassThrough(pdev, inputSize, in);
        // The size includes the terminator, so "QVEX" needs a buffer of 5 bytes.
        case ESCAPE_GETTECHNOLOGY: return Answer(outputSize, output, kTechnology, sizeof kTechnology) ? 1 : 0;
        case ESCAPE_GETDEVICEUNITS: return DeviceUnits(pdev, outputSize, output);
        case ESCAPE_SET_TEL_LINE: return SetTelLine(pdev, inputSize, reinterpret_cast<const char*>(in));
        case ESCAPE_SET_USER_INI_PATH: return SetUserIniPath(pdev, inputSize, in);
        case ESCAPE_SET_OPTION_TEXTS:
            // Only whole rows are passed on, at most kOptionTextRows; a partial row at the end is
            // dropped, and input shorter than one row changes nothing.
            if (inputSize >= sizeof(EscapeTextRow))
                CopyEscapeTextRows(reinterpret_cast<const EscapeTextRow*>(in),
                                   static_cast<int>(inputSize / sizeof(EscapeTextRow) > kOptionTextRows
                                                        ? kOptionTextRows
                                                        : inputSize / sizeof(EscapeTextRow)));
            return 1;
        case ESCAPE_GET_VERSION: return Answer(outputSize, output, kVersion, sizeof kVersion) ? 1 : 0;
        case ESCAPE_GET_OUTPUT_MODULE: return OutputModuleName(pdev, outputSize, output);
        default: return 0;
    }
}
