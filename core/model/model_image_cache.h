// The process-wide list of compiled model images, shared by every settings context
// of the process and freed when the library unloads.
#pragma once

struct ModelImage;
struct SettingsContext;

// The compiled model description of the context's printer, from the list, the cache
// file or a fresh parse; null when the model description cannot be had. The image
// belongs to the list; the context only refers to it.
const ModelImage* LoadModelImage(SettingsContext* ctx);
// Frees every image of the list and leaves the list empty (library detach).
void FreeModelImageCache();
