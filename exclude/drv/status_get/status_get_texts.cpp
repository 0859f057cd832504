// The get handlers of the statuses whose records carry texts: a settings file's and
// a stored preset's name and comment, the job type with its texts, the user ID, the
// watermark being edited, the header and footer and the copy-protection pattern.
// Texts go into the record's fixed ANSI fields only when they fit whole.

#include "exclude/drv/status_get/status_get_texts.h"

#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/job_control_item_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_get/status_get.h"
#include "exclude/drv/support/api_job_control.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// Each of these two lengths serves twice: it sizes the wide buffer that receives the INI text, and
// it is the field length passed to WriteAnsiEntry. A change here therefore has to match the
// record's layout as well.
constexpr int kPresetNameChars = 37;
constexpr int kPresetCommentChars = 513;
// Load flag for GetStatusSettingsFile, which wants the verdict on the file and not its settings.
constexpr DWORD kLoadFlagsNoApply = 0x8000;
constexpr int kNoPresetNumber = 255;
constexpr int kStampBeingEdited = 256;

// Gives a setting in the type WriteLe32 takes. A negative setting comes out as a large unsigned
// number, since the cast keeps its low 32 bits.
DWORD Value(SettingsContext* ctx, WORD id) { return static_cast<DWORD>(GetFieldValue(ctx, id)); }

// Each backslash-n pair of a stored comment becomes CR LF.
void ExpandLineBreaks(WCHAR* text) {
    // Two characters replace two, so the text keeps its length and can be changed in place. The
    // loop stops at the last character, which cannot begin a pair. There is no escape for the
    // backslash itself: two backslashes and an n become one backslash, CR and LF.
    for (WCHAR* at = text; at[0] != 0 && at[1] != 0; ++at) {
        if (at[0] == u'\\' && at[1] == u'n') {
            at[0] = u'\r';
            at[1] = u'\n';
            // Steps onto the LF just written, and the loop's own step then passes it. If the pair
            // ended the text, the next test sees the terminator in at[0] and reads no further.
            ++at;
        }
    }
}

// The preset name and comment into the record's two fields, each converted to the
// system code page and cut at a character boundary so that it ends inside its field.
void WritePresetTexts(void* record, const WCHAR* name, WCHAR* comment) {
    auto* bytes = static_cast<char*>(record);
    // Works in the caller's buffer, which is why `comment` is not const. It has to come before the
    // conversion so that the record receives real line breaks.
    ExpandLineBreaks(comment);
    WriteAnsiEntry(bytes + offsetof(StatusPresetRecord, presetName), kPresetNameChars, name);
    WriteAnsiEntry(bytes + offsetof(StatusPresetRecord, presetComment), kPresetCommentChars, comment);
}

// Lets a handler set the error code and leave in one return statement. The -1 is the failure
// answer, where success returns the record size.
int Refuse(SettingsContext* ctx, int code) {
    SetApiLastError(ctx, code);
    return -1;
}

// Reads the setting again from the user INI, where another program may have put it.
void ReloadFromUserIni(SettingsContext* ctx, WORD id) {
    // An id without a descriptor is passed over silently, and the setting keeps the value it has.
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field != nullptr) LoadFieldFromIni(ctx, field, GetUserIniPath(ctx), nullptr, nullptr);
}

// True when capability `capsId` lists `value`; the list is asked for its length
// first. False also when its buffer cannot be had (*noMemory set).
bool CapabilityLists(SettingsContext* ctx, DWORD capsId, LONG value, bool* noMemory) {
    // With a null buffer the call answers only the number of entries. Zero or a negative answer
    // means there is no list to search, and that is not reported as a memory failure.
    const int count = AskCapsThroughDispatch(ctx, capsId, nullptr);
    if (count <= 0) return false;
    // One entry more than announced is allocated, and GPTR zeroes the block.
    auto* entries = static_cast<LONG*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(count) + 1) * sizeof(LONG)));
    if (entries == nullptr) {
        *noMemory = true;
        return false;
    }
    // The second answer may differ from the first. The loop is held to the smaller of the two, so
    // it reads neither entries that were not filled nor memory behind the list.
    const int filled = AskCapsThroughDispatch(ctx, capsId, entries);
    bool found = false;
    for (int i = 0; i < filled && i < count; ++i) found = found || entries[i] == value;
    GlobalFree(entries);
    return found;
}

// The watermark record's fields once the stamp being edited is loaded.
int FillWatermarkDef(SettingsContext* ctx, void* record, DWORD version, int size) {
    using R = StatusWatermarkDefRecord;
    // The kind decides which later fields carry a setting and which are 0. It is written before
    // the version test, so a refused call for kind 128 has already changed this field of the
    // record.
    const DWORD kind = Value(ctx, kId_qdmWmKind);
    WriteLe32(record, offsetof(R, kind), kind);
    if (kind == kVal_WmKind_128 && version < 2) return Refuse(ctx, kApiErrorRecordVersion);
    // Only the returned length counts here; the characters in `probe` are never looked at.
    char probe[2] = {};
    const bool textPresent = kind == kVal_WmKind_128 && ReadSettingAnsi(ctx, kId_wdmWmChar, probe, sizeof(probe)) > 0;
    // Kind 1 counts as text even when its text is empty, while kind 128 does so only when it has
    // one. A kind 128 with an image alone therefore gets 0 in the font, colour, density and angle
    // fields.
    const bool textLike = kind == kVal_WmKind_1 || (kind == kVal_WmKind_128 && textPresent);

    // The conditional binds more loosely than the ||, so the whole test before the question mark
    // decides. Kinds other than text and 2 report 0.
    WriteLe32(record, offsetof(R, position), textLike || kind == kVal_WmKind_2 ? Value(ctx, kId_wdmWmPosi) : 0);
    // textPresent already implies kind 128, so this covers kinds 1, 2 and 3 and a kind 128 with
    // text.
    WriteLe32(record, offsetof(R, opaque),
              kind == kVal_WmKind_1 || kind == kVal_WmKind_2 || kind == kVal_WmKind_3 || textPresent
                  ? Value(ctx, kId_wdmWmOpaque)
                  : 0);
    WriteLe32(record, offsetof(R, firstPageOnly), Value(ctx, kId_wdmWmPage));
    WriteLe32(record, offsetof(R, fontStyle), textLike ? Value(ctx, kId_wdmWmFontStyle) : 0);
    WriteLe32(record, offsetof(R, effect), textLike ? Value(ctx, kId_wdmWmEffect) : 0);
    WriteLe32(record, offsetof(R, colorCode), textLike ? Value(ctx, kId_wdmWmColor) : 0);
    WriteLe32(record, offsetof(R, density), textLike ? Value(ctx, kId_wdmWmDensity) : 0);
    // One field with two meanings: the font size in points for text, the scale for kind 2, and 0
    // otherwise. A reader of the record has to look at `kind` first.
    WriteLe32(record, offsetof(R, pointOrScale),
              textLike ? Value(ctx, kId_wdmWmFontPoint) : kind == kVal_WmKind_2 ? Value(ctx, kId_wdmWmFontScale) : 0);
    WriteLe32(record, offsetof(R, angle), textLike ? Value(ctx, kId_wdmWmAngle) : 0);
    // The texts are cleared for every kind, because a copy below may be skipped or may not fit.
    // The caller then finds an empty text and not what the buffer held before.
    ClearRecordBytes(record, offsetof(R, text), sizeof(R::text));
    ClearRecordBytes(record, offsetof(R, fontName), sizeof(R::fontName));
    ClearRecordBytes(record, offsetof(R, imagePath), sizeof(R::imagePath));
    if (textLike) {
        // The limit is one less than the field, so the last cleared byte stays as the terminator.
        CopySettingText(ctx, kId_wdmWmChar, record, offsetof(R, text), sizeof(R::text) - 1);
        CopySettingText(ctx, kId_wdmWmFontName, record, offsetof(R, fontName), sizeof(R::fontName) - 1);
    }
    if (kind == kVal_WmKind_2 || kind == kVal_WmKind_3)
        CopySettingText(ctx, kId_wdmWmImage, record, offsetof(R, imagePath), sizeof(R::imagePath) - 1);

    if (version >= 2) {
        // The order of this list must be the order of the record's fields, because the loop
        // computes each offset from the index. Index 5, the tile mask, lands 20 bytes after the
        // line pitch. The assertion checks only that distance, not the order between.
        static constexpr WORD kSecureText[] = {kId_wdmWmLinePitch, kId_wdmWmTextPattern, kId_wdmWmTilePattern,
                                               kId_wdmWmTileColor, kId_wdmWmTileDensity, kId_wdmWmTileMask};
        // The six values stand one after another from the line pitch on.
        static_assert(offsetof(R, tileMask) == offsetof(R, linePitch) + 5 * sizeof(DWORD));
        for (size_t i = 0; i < sizeof(kSecureText) / sizeof(kSecureText[0]); ++i)
            WriteLe32(record, offsetof(R, linePitch) + sizeof(DWORD) * i, textPresent ? Value(ctx, kSecureText[i]) : 0);
        // The setting's value 2 becomes 1 in the record, and any other value becomes 0.
        WriteLe32(record, offsetof(R, tileRotate), textPresent && Value(ctx, kId_wdmWmTileRotate) == 2 ? 1 : 0);
        WriteLe32(record, offsetof(R, secretPattern), 0);
        ClearRecordBytes(record, offsetof(R, reserved), sizeof(R::reserved));
        // Kind 128 may have an image besides its text, so the path is copied whether or not a text
        // is present. Versions below 2 were refused for this kind above, so they need no case of
        // their own.
        if (kind == kVal_WmKind_128) {
            CopySettingText(ctx, kId_wdmWmImage, record, offsetof(R, imagePath), sizeof(R::imagePath) - 1);
            WriteLe32(record, offsetof(R, secretPattern), Value(ctx, kId_wdmWmSecretPattern));
        }
    }
    if (version >= 3) {
        // Both fields are set to 0 first, so each early or skipped path below leaves a defined
        // value.
        WriteLe32(record, offsetof(R, twoPlanePrint), 0);
        WriteLe32(record, offsetof(R, order), 0);
        if (kind == kVal_WmKind_1 || kind == kVal_WmKind_2) {
            bool noMemory = false;
            const bool twoPlane = CapabilityLists(ctx, kCapsTwoPlaneStampList, static_cast<LONG>(kind), &noMemory);
            // A failed allocation does not fail the status. The call still returns the record
            // size, with both fields 0.
            if (noMemory) return size;
            if (twoPlane) WriteLe32(record, offsetof(R, twoPlanePrint), Value(ctx, kId_wdmWMPrinterStamp2PlanePrint));
            // Asked apart from the two-plane list: a kind missing from that list can still report
            // its order.
            if (CapabilityAnswers(ctx, kCapsWatermarkOrder))
                WriteLe32(record, offsetof(R, order), Value(ctx, kId_wdmWMFuncSelectOrder));
        }
    }
    return size;
}

}  // namespace

// A settings file's preset name and comment, read without changing the settings.
int GetStatusSettingsFile(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    int size = 0;
    int answer = 0;
    // Each handler starts this way. When OpenStatusGet returns false, `answer` is already the
    // handler's result; otherwise `size` holds what to return on success.
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    // This field is input: the caller puts the path in the same record that receives the texts.
    const char* ansiPath = static_cast<const char*>(record) + offsetof(StatusPresetRecord, filePath);
    const int pathBytes = static_cast<int>(RecordTextLength(ansiPath, MAX_PATH));
    WCHAR path[MAX_PATH + 1] = {};
    // With an explicit byte count MultiByteToWideChar adds no terminator. It may fill MAX_PATH
    // characters of a buffer one longer, which leaves room for the zero written next. An empty
    // path skips the call, and a failed conversion gives 0 characters; both are refused below.
    const int chars = pathBytes == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, ansiPath, pathBytes, path, MAX_PATH);
    path[chars > 0 ? chars : 0] = 0;
    if (chars <= 0 || !IsFullPath(path) || !FileExists(path)) return Refuse(ctx, kApiErrorFileUnusable);

    // The file is loaded only to learn whether the settings model takes it.
    PushSettingsSnapshot(ctx);
    LoadSettingsFile(ctx->printer, path, kLoadFlagsNoApply, ctx);
    // The snapshot is popped before the load's result is tested, so a refused file passes through
    // the restore too.
    PopSettingsSnapshot(ctx, TRUE);
    // Any refusal (another header, a damaged or unreadable file) leaves no texts to trust.
    if (GetLastFileStatus(ctx) != 0) return Refuse(ctx, kApiErrorSettingsFile);

    LPCWSTR section = GetPrinterSectionName(ctx);
    WCHAR name[kPresetNameChars] = {};
    WCHAR comment[kPresetCommentChars] = {};
    // The texts are read straight from the file's section for this printer, not from the settings,
    // which are back to their earlier state by now. A missing key gives an empty text.
    ReadIniString(section, u"wdmPresetName", u"", name, kPresetNameChars, path);
    ReadIniString(section, u"wdmPresetComment", u"", comment, kPresetCommentChars, path);
    WritePresetTexts(record, name, comment);
    return size;
}

// A stored preset's name and comment: the record's number, or the current preset.
int GetStatusPreset(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    WriteLe32(record, offsetof(StatusPresetRecord, version), version);
    const DWORD asked = ReadLe32(record, offsetof(StatusPresetRecord, presetNumber));
    int number = 0;
    // A number from the caller counts from 1, and 0 asks for the current preset. The unsigned
    // comparison also catches values that would be negative as an int.
    if (asked != 0) {
        if (asked > static_cast<DWORD>(GetPresetCount(ctx))) return Refuse(ctx, kApiErrorRuleRefused);
        number = static_cast<int>(asked);
    } else {
        // Callers up to API version 13 cannot ask for the current preset; for them 0 is refused
        // like a number beyond the list.
        if (GetCurrentApiVersion() <= 13) return Refuse(ctx, kApiErrorRuleRefused);
        // The stored number is one byte counted from 0; 255 stands for no preset.
        number = static_cast<int>(Value(ctx, kId_qdmPresetNo) & 0xFF) + 1;
    }
    // 254 + 1 is no preset, and so is the byte 255 that a status change leaves.
    if (number >= kNoPresetNumber) return size;
    LPCWSTR section = GetPrinterListSection(ctx);
    LPWSTR ini = GetUserIniPath(ctx);
    WCHAR key[kUserListKeyLength];
    WCHAR name[kPresetNameChars] = {};
    WCHAR comment[kPresetCommentChars] = {};
    // The keys count from 0, so preset 1 is read under index 0.
    ReadIniString(section, FormatPresetKey(key, number - 1, kPresetKeyName), u"", name, kPresetNameChars, ini);
    ReadIniString(section, FormatPresetKey(key, number - 1, kPresetKeyComment), u"", comment, kPresetCommentChars, ini);
    WritePresetTexts(record, name, comment);
    return size;
}

// The job type and its texts, as the job-control library now holds them. The record
// defines fields for the job and stored-job passwords, and callers read them there.
int GetStatusPrintMethod(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using R = StatusPrintMethodRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    int passwordLength = AskCapsThroughDispatch(ctx, kCapsJobPasswordLength, nullptr);
    // Without a usable answer from the capability, four digits are assumed, which the first record
    // can hold.
    if (passwordLength == -1 || passwordLength == 0) passwordLength = 4;
    // Eight-digit passwords have no field in the first record.
    if (passwordLength == 8 && version <= 1) return Refuse(ctx, kApiErrorRecordVersion);
    // Both settings are refreshed before they are written to the record below; otherwise the
    // record could show values older than the INI.
    ReloadFromUserIni(ctx, kId_qdmPrnMethod);
    ReloadFromUserIni(ctx, kId_qdmSharedPrnData);
    WriteLe32(record, offsetof(R, jobType), Value(ctx, kId_qdmPrnMethod));
    // The flags also steer the copies below. From version 2 on, bits 0x2 and 0x4 are gone and 0x80
    // and 0x100 are added. Version 3 adds bits that are not yet set, so 0x1F9 + 0x7E00 gives
    // 0x7FF9 and the sum equals an OR.
    DWORD flags = version <= 1 ? 0x7F : 0x1F9;
    if (version >= 3) flags += 0x7E00;
    WriteLe32(record, offsetof(R, flags), flags);

    // Every text field is emptied before anything is copied, so a text that is missing or too long
    // leaves an empty field.
    ClearRecordBytes(record, offsetof(R, userId), sizeof(R::userId));
    ClearRecordBytes(record, offsetof(R, jobPassword), sizeof(R::jobPassword));
    ClearRecordBytes(record, offsetof(R, storedPassword), sizeof(R::storedPassword));
    ClearRecordBytes(record, offsetof(R, ownerName), sizeof(R::ownerName));
    ClearRecordBytes(record, offsetof(R, documentName), sizeof(R::documentName));
    ClearRecordBytes(record, offsetof(R, mergeFileName), sizeof(R::mergeFileName));
    ClearRecordBytes(record, offsetof(R, overlayPath), sizeof(R::overlayPath));
    if (version >= 2) {
        // These fields exist only from the second record on, so clearing them for version 1 would
        // write past that layout.
        ClearRecordBytes(record, offsetof(R, longJobPassword), sizeof(R::longJobPassword));
        ClearRecordBytes(record, offsetof(R, longStoredPassword), sizeof(R::longStoredPassword));
    }
    // The third record's texts stand together, from the held document's name to the
    // printed and saved one's password.
    if (version >= 3)
        ClearRecordBytes(record, offsetof(R, holdDocumentName), offsetof(R, reserved) - offsetof(R, holdDocumentName));

    // Each import has to come before the copy that uses its item, because CopySettingText reads
    // the setting and not the library.
    ImportApiJobControlItems(ctx, kJobMask_UserID);
    CopySettingText(ctx, kId_qdmUserID, record, offsetof(R, userId), sizeof(R::userId) - 1);
    ImportApiJobControlItems(ctx, kJobMask_JOBPassword);
    // At most one of the two password fields is filled, the short one winning if both flags were
    // set. The other stays cleared.
    if (flags & kPrintMethodJobPassword)
        CopySettingText(ctx, kId_qdmJOBPassword, record, offsetof(R, jobPassword), sizeof(R::jobPassword) - 1);
    else if (flags & kPrintMethodLongJobPassword)
        CopySettingText(ctx, kId_qdmJOBPassword, record, offsetof(R, longJobPassword), sizeof(R::longJobPassword) - 1);
    ImportApiJobControlItems(ctx, kJobMask_StoredPassword);
    if (flags & kPrintMethodStoredPassword)
        CopySettingText(ctx, kId_qdmStoredPassword, record, offsetof(R, storedPassword), sizeof(R::storedPassword) - 1);
    else if (flags & kPrintMethodLongStoredPassword)
        CopySettingText(ctx, kId_qdmStoredPassword, record, offsetof(R, longStoredPassword),
                        sizeof(R::longStoredPassword) - 1);
    ImportApiJobControlItems(ctx, kJobMask_OwnerName);
    CopySettingText(ctx, kId_qdmOwnerName, record, offsetof(R, ownerName), sizeof(R::ownerName) - 1);
    ImportApiJobControlItems(ctx, kJobMask_DocumentName);
    CopySettingText(ctx, kId_qdmDocumentName, record, offsetof(R, documentName), sizeof(R::documentName) - 1);
    CopySettingText(ctx, kId_qdmMergeFileName, record, offsetof(R, mergeFileName), sizeof(R::mergeFileName) - 1);
    CopySettingText(ctx, kId_wdmOvlPath, record, offsetof(R, overlayPath), sizeof(R::overlayPath) - 1);

    if (version >= 3) {
        // The document name goes into all three fields, with the limit taken from the first. This
        // relies on the three fields having the same size.
        for (size_t offset : {offsetof(R, holdDocumentName), offsetof(R, saveDocumentName),
                              offsetof(R, printSaveDocumentName)})
            CopySettingText(ctx, kId_qdmDocumentName, record, offset, sizeof(R::holdDocumentName) - 1);
        // Both fields receive the stored password imported above. The limit comes from
        // savePassword, so printSavePassword must not be smaller.
        for (size_t offset : {offsetof(R, savePassword), offsetof(R, printSavePassword)})
            CopySettingText(ctx, kId_qdmStoredPassword, record, offset, sizeof(R::savePassword) - 1);
        if (flags & kPrintMethodSharedPrnData)
            WriteLe32(record, offsetof(R, sharedPrnData), Value(ctx, kId_qdmSharedPrnData));
    }
    return size;
}

// The user ID alone, in the first job-type layout.
int GetStatusUserId(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using R = StatusPrintMethodRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    // The flags start at 0, and the user ID's bit is set only when the copy succeeds. The caller
    // can so tell a delivered ID from an empty field. The job type and the other texts are not
    // touched.
    WriteLe32(record, offsetof(R, flags), 0);
    ClearRecordBytes(record, offsetof(R, userId), sizeof(R::userId));
    ImportApiJobControlItems(ctx, kJobMask_UserID);
    if (CopySettingText(ctx, kId_qdmUserID, record, offsetof(R, userId), sizeof(R::userId) - 1))
        WriteLe32(record, offsetof(R, flags), kPrintMethodUserId);
    return size;
}

// The watermark being edited (stamp 256), loaded inside a snapshot so that the
// handle's settings are as before on every path.
int GetStatusWatermarkDef(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    // Tested before the snapshot is taken, so a refusal here has changed nothing.
    if (!HasApiStampSlot(ctx)) return Refuse(ctx, kApiErrorNoStampSlot);
    SettingsSnapshotScope snapshot(ctx);
    // Text and image are zeroed before the load. If the stamp supplies none, those of the current
    // settings cannot show up in its record.
    SetFieldValue(ctx, kId_wdmWmChar, 0);
    SetFieldValue(ctx, kId_wdmWmImage, 0);
    LoadStamp(ctx, kStampBeingEdited);
    // The record is filled before the local scope object is destroyed, so the fields are read
    // while the stamp is still loaded. Its refusals and its success both pass through the restore.
    return FillWatermarkDef(ctx, record, version, size);
}

// Date, page number and text in the margin.
int GetStatusHeaderFooter(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using R = StatusHeaderFooterRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    // One bit for each part that is switched on: date and text without a page number give 0x1 +
    // 0x4 = 0x5. Positions and forms are written below even for parts that are off.
    DWORD flags = 0;
    if (Value(ctx, kId_qdmHFFuncSelectDate) != 0) flags |= 0x1;
    if (Value(ctx, kId_qdmHFFuncSelectPage) != 0) flags |= 0x2;
    if (Value(ctx, kId_qdmHFFuncSelectString) != 0) flags |= 0x4;
    WriteLe32(record, offsetof(R, flags), flags);
    // Position and form alternate for date, page and text, in the order of the record's fields.
    // The loop relies on it: index 2, the page position, goes 8 bytes after the date position.
    static constexpr WORD kLayout[] = {kId_qdmHFDatePosi, kId_qdmHFDateForm, kId_qdmHFPagePosi,
                                       kId_qdmHFPageForm, kId_qdmHFStrPosi,  kId_qdmHFStrForm};
    // The six stand one after another from the date's position on.
    static_assert(offsetof(R, textFormat) == offsetof(R, datePosition) + 5 * sizeof(DWORD));
    for (size_t i = 0; i < sizeof(kLayout) / sizeof(kLayout[0]); ++i)
        WriteLe32(record, offsetof(R, datePosition) + sizeof(DWORD) * i, Value(ctx, kLayout[i]));
    ClearRecordBytes(record, offsetof(R, text), sizeof(R::text));
    CopySettingText(ctx, kId_qdmHFString, record, offsetof(R, text), sizeof(R::text) - 1);
    ClearRecordBytes(record, offsetof(R, fontName), sizeof(R::fontName));
    CopySettingText(ctx, kId_qdmHFFontName, record, offsetof(R, fontName), sizeof(R::fontName) - 1);
    WriteLe32(record, offsetof(R, fontPoint), Value(ctx, kId_qdmHFFontPoint));
    // The first record has no order field. Later ones get 0 when the capability does not answer.
    if (version >= 2)
        WriteLe32(record, offsetof(R, order),
                  CapabilityAnswers(ctx, kCapsHeaderFooterOrder) ? Value(ctx, kId_qdmHFFuncSelectOrder) : 0);
    return size;
}

// The copy-protection pattern.
int GetStatusCopyProtect(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using R = StatusCopyProtectRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    char probe[2] = {};
    // Tells whether a text is set, from the returned length alone.
    const bool text = ReadSettingAnsi(ctx, kId_qdmCopyProtectChar, probe, sizeof(probe)) > 0;
    DWORD mode = 0;
    if (Value(ctx, kId_qdmFuncSelectCopyProtect) != 0) {
        // Guard and text together give 3, the guard alone 1, the text alone 2. With neither the
        // mode is 0, the same as when copy protection is off.
        const bool guard = Value(ctx, kId_qdmCopyProtectFuncSelectCopyGuard) != 0;
        mode = guard ? (text ? 3 : 1) : (text ? 2 : 0);
    }
    WriteLe32(record, offsetof(R, mode), mode);
    WriteLe32(record, offsetof(R, color), Value(ctx, kId_qdmCopyProtectColor));
    WriteLe32(record, offsetof(R, density), Value(ctx, kId_qdmCopyProtectDensity));
    // The stored mask is reported only while its switch is on, so 0 can also mean a mask that is
    // set but not in use.
    WriteLe32(record, offsetof(R, tileMask),
              Value(ctx, kId_qdmCopyProtectFuncSelectMaskPattern) != 0 ? Value(ctx, kId_qdmCopyProtectTileMask) : 0);
    WriteLe32(record, offsetof(R, switchPattern), Value(ctx, kId_qdmCopyProtectFuncSelectSwitchPattern));
    // Repeat takes precedence over the position: the record then shows 64, and the stored position
    // is not reported.
    WriteLe32(record, offsetof(R, position),
              Value(ctx, kId_qdmCopyProtectFuncSelectRepeat) != 0 ? 64 : Value(ctx, kId_qdmCopyProtectPosi));
    WriteLe32(record, offsetof(R, reverse), Value(ctx, kId_qdmCopyProtectFuncSelectReverse));
    WriteLe32(record, offsetof(R, linePitch), Value(ctx, kId_qdmCopyProtectLinePitch));
    DWORD outline = 0;
    // The outline is tested first, so with both switches on the record shows 3 and the white
    // background does not appear. With neither it is 0.
    if (Value(ctx, kId_qdmCopyProtectFuncSelectOutline) != 0) outline = 3;
    else if (Value(ctx, kId_qdmCopyProtectFuncSelectWhiteBackground) != 0) outline = 255;
    WriteLe32(record, offsetof(R, outline), outline);
    ClearRecordBytes(record, offsetof(R, text), sizeof(R::text));
    CopySettingText(ctx, kId_qdmCopyProtectChar, record, offsetof(R, text), sizeof(R::text) - 1);
    ClearRecordBytes(record, offsetof(R, fontName), sizeof(R::fontName));
    CopySettingText(ctx, kId_qdmCopyProtectFontName, record, offsetof(R, fontName), sizeof(R::fontName) - 1);
    WriteLe32(record, offsetof(R, fontPoint), Value(ctx, kId_qdmCopyProtectFontPoint));
    WriteLe32(record, offsetof(R, fontStyle), Value(ctx, kId_qdmCopyProtectFontStyle));
    WriteLe32(record, offsetof(R, angle), Value(ctx, kId_qdmCopyProtectAngle));
    return size;
}
