// The process-wide image list. No model description is compiled yet, so the list
// is always empty and freeing it has nothing to do.

#include "core/model/model_image_cache.h"

#include "core/settings/settings_context.h"
#include "core/settings/system_services.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

// Until model descriptions are compiled every printer gets this empty image: no
// item, no rule, nothing to read.
alignas(16) const unsigned char kEmptyModelImage[16] = {};

}  // namespace

// Answers the empty image when the printer's driver names a model description file
// that exists, null otherwise, until model descriptions are compiled.
const ModelImage* LoadModelImage(SettingsContext* ctx) {
    if (ctx == nullptr) return nullptr;
    auto* driver = static_cast<DRIVER_INFO_2W*>(AllocPrinterDriverInfo(ctx->printer, 2));
    if (driver == nullptr) return nullptr;
    bool present = driver->pDataFile != nullptr && driver->pDataFile[0] != 0 &&
                   GetFileAttributesW(driver->pDataFile) != INVALID_FILE_ATTRIBUTES;
    GlobalFree(driver);
    return present ? reinterpret_cast<const ModelImage*>(kEmptyModelImage) : nullptr;
}

void FreeModelImageCache() {}
