// The help-topic table: the rows the help window is opened with, and the lookup that
// finds a help id's topic.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui64/features/help_topics.h"

using namespace qvexui;

namespace {

std::u16string Topic(WORD id) {
    const WCHAR* topic = LookupHelpTopic(id);
    return topic != nullptr ? std::u16string(topic) : u"<null>";
}

TEST(HelpTopicTable, HoldsItsRowsSortedWithTheStatedFoldersAndFiles) {
    const HelpTopicRow* rows = GetHelpTopicTable();
    std::map<std::u16string, int> folders;
    std::map<std::u16string, int> files;
    int count = 0;
    for (; rows[count].helpId != 0; ++count) {
        if (count > 0) {
            EXPECT_LE(rows[count - 1].helpId, rows[count].helpId) << "row " << count;
        }
        const std::u16string topic = rows[count].topic;
        const size_t slash = topic.find(u'/');
        ASSERT_NE(slash, std::u16string::npos);
        ++folders[topic.substr(0, slash)];
        ++files[topic.substr(0, topic.find(u'#'))];
    }
    EXPECT_EQ(count, kHelpTopicCount);
    EXPECT_EQ(rows[count].topic, nullptr);
    const std::map<std::u16string, int> wanted = {
        {u"qvex_rtf", 386},      {u"qvexMerl_rtf", 35},     {u"qvexBqf2_rtf", 23}, {u"qvexColor_rtf", 20},
        {u"qvexpelk_rtf", 19},   {u"qvexZirconel_rtf", 19}, {u"qvexQZA_rtf", 8},   {u"qvexContext_rtf", 7}};
    EXPECT_EQ(folders, wanted);
    EXPECT_EQ(files.size(), 67u);
    // A few files of each size the design states, the two with a dot before ".htm" too.
    const std::map<std::u16string, int> fileRows = {
        {u"qvex_rtf/IDH_TAB_SETUP.htm", 29},
        {u"qvex_rtf/IDH_TAB_PRESET.htm", 19},
        {u"qvexContext_rtf/IDH_KEY_COM_OK.htm", 1},
        {u"qvexColor_rtf/IDH_TAB_PRINTQUALITY_MATCH.htm", 12},
        {u"qvex_rtf/IDH_DLG_MARKING_SECURITYTRACE..htm", 2},
        {u"qvex_rtf/IDH_DLG_MARKING_SECURITY_CONTROLCODE..htm", 1},
        {u"qvex_rtf/IDH_DLG_MARKING_SECURITYTRACE.htm", 1},
        {u"qvexZirconel_rtf/IDH_TAB_MASTER.htm", 19},
    };
    for (const auto& [file, n] : fileRows) EXPECT_EQ(files[file], n) << std::string(file.begin(), file.end());
    int sum = 0;
    for (const auto& entry : files) sum += entry.second;
    EXPECT_EQ(sum, kHelpTopicCount);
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
    for (const HelpTopicRow* row = GetHelpTopicTable(); row->helpId != 0; ++row)
        if (row->helpId == 13405) {
            ++doubled;
            EXPECT_EQ(std::u16string(row->topic), Topic(13405));
        }
    EXPECT_EQ(doubled, 2);
}

TEST(HelpTopicTable, IdsWithoutARowFindNothing) {
    EXPECT_EQ(Topic(16212), u"<null>");  // just after the last of the 162xx rows
    EXPECT_EQ(Topic(0), u"<null>");
    EXPECT_EQ(Topic(11206), u"qvex_rtf/IDH_DLG_PRESET_TOOLS_OPTION.htm");
    EXPECT_EQ(Topic(11204), u"<null>");
}

}  // namespace
