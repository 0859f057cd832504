// The interface library's life in a process: what loading it sets up and what
// unloading it frees. The library entry calls these; tests call them as a load would.
#pragma once

// Sets up the library's process-wide state as at load: the core's locks and empty
// context caches.
void ExcProcessAttach();
// Frees what the library kept for the process: model images, cached settings
// contexts, the core's locks and the settings mutex handle.
void ExcProcessDetach();
