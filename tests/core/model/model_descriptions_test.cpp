// The shipped model descriptions of the Lineo printers: each is read whole, builds an
// image on an installed printer, and its rules refuse what the model cannot do.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_cache.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/model/rule_labels.h"
#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/options/option_convert.h"
#include "core/options/option_listing.h"
#include "core/settings/companion_tables.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/option_keywords.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/field_persistence.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/debug.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "tests/support/machine_fixture.h"

namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statements a parse of `text` drops, and in *firstLine the line the first one
// ends on; in *unresolved the rule references to labels no statement before them
// defines.
DWORD DroppedStatements(const std::string& text, DWORD* firstLine = nullptr, DWORD* unresolved = nullptr) {
    EXPECT_TRUE(WriteMachineFile(u"C:\\models\\MODEL.QPD", text));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\MODEL.QPD");
    EXPECT_NE(tree, nullptr);
    if (tree == nullptr) return ~0u;
    const DWORD dropped = tree->droppedStatements;
    if (firstLine != nullptr) *firstLine = tree->firstDroppedLine;
    if (unresolved != nullptr) *unresolved = tree->unresolvedReferences;
    FreeModelParseTree(tree);
    return dropped;
}

constexpr LineoModel kShippedModels[] = {LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630};

// Settings ids and values the rules below name.
constexpr DWORD kOptionA4 = 41;
// kId_qdmOutputOption2TypeFIN1NA: the large finisher (FIN1, NA)
constexpr DWORD kPaperA4 = 9;
constexpr DWORD kPaperA6 = 70;
constexpr DWORD kTray1 = 1;
constexpr DWORD kBypass = 4;  // SOURCE4
constexpr DWORD kStapleLeftTop = 50;
constexpr DWORD kJobNormal = 0;
constexpr DWORD kJobProof = 1;
constexpr DWORD kJobHold = 8;
constexpr DWORD kFoldHalf = 1;
constexpr DWORD kDuplexLeft = 3;
constexpr DWORD kBookletLeft = 19;  // the first booklet kind, bound on the left
constexpr DWORD kOutPaperSameAsDocument = 1024;

class ModelDescriptions : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        FreeModelImageCache();
    }
    void TearDown() override {
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        FreeModelImageCache();
        CoreProcessDetach();
        MachineTest::TearDown();
    }
    void Open(LineoModel model) {
        printer_ = InstallPrinter(model, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        Reopen();
    }
    // A new context of the printer last installed.
    void Reopen() {
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
    }
    HANDLE printer_ = nullptr;
    SettingsContext* ctx_ = nullptr;
};

TEST_F(ModelDescriptions, TheReaderCountsTheStatementsItDrops) {
    DWORD line = 99;
    EXPECT_EQ(DroppedStatements("*% nothing but a comment\n*FileVersion: 7.99\n", &line), 0u);
    EXPECT_EQ(line, 0u);
    // A keyword with a blank before the line end, an unknown keyword, a default
    // outside its item; an indented line is no statement at all.
    EXPECT_EQ(DroppedStatements("*FileVersion: 7.99\n *NoSuchKeyword: 1\n*Foo \n*NoSuchKeyword: 1\n"
                                "*DefaultQPD_Orientation: PORTRAIT\n",
                                &line),
              3u);
    EXPECT_EQ(line, 3u) << "the first dropped statement is *Foo";
}

// A condition the grammar does not take is dropped with a report naming the file,
// the line and the fault, never silently: a "!" right after a binary operator, and a
// condition that goes on in the next line outside its parentheses (whose line end
// has already ended it, so that what it would read is not what was written). The
// forms the grammar takes for both, a negation in parentheses and a break inside
// parentheses, are read whole.
TEST_F(ModelDescriptions, AConditionTheGrammarDoesNotTakeIsReportedWithItsFileAndLine) {
    struct {
        const char* judge;
        const char* report;  // null: read whole
        DWORD programSize;   // of a condition read whole
    } cases[] = {
        {"*Judge 7=A: QPD_FuncSelectNup || !QPD_FuncSelectStaple\n",
         "C:\\models\\MODEL.QPD line 2: Judge 7=A is dropped: \"!\" follows \"||\" directly", 0},
        {"*Judge 7=A: QPD_FuncSelectNup && !QPD_FuncSelectStaple\n",
         "C:\\models\\MODEL.QPD line 2: Judge 7=A is dropped: \"!\" follows \"&&\" directly", 0},
        {"*Judge 7=A: QPD_FuncSelectNup\n  || QPD_FuncSelectStaple\n",
         "C:\\models\\MODEL.QPD line 2: Judge 7=A is dropped: its condition goes on in the next line", 0},
        {"*Judge 7=A: QPD_FuncSelectNup ||\r\n\tQPD_FuncSelectStaple\r\n",
         "C:\\models\\MODEL.QPD line 2: Judge 7=A is dropped: its condition goes on in the next line", 0},
        {"*Judge 7=A: QPD_FuncSelectNup || (!QPD_FuncSelectStaple)\n", nullptr, 5 * 4},
        {"*Judge 7=A: (QPD_FuncSelectNup ||\n  QPD_FuncSelectStaple)\n", nullptr, 4 * 4},
        {"*Judge 7=A: QPD_FuncSelectNup\n\n  \n*% a blank line and a comment after it\n", nullptr, 2 * 4},
    };
    for (const auto& c : cases) {
        QvexResetDebugOutput();
        // A later Judge that names the dropped one finds no condition, as before.
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\MODEL.QPD",
                                     std::string("*FileVersion: 7.99\n") + c.judge + "*Judge 8=B: A\n"));
        ModelParseTree* tree = ParseModelDescription(u"C:\\models\\MODEL.QPD");
        ASSERT_NE(tree, nullptr) << c.judge;
        const RuleGroupNode* judge = tree->ruleLists[kRuleJudge];
        if (c.report == nullptr) {
            EXPECT_EQ(tree->droppedStatements, 0u) << c.judge << QvexDebugOutput();
            ASSERT_NE(judge, nullptr) << c.judge;
            EXPECT_EQ(judge->programSize, static_cast<LONG>(c.programSize)) << c.judge;
            EXPECT_EQ(QvexDebugOutput(), "") << c.judge;
        } else {
            EXPECT_EQ(tree->droppedStatements, 2u) << c.judge;  // the Judge, and the one naming it
            EXPECT_EQ(judge, nullptr) << c.judge;
            EXPECT_EQ(QvexDebugOutput().rfind(c.report, 0), 0u) << QvexDebugOutput();
            EXPECT_EQ(std::string(tree->firstReport).rfind(c.report, 0), 0u) << tree->firstReport;
            EXPECT_NE(QvexDebugOutput().find("Judge 8=B is dropped: \"A\" names Judge 7, which was dropped"), std::string::npos)
                << QvexDebugOutput();
        }
        FreeModelParseTree(tree);
    }
}

// A rule that names a label no statement before it defines keeps an empty reference,
// as the format has it, and the reader says so with the file and line: a transact
// defined after the Exclusive that names it, and a name in the wrong group (an Action
// where a Judge belongs). A name defined before is taken without a word.
TEST_F(ModelDescriptions, ARuleNamingALabelNotYetDefinedIsReportedWithItsFileAndLine) {
    QvexResetDebugOutput();
    DWORD unresolved = 0;
    EXPECT_EQ(DroppedStatements("*FileVersion: 7.99\n"
                                "*Judge 1=IsMono: QPD_Color == MONO\n"
                                "*Action 1=TwoCopies: { QPD_Copies 2 }\n"
                                "*Exclusive: { QPD_Copies IsMono NULL NULL NULL Later NULL NULL }\n"
                                "*Transact 1=Later: { {TwoCopies TwoCopies} }\n",
                                nullptr, &unresolved),
              0u);
    EXPECT_EQ(unresolved, 2u);
    const std::string reports = QvexDebugOutput();
    EXPECT_NE(reports.find("C:\\models\\MODEL.QPD line 4: Exclusive"), std::string::npos) << reports;
    EXPECT_NE(reports.find("names \"Later\", which no statement before it defines"), std::string::npos) << reports;
    EXPECT_NE(reports.find("line 5: Transact 1=Later names \"TwoCopies\""), std::string::npos) << reports;
    EXPECT_EQ(reports.find("IsMono"), std::string::npos) << reports;
}

// The reader counts every finding by kind and keeps the first reports of each with
// the file and line, however many there are: a dropped condition, forward rule
// references, and list items the job would carry no command for (one without options,
// one whose default names none of them).
TEST_F(ModelDescriptions, EveryFindingIsCountedByKindWithItsFileAndLine) {
    std::string text = "*FileVersion: 7.99\n"
                       "*OpenUI *QPD_qdmMediaType: PickOne\n"
                       "*DefaultQPD_qdmMediaType: NOSUCHMEDIA\n"
                       "*CloseUI: *QPD_qdmMediaType\n"
                       "*OpenUI *QPD_OutputTrayID: PickOne\n"
                       "*DefaultQPD_OutputTrayID: OUTBIN2\n"
                       "*QPD_OutputTrayID OUTBIN1: \"@PJL SET OUTBIN=UPPER<0A>\"\n"
                       "*CloseUI: *QPD_OutputTrayID\n"
                       "*Judge 1=A: QPD_FuncSelectNup ||\n"
                       "  QPD_FuncSelectStaple\n"
                       "*Action 1=TwoCopies: { QPD_Copies 2 }\n";
    for (int i = 0; i < 40; ++i) text += "*Exclusive: { QPD_Copies NULL NULL NULL NULL Later NULL NULL }\n";
    text += "*Transact 1=Later: { {TwoCopies TwoCopies} }\n";
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\MODEL.QPD", text));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\MODEL.QPD");
    ASSERT_NE(tree, nullptr);
    const ModelFindings& found = tree->findings;
    const struct {
        ModelFindingKind kind;
        DWORD count;
        std::vector<std::string> first;
    } cases[] = {
        {kFindingDroppedStatement, 1, {"C:\\models\\MODEL.QPD line 9: Judge 1=A is dropped: its condition goes on"}},
        {kFindingForwardReference, 41,  // the Exclusives, and the Transact naming an Action
         {"C:\\models\\MODEL.QPD line 12: Exclusive", "C:\\models\\MODEL.QPD line 13: Exclusive",
          "C:\\models\\MODEL.QPD line 14: Exclusive"}},
        {kFindingDefaultWithoutOption, 2,
         {"C:\\models\\MODEL.QPD line 4: CloseUI", "C:\\models\\MODEL.QPD line 8: CloseUI"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found.count[c.kind], c.count) << c.kind << ": " << found.first[c.kind][0];
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(std::string(found.first[c.kind][i]).rfind(c.first[i], 0), 0u) << found.first[c.kind][i];
    }
    EXPECT_NE(std::string(found.first[kFindingDefaultWithoutOption][0]).find("QPD_qdmMediaType, which offers no option for its default"),
              std::string::npos)
        << found.first[kFindingDefaultWithoutOption][0];
    EXPECT_NE(std::string(found.first[kFindingDefaultWithoutOption][1]).find("QPD_OutputTrayID, whose default names none"),
              std::string::npos)
        << found.first[kFindingDefaultWithoutOption][1];
    EXPECT_NE(std::string(found.first[kFindingForwardReference][0]).find("names \"Later\""), std::string::npos);
    FreeModelParseTree(tree);
}

TEST_F(ModelDescriptions, EachShippedDescriptionIsReadWholeAndBuildsAnImage) {
    for (LineoModel model : kShippedModels) {
        const int number = static_cast<int>(model);
        const std::string text = ReadSource("models/QVL" + std::to_string(number) + ".QPD");
        ASSERT_FALSE(text.empty()) << number;
        EXPECT_EQ(text.rfind("*% ", 0), 0u) << number;  // opens with what the model offers
        DWORD line = 0, unresolved = 0;
        QvexResetDebugOutput();
        EXPECT_EQ(DroppedStatements(text, &line, &unresolved), 0u) << number << ": the first ends on line " << line;
        EXPECT_EQ(unresolved, 0u) << number << ": " << QvexDebugOutput();
        EXPECT_EQ(QvexDebugOutput(), "") << number << ": no finding of any kind";

        Open(model);
        ASSERT_NE(ctx_->modelImage, nullptr) << number;
        EXPECT_EQ(LoadModelImage(ctx_), ctx_->modelImage) << number;  // cached
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
    }
}

// The image each shipped description builds, byte for byte, by its size and its
// FNV-1a hash: a change to how descriptions are read must not change what they build.
// When a description or the image's layout changes on purpose, the failure names the
// figures to put here.
TEST_F(ModelDescriptions, EachShippedDescriptionBuildsTheSameImage) {
    struct Built {
        LineoModel model;
        DWORD size;
        ULONGLONG hash;
    };
    const Built kBuilt[] = {{LineoModel::Lineo410, 99648, 0x155f611d0a0ae532ull},
                            {LineoModel::Lineo520, 110364, 0x87c4ae5fa38e49d4ull},
                            {LineoModel::Lineo630, 129620, 0xbe65c5559b14eba6ull}};
    static_assert(std::size(kBuilt) == std::size(kShippedModels));
    for (const Built& built : kBuilt) {
        const int number = static_cast<int>(built.model);
        const std::string text = ReadSource("models/QVL" + std::to_string(number) + ".QPD");
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\MODEL.QPD", text));
        ModelImage* image = CompileModelImage(ParseModelDescription(u"C:\\models\\MODEL.QPD"));
        ASSERT_NE(image, nullptr) << number;
        const auto* bytes = reinterpret_cast<const unsigned char*>(image);
        const DWORD size = image->header.totalSize;
        ULONGLONG hash = 0xcbf29ce484222325ull;
        for (DWORD i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
        GlobalFree(image);
        char figures[64];
        std::snprintf(figures, sizeof(figures), "%lu, 0x%016llxull", static_cast<unsigned long>(size),
                      static_cast<unsigned long long>(hash));
        EXPECT_TRUE(size == built.size && hash == built.hash) << number << " now builds {" << figures << "}";
    }
}

TEST_F(ModelDescriptions, TheLineo630FeedsA6FromTheBypassOnlyAndDoesNotStapleIt) {
    Open(LineoModel::Lineo630);
    SetFieldValue(ctx_, kId_dmDefaultSource, kTray1);
    EXPECT_EQ(IsFieldValueAllowed(kId_dmPaperSize, kPaperA6, ctx_), kAnswerRefused);
    EXPECT_EQ(IsFieldValueAllowed(kId_dmPaperSize, kPaperA4, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_dmDefaultSource, kBypass);
    EXPECT_EQ(IsFieldValueAllowed(kId_dmPaperSize, kPaperA6, ctx_), kAnswerAllowed);

    // The staple position is checked while stapling is on, against the paper that
    // reaches the finisher: the output paper, here the document's own. Without a
    // finisher nothing staples, whatever the paper.
    SetFieldValue(ctx_, kId_qdmFuncSelectStaple, 1);
    SetFieldValue(ctx_, kId_qdmOutPaperSize, kOutPaperSameAsDocument);
    SetFieldValue(ctx_, kId_dmPaperSize, kPaperA4);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmStapleType, kStapleLeftTop, ctx_), kAnswerRefused);
    SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmStapleType, kStapleLeftTop, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_dmPaperSize, kPaperA6);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmStapleType, kStapleLeftTop, ctx_), kAnswerRefused);
}

// The printable area in dots at the entry's resolution (left, top, right, bottom) and
// the sheet: A4 is 4960 x 7016 dots at 600 dpi and twice that at 1200. The 410 and
// 520 keep 100 dots at 600 dpi and 236 at 1200 dpi from every edge, the 630 72 and
// 144 (print area 1, the standard one); the maximum print area (2) 48 and 96 on all
// three. The custom size and the user sizes keep the same margins.
TEST_F(ModelDescriptions, A4HasItsPrintableAreaInDotsAtBothResolutionsAndOrientations) {
    struct Margins {
        LineoModel model;
        LONG at600, at1200;
    } models[] = {{LineoModel::Lineo410, 100, 236}, {LineoModel::Lineo520, 100, 236}, {LineoModel::Lineo630, 72, 144}};
    constexpr DWORD kStandardArea = 1, kMaximumArea = 2;
    constexpr DWORD kOptionCustom = 13379, kOptionUserSize1 = 109, kOptionUserSize10 = 118;
    for (const Margins& m : models) {
        Open(m.model);
        for (DWORD area : {kStandardArea, kMaximumArea}) {
            SetFieldValue(ctx_, kId_qdmExtPrintArea, area);
            for (DWORD resolution : {600u, 1200u}) {
                const LONG scale = resolution / 600;
                const LONG margin = area == kMaximumArea ? 48 * scale : (resolution == 600 ? m.at600 : m.at1200);
                for (DWORD option : {kOptionCustom, kOptionUserSize1, kOptionUserSize10}) {
                    SetFieldValue(ctx_, kId_dmOrientation, 2);
                    SetFieldValue(ctx_, kId_qdmDstResolutionW, resolution);
                    LONG rect[4] = {};
                    LONG size[2] = {};
                    ASSERT_EQ(GetPaperPrintableArea(ctx_, rect, size, option), 1) << option << " " << resolution;
                    EXPECT_EQ(rect[0], margin) << option << " " << resolution << " area " << area;
                    EXPECT_EQ(rect[1], margin) << option << " " << resolution << " area " << area;
                }
                const LONG width = 4960 * scale, length = 7016 * scale;
                for (DWORD orientation : {1u, 2u}) {
                    SetFieldValue(ctx_, kId_dmOrientation, orientation);
                    SetFieldValue(ctx_, kId_qdmDstResolutionW, resolution);
                    const LONG across = orientation == 1 ? width : length, down = orientation == 1 ? length : width;
                    LONG rect[4] = {};
                    LONG size[2] = {};
                    ASSERT_EQ(GetPaperPrintableArea(ctx_, rect, size, kOptionA4), 1) << resolution;
                    EXPECT_EQ((std::vector<LONG>{rect[0], rect[1], rect[2], rect[3], size[0], size[1]}),
                              (std::vector<LONG>{margin, margin, across - margin, down - margin, across, down}))
                        << static_cast<int>(m.model) << " area " << area << " " << orientation << " " << resolution;
                }
            }
        }
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        FreeModelImageCache();
    }
}

TEST_F(ModelDescriptions, OnlyTheModelsWithTheLargeFinisherStaple) {
    struct {
        LineoModel model;
        bool staples;
        bool listsStaple;  // the option engine offers the staple positions
    } cases[] = {{LineoModel::Lineo410, false, false}, {LineoModel::Lineo630, true, true}};
    for (const auto& c : cases) {
        const int number = static_cast<int>(c.model);
        Open(c.model);
        SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
        SetFieldValue(ctx_, kId_qdmFuncSelectStaple, 1);
        SetFieldValue(ctx_, kId_dmPaperSize, kPaperA4);
        EXPECT_EQ(IsFieldValueAllowed(kId_qdmStapleType, kStapleLeftTop, ctx_) == kAnswerAllowed, c.staples) << number;

        char texts[1024] = {};
        DWORD needed = 0;
        EXPECT_EQ(ListOptionValueTexts(ctx_, kId_qdmStapleType, sizeof(texts), texts, &needed), 0) << number;
        bool listsLeftTop = false;
        for (const char* text = texts; needed != 0 && *text != 0; text += std::strlen(text) + 1)
            listsLeftTop = listsLeftTop || std::strcmp(text, "LEFTTOP") == 0;
        EXPECT_EQ(listsLeftTop, c.listsStaple) << number;
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        FreeModelImageCache();
    }
}

TEST_F(ModelDescriptions, EachModelCarriesItsFontsCopiesAndMemory) {
    struct {
        LineoModel model;
        DWORD cartridges;
        const char* memory;  // the memory text of the default
    } cases[] = {{LineoModel::Lineo410, 1, "512MB"}, {LineoModel::Lineo520, 2, "1024MB"}, {LineoModel::Lineo630, 2, "1024MB"}};
    for (const auto& c : cases) {
        const int number = static_cast<int>(c.model);
        Open(c.model);
        DWORD count = 0;
        BYTE* rows = GetDeviceFontList(ctx_, &count);
        EXPECT_EQ(count, 4u) << number;
        FreeGlobalBlock(rows);
        rows = GetFontCartridgeList(ctx_, &count);
        EXPECT_EQ(count, c.cartridges) << number;
        FreeGlobalBlock(rows);
        rows = GetFontSubstitutionDefaults(ctx_, &count);
        EXPECT_EQ(count, 3u) << number;
        FreeGlobalBlock(rows);

        // Copies, scale and margins convert through factors of 1.
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 1u) << number;
        char text[32] = {};
        EXPECT_EQ(FormatNodeValue(ctx_, kId_dmCopies, 0, kValueKindNumber, 12, sizeof(text), text), 3u) << number;
        EXPECT_STREQ(text, "12");
        EXPECT_EQ(ParseNodeValue(ctx_, kId_qdmScaleH, 0, kValueKindNumber, "150"), 150u) << number;
        EXPECT_NE(FormatNodeValue(ctx_, kId_qdmMarginOdd, 0, kValueKindNumber, 1200, sizeof(text), text), 0u) << number;

        const ULONGLONG memory = GetFieldValue(ctx_, kId_qdmPrinterMemory);
        EXPECT_EQ(FormatNodeValue(ctx_, kId_qdmPrinterMemory, 0, kValueKindList, memory, sizeof(text), text),
                  std::strlen(c.memory) + 1) << number;
        EXPECT_STREQ(text, c.memory);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        FreeModelImageCache();
    }
}

TEST_F(ModelDescriptions, JobsKeptAtThePrinterNeedAUserID) {
    Open(LineoModel::Lineo520);
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_qdmUserID), u"");
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmPrnMethod, kJobHold, ctx_), kAnswerRefused);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmPrnMethod, kJobProof, ctx_), kAnswerAllowed);  // asks, does not refuse
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmPrnMethod, kJobNormal, ctx_), kAnswerAllowed);

    // The rule's alert names the reason, and its transact falls back to a normal print.
    SetFieldValue(ctx_, kId_qdmPrnMethod, kJobHold);
    const ModelOffset item = FindItemNodeById(kId_qdmPrnMethod, ctx_);
    const MessageDefRow* message = FindMessageDef(ctx_, GetActiveAlertId(item, ctx_));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->name, "QPD_HoldUserIDNullMessage");
    RunItemTransact(item, ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnMethod), kJobNormal);

    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_qdmUserID), u"LINE5");
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmPrnMethod, kJobHold, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_qdmPrnMethod, kJobHold);
    EXPECT_EQ(GetActiveAlertId(item, ctx_), 0);
}

TEST_F(ModelDescriptions, OnlyTheLineo630FoldsWithItsFoldingUnitAndNotA6) {
    Open(LineoModel::Lineo630);
    SetFieldValue(ctx_, kId_qdmOutPaperSize, kOutPaperSameAsDocument);
    SetFieldValue(ctx_, kId_qdmFuncSelectFold, 1);
    SetFieldValue(ctx_, kId_dmPaperSize, kPaperA4);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmFoldType, kFoldHalf, ctx_), kAnswerRefused) << "folded without the unit";
    SetFieldValue(ctx_, kId_qdmOutputOption3TypeMultiFoldingUnit, 1);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmFoldType, kFoldHalf, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_dmDefaultSource, kBypass);
    SetFieldValue(ctx_, kId_dmPaperSize, kPaperA6);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmFoldType, kFoldHalf, ctx_), kAnswerRefused);
    DisposeSettingsContext(ctx_, kReleaseDestroy);
    ctx_ = nullptr;

    Open(LineoModel::Lineo520);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmFoldType, kFoldHalf, ctx_), kAnswerNoItem);
}

TEST_F(ModelDescriptions, TheLineo630KeepsABookletChoiceThroughTheDefaultsPassesAndAMerge) {
    Open(LineoModel::Lineo630);
    SetFieldValue(ctx_, kId_qdmOutputOptionTypeFinBF, 1);
    SetFieldValue(ctx_, kId_qdmOutPaperSize, kOutPaperSameAsDocument);
    SetFieldValue(ctx_, kId_qdmFuncSelectDuplex, 1);
    // The booklet maker binds A4 but not A6; plain duplex takes both.
    SetFieldValue(ctx_, kId_dmDefaultSource, kBypass);
    SetFieldValue(ctx_, kId_dmPaperSize, kPaperA6);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmDuplexType, kBookletLeft, ctx_), kAnswerRefused);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmDuplexType, kDuplexLeft, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_dmDefaultSource, kTray1);
    SetFieldValue(ctx_, kId_dmPaperSize, kPaperA4);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmDuplexType, kBookletLeft, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_dmOrientation, 2);  // landscape reads the value map's other half
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmDuplexType, kBookletLeft, ctx_), kAnswerAllowed);
    SetFieldValue(ctx_, kId_dmOrientation, 1);

    // The walks that end a defaults build and a merge leave the choice alone.
    SetFieldValue(ctx_, kId_qdmDuplexType, kBookletLeft);
    for (int pass : {1, 2}) {
        ApplyFieldDefaultTable(ctx_->settings, ctx_, pass);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDuplexType), kBookletLeft) << pass;
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectBooklet), 0u) << pass;
    }

    // The record the driver hands out with the choice, merged into a new context of
    // the printer.
    SyncDevmodeFromSettings(reinterpret_cast<DEVMODEW*>(ctx_->settings), ctx_, 2);
    std::vector<BYTE> record(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(record.data())->dmDuplex, 2);  // long edge
    DisposeSettingsContext(ctx_, kReleaseDestroy);
    ctx_ = nullptr;
    Reopen();
    SetFieldValue(ctx_, kId_qdmOutputOptionTypeFinBF, 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), 0u);
    ASSERT_EQ(ApplyCallerDevmode(ctx_, reinterpret_cast<const DEVMODEW*>(record.data()), 0x2220000A), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDuplexType), kBookletLeft);
}

// Every printer feeds its bypass tray as paper source 4 and has no third tray (2). What
// was stored while the descriptions fed the bypass tray as the third tray reads as the
// bypass tray: a settings file (loaded whole, and as a preset), a stored record and a
// user size naming source 2, and the bypass tray's paper and media kept in the third
// tray's stored values, which is where they are still stored. A program that asks for
// source 2 now is refused.
TEST_F(ModelDescriptions, WhatWasStoredForTheBypassTrayAsTheThirdTrayReadsAsTheBypassTray) {
    constexpr char16_t kFile[] = u"C:\\_qvex\\bypass.qst";
    constexpr DWORD kOldBypass = 2;
    constexpr DWORD kPaperA5 = 11;
    constexpr DWORD kMediaTransparency = 2, kMediaThick = 257;
    for (LineoModel model : kShippedModels) {
        SCOPED_TRACE(static_cast<int>(model));
        Open(model);
        EXPECT_EQ(IsFieldValueAllowed(kId_dmDefaultSource, kBypass, ctx_), kAnswerAllowed);
        EXPECT_EQ(IsFieldValueAllowed(kId_dmDefaultSource, kOldBypass, ctx_), kAnswerRefused);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmSourceOptionTypeManual), 1u) << "the bypass tray is the manual kind";

        // A settings file (a preset is one too) written with the bypass tray as 2.
        SetFieldValue(ctx_, kId_dmDefaultSource, kOldBypass);
        SetFieldValue(ctx_, kId_qdmPaperFreeSizeTray, kOldBypass);
        ASSERT_EQ(ExportSettingsFile(printer_, kFile, 0, ctx_), 1);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        Reopen();
        LoadSettingsFile(printer_, kFile, 0, ctx_);
        ASSERT_EQ(GetLastFileStatus(ctx_), 0) << "the file is taken";
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), kBypass);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPaperFreeSizeTray), kBypass);

        // The same file as a preset the user picks.
        SetFieldValue(ctx_, kId_dmDefaultSource, kTray1);
        AppendPresetListEntry(ctx_, kFile, u"Bypass tray", u"");
        ApplyPresetByIndex(ctx_, GetPresetCount(ctx_) - 1);
        ASSERT_EQ(GetLastFileStatus(ctx_), 0) << "the preset is taken";
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), kBypass) << "a preset load";

        // A record an application kept, merged into a new context.
        SetFieldValue(ctx_, kId_dmDefaultSource, kTray1);
        std::vector<BYTE> record(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
        reinterpret_cast<DEVMODEW*>(record.data())->dmDefaultSource = static_cast<SHORT>(kOldBypass);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        Reopen();
        ASSERT_EQ(ApplyCallerDevmode(ctx_, reinterpret_cast<const DEVMODEW*>(record.data()), 0x2220000A), 1);
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), kBypass);

        // A user size stored from the bypass tray as 2.
        SetFieldValue(ctx_, kId_wdmFreeSizeTray, kOldBypass);
        SaveFreeSize(ctx_, 0);
        SetFieldValue(ctx_, kId_wdmFreeSizeTray, kTray1);
        LoadFreeSize(ctx_, 0);
        EXPECT_EQ(GetFieldValue(ctx_, kId_wdmFreeSizeTray), kBypass);

        // The bypass tray's paper and media as stored before (A6 and transparencies in
        // the third tray's values), and as stored now (A5 and thick paper, in the same
        // values).
        SetFieldValue(ctx_, kId_qdmTray3Paper, kPaperA6);
        SetFieldValue(ctx_, kId_qdmTray3Media, kMediaTransparency);
        ASSERT_NE(SaveFieldToPrinterData(printer_, ctx_, FindFieldDescriptor(ctx_, kId_qdmTray3Paper)), 0);
        ASSERT_NE(SaveFieldToPrinterData(printer_, ctx_, FindFieldDescriptor(ctx_, kId_qdmTray3Media)), 0);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        Reopen();
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray28PaperManual), kPaperA6);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray28MediaManual), kMediaTransparency);
        SetFieldValue(ctx_, kId_qdmTray28PaperManual, kPaperA5);
        SetFieldValue(ctx_, kId_qdmTray28MediaManual, kMediaThick);
        ASSERT_EQ(SaveStoredFields(printer_, ctx_, 2, 0), 1);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        Reopen();
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray28PaperManual), kPaperA5);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray3Paper), kPaperA5);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray28MediaManual), kMediaThick);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray3Media), kMediaThick);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
    }
}

// The large-capacity tray is the vocabulary's tray 4 (256) on every printer; what was
// stored while the descriptions fed it as source 11 reads as that tray, from a
// settings file and from a record this driver wrote. Source 2 is the old bypass tray
// only in what this driver wrote: a record without this driver's private part (an
// application's, another driver's) that asks for 2 asks for a lower tray the printer
// lacks, and gets the model's default tray, while 11 is every program's large-capacity
// tray.
TEST_F(ModelDescriptions, OldTrayValuesReadAsTheirTraysOnlyWhereThisDriverStoredThem) {
    constexpr char16_t kFile[] = u"C:\\_qvex\\lct.qst";
    constexpr DWORD kOldBypass = 2, kOldLargeCapacity = 11, kLargeCapacity = 256;
    for (LineoModel model : kShippedModels) {
        SCOPED_TRACE(static_cast<int>(model));
        Open(model);
        // The printer has its large-capacity tray installed.
        SetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1, 1);
        ASSERT_NE(SaveFieldToPrinterData(printer_, ctx_, FindFieldDescriptor(ctx_, kId_qdmSourceOptionTypeLCT1)), 0);
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        Reopen();
        EXPECT_EQ(IsFieldValueAllowed(kId_dmDefaultSource, kLargeCapacity, ctx_), kAnswerAllowed);
        EXPECT_EQ(IsFieldValueAllowed(kId_dmDefaultSource, kOldLargeCapacity, ctx_), kAnswerRefused);

        SetFieldValue(ctx_, kId_dmDefaultSource, kOldLargeCapacity);
        SetFieldValue(ctx_, kId_qdmCoverInputTray, kOldLargeCapacity);
        ASSERT_EQ(ExportSettingsFile(printer_, kFile, 0, ctx_), 1);
        SetFieldValue(ctx_, kId_dmDefaultSource, kTray1);
        LoadSettingsFile(printer_, kFile, 0, ctx_);
        ASSERT_EQ(GetLastFileStatus(ctx_), 0);
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), kLargeCapacity) << "a settings file";
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmCoverInputTray), kLargeCapacity) << "a settings file";

        // Records handed in: this driver's own (with its private part), a program's
        // public part alone, and one with another driver's private part of the same size.
        SetFieldValue(ctx_, kId_dmDefaultSource, kTray1);
        const std::vector<BYTE> own(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
        std::vector<BYTE> publicOnly(own.begin(), own.begin() + sizeof(DEVMODEW));
        reinterpret_cast<DEVMODEW*>(publicOnly.data())->dmDriverExtra = 0;
        std::vector<BYTE> otherDriver(own.size(), 0);
        std::memcpy(otherDriver.data(), own.data(), sizeof(DEVMODEW));
        struct {
            const char* what;
            std::vector<BYTE> record;
            DWORD asked, expected;
        } cases[] = {
            {"own record, old bypass tray", own, kOldBypass, kBypass},
            {"own record, old large-capacity tray", own, kOldLargeCapacity, kLargeCapacity},
            {"a program's public part, lower tray", publicOnly, kOldBypass, kTray1},
            {"a program's public part, large-capacity tray", publicOnly, kOldLargeCapacity, kLargeCapacity},
            {"another driver's record, lower tray", otherDriver, kOldBypass, kTray1},
            {"a program's public part, bypass tray", publicOnly, kBypass, kBypass},
        };
        for (auto& c : cases) {
            auto* record = reinterpret_cast<DEVMODEW*>(c.record.data());
            record->dmDefaultSource = static_cast<SHORT>(c.asked);
            record->dmFields |= DM_DEFAULTSOURCE;
            DisposeSettingsContext(ctx_, kReleaseDestroy);
            Reopen();
            SetFieldValue(ctx_, kId_dmDefaultSource, kBypass);
            ASSERT_EQ(ApplyCallerDevmode(ctx_, record, 0x2220000A), 1) << c.what;
            EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), c.expected) << c.what;
        }
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
    }
}

TEST_F(ModelDescriptions, OlderSettingsRecordsAreConvertedInOneStep) {
    Open(LineoModel::Lineo630);
    EXPECT_EQ(RunDevmodeConversionSteps(330, 334, ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmConvertVersion), 334u);
}

}  // namespace
