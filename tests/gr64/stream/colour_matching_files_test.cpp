// The colour-matching data file a command names: by model group, object and the
// job's colour settings, or a user's own profile; no colour machine names none.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/companion_tables.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/paths.h"
#include "gr64/stream/colour_matching_files.h"
#include "gr64/stream/command_templates.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "core/store/ini_files.h"
#include "tests/support/own_model_fixture.h"

namespace {

// Runs SelectColourMatchingFile on a hand-built command for the odd margin setting and compares
// the text it writes. The fixture swaps the context's model record for a private copy, so each
// case can name another machine id. A test first stores the colour settings, then Select fills in
// the handler kind, model and object and calls the handler twice, once to measure and once to
// write. The expected text is the setting's own command line with a file in the driver folder, or
// with the user's path, in place of the number.
class ColourMatchingFileTest : public OwnModelContextTest {
protected:
    std::string ModelText() override { return ReadSourceFile("tests/fixtures/commands/command_templates.qpd"); }

    void SetUp() override {
        OwnModelContextTest::SetUp();
        if (HasFatalFailure()) return;
        // Only the pointer in the context changes: Select then writes machine ids into record_,
        // and the record the fixture loaded keeps its own.
        saved_ = ctx_->modelRecord;
        record_ = *saved_;
        ctx_->modelRecord = &record_;
        Set(kId_qdmMachineTypeColor, 1);
    }
    void TearDown() override {
        // Either pointer is null when the base set-up failed. The original record goes back before
        // the base tears down, so the context never outlives the copy it points to.
        if (ctx_ != nullptr && saved_ != nullptr) ctx_->modelRecord = saved_;
        OwnModelContextTest::TearDown();
    }

    // The text the margin setting's command writes when it carries handler `kind`, on
    // model `model` for object `object`; "<not handled>" when the handler declines.
    std::string Select(ULONGLONG kind, WORD model, SHORT object) {
        record_.slots[kSlotMachineId].number = model;
        SettingCommand s{};
        s.ctx = ctx_;
        s.field = FindFieldDescriptor(ctx_, kId_qdmMarginOdd);
        // This writes through to the descriptor of the context, so the kind stays until the next
        // call sets it again.
        s.field->valueKind = kind;
        s.item = FindItemNodeById(kId_qdmMarginOdd, ctx_);
        EXPECT_TRUE(ReadItemNode(ctx_, s.item, &s.node));
        // The object number travels in the node's sharing key, which overwrites the key just read
        // from the model.
        s.node.sharingKey = object;
        CommandOutput size{nullptr, 0, 0};
        // With no buffer and capacity 0 the handler only advances position, which is then the
        // length to allocate.
        if (SelectColourMatchingFile(&size, &s) != 1) return "<not handled>";
        std::string text(size.position + 1, '\0');
        CommandOutput write{text.data(), static_cast<int>(size.position), 0};
        SelectColourMatchingFile(&write, &s);
        text.resize(size.position);
        return text;
    }
    std::string InDriverFolder(const char* file) {
        char directory[261] = {};
        // The zeroed buffer is one byte longer than the limit passed, so the folder text ends in a
        // zero even at 260 bytes.
        WideToAnsi(directory, GetDriverDirectory(ctx_), 260);
        return std::string("@PJL SET MARGIN=") + directory + file + "\r\n";
    }

    ModelRecord* saved_ = nullptr;
    ModelRecord record_{};
};

TEST_F(ColourMatchingFileTest, FileFollowsModelObjectAndColourSettings) {
    enum : SHORT { kText = 0, kLine = 1, kImage = 3 };
    const struct {
        ULONGLONG kind;
        WORD model;
        SHORT object;
        // In the rows with adjust 1, mode is 0 and the selection sits in perObject: 130 on model
        // 137 for a line gives ZQ82C151.qcm.
        ULONGLONG adjust, mode, media, perObject;
        const char* file;  // null: nothing written
    } cases[] = {
        {101, 130, kText, 0, 1, 2, 0, "ZQ80C153.qcm"},
        {101, 131, kText, 0, 5, 0, 0, "ZQ81C152.qcm"},
        {101, 139, kImage, 0, 128, 0, 0, "ZQ83C152.qcm"},
        {101, 139, kText, 0, 128, 2, 0, "ZQ83C153.qcm"},
        {101, 141, kText, 0, 131, 0, 0, nullptr},
        {101, 137, kLine, 1, 0, 0, 130, "ZQ82C151.qcm"},
        {101, 160, kText, 0, 1, 0, 0, "ZQ8EC151.qcm"},
        {101, 160, kText, 0, 2, 0, 0, nullptr},   // no file for this value: the folder alone is none
        {101, 121, kImage, 0, 1, 0, 0, "ZQ99C152.qcm"},
        {101, 121, kText, 0, 0, 0, 0, nullptr},
        {102, 160, kText, 0, 130, 0, 0, "ZQ8EC153.qcm"},
        {102, 160, kImage, 0, 128, 0, 0, "ZQ8EC152.qcm"},
        {102, 160, kText, 0, 37, 0, 0, "ZQ8EC15B.qcm"},
        {102, 143, kLine, 0, 128, 0, 0, "ZQ85C151.qcm"},
        {102, 143, kText, 1, 0, 0, 32, "ZQ85C15H.qcm"},
        {102, 121, kText, 0, 6, 0, 0, "ZQ99C153.qcm"},
        {102, 181, kText, 0, 3, 0, 0, "ZQ94C050.dat"},
        {102, 160, kLine, 0, 131, 0, 0, nullptr},
    };
    // The context keeps its values from row to row, so every setting a row depends on is stored
    // again, zeros included.
    for (const auto& c : cases) {
        Set(kId_qdmAdjustMode, c.adjust);
        Set(kId_qdmColorMatchingMode, c.mode);
        Set(kId_qdmMediaType, c.media);
        Set(kId_wdmColorMatchingText, c.perObject);
        Set(kId_wdmColorMatchingLine, c.perObject);
        Set(kId_wdmColorMatchingImage, c.perObject);
        // A null file expects empty text, which differs from "<not handled>": the handler answered
        // 1 and wrote nothing, not even the command's prefix.
        EXPECT_EQ(Select(c.kind, c.model, c.object), c.file != nullptr ? InDriverFolder(c.file) : "")
            << c.kind << " model " << c.model << " object " << c.object << " mode " << c.mode;
    }
}

TEST_F(ColourMatchingFileTest, NoColourMachineNamesNothingAndOtherKindsAreNotHandled) {
    Set(kId_qdmColorMatchingMode, 1);
    // With the machine type at 0 both kinds still answer 1, so the command counts as handled and
    // merely stays empty.
    Set(kId_qdmMachineTypeColor, 0);
    EXPECT_EQ(Select(101, 130, 0), "");
    EXPECT_EQ(Select(102, 160, 0), "");
    Set(kId_qdmMachineTypeColor, 1);
    EXPECT_EQ(Select(4, 130, 0), "<not handled>");
    EXPECT_EQ(Select(103, 130, 0), "<not handled>");
}

TEST_F(ColourMatchingFileTest, UserProfileIsNamedByItsStoredPath) {
    // The user INI lives in the shared data folder; a long text setting stands for the
    // profile path item, which no catalogue setting is bound to.
    CreateDirectoryW(u"C:\\_qvex", nullptr);
    FieldDescriptor* path = FindFieldDescriptor(ctx_, kId_wdmOvlPath);
    // Giving this field the symbol key of the profile path item makes a lookup by that key end at
    // a field that can hold a long path.
    path->symbolKey = FindSymbolByName("QPD_IDC_CMM_EDIT_FILE")->symbolKey;
    SetCmmCount(ctx_, 8);
    Set(kId_qdmColorMatchingMode, 205);
    // The section name is built from this index, so a negative one has to stop the test before the
    // INI file is written.
    const int index = GetCmmProfileIndexOfItem(ctx_, kId_qdmColorMatchingMode);
    ASSERT_GE(index, 0) << GetCmmCount(ctx_) << " " << Get(kId_qdmColorMatchingMode);
    WCHAR section[64];
    FormatCmmSection(ctx_, section, 64, index);
    ASSERT_TRUE(WritePrivateProfileStringW(section, u"wdmColorProfilePath", u"D:\\Profiles\\mine.icc",
                                           GetUserIniPath(ctx_)));
    // The stored path is used whole, without the driver folder in front of it.
    EXPECT_EQ(Select(102, 160, 0), "@PJL SET MARGIN=D:\\Profiles\\mine.icc\r\n");
}

}  // namespace
