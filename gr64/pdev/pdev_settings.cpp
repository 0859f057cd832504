// The device context's view of the job's settings: the values the drawing, text and
// document code read without going back to the settings context, the paper geometry
// in pixels, whether images may go out at their own size, and the output filter
// plug-ins announced for the driver's folder.

#include "gr64/pdev/pdev_settings.h"

#include <cstring>
#include <string_view>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/plugin_registry.h"
#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"
#include "platform/environment.h"
#include "platform/spooler.h"

namespace {

constexpr int kSlotOutputModuleName = 3;
constexpr DWORD kPathBufferChars = 4096;

// Each read goes through the settings context, so pdev->settings must be set before anything here
// runs. The signed 64-bit result lets callers compare and multiply before narrowing to a field's
// own type.
LONGLONG Get(const Pdev* pdev, WORD id) { return static_cast<LONGLONG>(GetFieldValue(pdev->settings, id)); }

// Images go to the printer at their own size only when the source's printable area
// is not smaller than the destination's and nothing scales or rearranges the page.
DWORD DirectImageAllowed(const Pdev* pdev) {
    if (Get(pdev, kId_qdmSrcPaperPrnLengthDot) < Get(pdev, kId_qdmDstPaperPrnLengthDot)) return 0;
    if (Get(pdev, kId_qdmSrcPaperPrnWidthDot) < Get(pdev, kId_qdmDstPaperPrnWidthDot)) return 0;
    if (Get(pdev, kId_qdmFuncSelectNup) != 0 && Get(pdev, kId_qdmNUPPOSTKind) == kVal_NUPPOSTKind_9) return 0;
    // 100 itself passes; a scale of 101 in either direction is enough to refuse.
    if (Get(pdev, kId_qdmScaleH) > 100 || Get(pdev, kId_qdmScaleV) > 100) return 0;
    // Both print-method fields come from the PDEV and not from the settings context, so the caller
    // must have filled them first.
    if (pdev->securePrintMethod != 0) return 0;
    return pdev->printMethod != kVal_PrnMethod_5 ? 1 : 0;
}

// Appends ";" and `directory` to PATH unless PATH already holds it.
void AddToPathOnce(Pdev* pdev, std::u16string_view directory) {
    WCHAR local[kPathBufferChars];
    WCHAR* buffer = local;
    // On success the length excludes the terminator. An unset PATH gives 0 and is then treated as
    // an empty one.
    DWORD length = GetEnvironmentVariableW(u"PATH", local, kPathBufferChars);
    // Too small a buffer answers the size needed with its terminator.
    const DWORD pathChars = length < kPathBufferChars ? length : length - 1;
    // The 2 extra characters are the ";" and the terminator. A PATH of 4000 characters and a
    // directory of 100 need 4102, so the pool buffer is used although the PATH alone fitted the
    // local one.
    const DWORD capacity = pathChars + static_cast<DWORD>(directory.size()) + 2;
    if (capacity > kPathBufferChars) {
        // A long PATH is read again into a pool buffer that also holds the addition.
        buffer = static_cast<WCHAR*>(PoolAlloc(pdev->pool, capacity * sizeof(WCHAR)));
        // PATH stays as it was, and since nothing is returned, AddDriverDirectoryToPath still goes
        // on to deliver the directory.
        if (buffer == nullptr) return;
        length = GetEnvironmentVariableW(u"PATH", buffer, capacity);
    }
    // If the second read found a longer PATH, length may lie beyond the buffer, so the terminator
    // goes to index 0 instead; the length test below then stops the view from being read.
    buffer[length <= pathChars ? length : 0] = 0;
    const std::u16string_view current(buffer, length);
    // A PATH that grew between the two reads is left alone.
    if (length <= pathChars && current.find(directory) == std::u16string_view::npos) {
        // The ";" replaces the terminator. With a PATH of 10 characters and a directory of 5, it
        // lands at index 10, the directory at 11 to 15 and the new terminator at 16, which uses
        // exactly the 17 characters of capacity.
        buffer[length] = u';';
        std::memcpy(buffer + length + 1, directory.data(), directory.size() * sizeof(WCHAR));
        buffer[length + 1 + directory.size()] = 0;
        SetEnvironmentVariableW(u"PATH", buffer);
    }
    if (buffer != local) PoolFree(pdev->pool, buffer);
}

// Asks the plug-in registry for the output filters of the driver directory.
void LoadFilterPlugins(Pdev* pdev) {
    WCHAR directory[MAX_PATH];
    // The earlier list is released and the three fields are reset before any early return, so a
    // failed lookup leaves the PDEV without a filter and not with stale pointers.
    FreePluginList(pdev->filterPlugins);
    pdev->filterPlugins = nullptr;
    pdev->filterInUse = 0;
    pdev->filterForceRaw = 0;
    // FALSE asks for the directory alone: outputModuleName is not yet set when ReadPdevSettings
    // gets here. The call also extends PATH before the plug-ins are looked up.
    if (!AddDriverDirectoryToPath(pdev, pdev->printer, directory, FALSE)) return;
    const DWORD units = static_cast<DWORD>(std::char_traits<char16_t>::length(directory));
    // ConvertToBytes writes up to two bytes per unit and no terminator; the zero fill and the one
    // extra byte supply it.
    BYTE bytes[2 * MAX_PATH + 1] = {};
    ConvertToBytes(bytes, directory, units * sizeof(WCHAR), kBytesAsAnsi);
    pdev->filterPlugins = LoadPluginList(kFilterPluginKind, reinterpret_cast<const char*>(bytes));
    if (pdev->filterPlugins == nullptr) return;
    pdev->filterInUse = 1;
    // One plug-in asking for raw spooling decides for the whole list, so the loop stops at the
    // first; null records are skipped.
    for (DWORD i = 0; i < pdev->filterPlugins->count; ++i) {
        const PluginRecord* record = pdev->filterPlugins->records[i];
        if (record != nullptr && record->forceRaw != 0) {
            pdev->filterForceRaw = 1;
            break;
        }
    }
}

}  // namespace

void ReadPaperGeometry(Pdev* pdev) {
    pdev->paperWidth = static_cast<DWORD>(Get(pdev, kId_qdmSrcPaperWidthDot));
    pdev->paperLength = static_cast<DWORD>(Get(pdev, kId_qdmSrcPaperLengthDot));
    pdev->printableWidth = static_cast<LONG>(Get(pdev, kId_qdmSrcPaperPrnWidthDot));
    pdev->printableLength = static_cast<LONG>(Get(pdev, kId_qdmSrcPaperPrnLengthDot));
    pdev->offsetX = static_cast<LONG>(Get(pdev, kId_qdmSrcXOffset));
    pdev->offsetY = static_cast<LONG>(Get(pdev, kId_qdmSrcYOffset));
    // Uses the resolution already stored in the PDEV, so that must be set before this call; at 0
    // the two tenth-millimetre fields keep their old values. For example, 4800 pixels at 600 dpi
    // give 4800 x 254 / 600 = 2032, or 203.2 mm. The product is formed in 64 bits because a 32-bit
    // one would overflow above about 8.4 million pixels.
    if (pdev->resolution != 0) {
        pdev->printableWidthTenthMm = static_cast<LONG>(static_cast<LONGLONG>(pdev->printableWidth) * 254 / pdev->resolution);
        pdev->printableLengthTenthMm = static_cast<LONG>(static_cast<LONGLONG>(pdev->printableLength) * 254 / pdev->resolution);
    }
}

// The order of the steps matters: resolution comes before the paper geometry, and the print method
// before the direct-image decision. The settings context, pool and printer handle must already be
// in the PDEV.
void ReadPdevSettings(Pdev* pdev) {
    const LONGLONG quality = Get(pdev, kId_dmPrintQuality);
    pdev->resolution = static_cast<WORD>(quality == 0 ? 600 : quality);
    pdev->colourProcess = static_cast<SHORT>(Get(pdev, kId_qdmColorProcess));
    pdev->banding = static_cast<SHORT>(Get(pdev, kId_qdmImagePrint));
    pdev->language = static_cast<SHORT>(Get(pdev, kId_qdmLanguageID));
    pdev->pageWeaver = static_cast<SHORT>(Get(pdev, kId_qdmPageWeaver) & 1);
    // Must stay ahead of the colourProcess adjustment below, which tests banding: a job set to
    // banding but in PageWeaver mode counts there as not banded.
    if (pdev->pageWeaver != 0) pdev->banding = 0;
    pdev->machineColour = static_cast<DWORD>(Get(pdev, kId_qdmMachineTypeColor));
    pdev->emfSpooling = static_cast<DWORD>(Get(pdev, kId_qdmExtOutputEMFSpool));
    pdev->colourMode = static_cast<DWORD>(Get(pdev, kId_dmColor));
    pdev->copies = static_cast<SHORT>(Get(pdev, kId_dmCopies));
    pdev->colourMatching = static_cast<BYTE>(Get(pdev, kId_qdmColorMatching));
    pdev->icmType = static_cast<BYTE>(Get(pdev, kId_qdmICMType));
    pdev->printAreaMode = static_cast<SHORT>(Get(pdev, kId_qdmExtPrintArea));
    pdev->defaultDeviceFont = static_cast<DWORD>(Get(pdev, kId_qdmHiddenFunc4));
    pdev->endUserCharacters = Get(pdev, kId_qdmHiddenFunc15) != 0 || (Get(pdev, kId_qdmFrontFunc) & 0x80) != 0;
    pdev->drawNothing = static_cast<DWORD>(Get(pdev, kId_qdmHiddenFunc18));
    pdev->oneBitDeviceSurface = static_cast<SHORT>(Get(pdev, kId_qdmHiddenFunc30));
    pdev->deviceHookChoice = static_cast<SHORT>(Get(pdev, kId_qdmHiddenFunc5));
    // Replaces a colour process of 0 with 2 for unbanded jobs when the setting is on; any other
    // colour process is kept.
    if (pdev->banding == 0 && pdev->colourProcess == 0 && Get(pdev, kId_qdmHidden2Func9) != 0) pdev->colourProcess = 2;
    pdev->curveLimit = static_cast<DWORD>(Get(pdev, kId_qdmHidden2Func11));
    // The support setting picks which setting decides: when it is non-zero,
    // qdmQualityFuncTextBitmap counts and qdmHiddenFunc26 is not read; when it is 0, the reverse
    // holds.
    pdev->glyphDownload = Get(pdev, kId_qdmQualityFuncTextBitmapSupport) != 0 ? Get(pdev, kId_qdmQualityFuncTextBitmap) != 0
                                                                             : Get(pdev, kId_qdmHiddenFunc26) != 0;
    pdev->printMethod = static_cast<DWORD>(Get(pdev, kId_qdmPrnMethod));
    pdev->takeOver = Get(pdev, kId_qdmPrnFuncTakeOver) != 0 ? 1 : 0;
    ReadPaperGeometry(pdev);
    pdev->securePrintMethod = pdev->printMethod == kVal_PrnMethod_7 ? 1 : 0;
    // Needs securePrintMethod and printMethod from the lines above; run earlier, it would judge by
    // their previous values.
    pdev->directImage = DirectImageAllowed(pdev);

    LoadFilterPlugins(pdev);
    const ModelRecord* model = pdev->settings->modelRecord;
    // The name is borrowed from the model record, not copied, so it is usable as long as that
    // record lives. Without a record it is null, and a request for the module path then answers
    // FALSE.
    pdev->outputModuleName = model != nullptr ? model->slots[kSlotOutputModuleName].text : nullptr;
    pdev->channel.pdev = pdev;
}

BOOL AddDriverDirectoryToPath(Pdev* pdev, HANDLE printer, LPWSTR path, BOOL withModuleName) {
    if (pdev == nullptr || path == nullptr) return FALSE;
    DWORD needed = 0;
    // The call without a buffer is meant to fail and report the size needed; a size still at 0
    // means the driver is unknown.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    auto* info = static_cast<DRIVER_INFO_2W*>(PoolAlloc(pdev->pool, needed));
    if (info == nullptr) return FALSE;
    BOOL done = FALSE;
    if (GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
        info->pDriverPath != nullptr) {
        // The view points at the string that came with info, so whatever is needed from it must be
        // copied out before info is freed.
        const std::u16string_view driverPath(info->pDriverPath);
        const size_t cut = driverPath.rfind(u'\\');
        if (driverPath.size() <= kMaxDriverPathChars && cut != std::u16string_view::npos) {
            // Cuts before the last backslash: "C:\drv\g.dll" gives "C:\drv". With the
            // 240-character limit the directory has at most 239 characters, which fits path with
            // its terminator.
            const std::u16string_view directory = driverPath.substr(0, cut);
            AddToPathOnce(pdev, directory);
            std::memcpy(path, directory.data(), directory.size() * sizeof(WCHAR));
            path[directory.size()] = 0;
            done = TRUE;
            if (withModuleName) {
                const LPCWSTR name = pdev->outputModuleName;
                const size_t nameLength = name != nullptr ? std::char_traits<char16_t>::length(name) : 0;
                // The total must stay below MAX_PATH (260) to leave room for the terminator: a
                // directory of 239 takes a name of 19 (259) but not of 20 (260). On refusal, path
                // still holds the bare directory and PATH has already been handled.
                if (nameLength == 0 || directory.size() + 1 + nameLength >= MAX_PATH) {
                    done = FALSE;
                } else {
                    path[directory.size()] = u'\\';
                    // The extra character copied is the name's own terminator, replacing the one
                    // the backslash overwrote.
                    std::memcpy(path + directory.size() + 1, name, (nameLength + 1) * sizeof(WCHAR));
                }
            }
        }
    }
    // Every outcome after the allocation comes through here, so info goes back to the pool on
    // failure as well.
    PoolFree(pdev->pool, info);
    return done;
}
