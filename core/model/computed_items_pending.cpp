// Neutral stand-ins for the parts the computed condition items call but that are not
// built yet.

#include "core/model/computed_items_pending.h"

#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"

namespace {

}  // namespace
