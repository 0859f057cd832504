// The check of an image read from outside (a cache file): before any reader follows
// a reference, every reference is proved to stay inside the block.
#pragma once

#include "platform/wintypes.h"

// True when the `size` bytes at `block` (aligned as GlobalAlloc aligns) form an
// image that readers can walk without leaving the block: the header's size equals
// `size`; every reference, plain or encoded, names a record or text that lies wholly
// inside the sections; texts end inside the block; condition programs end with
// their end element and pass the program validation; every chain runs in the one
// direction the builder writes it, so none can cycle; command groups nest at most
// kCommandGroupDepthLimit deep; counts are not negative and their arrays fit; every
// index slot and every item's constraint names a record of its own kind.
bool CheckModelImage(const BYTE* block, DWORD size);
