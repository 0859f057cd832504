// Fuzz target: a resource script of arbitrary bytes is read as the resource area
// reads an installed library. A script is outside data, so no input may crash, read
// out of bounds or leak; a script that reads must hold what its lines said.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/resource_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResourceScript script;
    std::string error;
    bool read = QvexParseResourceScript(std::string(reinterpret_cast<const char*>(data), size), &script, &error);
    // A read script leaves no error text; a refused one always says why.
    if (read != error.empty()) std::abort();
    if (!read && (!script.strings.empty() || !script.dialogs.empty())) std::abort();
    for (const auto& [id, dialog] : script.dialogs) {
        if (dialog.id != id || dialog.controls.size() > 1024) std::abort();
    }
    return 0;
}
