// The process-wide image list. No model description is compiled yet, so the list
// is always empty and freeing it has nothing to do.

#include "core/model/model_image_cache.h"

void FreeModelImageCache() {}
