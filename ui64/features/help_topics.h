// The help topics of the printer interface: the topic path of a help id.
#pragma once

#include "platform/wintypes.h"

namespace qvexui {

// The topic path of the first row whose help id is `helpId`; null for 0 or an id no
// row has.
const WCHAR* LookupHelpTopic(WORD helpId);

}  // namespace qvexui
