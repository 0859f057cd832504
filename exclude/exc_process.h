// The interface library's life in a process: what loading it sets up and what
// unloading it frees. The library entry calls these; tests call them as a load would.
#pragma once

// Sets up the library's process-wide state as at load: the core's locks, empty
// context caches, the driver interface's versions, bitmaps and load-share table.
void ExcProcessAttach();
// Frees what the library kept for the process: the handles of both interfaces still
// open, the all-capabilities records not yet freed, model images, cached settings contexts, the core's locks and the settings
// mutex handle.
void ExcProcessDetach();
