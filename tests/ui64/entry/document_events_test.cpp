// Document events and the print-time query: what a document's start sends and
// shows, and how a job's paper is fitted to the printer's forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/printer_info.h"
#include "core/store/ini_files.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/printer_dc.h"
#include "platform/profile.h"
#include "platform/responder.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/support/context_fixture.h"
#include "tests/support/job_control_standin.h"
#include "ui64/entry/document_events.h"
#include "ui64/entry/entry_bodies.h"

namespace {

// Gives each test the printer's name and a job record, but no open context: the one used to fetch
// the settings is disposed of again in SetUp. Dialogs and printer escapes are not seen by a user
// or a device; the platform layer records them, and the tests read those records afterwards.
class DocumentEvents : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (HasFatalFailure()) return;
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
        ASSERT_NE(info, nullptr);
        name_ = info->pPrinterName;
        GlobalFree(info);
        // A job's record as an application hands it in: the printer's own settings.
        SettingsContext* ctx = Create();
        ASSERT_NE(ctx, nullptr);
        // The bytes are copied while the context is alive, as its settings are not to be used
        // after the dispose below.
        record_.assign(ctx->settings, ctx->settings + kSettingsRecordSize);
        DisposeSettingsContext(ctx, kReleaseDestroy);
    }
    DEVMODEW* Record() { return reinterpret_cast<DEVMODEW*>(record_.data()); }
    // The bits are stored with the printer, where the start of a document looks them up, so this
    // has to run before the event is sent.
    void SetPopups(DWORD bits) {
        ASSERT_EQ(SetPrinterDataW(printer_, u"UserCustomizePopup", REG_DWORD, reinterpret_cast<BYTE*>(&bits), 4),
                  DWORD(ERROR_SUCCESS));
    }
    // The template ids come back in the order the dialogs ran, which lets a test check the order
    // as well as the choice.
    std::vector<UINT> DialogsShown() {
        std::vector<UINT> ids;
        for (const auto& run : QvexModalRunsOf(QvexModalKind::Dialog)) ids.push_back(run.templateId);
        return ids;
    }

    std::u16string name_;
    std::vector<BYTE> record_;
};

TEST_F(DocumentEvents, EventsAnsweredByCode) {
    HDC dc = CreateDCW(nullptr, name_.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Codes with nothing to do differ in their answer, so the table pins each one. The last row,
    // 0x10006, is answered like 6, which fits a code of which only the low 16 bits count.
    struct {
        INT code;
        INT answer;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {6, 1}, {7, 0}, {8, 0}, {12, 0}, {13, 1}, {14, 0}, {0x10006, 1}};
    for (const auto& c : cases) EXPECT_EQ(DocumentEventBody(printer_, dc, c.code, 0, nullptr, 0, nullptr), c.answer) << c.code;
    EXPECT_TRUE(QvexPrinterEscapes().empty()) << "only a document's start sends the texts";
    // The start of a document sends the three text rows and their end row by escape 122.
    EXPECT_EQ(DocumentEventBody(printer_, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), 1);
    const std::vector<QvexPrinterEscape> escapes = QvexPrinterEscapes();
    // This has to be an ASSERT, since the lines after it index the first element.
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_EQ(escapes[0].escape, 122);
    EXPECT_EQ(escapes[0].input.size(), 2104u);
    EXPECT_TRUE(DialogsShown().empty()) << "no pop-ups without UserCustomizePopup";
    DeleteDC(dc);
}

TEST_F(DocumentEvents, StartOfDocumentShowsTheAskedPopupsAndStoresTheirValues) {
    InstallJobControlStandin();
    SetPopups(kPopupBillingCode | kPopupAuthentication);
    // The user takes the billing code as it is and logs in with a name: the
    // authentication pop-up takes no OK without one.
    auto logIn = [](HWND dialog) {
        SetDlgItemTextW(dialog, kIdc_POP_EDIT_USERNAME, u"Ann");
        QvexPressControl(dialog, IDOK);
    };
    // Answers are used in the order they are queued: plain OK goes to the billing code, which is
    // shown first, and the login to the authentication dialog after it.
    QvexAnswerDialog(IDOK);
    QvexAnswerWith(QvexModalKind::Dialog, logIn);
    HDC dc = CreateDCW(nullptr, name_.c_str(), nullptr, nullptr);
    EXPECT_EQ(DocumentEventBody(printer_, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), 1);
    DeleteDC(dc);
    EXPECT_EQ(DialogsShown(), (std::vector<UINT>{4042, 4043}));
    // The billing code (item 16) and the authentication's user and password (9, 10).
    const auto& written = JobControlStandin().itemsWritten;
    // Comparing sets leaves the order of the writes, and an item written twice, out of the
    // question; an item too many or too few still fails.
    EXPECT_EQ(std::set<DWORD>(written.begin(), written.end()), (std::set<DWORD>{9, 10, 16}));
    EXPECT_GE(JobControlStandin().closes, 1);

    // One bit asks for its dialog alone.
    QvexResetDialogArea();
    QvexAnswerWith(QvexModalKind::Dialog, logIn);
    // The bits are passed in directly here, so the value stored by SetPopups, which asks for both
    // dialogs, plays no part.
    EXPECT_EQ(ShowStartDocPopups(printer_, kPopupAuthentication), 1);
    EXPECT_EQ(DialogsShown(), (std::vector<UINT>{4043}));
}

TEST_F(DocumentEvents, PrintMethodsHeldAtThePrinterShowNoPopups) {
    WCHAR path[MAX_PATH] = {};
    // The 0 asks for a different file from the per-user one, and the print method is read from
    // there, under a section with the printer's name.
    ASSERT_EQ(GetIniFileNameForPrinter(path, nullptr, 0, printer_), 1);
    struct {
        const char16_t* method;
        // This number serves twice: it is the answer expected from the call and the count of
        // dialogs that must have run. An empty method counts as an ordinary one and shows the
        // pop-up, like method 1.
        int ran;
    } cases[] = {{u"7", 0}, {u"51", 0}, {u"1", 1}, {u"", 1}};
    for (const auto& c : cases) {
        QvexResetDialogArea();
        ASSERT_TRUE(WritePrivateProfileStringW(name_.c_str(), u"PrnMethod", c.method, path));
        EXPECT_EQ(ShowStartDocPopups(printer_, kPopupBillingCode), c.ran);
        EXPECT_EQ(DialogsShown().size(), size_t(c.ran));
    }
}

TEST_F(DocumentEvents, PrintTimeQueryFitsTheJobsPaperToAForm) {
    EXPECT_FALSE(QueryPrintBody(nullptr));
    // Everything but the printer is empty, and a null record is not an error, whereas a null
    // structure is.
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer_, nullptr, nullptr, 0, 0};
    EXPECT_TRUE(QueryPrintBody(&info)) << "no record: nothing to check";

    // 210.0 x 297.5 mm lies within a millimetre of A4.
    DEVMODEW* record = Record();
    // The index and the name are switched off, so the match has to rest on width and length alone.
    record->dmFields = (record->dmFields & ~DWORD(DM_PAPERSIZE | DM_FORMNAME)) | DM_PAPERWIDTH | DM_PAPERLENGTH;
    record->dmPaperWidth = 2100;
    // Lengths are in tenths of a millimetre. A4 is 2100 by 2970, so this paper is 5 tenths too
    // long, near enough to be matched; the query then writes the form's own length back, 2970 for
    // 2975.
    record->dmPaperLength = 2975;
    // 256 is the value Windows gives to a user-defined paper, so the 9 seen afterwards must come
    // from the match.
    record->dmPaperSize = 256;
    info.pDevMode = record;
    EXPECT_TRUE(QueryPrintBody(&info));
    EXPECT_EQ(record->dmPaperSize, 9);
    EXPECT_EQ(record->dmPaperLength, 2970);
    EXPECT_EQ(std::u16string(record->dmFormName), u"A4");
    EXPECT_NE(record->dmFields & DM_FORMNAME, 0u);
}

TEST_F(DocumentEvents, FormMatchByIndexNameOrSize) {
    FORM_INFO_1W form{};
    WCHAR formName[CCHFORMNAME];
    // The rows fix the order in which the ways to match are tried. An index wins over a name, so
    // index 1 with "Legal" ends as Letter, with the name rewritten. A size needs both sides: width
    // 0 with length 2970 is passed over and index 8 gives A3. Rows that find no form must leave
    // index and name as they were.
    struct {
        const char* what;
        DWORD fields;
        SHORT paper, width, length;
        const char16_t* name;
        int outcome;
        SHORT paperAfter;
        const char16_t* nameAfter;
    } cases[] = {
        {"index", DM_PAPERSIZE, 11, 0, 0, u"", kFormMatched, 11, u"A5"},
        {"index beyond the forms", DM_PAPERSIZE, 200, 0, 0, u"keep", kFormNotFound, 200, u"keep"},
        {"index 0", DM_PAPERSIZE, 0, 0, 0, u"keep", kFormNotFound, 0, u"keep"},
        {"name", DM_FORMNAME, 0, 0, 0, u"Legal", kFormMatched, 5, u"Legal"},
        {"name in another case", DM_FORMNAME, 0, 0, 0, u"legal", kFormNotFound, 0, u"legal"},
        {"index before name", DM_PAPERSIZE | DM_FORMNAME, 1, 0, 0, u"Legal", kFormMatched, 1, u"Letter"},
        {"size without a form", DM_PAPERWIDTH | DM_PAPERLENGTH, 256, 1234, 2345, u"keep", kFormCustomSize, 256, u"keep"},
        {"size of zero falls to the index", DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE, 8, 0, 2970, u"", kFormMatched, 8,
         u"A3"},
    };
    for (const auto& c : cases) {
        DEVMODEW* record = Record();
        record->dmFields = c.fields;
        record->dmPaperSize = c.paper;
        record->dmPaperWidth = c.width;
        record->dmPaperLength = c.length;
        // The copy below leaves out the terminator, so the zeros written here end the name and
        // also remove the one from the previous row.
        std::memset(record->dmFormName, 0, sizeof record->dmFormName);
        std::memcpy(record->dmFormName, c.name, std::char_traits<char16_t>::length(c.name) * 2);
        EXPECT_EQ(MatchDevmodeFormToForms(printer_, record, &form, formName), c.outcome) << c.what;
        EXPECT_EQ(record->dmPaperSize, c.paperAfter) << c.what;
        EXPECT_EQ(std::u16string(record->dmFormName), c.nameAfter) << c.what;
    }
    // A record of an old public layout, too short for a form name, stays as it is.
    DEVMODEW* record = Record();
    // In a DEVMODEW the form name takes up bytes 102 to 165, so a public part of 156 bytes ends
    // inside it.
    record->dmSize = 156;
    std::memcpy(record->dmFormName, u"keep", 10);
    record->dmFields = DM_PAPERSIZE;
    // Index 9 would match A4 in a full-size record; the short dmSize alone makes this one fail.
    record->dmPaperSize = 9;
    EXPECT_EQ(MatchDevmodeFormToForms(printer_, record, &form, formName), kFormNotFound);
    EXPECT_EQ(std::u16string(record->dmFormName), u"keep");
    // The full size is put back, as the same record is used for the next case.
    record->dmSize = 220;
    // A custom size comes back as a form of that size with no name.
    record->dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
    record->dmPaperWidth = 1234;
    record->dmPaperLength = 2345;
    ASSERT_EQ(MatchDevmodeFormToForms(printer_, record, &form, formName), kFormCustomSize);
    EXPECT_EQ(form.Flags, DWORD(FORM_USER));
    // The record counts tenths of a millimetre and a form thousandths, so 1234 becomes 123400 and
    // the length 2345 becomes 234500.
    EXPECT_EQ(form.Size.cx, 123400);
    EXPECT_EQ(form.ImageableArea.bottom, 234500);
    // The form holds no name of its own but points into the caller's buffer, so that buffer has to
    // live as long as the form is used.
    EXPECT_EQ(form.pName, formName);
    EXPECT_EQ(formName[0], 0);
}

TEST_F(DocumentEvents, LongFormNamesKeepTheRecordsFieldTerminated) {
    // An administrator's form whose name fills more than the record's field.
    std::u16string longName(40, u'W');
    // 333300 thousandths of a millimetre equal the 3333 tenths put into the record below, so the
    // form can be found by its size.
    FORM_INFO_1W added{FORM_USER, longName.data(), SIZEL{333300, 444400}, RECTL{0, 0, 333300, 444400}};
    // The identity is changed before AddFormW, since adding a form is something for an
    // administrator.
    QvexSetIdentity(true, u"admin");
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&added)));
    DEVMODEW* record = Record();
    // The field is filled to its last character, so a terminator found afterwards was written by
    // the match and not left over.
    std::fill(std::begin(record->dmFormName), std::end(record->dmFormName), u'x');
    record->dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
    record->dmPaperWidth = 3333;
    record->dmPaperLength = 4444;
    FORM_INFO_1W form{};
    WCHAR formName[CCHFORMNAME];
    ASSERT_EQ(MatchDevmodeFormToForms(printer_, record, &form, formName), kFormMatched);
    EXPECT_EQ(record->dmPaperSize, 119);
    // The field has room for 32 characters. Of the 40 in the name 31 are kept, and the last place
    // goes to the terminator; the caller's formName buffer is cut in the same way.
    EXPECT_EQ(std::u16string(record->dmFormName), std::u16string(31, u'W'));
    EXPECT_EQ(record->dmFormName[31], 0);
    EXPECT_EQ(std::u16string(formName), std::u16string(31, u'W'));
    // A record naming the form in its whole field, without a terminator, finds it.
    record->dmFields = DM_FORMNAME;
    // 32 characters fill the field exactly. The search has to stop at the end of the field, as
    // reading on to a terminator would run into the members behind it and spoil the comparison.
    std::u16string exact(32, u'V');
    FORM_INFO_1W fills{FORM_USER, exact.data(), SIZEL{100000, 100000}, RECTL{0, 0, 100000, 100000}};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&fills)));
    std::fill(std::begin(record->dmFormName), std::end(record->dmFormName), u'V');
    EXPECT_EQ(MatchDevmodeFormToForms(printer_, record, &form, formName), kFormMatched);
    // The second added form takes the index after the first one's 119.
    EXPECT_EQ(record->dmPaperSize, 120);
}

}  // namespace
