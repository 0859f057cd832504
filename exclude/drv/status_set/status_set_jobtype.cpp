// Set handlers of the job type with its texts (user ID, passwords, owner, document
// and file names, overlay) and of the user ID alone. The texts are checked by the
// job type's rules, written into the settings and handed to the job-control library,
// which keeps them beyond the handle.

#include "exclude/drv/status_set/status_set_jobtype.h"

#include <cstring>

#include "core/model/model_values.h"
#include "core/model/value_check.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/job_control_item_names.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/api_job_control.h"
#include "exclude/drv/support/offer_tests.h"

namespace {
// Moves a job type and its texts from a print-method record into the settings, and refuses the
// record when one of its tests fails. In SetPrintMethod the record's version narrows the flags,
// the flags say which texts count, and the type chooses the tests and later the writes. A text
// without its flag is not written; for some types the value already held is tested in its place.
// The writing steps rely on the tests having passed and do not repeat them. SetUserId takes the ID
// alone and judges it against the job type already set.
constexpr DWORD kStoredPrintAlert = 10075;
constexpr size_t kUserIdSize = sizeof(StatusPrintMethodRecord::userId);
constexpr size_t kShortPasswordSize = sizeof(StatusPrintMethodRecord::jobPassword);
constexpr size_t kLongPasswordSize = sizeof(StatusPrintMethodRecord::longJobPassword);
constexpr size_t kNameSize = sizeof(StatusPrintMethodRecord::ownerName);
constexpr size_t kMergeNameSize = sizeof(StatusPrintMethodRecord::mergeFileName);
constexpr size_t kOverlayPathSize = sizeof(StatusPrintMethodRecord::overlayPath);

// The record's texts, each cut at its field's end.
struct JobTexts {
    // Each array is one byte longer than its record field, so a text that fills the field
    // completely still has room for its terminator.
    char userId[kUserIdSize + 1];
    char jobPassword[kShortPasswordSize + 1];
    char storedPassword[kShortPasswordSize + 1];
    char ownerName[kNameSize + 1];
    char documentName[kNameSize + 1];
    char mergeFileName[kMergeNameSize + 1];
    char overlayPath[kOverlayPathSize + 1];
    char longJobPassword[kLongPasswordSize + 1];
    char longStoredPassword[kLongPasswordSize + 1];
};

void ReadTexts(const void* record, DWORD flags, JobTexts* t) {
    // Texts that are not read below stay empty strings, so the tests can look at them without
    // knowing the record's version.
    std::memset(t, 0, sizeof(*t));
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, userId), kUserIdSize, t->userId);
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, jobPassword), kShortPasswordSize, t->jobPassword);
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, storedPassword), kShortPasswordSize, t->storedPassword);
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, ownerName), kNameSize, t->ownerName);
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, documentName), kNameSize, t->documentName);
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, mergeFileName), kMergeNameSize, t->mergeFileName);
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, overlayPath), kOverlayPathSize, t->overlayPath);
    // The later fields lie beyond a first-layout record: read only where the
    // record's version let a flag name them.
    if ((flags & 0x1FFF80) != 0) {
        CopyRecordText(record, offsetof(StatusPrintMethodRecord, longJobPassword), kLongPasswordSize, t->longJobPassword);
        CopyRecordText(record, offsetof(StatusPrintMethodRecord, longStoredPassword), kLongPasswordSize,
                       t->longStoredPassword);
    }
}

size_t Length(const char* text) { return std::strlen(text); }
bool IsEmpty(const char* text) { return text[0] == 0; }
bool HasQuote(const char* text) { return ContainsByteDbcs(text, '"') != 0; }
bool IsDigits(const char* text) { return IsDigitString(text) != 0; }
// Both bounds are included, and the length is in bytes, not characters.
bool LengthIn(const char* text, size_t low, size_t high) { return Length(text) >= low && Length(text) <= high; }

// The number of characters of text setting `id`, read in its own width.
size_t SettingTextLength(SettingsContext* ctx, WORD id) {
    // A setting without a descriptor, or whose text cannot be fetched, counts as length 0, which
    // callers treat as not present.
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return 0;
    WCHAR text[1100] = {};
    if (GetFieldText(ctx, field, text) == nullptr) return 0;
    size_t n = 0;
    while (n < 1099 && text[n] != 0) ++n;
    return n;
}

// The user ID the job-control library holds for the printer.
bool LibraryUserIdPresent(SettingsContext* ctx) {
    // The item must be imported before the setting is read, or the length would describe whatever
    // the settings held earlier.
    ImportApiJobControlItems(ctx, kJobMask_UserID);
    return SettingTextLength(ctx, kId_qdmUserID) != 0;
}

// The user-ID rule of the locked and sample job types.
bool PassesUserIdRule(SettingsContext* ctx, DWORD flags, const JobTexts& t) {
    // With the flag set, the record's own ID decides and must not be empty; the held one is not a
    // fallback for a bad ID. Without the flag, it is enough that an ID is already held.
    if (flags & kPrintMethodUserId) return !IsEmpty(t.userId) && IsAlphanumericText(t.userId);
    return LibraryUserIdPresent(ctx);
}

// A stored password: empty, or 4 to 8 digits, and at most `limit` digits.
bool IsStoredPassword(const char* text, size_t low, size_t limit) {
    // With bounds 4 and 8, an empty text and "12345" pass while "123" fails; with bounds 4 and 4,
    // "12345" fails too.
    return IsEmpty(text) || (LengthIn(text, low, limit) && IsDigits(text));
}

// Types 0-7: every test of the type is made, and then the handler decides.
bool PassesFirstTypes(SettingsContext* ctx, DWORD type, DWORD flags, DWORD passwordLength, const JobTexts& t) {
    // Only a reported length of 4 limits long passwords to 4 digits; any other length allows up to
    // 8.
    const size_t longLimit = passwordLength == 4 ? 4 : 8;
    bool ok = true;
    switch (type) {
        case kVal_PrnMethod_NormalPrint:
            // A normal print does not need an ID, so the text is tested only when the record
            // brings one.
            if (flags & kPrintMethodUserId) ok = ok && IsAlphanumericText(t.userId);
            return ok;
        case kVal_PrnMethod_ProofPrint:
            ok = PassesUserIdRule(ctx, flags, t);
            // The short password must have exactly 4 digits, the long one 4 up to the limit. The
            // long flag is looked at only when the short one is not set.
            if (flags & kPrintMethodJobPassword) {
                ok = ok && Length(t.jobPassword) == 4 && IsDigits(t.jobPassword);
            } else if (flags & kPrintMethodLongJobPassword) {
                ok = ok && LengthIn(t.longJobPassword, 4, longLimit) && IsDigits(t.longJobPassword);
            } else {
                // With no password in the record, the held one is imported and must be at least 4
                // characters long.
                ImportApiJobControlItems(ctx, kJobMask_JOBPassword);
                ok = SettingTextLength(ctx, kId_qdmJOBPassword) > 3 && ok;
            }
            return ok;
        case kVal_PrnMethod_2:
            return PassesUserIdRule(ctx, flags, t);
        case kVal_PrnMethod_3:
            if (flags & kPrintMethodUserId) ok = ok && IsAlphanumericText(t.userId);
            // Unlike the proof print's password, this one may be empty or left out altogether.
            if (flags & kPrintMethodStoredPassword) {
                ok = ok && IsStoredPassword(t.storedPassword, 4, 4);
            } else if (flags & kPrintMethodLongStoredPassword) {
                ok = ok && IsStoredPassword(t.longStoredPassword, 4, longLimit);
            }
            if (flags & kPrintMethodOwnerName) ok = ok && !HasQuote(t.ownerName);
            if (flags & kPrintMethodDocumentName) ok = ok && !HasQuote(t.documentName);
            return ok;
        case kVal_PrnMethod_5:
            // Without a file name in the record, the type is accepted and the name already set
            // stays.
            return (flags & kPrintMethodMergeFileName) == 0 || IsValidFileNameText(t.mergeFileName) != 0;
        case kVal_PrnMethod_7:
            // This type cannot be combined with the watermark function, whatever path the record
            // gives.
            if (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0) return false;
            if (flags & kPrintMethodOverlayPath) return !IsEmpty(t.overlayPath) && IsOverlayFilePath(t.overlayPath);
            // Without a path in the record, one must already be set.
            return SettingTextLength(ctx, kId_wdmOvlPath) != 0;
        // A type in this range without a case of its own is refused, even if the model's value
        // check let it through.
        default:
            return false;
    }
}

// The flags of hold (8), save (9) and print-and-save (10).
DWORD DocumentNameFlag(DWORD type) {
    // Whatever is neither hold nor save gets the print-and-save flag, so this gives a sensible
    // answer only for types 8 to 10.
    return type == kVal_PrnMethod_HeldPrint   ? kPrintMethodHoldDocumentName
           : type == kVal_PrnMethod_Store ? kPrintMethodSaveDocumentName
                                      : kPrintMethodPrintSaveDocumentName;
}
// Hold has no password flag and would be given the print-and-save one; callers must therefore rule
// hold out first.
DWORD PasswordFlag(DWORD type) {
    return type == kVal_PrnMethod_Store ? kPrintMethodSavePassword : kPrintMethodPrintSavePassword;
}

// Whether the shared printer-data choice is asked of a save job: only while the
// setting is selectable, that is neither disabled nor restricted by the rules.
bool TakesSharedData(SettingsContext* ctx, DWORD type, DWORD flags) {
    // For a hold job the answer is no, even when the record sets the flag.
    return type != kVal_PrnMethod_HeldPrint && (flags & kPrintMethodSharedPrnData) &&
           IsSettingSelectable(ctx, kId_qdmSharedPrnData, 0, kOfferNotDisabled | kOfferNotRestricted) != 0;
}

// Types 8-10: the tests run in order and the first that fails ends the handler.
bool PassesKeepTypes(SettingsContext* ctx, DWORD type, DWORD flags, const void* record, const JobTexts& t) {
    // Types 8 to 10 need an ID, either from the record or already held. Only wrong characters set
    // an error code here; a missing ID is refused without one.
    if (flags & kPrintMethodUserId) {
        if (IsEmpty(t.userId)) return false;
        if (!IsAlphanumericText(t.userId)) {
            SetApiLastError(ctx, kApiErrorBadCharacters);
            return false;
        }
    } else if (!LibraryUserIdPresent(ctx)) {
        return false;
    }
    if ((flags & DocumentNameFlag(type)) && HasQuote(t.documentName)) {
        SetApiLastError(ctx, kApiErrorBadCharacters);
        return false;
    }
    if (type != kVal_PrnMethod_HeldPrint && (flags & PasswordFlag(type))) {
        // Length is tested before content: "123" is refused with no error code set here, while
        // "12a4" passes the length test and is then refused as bad characters.
        if (!IsEmpty(t.longStoredPassword) && !LengthIn(t.longStoredPassword, 4, 8)) return false;
        if (!IsDigits(t.longStoredPassword)) {
            SetApiLastError(ctx, kApiErrorBadCharacters);
            return false;
        }
    }
    // The record's value is checked only when the choice applies, so a value that would be ignored
    // cannot cause a refusal.
    if (TakesSharedData(ctx, type, flags) &&
        !ValuePasses(ctx, kId_qdmSharedPrnData, ReadLe32(record, offsetof(StatusPrintMethodRecord, sharedPrnData))))
        return false;
    return true;
}

// Stored print on a custom output paper, where the model's alert for the job type
// says it cannot be kept.
bool IsStoredPrintOnCustomPaper(SettingsContext* ctx) {
    DWORD paper = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    // An output size of "same" stands for the input paper, so that size is the one to test.
    if (paper == kVal_SAME) paper = static_cast<DWORD>(GetFieldValue(ctx, kId_dmPaperSize));
    // The alert is asked for only once the paper is known to be custom; other papers pass at once.
    return IsCustomPaperCode(paper, ctx) != 0 &&
           SelectsAlertMessage(ctx, kId_qdmPrnMethod, kStoredPrintAlert, kVal_PrnMethod_3, 1) == 1;
}


// Writes `text` into setting `id` and hands it on as job-control item `itemBit`, when
// the record's flags hold `flag`.
void ApplyHandedText(SettingsContext* ctx, DWORD flags, DWORD flag, WORD id, const char* text, DWORD itemBit) {
    // A missing flag leaves both the setting and the library's item alone, which is how a record
    // changes some texts and keeps others.
    if ((flags & flag) == 0) return;
    WriteSettingText(ctx, id, text);
    // The export gets only the item's bit, not the text, so the setting must be written first.
    ExportApiJobControlItem(ctx, itemBit);
}

// Writes the user ID of flag 0x1 and hands it on.
void ApplyUserId(SettingsContext* ctx, DWORD flags, const JobTexts& t) {
    ApplyHandedText(ctx, flags, kPrintMethodUserId, kId_qdmUserID, t.userId, kJobMask_UserID);
}

// Writes just the texts that belong to the chosen type; a flag meant for another type has no
// effect. The path and the shared-data answer are passed in, because the caller settled both
// before the first write.
void ApplyByType(SettingsContext* ctx, DWORD type, DWORD flags, const void* record, const JobTexts& t,
                 const char* overlayPath, bool sharedData) {
    switch (type) {
        case kVal_PrnMethod_NormalPrint:
        case kVal_PrnMethod_2:
            ApplyUserId(ctx, flags, t);
            break;
        case kVal_PrnMethod_ProofPrint:
            ApplyUserId(ctx, flags, t);
            ApplyHandedText(ctx, flags, kPrintMethodJobPassword, kId_qdmJOBPassword, t.jobPassword, kJobMask_JOBPassword);
            ApplyHandedText(ctx, flags, kPrintMethodLongJobPassword, kId_qdmJOBPassword, t.longJobPassword,
                            kJobMask_JOBPassword);
            break;
        case kVal_PrnMethod_3:
            ApplyUserId(ctx, flags, t);
            ApplyHandedText(ctx, flags, kPrintMethodStoredPassword, kId_qdmStoredPassword, t.storedPassword,
                            kJobMask_StoredPassword);
            ApplyHandedText(ctx, flags, kPrintMethodOwnerName, kId_qdmOwnerName, t.ownerName, kJobMask_OwnerName);
            ApplyHandedText(ctx, flags, kPrintMethodDocumentName, kId_qdmDocumentName, t.documentName,
                            kJobMask_DocumentName);
            ApplyHandedText(ctx, flags, kPrintMethodLongStoredPassword, kId_qdmStoredPassword, t.longStoredPassword,
                            kJobMask_StoredPassword);
            break;
        case kVal_PrnMethod_5:
            // The merge file name goes into the setting only and is not handed on as a job-control
            // item.
            if (flags & kPrintMethodMergeFileName) WriteSettingText(ctx, kId_qdmMergeFileName, t.mergeFileName);
            break;
        case kVal_PrnMethod_7:
            if (flags & kPrintMethodOverlayPath) {
                // Takes the path that the probe returned, not the text as it stood in the record.
                WriteSettingText(ctx, kId_wdmOvlPath, overlayPath);
                SaveToUserIni(ctx, kId_wdmOvlPath, false);
            }
            break;
        case kVal_PrnMethod_HeldPrint:
            ApplyUserId(ctx, flags, t);
            // Here, as for the save types, the document name stays in the settings, while
            // kVal_PrnMethod_3 also exports it.
            if (flags & kPrintMethodHoldDocumentName) WriteSettingText(ctx, kId_qdmDocumentName, t.documentName);
            break;
        default:  // save, print and save
            ApplyUserId(ctx, flags, t);
            if (flags & DocumentNameFlag(type)) WriteSettingText(ctx, kId_qdmDocumentName, t.documentName);
            if (flags & PasswordFlag(type)) WriteSettingText(ctx, kId_qdmStoredPassword, t.longStoredPassword);
            // Decided before the job type was written; asking again here could give another
            // answer, since the type has changed by now.
            if (sharedData) {
                SetFieldValue(ctx, kId_qdmSharedPrnData, ReadLe32(record, offsetof(StatusPrintMethodRecord, sharedPrnData)));
                SaveToUserIni(ctx, kId_qdmSharedPrnData, false);
            }
            break;
    }
}

}  // namespace

// All tests run before the job type is written, so a refused record does not leave a new type with
// the old texts.
int SetPrintMethod(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    if (!IsRecordVersionUsable(id, record)) return -1;
    const DWORD version = RecordVersion(record);
    int passwordLength = AskCapabilityKeepingError(ctx, kCapsJobPasswordLength, nullptr);
    // When the capability query fails (-1) or reports 0, the short password length of 4 is
    // assumed.
    if (passwordLength == -1 || passwordLength == 0) passwordLength = 4;
    // A model with 8-digit passwords needs the later record layout, so a version 1 record is
    // refused here for every job type.
    if (passwordLength == 8 && version <= 1) return -1;

    const DWORD type = ReadLe32(record, offsetof(StatusPrintMethodRecord, jobType));
    if (!ValuePasses(ctx, kId_qdmPrnMethod, type)) return -1;
    if (type == kVal_PrnMethod_3 && IsStoredPrintOnCustomPaper(ctx)) return -1;

    // Flags are limited to what the record's version knows; ReadTexts relies on this when it
    // decides whether the later fields may be read.
    const DWORD flags = PrintMethodFlagsForVersion(ReadLe32(record, offsetof(StatusPrintMethodRecord, flags)), version);
    JobTexts texts;
    ReadTexts(record, flags, &texts);
    bool sharedData = false;
    if (type <= kVal_PrnMethod_7) {
        if (!PassesFirstTypes(ctx, type, flags, static_cast<DWORD>(passwordLength), texts)) return -1;
    } else if (type <= kVal_PrnMethod_PrintAndStore) {
        if (!PassesKeepTypes(ctx, type, flags, record, texts)) return -1;
        // Asked while the old job type is still set, as in the check just made, so that test and
        // write follow the same answer.
        sharedData = TakesSharedData(ctx, type, flags);
    } else {
        return -1;
    }

    // The overlay path is handed on in the form in which it can be written.
    char overlayPath[MAX_PATH] = {};
    // Left until the other tests have passed, so the path is not probed for a record that is
    // refused anyway. A result of 0 means no writable form was found.
    if (type == kVal_PrnMethod_7 && (flags & kPrintMethodOverlayPath) &&
        ProbeWritablePath(texts.overlayPath, overlayPath) == 0)
        return -1;

    // The type is written and saved first, then the texts that go with it.
    SetFieldValue(ctx, kId_qdmPrnMethod, type);
    SaveToUserIni(ctx, kId_qdmPrnMethod, false);
    ApplyByType(ctx, type, flags, record, texts, overlayPath, sharedData);
    return 1;
}

// Changes the ID without touching the job type. The ID is read at the same offset as in the full
// print-method record.
int SetUserId(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    char userId[kUserIdSize + 1];
    CopyRecordText(record, offsetof(StatusPrintMethodRecord, userId), kUserIdSize, userId);
    if (!IsAlphanumericText(userId)) return -1;
    const ULONGLONG method = GetFieldValue(ctx, kId_qdmPrnMethod);
    // These two job types cannot do without an ID, so clearing it is refused while one of them is
    // set; under kVal_PrnMethod_3, for example, this test does not object to an empty ID.
    if (IsEmpty(userId) && (method == kVal_PrnMethod_ProofPrint || method == kVal_PrnMethod_2)) return -1;
    WriteSettingText(ctx, kId_qdmUserID, userId);
    // Comes after the write, because the library is given the ID from the setting.
    ExportApiJobControlItem(ctx, kJobMask_UserID);
    return 1;
}
