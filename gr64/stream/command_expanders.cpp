// Stand-in expanders of the JobStart, PageStart and PageEnd command groups: until the
// command templates are expanded they answer an empty text, which still gives each
// command block of the stream, with length 0. The template expansion replaces this
// file.

#include "gr64/stream/output_channel.h"

namespace {

// Answers the empty text: length 0. With nothing to write, the caller's second pass
// has capacity 0 and is a size pass as well.
int ExpandNothing(int* length) {
    *length = 0;
    return 0;
}

}  // namespace

int ExpandJobStartCommands(SettingsContext*, int, char*, int* length) {
    return ExpandNothing(length);
}

int ExpandPageStartCommands(SettingsContext*, int, char*, int* length) {
    return ExpandNothing(length);
}

int ExpandPageEndCommands(SettingsContext*, int, char*, int* length) {
    return ExpandNothing(length);
}
