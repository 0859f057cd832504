// The help-topic table and its lookup: every help id of the dialog and control rows
// that the HTML help can show, with the topic the help window opens for it. The rows
// are data (help_topic_rows.tsv, turned into help_topic_rows.inc by
// make_help_topics.py).

#include "ui64/features/help_topics.h"

#include <iterator>

namespace qvexui {

namespace {

constexpr HelpTopicRow kHelpTopicTable[] = {
#include "ui64/features/help_topic_rows.inc"
    {0, nullptr},
};
static_assert(std::size(kHelpTopicTable) == kHelpTopicCount + 1);

}  // namespace

const HelpTopicRow* GetHelpTopicTable() { return kHelpTopicTable; }

const WCHAR* LookupHelpTopic(WORD helpId) {
    // The zero row ends the search, so id 0 finds nothing.
    for (const HelpTopicRow* row = kHelpTopicTable; row->helpId != 0; ++row)
        if (row->helpId == helpId) return row->topic;
    return nullptr;
}

}  // namespace qvexui
