// The help-topic table: the rows the help window is opened with, and the lookup that
// finds a help id's topic.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "ui64/features/help_topics.h"

using namespace qvexui;

namespace {

// Gives a missing topic as the text "<null>", because building a string from a null pointer is
// undefined. A failed lookup then shows as readable text in a comparison.
std::u16string Topic(WORD id) {
    const WCHAR* topic = LookupHelpTopic(id);
    return topic != nullptr ? std::u16string(topic) : u"<null>";
}

TEST(HelpTopicTable, HoldsItsRowsSortedEachControlsIdWithASectionOfItsOwn) {
    const HelpTopicRow* rows = GetHelpTopicTable();
    std::set<std::u16string> folders, anchored;
    int count = 0;
    // A row with help id 0 ends the table. The loop leaves count at that row's index, so the
    // checks after it can compare the row total and look at the end row itself.
    for (; rows[count].helpId != 0; ++count) {
        if (count > 0) {
            // Equal neighbours pass, since an id may have more than one row, as 13405 has.
            EXPECT_LE(rows[count - 1].helpId, rows[count].helpId) << "row " << count;
        }
        const std::u16string topic = rows[count].topic;
        const size_t slash = topic.find(u'/');
        // This has to stop the test: with no slash, slash + 1 would wrap round to 0 and the whole
        // topic would go in as a folder.
        ASSERT_NE(slash, std::u16string::npos);
        folders.insert(topic.substr(0, slash));
        EXPECT_EQ(topic.compare(slash + 1, 4, u"IDH_"), 0) << rows[count].helpId;
        const size_t hash = topic.find(u'#');
        // A topic without a section has hash at npos, and min then picks the end of the text. In
        // "qvex_rtf/IDH_TAB_SETUP.htm#customsettingname" hash is 26, so the four characters from
        // 22 are compared.
        EXPECT_EQ(topic.compare(std::min(hash, topic.size()) - 4, 4, u".htm"), 0) << rows[count].helpId;
        // A section answers one help id (both rows of 13405 give the same one).
        if (hash != std::u16string::npos && rows[count].helpId != 13405) {
            EXPECT_TRUE(anchored.insert(topic).second) << rows[count].helpId;
        }
    }
    EXPECT_EQ(count, kHelpTopicCount);
    EXPECT_EQ(rows[count].topic, nullptr);
    const std::set<std::u16string> wanted = {u"qvex_rtf",      u"qvexMerl_rtf",     u"qvexBqf2_rtf", u"qvexColor_rtf",
                                             u"qvexpelk_rtf",  u"qvexZirconel_rtf", u"qvexQZA_rtf",  u"qvexContext_rtf"};
    // Comparing whole sets catches a folder that is no longer used as well as one that is new.
    EXPECT_EQ(folders, wanted);
}

// The ids follow the pages they belong to: a page's controls open its own topic file.
TEST(HelpTopicTable, APagesIdsOpenThePagesTopicFile) {
    // Both ends of a range count, and so does each id between them: a gap in the table would read
    // as "<null>" and fail.
    struct {
        WORD first, last;
        const char16_t* file;
    } groups[] = {{10101, 10118, u"qvex_rtf/IDH_TAB_PRESET.htm"},
                  {12001, 12026, u"qvex_rtf/IDH_TAB_SETUP.htm"},
                  {12301, 12322, u"qvex_rtf/IDH_TAB_EDIT.htm"},
                  {12701, 12720, u"qvex_rtf/IDH_TAB_FINISH.htm"},
                  {16201, 16211, u"qvex_rtf/IDH_DLG_ADVANCED_LIMITATION.htm"}};
    for (const auto& g : groups)
        for (WORD id = g.first; id <= g.last; ++id) {
            const std::u16string topic = Topic(id);
            EXPECT_EQ(topic.substr(0, topic.find(u'#')), g.file) << id;
        }
}

TEST(HelpTopicTable, TellingRowsGiveTheirTopics) {
    struct {
        WORD id;
        const char16_t* topic;
    } cases[] = {
        {101, u"qvexContext_rtf/IDH_KEY_COM_OK.htm"},
        {104, u"qvexContext_rtf/IDH_KEY_COM_DEFAULT.htm"},
        {106, u"qvex_rtf/IDH_TAB_PRINTQUALITY_QUALITY.htm#restoredefaults"},
        {12001, u"qvex_rtf/IDH_TAB_SETUP.htm#customsettingname"},
        {13405, u"qvexColor_rtf/IDH_TAB_PRINTQUALITY_MATCH.htm#editcolorprofile"},
        {16201, u"qvex_rtf/IDH_DLG_ADVANCED_LIMITATION.htm#limitpapersoucetray"},
        {20101, u"qvex_rtf/IDH_TAB_PRESET.htm"},
        {26201, u"qvex_rtf/IDH_DLG_ADVANCED_LIMITATION.htm"},
    };
    for (auto c : cases) EXPECT_EQ(Topic(c.id), c.topic) << c.id;
    // Both rows of the doubled id give the same topic.
    int doubled = 0;
    // Walks the rows themselves, because a lookup gives one topic for an id and could not show
    // that a second row exists or agrees.
    for (const HelpTopicRow* row = GetHelpTopicTable(); row->helpId != 0; ++row)
        if (row->helpId == 13405) {
            ++doubled;
            EXPECT_EQ(std::u16string(row->topic), Topic(13405));
        }
    EXPECT_EQ(doubled, 2);
}

TEST(HelpTopicTable, IdsWithoutARowFindNothing) {
    EXPECT_EQ(Topic(16212), u"<null>");  // just after the last of the 162xx rows
    // Id 0 belongs to the end row, whose topic is null, so it must read as no topic.
    EXPECT_EQ(Topic(0), u"<null>");
    // This id does have a topic; it stands among the misses as a contrast.
    EXPECT_EQ(Topic(22001), u"qvex_rtf/IDH_TAB_SETUP.htm");
    EXPECT_EQ(Topic(11204), u"<null>");
}

}  // namespace
