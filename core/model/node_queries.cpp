// Node queries of the compiled model description.

#include "core/model/node_queries.h"

// Until compiled images carry their header, no model names a resource library.
LPCWSTR GetUiResourceDllName(const SettingsContext* /*ctx*/) {
    return nullptr;
}
