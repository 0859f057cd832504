// The process-wide list of compiled model images, shared by every settings context
// of the process and freed when the library unloads.
#pragma once

// Frees every image of the list and leaves the list empty (library detach).
void FreeModelImageCache();
