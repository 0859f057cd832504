// Node queries on the value-check fixture: items by id, key and key pair, the item chosen for
// a setting under its rules, transact chains, printable areas and paper sizes, the
// font lists and the field helpers over the model.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/model/model_image_access.h"
#include "core/model/model_image_cache.h"
#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/store/font_lists.h"
#include "tests/core/model/model_context_fixture.h"

namespace {

enum : WORD { kTray1 = 2, kTray2 = 3 };

int gHookCalls = 0;
DWORD gHookValue = 0;
DWORD CountingHook(SettingsContext*, WORD) {
    ++gHookCalls;
    return gHookValue;
}

class NodeQueriesTest : public ModelContextTest {
protected:
    SHORT KeyOfItem(ModelOffset item) {
        ItemNode node;
        return ReadItemNode(ctx_, item, &node) ? node.symbolKey : 0;
    }
};

TEST_F(NodeQueriesTest, ItemByKeyPairFindsIdentityItemsByTheirKeyAlone) {
    SettingsContext* ctx = ctx_;
    const ModelImage* image = ctx->modelImage;
    ASSERT_NE(image, nullptr);
    ModelOffset identity = 0, shared = 0;
    ItemNode identityNode{}, sharedNode{};
    ItemNode node{};
    for (ModelOffset at = PlainOffset(image->header.firstItem); at != 0; at = PlainOffset(node.next)) {
        ASSERT_TRUE(ReadImageRecord(image, at, &node));
        // Only the first node with its key: an earlier one would be found first.
        if (identity == 0 && (node.uiType & kUiIdentity) && FindItemNodeByKey(node.symbolKey, ctx) == at) {
            identity = at;
            identityNode = node;
        }
        if (shared == 0 && !(node.uiType & kUiIdentity) && node.sharingKey != 0 &&
            FindItemNodeByKey(node.symbolKey, ctx) == at) {
            shared = at;
            sharedNode = node;
        }
    }
    ASSERT_NE(identity, 0u) << "the model has an Identity item";
    EXPECT_EQ(FindItemNodeByKeyPair(ctx, identityNode.symbolKey, static_cast<SHORT>(identityNode.sharingKey + 1)),
              identity);
    if (shared != 0) {
        EXPECT_EQ(FindItemNodeByKeyPair(ctx, sharedNode.symbolKey, sharedNode.sharingKey), shared);
    }
    EXPECT_EQ(FindItemNodeByKeyPair(ctx, 0x7FFF, 0), 0u);
    SettingsContext noImage{};
    EXPECT_EQ(FindItemNodeByKeyPair(&noImage, identityNode.symbolKey, 0), 0u);
    EXPECT_EQ(FindItemNodeByKeyPair(nullptr, identityNode.symbolKey, 0), 0u);
}

TEST_F(NodeQueriesTest, ItemKeyPairIndexAnswersAsTheWalkOfTheChain) {
    // Every key of the chain with its own second key, another and none: identity
    // items, shared items and keys several nodes carry, the first in the chain winning.
    const ModelImage* image = ctx_->modelImage;
    ASSERT_NE(image, nullptr);
    ItemKeyPairIndex index;
    int asked = 0;
    ItemNode node{};
    for (ModelOffset at = PlainOffset(image->header.firstItem); at != 0; at = PlainOffset(node.next)) {
        ASSERT_TRUE(ReadImageRecord(image, at, &node));
        for (SHORT second : {node.sharingKey, static_cast<SHORT>(node.sharingKey + 1), SHORT{0}}) {
            EXPECT_EQ(index.Find(ctx_, node.symbolKey, second), FindItemNodeByKeyPair(ctx_, node.symbolKey, second))
                << "key " << node.symbolKey << ", second key " << second;
            ++asked;
        }
    }
    EXPECT_GT(asked, 30);
    EXPECT_EQ(index.Find(ctx_, 0x7FFF, 0), 0u);
    SettingsContext noImage{};
    EXPECT_EQ(index.Find(&noImage, 2008, 0), 0u);
    EXPECT_EQ(index.Find(nullptr, 2008, 0), 0u);
    EXPECT_EQ(index.Find(ctx_, 2008, 0), FindItemNodeByKeyPair(ctx_, 2008, 0));

    // The list's image is read once for every index; a copy of it the list does not
    // hold is read by the index itself. Both answer as the walk does.
    EXPECT_NE(ListedImageKeyPairRows(image), nullptr);
    std::vector<DWORD> copy((image->header.totalSize + sizeof(DWORD) - 1) / sizeof(DWORD));
    std::memcpy(copy.data(), image, image->header.totalSize);
    SettingsContext unlisted{};
    unlisted.modelImage = reinterpret_cast<ModelImage*>(copy.data());
    EXPECT_EQ(ListedImageKeyPairRows(unlisted.modelImage), nullptr);
    ItemKeyPairIndex listed, own;
    for (ModelOffset at = PlainOffset(image->header.firstItem); at != 0; at = PlainOffset(node.next)) {
        ASSERT_TRUE(ReadImageRecord(image, at, &node));
        for (SHORT second : {node.sharingKey, SHORT{0}}) {
            const ModelOffset walked = FindItemNodeByKeyPair(ctx_, node.symbolKey, second);
            EXPECT_EQ(listed.Find(ctx_, node.symbolKey, second), walked);
            EXPECT_EQ(own.Find(&unlisted, node.symbolKey, second), walked);
        }
    }
}

TEST_F(NodeQueriesTest, ASettingTheHeaderDoesNotIndexIsFoundAsTheWalkOfTheChainFindsIt) {
    // Every catalogue setting the header does not index, with or without items (the
    // first in the chain winning); the listed image answers from its rows, a copy
    // the list does not hold by the walk.
    const ModelImage* image = ctx_->modelImage;
    ASSERT_NE(image, nullptr);
    std::vector<DWORD> copy((image->header.totalSize + sizeof(DWORD) - 1) / sizeof(DWORD));
    std::memcpy(copy.data(), image, image->header.totalSize);
    SettingsContext unlisted{};
    unlisted.modelImage = reinterpret_cast<ModelImage*>(copy.data());
    ASSERT_NE(ListedImageKeyPairRows(image), nullptr);
    std::map<WORD, ModelOffset> first;
    ItemNode node{};
    for (ModelOffset at = PlainOffset(image->header.firstItem); at != 0; at = PlainOffset(node.next)) {
        ASSERT_TRUE(ReadImageRecord(image, at, &node));
        if (ItemIndexSlot(&image->header, node.settingId) == nullptr) first.emplace(node.settingId, at);
    }
    for (int row = 0; row < ctx_->catalogue->count; ++row) {
        const auto id = static_cast<WORD>(ctx_->catalogue->rows[row].id);
        if (ItemIndexSlot(&image->header, id) == nullptr) first.emplace(id, 0);
    }
    ASSERT_GT(first.size(), 5u);
    for (const auto& [id, at] : first) {
        EXPECT_EQ(FindItemNodeById(id, ctx_), at) << "setting " << id;
        EXPECT_EQ(FindItemNodeById(id, &unlisted), at) << "setting " << id;
    }
}

TEST_F(NodeQueriesTest, ItemsAnswerTheirTypesOptionsAndDefaults) {
    EXPECT_EQ(std::u16string(GetUiResourceDllName(ctx_)), u"QVEXUIUS.DLL");
    EXPECT_EQ(GetItemType(8, ctx_), kUiPickPage);
    EXPECT_EQ(GetItemTypeWord(46, ctx_), kUiIdentity | kUiPickPage);
    EXPECT_EQ(GetItemOptionCount(8, ctx_), 3);
    EXPECT_EQ(GetItemOptionCount(46, ctx_), 3);  // the identity item shares the paper list
    EXPECT_EQ(GetItemOptionCount(89, ctx_), 0);
    EXPECT_EQ(GetItemOptionCount(16, ctx_), -1);
    EXPECT_EQ(GetItemDefault(8, ctx_), 41);  // A4
    SHORT index = -7;
    EXPECT_NE(GetItemData(8, ctx_, &index), 0u);
    EXPECT_EQ(index, 0);
    index = -7;
    EXPECT_EQ(GetItemData(16, ctx_, &index), 0u);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(FindItemNodeById(0, ctx_), 0u);
    EXPECT_EQ(FindItemNodeByKey(2008, ctx_), FindItemNodeById(8, ctx_));
    EXPECT_NE(FindItemConstraintByKey(2008, ctx_), 0u);
    EXPECT_EQ(IsOptionDisabledByKey(2007, 0, ctx_), -1);  // orientation has no record
    EXPECT_EQ(IsOptionUnavailable(8, 41, ctx_), 1);       // A4 has no option rule
}

TEST_F(NodeQueriesTest, FreeSizeItemIsChosenWithTheInputTypeSetForTheMomentOnly) {
    Set(1051, 0);
    const DWORD changed = ctx_->working->settingsChanged = 0;
    // The only width item is disabled while the input type is 1: none is chosen.
    EXPECT_EQ(GetItemNode(342, ctx_), 0u);
    EXPECT_EQ(Get(1051), 0u);
    EXPECT_EQ(ctx_->working->settingsChanged, changed);
    EXPECT_NE(FindItemNodeById(342, ctx_), 0u);
}

TEST_F(NodeQueriesTest, SelectItemNodeFallsBackToALaterBaseItem) {
    const SHORT first = KeyOfItem(FindItemNodeById(37, ctx_));
    Set(56, 0);
    EXPECT_EQ(KeyOfItem(SelectItemNode(37, ctx_, kCheckDisable)), first);
    Set(56, 1);  // the first preset item is disabled now
    const SHORT second = KeyOfItem(SelectItemNode(37, ctx_, kCheckDisable));
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    SetFieldOptionValueById(ctx_, 8, 40);  // A3 restricts the second
    EXPECT_EQ(SelectItemNode(37, ctx_, kCheckDisable | kCheckRestrict), 0u);
    EXPECT_EQ(KeyOfItem(SelectItemNode(37, ctx_, 0)), first);
}

TEST_F(NodeQueriesTest, SharedTransactConditionIsAskedAgainOnlyAfterItHeld) {
    QvexUseModuleConditionItems(CountingHook);
    SetFieldOptionValueById(ctx_, 13, kTray1);
    gHookValue = 0;
    EXPECT_EQ(RunItemTransactByKey(2092, 0, ctx_), 0);
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 13), kTray1);
    gHookCalls = 0;
    gHookValue = 1;
    EXPECT_EQ(RunItemTransactByKey(2092, 0, ctx_), 0);
    EXPECT_EQ(gHookCalls, 2);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 13), kTray2);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 8), 40u);
}

TEST_F(NodeQueriesTest, TransactChainStopsAtItsDialogAction) {
    Set(7, 1);
    SetFieldOptionValueById(ctx_, 13, kTray1);
    SetFieldOptionValueById(ctx_, 8, 41);
    EXPECT_NE(RunItemTransact(FindItemNodeById(8, ctx_), ctx_), 0);
    EXPECT_EQ(Get(7), 2u);                                 // the first rule ran
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 8), 41u);      // its condition no longer held
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 13), kTray1);  // behind the dialog action
}

TEST_F(NodeQueriesTest, PrintableAreaIsTransposedForAnOrientationTheModelDoesNotList) {
    Set(38, 600);
    Set(7, 1);
    LONG area[4] = {}, size[2] = {};
    ASSERT_EQ(GetPaperPrintableArea(ctx_, area, size, 41), 1);
    EXPECT_EQ((std::vector<LONG>{area[0], area[1], area[2], area[3], size[0], size[1]}),
              (std::vector<LONG>{50, 60, 2050, 2910, 2100, 2970}));
    Set(7, 2);
    ASSERT_EQ(GetPaperPrintableArea(ctx_, area, size, 41), 1);
    EXPECT_EQ((std::vector<LONG>{area[0], area[1], area[2], area[3], size[0], size[1]}),
              (std::vector<LONG>{60, 50, 2910, 2050, 2970, 2100}));
    // An entry with a further condition applies only while it holds.
    Set(7, 1);
    SetFieldOptionValueById(ctx_, 13, kTray1);
    EXPECT_EQ(GetPaperPrintableArea(ctx_, area, size, 40), 0);
    SetFieldOptionValueById(ctx_, 13, kTray2);
    EXPECT_EQ(GetPaperPrintableArea(ctx_, area, size, 40), 1);
    EXPECT_EQ(area[2], 2930);
    Set(38, 1200);
    EXPECT_EQ(GetPaperPrintableArea(ctx_, area, size, 41), 0);
    EXPECT_EQ(GetPaperPrintableArea(ctx_, area, size, 48), 0);
}

TEST_F(NodeQueriesTest, PaperSizesAndMatchingPapers) {
    LONG size[2] = {};
    SetFieldOptionValueById(ctx_, 8, 41);
    Set(7, 2);
    ASSERT_EQ(GetPaperSizeOfSetting(ctx_, size, 0), 1);
    EXPECT_EQ(size[0], 2970);
    EXPECT_EQ(size[1], 2100);
    struct {
        LONG width, length;
        int tolerant;
        DWORD code;
    } cases[] = {
        {2100, 2970, 0, 9}, {2117, 2987, 1, 9}, {2099, 2970, 1, 0}, {2118, 2970, 1, 0},
        {2117, 2987, 0, 0}, {2970, 2100, 0, 9}, {2159, 2794, 0, 1}, {2970, 4200, 0, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPaperBySize(ctx_, c.width, c.length, c.tolerant), c.code)
            << c.width << "x" << c.length << " tolerant " << c.tolerant;
}

TEST_F(NodeQueriesTest, AdjustmentLengthsCoverTheStoredLength) {
    struct {
        LONG stored, shown;
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {47, 10}, {48, 11}, {-48, -11}};
    for (const auto& c : cases) {
        Set(704, static_cast<DWORD>(c.stored));
        EXPECT_EQ(GetAdjustValueTenthMm(ctx_, 1), c.shown) << c.stored;
    }
    EXPECT_EQ(GetAdjustValueTenthMm(ctx_, 0), 0);
    EXPECT_EQ(GetAdjustValueTenthMm(ctx_, 8), 0);
}

TEST_F(NodeQueriesTest, FontListsComeFromTheModel) {
    DWORD count = 99;
    BYTE* devices = GetDeviceFontList(ctx_, &count);
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(count, 3u);
    const auto* rows = reinterpret_cast<const FontListEntry*>(devices);
    EXPECT_EQ(rows[1].fontId, 2u);
    EXPECT_EQ(std::u16string(rows[1].name), u"Times");
    EXPECT_EQ(std::u16string(rows[2].name), u"A font name longer than thirty-");
    FreeGlobalBlock(devices);
    BYTE* cartridges = GetFontCartridgeList(ctx_, &count);
    ASSERT_NE(cartridges, nullptr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(reinterpret_cast<const FontListEntry*>(cartridges)[1].fontId, 8u);
    FreeGlobalBlock(cartridges);
    count = 99;
    EXPECT_EQ(GetFontSubstitutionDefaults(ctx_, &count), nullptr);
    EXPECT_EQ(count, 99u);
}

TEST_F(NodeQueriesTest, FieldHelpersOverTheModel) {
    EXPECT_EQ(IsFieldNodeUsable(ctx_, 8), 1);
    EXPECT_EQ(IsFieldNodeUsable(ctx_, 18), 0);  // TypeUnknown
    EXPECT_EQ(IsFieldNodeUsable(ctx_, 16), 0);  // no item
    SetFieldOptionValueById(ctx_, 8, 40);  // A3 disables duplex TOP
    DWORD values[8] = {};
    ASSERT_EQ(ListEnabledFieldValues(ctx_, values, 94), 1);
    EXPECT_EQ(values[0], 3u);  // LEFT
    SetFieldOptionValueById(ctx_, 8, 41);
    ASSERT_EQ(ListEnabledFieldValues(ctx_, values, 94), 2);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(ListEnabledFieldValues(ctx_, nullptr, 8), -1);   // a paper list, not PickOne
    EXPECT_EQ(ListEnabledFieldValues(ctx_, nullptr, 89), -1);  // not a list
    Set(171, 0);                                                // metric
    LONG low = 0, high = 0;
    ASSERT_EQ(GetItemSizeRangeInDisplayUnits(ctx_, FindItemNodeById(342, ctx_), &low, &high), 1);
    EXPECT_EQ(low, 212);   // 1000/1200 inch = 21.17 mm, raised to stay inside
    EXPECT_EQ(high, 698);  // 3300/1200 inch = 69.85 mm, lowered
}

}  // namespace
