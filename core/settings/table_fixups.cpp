// The one-time fix-up of a context's copies of the catalogue and the control lists.
// Binding runs it after the copies were made: it gives settings the refresh groups
// their writes raise, marks the controls whose handlers behave differently, and ties
// together the controls and settings that share one value, list or extra record.
#include "core/settings/table_fixups.h"

#include <cstring>
#include <initializer_list>

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"

namespace {

// A paper setting refills the lists whose entries follow the paper: staple and punch
// positions and Z-fold types.
constexpr ULONGLONG kPaperClasses = kRefreshStapleList | kRefreshPunchList | kRefreshZFoldList;
// A signed length carries both marks, so a test for the length mark alone also finds it.
constexpr ULONGLONG kSignedLength = kSettingLengthMark | kSettingSignedMark;

// Both ends belong to the range, and a single setting is written with `first` equal to `last`.
// Ranges follow the numeric order of the setting ids, so renumbering or inserting an id between
// two ends changes what is covered.
struct IdRange {
    WORD first, last;
};
// An id inside a range that has no catalogue row is skipped by the marking step, so ranges may
// span gaps.
constexpr IdRange kPaperGroupSettings[] = {
    {kId_dmOrientation, kId_dmPaperSize},
    {kId_dmDefaultSource, kId_dmDefaultSource},
    {kId_qdmOutPaperSize, kId_qdmOutPaperSize},
    {kId_qdmMediaType, kId_qdmFuncSelectNup},
    {kId_qdmFuncSelectDuplex, kId_qdmFuncSelectDuplex},
    {kId_qdmFuncSelectFold, kId_qdmFuncSelectFold},
    {kId_qdmNUPPOSTKind, kId_qdmNUPPOSTKind},
    {kId_qdmDuplexType, kId_qdmDuplexType},
    {kId_qdmPrnMethod, kId_qdmPrnMethod},
    {kId_qdmFoldType, kId_qdmFoldType},
    {kId_qdmMemoryType, kId_qdmSourceOptionTypeDuplex},
    {kId_qdmSourceOptionTypeLCT1, kId_qdmSourceOptionTypeLCT1},
    {kId_qdmSourceOptionTypeBank, kId_qdmSourceOptionTypeManual},
    {kId_qdmSourceOptionType1Step, kId_qdmSourceOptionType1Step},
    {kId_qdmOutputOptionTypeOutside, kId_qdmOutputOptionTypeFin1000},
    {kId_qdmOutputOptionTypeUpperBin, kId_qdmOutputOptionTypeFinBF},
    {kId_qdmOutputOptionTypeRemote, kId_qdmOutputOptionTypeRemote},
    {kId_qdmOutputOptionTypeTelLine4, kId_qdmOutputOptionTypeHDD},
    {kId_qdmTrayOrient0, kId_qdmTray32PaperExt3},
    {kId_qdmOutputOption3TypeFoldingUnit, kId_qdmOutputOption3TypeFoldingUnit},
};
constexpr IdRange kLengthSettings[] = {
    {kId_qdmShiftMarginX, kId_qdmMarginEven},
    {kId_qdmPosCutForeEdge, kId_qdmPosCutForeEdge},
    {kId_qdmCreepMarginInside, kId_qdmCreepMarginOutside},
    {kId_qdmCutPosHead, kId_qdmCutPosWidth},
};
// These get the signed mark on top of the length mark. Marks are added with OR, so listing an id
// in another table as well does no harm.
constexpr WORD kSignedLengthSettings[] = {kId_qdmAjstPosVer, kId_qdmAjstPosHor, kId_qdmCutPosAdjst};

// The stored preset numbers and their options: none selected, then presets 0-15.
const ValueMapEntry kPresetValueMap[18] = {
    {0xFFFFFFFFu, 118, 0}, {0, 119, 0},  {1, 120, 0},  {2, 121, 0},  {3, 122, 0},  {4, 123, 0},
    {5, 124, 0},           {6, 125, 0},  {7, 126, 0},  {8, 127, 0},  {9, 128, 0},  {10, 129, 0},
    {11, 130, 0},          {12, 131, 0}, {13, 132, 0}, {14, 133, 0}, {15, 134, 0}, {0, 0, 0},
};

// Sizes of the private extra records.
constexpr size_t kQualitySampleBytes = 18;
// Fifteen words: word 0, which is copied as it is, and entries 1-14, which are translated. The
// quality sample's 18 bytes are three copied words and six translated entries.
constexpr size_t kPreviewBytes = 30;

// Null when the context has no such page, so callers can chain lookups for dialogs that may be
// absent.
DialogControlRow* ControlOf(SettingsContext* ctx, WORD dialogId, WORD controlId) {
    DialogPage* page = FindDialogPage(ctx, dialogId);
    return page != nullptr ? FindControlById(ctx, page, controlId) : nullptr;
}

// The control lookup is passed on untested, so a missing control has to come out of
// GetControlBoundField as a null field.
FieldDescriptor* FieldOf(SettingsContext* ctx, WORD dialogId, WORD controlId) {
    return GetControlBoundField(ControlOf(ctx, dialogId, controlId));
}

// Every control row of every page, in table order.
template <typename Visit>
void ForEachControl(SettingsContext* ctx, Visit visit) {
    // The visitor receives references into the context's own table, so what it changes stays
    // changed.
    DialogPageTable* pages = ctx->dialogPages;
    for (int p = 0; p < pages->count; ++p)
        for (int c = 0; c < pages->pages[p].controlCount; ++c) visit(pages->pages[p], pages->pages[p].controls[c]);
}

bool Listed(WORD id, std::initializer_list<WORD> ids) {
    for (WORD listed : ids)
        if (listed == id) return true;
    return false;
}

// `target` takes the size, area and place of `source`'s value; its type stays.
void ShareStorage(FieldDescriptor* target, const FieldDescriptor* source) {
    // Missing fields are ignored here, which lets callers pass lookup results directly.
    if (target == nullptr || source == nullptr || target == source) return;
    // Bits 24-29 hold the type. With target 0x05000010 and source 0x02000204, the target keeps
    // 0x05000000, takes 0x00000204 and becomes 0x05000204.
    constexpr ULONGLONG kTypeBits = 0x3Full << 24;
    target->packed = (target->packed & kTypeBits) | (source->packed & ~kTypeBits);
    // The place is copied once, not linked: moving the source's value later would not move the
    // target's.
    target->offset = source->offset;
}

// Builds every row's `changeClass` from nothing: clear first, then OR in the groups. The same
// refresh bits are put on list controls by MarkControls, which is how a written setting and the
// lists to refill are matched.
void SetRefreshGroups(SettingsContext* ctx) {
    FieldCatalogue* catalogue = ctx->catalogue;
    for (int i = 0; i < catalogue->count; ++i) catalogue->rows[i].changeClass = 0;
    // ids without a catalogue row are passed over. OR lets a setting that appears in several
    // tables collect all its groups.
    auto mark = [&](WORD id, ULONGLONG bits) {
        if (FieldDescriptor* field = FindFieldDescriptor(ctx, id)) field->changeClass |= bits;
    };
    // The counter is wider than WORD, so the inclusive test still ends if a range reaches 0xFFFF,
    // where a WORD counter would wrap to 0.
    for (IdRange r : kPaperGroupSettings)
        for (UINT id = r.first; id <= r.last; ++id) mark(static_cast<WORD>(id), kPaperClasses);
    for (IdRange r : kLengthSettings)
        for (UINT id = r.first; id <= r.last; ++id) mark(static_cast<WORD>(id), kSettingLengthMark);
    for (WORD id : kSignedLengthSettings) mark(id, kSignedLength);
    // This setting and the hard disk option below are also in the paper ranges, so writing either
    // raises the paper lists as well as the print type list.
    mark(kId_qdmOutputOptionTypeRemote, kRefreshPrintTypeList);
    mark(kId_qdmOutputOptionTypeHDD, kRefreshPrintTypeList);
}

// Walks every control once and works out its flag word from its id, in most tests regardless of
// the page. An id used on several pages is therefore marked on each of them.
void MarkControls(SettingsContext* ctx) {
    // Read once before the walk, since the answer is the same for every row.
    const bool noPropertyHelp = GetFieldValue(ctx, kId_qdmPropertyType) == 0;
    const bool locks = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0;
    ForEachControl(ctx, [&](DialogPage& page, DialogControlRow& row) {
        const WORD id = static_cast<WORD>(row.controlId);
        const WORD dialog = static_cast<WORD>(page.dialogId);
        // Starts from the flags already in the row. The refresh assignments that follow replace
        // this word, while the later steps add to it, so the replacing ones must stay first. The
        // Z-fold list, for example, ends with its refresh bit plus the picture-list flag; in the
        // opposite order the picture-list flag would be lost.
        DWORD flags = GetControlFlags(&row);
        if (id == kIdc_PRESET_CHOICE_PRINTTYPE || id == kIdc_BASIC_CHOICE_PRINT_TYPE) flags = kRefreshPrintTypeList;
        // Stapling and punching show once each, in their drop-downs: those are refilled
        // with the positions of the way the sheet lies.
        if (id == kIdc_FINISH_CHOICE_STAPLE) flags = kRefreshStapleList;
        if (id == kIdc_FINISH_CHOICE_PUNCH) flags = kRefreshPunchList;
        if (id == kIdc_FINISH_CHOICE_Z_FOLD_TYPE) flags = kRefreshZFoldList;
        if (Listed(id, {kIdc_BASIC_BUTTON_SAVE_PRESET, kIdc_EDIT_BUTTON_SAVE_PRESET, kIdc_FINISH_BUTTON_2097,
                        kIdc_OTHERS_BUTTON_2115, kIdc_CVRMARK_BUTTON_2715, kIdc_MASTERPRINT_BUTTON_2923,
                        kIdc_MASTERPRINT2_BUTTON_3115}))
            flags |= kControlFlagSavePreset;
        // 2419, 2421 and 2602 are ids of no control row: they mark nothing.
        if (Listed(id, {kIdc_USER_BALANCE_EDIT_BRIGHTNESS, kIdc_USER_BALANCE_EDIT_CONTRAST,
                        kIdc_USER_BALANCE_EDIT_SATURATION, kIdc_USER_BALANCE_EDIT_RED, kIdc_USER_BALANCE_EDIT_GREEN,
                        kIdc_USER_BALANCE_EDIT_BLUE, kIdc_STAMP_CHAR_EDIT_POINT, kIdc_STAMP_CHAR_EDIT_ANGLE,
                        kIdc_STAMP_CHAR_EDIT_DENSITY, kIdc_STAMP_IMAGE_EDIT_SCALE, 2419, 2421,
                        kIdc_COVER_CHOICE_MEDIATYPE, 2602, kIdc_HF_EDIT_FONTPOINT, kIdc_EDIT_EDIT_COPYGUARD_DENSITY,
                        kIdc_ILLEGALCOPY_PROTECT_EDIT_POINT, kIdc_ILLEGALCOPY_PROTECT_EDIT_ANGLE,
                        kIdc_ILLEGALCOPY_PROTECT_EDIT_DENSITY, kIdc_DENSITY_EDIT_TEXT, kIdc_DENSITY_EDIT_LINE,
                        kIdc_DENSITY_EDIT_PHOTO}))
            flags |= kControlFlagNoArrowKeys;
        if (id == kIdc_STAMP_IMAGE_EDIT_FILE || id == kIdc_OVERLAY_EDIT_FILE) flags |= kControlFlagLimitToPath;
        // The listed edits are matched by id on any page, but the header/footer string edit counts
        // only on its own dialog.
        if (Listed(id, {kIdc_PRINTTYPE_EDIT_NAME, kIdc_PRINTTYPE_EDIT_OWNER, kIdc_PRINTTYPE_EDIT_DOCUMENT,
                        kIdc_ADVANCED_EDIT_NETWORK_KEY, kIdc_ATPASSWORD_INPUT_EDIT_PASSWORD,
                        kIdc_NETWORK_KEY_INPUT_EDIT_KEY, kIdc_AUTHENTICATION_EDIT_USER,
                        kIdc_AUTHENTICATION_EDIT_PASSWORD, kIdc_PRINTTYPE_EDIT_NAME_HOLD,
                        kIdc_PRINTTYPE_EDIT_NAME_SAVE, kIdc_PRINTTYPE_EDIT_NAME_PRINT_AND_SAVE,
                        kIdc_PRINTTYPE_EDIT_BILLINGCODE}) ||
            (id == kIdc_INPUT_HFSTRING_EDIT_STRING && dialog == kIdd_DIALOG_INPUT_HFSTRING))
            flags |= kControlFlagKeepSpaces;
        // Each of these two controls is hidden only on its own version dialog, and only when the
        // property type setting is 0.
        if (noPropertyHelp && ((dialog == kIdd_DIALOG_VERSION && id == kIdc_VERSION_EDIT_2361) ||
                               (dialog == kIdd_DIALOG_VERSION2 && id == kIdc_VERSION2_BMP_3085)))
            flags |= kControlFlagHiddenFunction;
        if (Listed(id, {kIdc_EDIT_CHOICE_NUPLAYOUT, kIdc_EDIT_CHOICE_BOOKLAYOUT, kIdc_FINISH_CHOICE_Z_FOLD_TYPE,
                        kIdc_EDIT_CHOICE_COPYGUARD_COLOR, kIdc_SAVE_USER_CHOICE_USER_TYPE}))
            flags |= kControlFlagPictureList;
        if (Listed(id, {kIdc_OPTION_CHOICE_OPTION, kIdc_BASIC_CHOICE_PRESETNAME, kIdc_EDIT_CHOICE_PRESETNAME,
                        kIdc_FINISH_CHOICE_PRESETNAME, kIdc_MASTERPRINT_CHOICE_PRESETNAME,
                        kIdc_MASTERPRINT2_CHOICE_PRESETNAME, kIdc_OTHERS_CHOICE_PRESETNAME,
                        kIdc_CVRMARK_CHOICE_PRESETNAME, kIdc_PRINTQUALITY_CHOICE_USER_TYPE,
                        kIdc_TTF_CHOICE_DEVICEFONT}))
            flags |= kControlFlagKeepListFill;
        // Stored once, after all tests, because the steps above work only on the local copy.
        SetControlFlags(&row, flags);
        // The lock goes into the separate info flags, added to what is there, and only for rows of
        // the limitation dialog whose lock field is not 0.
        if (locks && dialog == kIdd_DIALOG_LIMITATION && GetControlWord(&row, kControlLockFieldOffset) != 0)
            SetControlInfoFlags(&row, GetControlInfoFlags(&row) | kControlInfoLocked);
    });
}

// The quality sample's record names controls of its dialog; the private copy names
// their settings, the colour settings standing in for empty entries. The user quality
// sheet's sample shows the same settings.
void FixQualitySample(SettingsContext* ctx, BYTE* block) {
    DialogControlRow* sample = ControlOf(ctx, kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_PREVIEW_2249);
    const WORD* source = GetControlExtra(sample, 1);
    // Without a source record the sample's part of the block stays zero and no control is pointed
    // at it.
    if (source == nullptr) return;
    // The translation works on a local copy, so the source record keeps its control ids.
    WORD words[kQualitySampleBytes / 2];
    std::memcpy(words, source, sizeof(words));
    // Words 0-2 are copied unchanged; words 3-8 are the six entries to translate.
    for (int e = 0; e < 6; ++e) {
        WORD& entry = words[3 + e];
        const FieldDescriptor* field = entry != 0 ? FieldOf(ctx, kIdd_DIALOG_USER_BALANCE, entry) : nullptr;
        entry = field != nullptr ? static_cast<WORD>(field->id) : static_cast<WORD>(138 + e);
    }
    std::memcpy(block, words, sizeof(words));
    SetControlExtraRecord(sample, block);
    DialogControlRow* quality = ControlOf(ctx, kIdd_DIALOG_USER_PQC, kIdc_USER_QUALITY_SAMPLE);
    // The second sample is redirected only if it already has a record of its own.
    if (quality != nullptr && GetControlExtra(quality, 1) != nullptr) SetControlExtraRecord(quality, block);
}

// The preview's record lists symbol keys; the private copy lists their settings,
// entry 2 always the watermark font. Every preview and both preset lists use it.
void FixPreviewRecord(SettingsContext* ctx, BYTE* block) {
    // The source is read before the loop at the end, which replaces this very control's record
    // along with those of the other previews.
    const WORD* source = GetControlExtra(ControlOf(ctx, kIdd_BASIC, kIdc_BASIC_PREVIEW_2039), 8);
    if (source == nullptr) return;
    WORD words[kPreviewBytes / 2];
    std::memcpy(words, source, sizeof(words));
    // Word 0 is not a key and is left alone. Empty entries stay 0, and a key without a symbol row
    // becomes 0.
    for (int e = 1; e <= 14; ++e) {
        if (words[e] == 0) continue;
        const SymbolRow* symbol = FindSymbolByKey(words[e]);
        words[e] = symbol != nullptr ? static_cast<WORD>(symbol->fieldId) : 0;
    }
    // Set after the loop; earlier, the loop would take this setting id for a symbol key and
    // translate it again. It applies even where the record left entry 2 empty.
    words[2] = kId_wdmWmFontName;
    std::memcpy(block, words, sizeof(words));
    SetControlExtraRecord(ControlOf(ctx, kIdd_PRESET, kIdc_PRESET_ICONLIST), block);
    SetControlExtraRecord(ControlOf(ctx, kIdd_MAINTENANCE, kIdc_MAINTENANCE_ICONLIST), block);
    // Matches the control id on every page, so each page's preview shares the one record in the
    // block.
    ForEachControl(ctx, [&](DialogPage&, DialogControlRow& row) {
        if (row.controlId == kIdc_BASIC_PREVIEW_2039) SetControlExtraRecord(&row, block);
    });
}

// Uses three ways of sharing. Binding a control to another's field gives both one descriptor;
// ShareStorage keeps two descriptors over one value; an extra record is shared by pointing several
// controls at the block.
void ShareListsAndStorage(SettingsContext* ctx, BYTE* block) {
    // In this map option 118 means no preset and option 119 + n means preset n, so preset 15 is
    // option 134. A field without a side record is skipped.
    for (FieldDescriptor* field :
         {FindFieldDescriptor(ctx, kId_qdmPresetNo), FieldOf(ctx, kIdd_MAINTENANCE, kIdc_MAINTENANCE_ICONLIST)})
        if (field != nullptr && field->side != nullptr) field->side->valueMap = kPresetValueMap;

    // The basic page's preset list is the model: the same list on the other pages gives up its own
    // field for this one.
    FieldDescriptor* presetName = FieldOf(ctx, kIdd_BASIC, kIdc_BASIC_CHOICE_PRESETNAME);
    const WORD presetCombos[][2] = {
        {kIdd_EDIT, kIdc_EDIT_CHOICE_PRESETNAME},
        {kIdd_MASTERPRINT, kIdc_MASTERPRINT_CHOICE_PRESETNAME},
        {kIdd_MASTERPRINT2, kIdc_MASTERPRINT2_CHOICE_PRESETNAME},
        {kIdd_OTHERS, kIdc_OTHERS_CHOICE_PRESETNAME},
        {kIdd_CVRMARK, kIdc_CVRMARK_CHOICE_PRESETNAME},
        {kIdd_FINISH, kIdc_FINISH_CHOICE_PRESETNAME}};
    for (const auto& c : presetCombos)
        if (DialogControlRow* row = ControlOf(ctx, c[0], c[1])) SetControlBoundField(row, presetName);

    FieldDescriptor* name = FieldOf(ctx, kIdd_MAINTENANCE, kIdc_MAINTENANCE_EDIT_PRESETNAME);
    FieldDescriptor* comment = FieldOf(ctx, kIdd_MAINTENANCE, kIdc_MAINTENANCE_EDIT_HELP);
    // Replaces the two-bit value in bits 2-3 by 1 and keeps the rest: 0x1B becomes 0x13 after
    // clearing, then 0x17. Controls bound to these fields further down see the change, as they use
    // the same descriptor.
    for (FieldDescriptor* field : {name, comment})
        if (field != nullptr) field->flags = (field->flags & ~0xCull) | 0x4;
    // The name edits of the pages show the maintenance dialog's preset name: a bound
    // edit shares its storage, an unbound one is bound to it.
    const WORD nameEdits[][2] = {
        {kIdd_BASIC, kIdc_BASIC_EDIT_NAME},
        {kIdd_EDIT, kIdc_EDIT_EDIT_NAME},
        {kIdd_FINISH, kIdc_FINISH_EDIT_NAME},
        {kIdd_MASTERPRINT, kIdc_MASTERPRINT_EDIT_NAME},
        {kIdd_MASTERPRINT2, kIdc_MASTERPRINT2_EDIT_NAME},
        {kIdd_OTHERS, kIdc_OTHERS_EDIT_NAME},
        {kIdd_CVRMARK, kIdc_CVRMARK_EDIT_NAME}};
    for (const auto& c : nameEdits) {
        DialogControlRow* row = ControlOf(ctx, c[0], c[1]);
        // A bound edit keeps its own descriptor and type. A null field can mean an unbound control
        // or a missing one, hence the row test in the second branch.
        if (FieldDescriptor* own = GetControlBoundField(row)) ShareStorage(own, name);
        else if (row != nullptr) SetControlBoundField(row, name);
    }
    // Each row names the control to change first, then the control it copies from.
    const struct { WORD dialog, control, fromDialog, fromControl; } rebinds[] = {
        {kIdd_PRESET, kIdc_PRESET_EDIT_PRESETNAME, kIdd_MAINTENANCE, kIdc_MAINTENANCE_EDIT_PRESETNAME},
        {kIdd_DIALOG_SAVE_PRESET, kIdc_SAVE_PRESET_EDIT_PRESETNAME, kIdd_MAINTENANCE, kIdc_MAINTENANCE_EDIT_PRESETNAME},
        {kIdd_DIALOG_SAVE_PRESET, kIdc_SAVE_PRESET_EDIT_COMMENT, kIdd_MAINTENANCE, kIdc_MAINTENANCE_EDIT_HELP},
        {kIdd_DIALOG_SAVE_USER, kIdc_SAVE_USER_EDIT_NAME, kIdd_DIALOG_USER_PQC, kIdc_USER_QUALITY_EDIT_NAME},
        {kIdd_DIALOG_USER_TTF, kIdc_TTF_CHOICE_TTF, kIdd_DIALOG_USER_TTF, kIdc_USER_TTF_CHOICE_2289},
        {kIdd_TTF, kIdc_TTF_CHOICE_TTF, kIdd_TTF, kIdc_TTF_CHOICE_2380},
        {kIdd_DIALOG_USER_TTF, kIdc_TTF_CHOICE_DEVICEFONT, kIdd_DIALOG_USER_TTF, kIdc_USER_TTF_CHOICE_2290},
        {kIdd_TTF, kIdc_TTF_CHOICE_DEVICEFONT, kIdd_TTF, kIdc_TTF_CHOICE_2382},
    };
    for (const auto& r : rebinds) {
        DialogControlRow* row = ControlOf(ctx, r.dialog, r.control);
        DialogControlRow* from = ControlOf(ctx, r.fromDialog, r.fromControl);
        // If either control is missing, the pair is skipped and the existing binding stays.
        if (row == nullptr || from == nullptr) continue;
        SetControlBoundField(row, GetControlBoundField(from));
        // The item node goes along with the field, so the list entries match the setting now
        // bound.
        SetControlItemNode(row, GetControlItemNode(from));
    }

    // The block is split here: bytes 0-17 for the quality sample, 18-47 for the preview. Its
    // allocation in FixUpContextTables must grow with either record.
    FixQualitySample(ctx, block);
    FixPreviewRecord(ctx, block + kQualitySampleBytes);

    // Paired by position with the metric list below, so both must keep the same order: length
    // edit, length spin, width edit, width spin.
    const WORD inchFields[] = {kIdc_FREESIZE_EDIT_LENGTH_INCH, kIdc_FREESIZE_SPIN_LENGTH_INCH,
                               kIdc_FREESIZE_EDIT_WIDTH_INCH, kIdc_FREESIZE_SPIN_WIDTH_INCH};
    const WORD metricFields[] = {kIdc_FREESIZE_EDIT_LENGTH_MM, kIdc_FREESIZE_SPIN_LENGTH_MM,
                                 kIdc_FREESIZE_EDIT_WIDTH_MM, kIdc_FREESIZE_SPIN_WIDTH_MM};
    for (int i = 0; i < 4; ++i)
        ShareStorage(FieldOf(ctx, kIdd_DIALOG_FREESIZE, inchFields[i]),
                     FieldOf(ctx, kIdd_DIALOG_FREESIZE, metricFields[i]));

    // The first id takes the storage of the second. No source here is also a target, so the order
    // of the rows does not matter.
    const WORD sharing[][2] = {
        {kId_wdmNUPType, kId_qdmNUPType},
        {kId_wdmDuplexType, kId_qdmDuplexType},
        {kId_wdmPunchType, kId_qdmPunchType},
        {kId_wdmStapleType, kId_qdmStapleType},
        {kId_wdmFoldType, kId_qdmFoldType},
        {kId_wdmCopyProtectTileMask, kId_qdmCopyProtectTileMask},
        {kId_wdmPaperFreeSizeOrient2, kId_qdmPaperFreeSizeOrient},
        {kId_wdmPaperFreeSizeOrient3, kId_qdmPaperFreeSizeOrient},
        {kId_wdmPrintFreeSizeOrient2, kId_qdmPrintFreeSizeOrient},
        {kId_wdmPrintFreeSizeOrient3, kId_qdmPrintFreeSizeOrient},
        {kId_wdmFreeSizeOrient2, kId_wdmFreeSizeOrient},
        {kId_wdmFreeSizeOrient3, kId_wdmFreeSizeOrient},
    };
    for (const auto& s : sharing) ShareStorage(FindFieldDescriptor(ctx, s[0]), FindFieldDescriptor(ctx, s[1]));
}

}  // namespace

// FALSE means that nothing was changed: tables are absent, the pages are the template's, or memory
// ran out. TRUE means fixed up now or earlier. Lookups that fail inside the steps are skipped and
// not reported.
BOOL FixUpContextTables(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr || ctx->dialogPages == nullptr) return FALSE;
    // The template's pages are shared by every context: never fixed up in place.
    if (ctx->dialogPages == GetSettingsContextTemplate().dialogPages) return FALSE;
    // The block pointer doubles as the done mark. A second run would take the preview's translated
    // setting ids for symbol keys and spoil the record.
    if (ctx->dialogPages->fixUps != nullptr) return TRUE;
    // Allocated before any table is touched, so a failure leaves the context as it was and the
    // call can be repeated.
    BYTE* block = static_cast<BYTE*>(AllocZeroedBuffer(kQualitySampleBytes + kPreviewBytes));
    if (block == nullptr) return FALSE;
    // The page table holds the block because control rows keep pointers into it; it must live as
    // long as those rows are used.
    ctx->dialogPages->fixUps = block;
    SetRefreshGroups(ctx);
    MarkControls(ctx);
    ShareListsAndStorage(ctx, block);
    return TRUE;
}
