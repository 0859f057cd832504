// The help topics of the printer interface: the topic path of a help id inside the
// driver's HTML help file.
#pragma once

#include "platform/wintypes.h"

namespace qvexui {

// One row of the help-topic table: the help id a dialog or control row carries and
// the topic path "folder/file[#anchor]" inside the help file.
struct HelpTopicRow {
    WORD helpId;
    const WCHAR* topic;
};
// The rows of the help-topic table, without the end row.
constexpr int kHelpTopicCount = 517;

// The table: kHelpTopicCount rows sorted by help id, then a row whose id is 0.
const HelpTopicRow* GetHelpTopicTable();
// The topic path of the first row whose help id is `helpId`; null for 0 or an id no
// row has.
const WCHAR* LookupHelpTopic(WORD helpId);

}  // namespace qvexui
