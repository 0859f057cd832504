// Default presets. A default is a settings file named in the list file; before it
// joins the preset list it is copied into the preset folder as a ".qsr" file, and
// it may carry conditions on the model that decide whether it is offered at all.
// Every check here loads files into the context only inside a saved copy of its
// settings, so the caller's settings are never changed.

#include "core/store/default_presets.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "core/model/node_queries.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/locale_probes.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/heap.h"
#include "platform/profile.h"

namespace {

inline constexpr char kConditionSymbol[] = "QPD_ConditionOption";

// Passed as the default of integer reads, so that a key that is absent can be told from one that
// holds 0.
constexpr int kMissing = 0xFFFF;
// The conversion's work buffer: 61,440 bytes.
constexpr DWORD kConvertBufferChars = 30720;
constexpr int kConditionLineLength = 260;
constexpr int kFileMatchLength = 8;
constexpr int kNameMatchLength = 36;
constexpr DWORD kPresetLoadFlags = kQstNotPlain | kQstPresets;
constexpr DWORD kRefreshFlags = kInstallAddToList | kInstallConditionFilter | kInstallRefreshMode;
constexpr DWORD kConvertForPresetFolder = 4;
// The driver puts the paper keys of a converted file on the locale's paper.
constexpr int kLocalePaperSwitch = 1;

// `entryKey` followed by the decimal `index` ("Deficonfiles%u").
void FormatDefaultKey(WCHAR* key, int capacity, LPCWSTR entryKey, int index) {
    // Twelve characters hold the longest 32-bit decimal, ten digits, and its terminator.
    WCHAR number[12];
    wtext::FormatDecimal(number, 12, static_cast<DWORD>(index));
    wtext::Copy(key, capacity, entryKey);
    wtext::Append(key, capacity, number);
}

// The first `length` characters of two texts agree (the ends count as characters).
bool PrefixEqual(const WCHAR* a, const WCHAR* b, int length, bool ignoreCase) {
    // The end check follows the comparison, so both texts end together there and nothing past a
    // terminator is read. With a length of 8 and case ignored, "report1.qsr" and "REPORT1.old"
    // agree, since only "report1." is compared.
    for (int i = 0; i < length; ++i) {
        const WCHAR x = ignoreCase ? wtext::Fold(a[i]) : a[i];
        const WCHAR y = ignoreCase ? wtext::Fold(b[i]) : b[i];
        if (x != y) return false;
        if (x == 0) return true;
    }
    return true;
}

bool HasExtension(const WCHAR* path, const WCHAR* extension) {
    int length = 0;
    const WCHAR* found = FindFileExtension(path, &length);
    // The extension is given without its dot. The length test also rejects a path that has no
    // extension at all.
    return length > 0 && length == wtext::Length(extension) && wtext::EqualNoCase(found, extension);
}

// The three tests a default must pass, stopping at the first that fails: the driver switch in the
// file, its condition lines, and the tint block and watermark rule.
bool Qualifies(LPCWSTR file, SettingsContext* ctx) {
    return IsSettingsFileEnabledForDriver(file, ctx) && EvaluateConditionSection(file, ctx) &&
           CheckTintBlockWatermarkRule(file, ctx);
}

// Value of one term: the disabling condition of the named option of the condition
// item. A name the value-symbol table does not know is false, negated or not.
bool EvaluateTerm(const WCHAR* name, BOOL negated, ModelOffset item, SettingsContext* ctx) {
    // Two bytes per character leave room for names in a double-byte code page. The conversion is
    // told one byte less, so the last byte stays zero.
    char ansi[kConditionNameLength * 2] = {};
    WideToAnsi(ansi, name, static_cast<int>(sizeof(ansi)) - 1);
    const ValueSymbolRow* row = FindValueSymbolByName(ansi);
    if (row == nullptr) return false;
    // A plain term is true when the option is disabled, not when it is available; '!' asks for the
    // option to be available.
    const bool disabled = IsOptionDisabled(item, row->optionId, ctx) != 0;
    return negated ? !disabled : disabled;
}

// A line is a conjunction of disjunctions, read from left to right: after a true
// term the rest of its disjunction is skipped, a false term before '&' ends the line.
bool EvaluateConditionLine(const WCHAR* line, ModelOffset item, SettingsContext* ctx) {
    // For "A|B&C" with A true, B is passed over without being evaluated, the '&' after it ends the
    // skipping, and C decides the line. With A false, B is evaluated, and if B is false too the
    // '&' ends the line as false.
    bool value = false;
    bool skipping = false;
    int position = 0;
    WCHAR name[kConditionNameLength];
    while (line[position] != 0) {
        BOOL negated = FALSE, andFollows = FALSE;
        const int used = ParseConditionTerm(line + position, name, &negated, &andFollows);
        // The loop moves on only by what the parser consumed, so a count of 0 has to end it.
        if (used <= 0) break;
        position += used;
        // Skipped terms are still parsed, because the '&' that closes the disjunction is found
        // only that way. The value stays true meanwhile, so a line ending in a skipped term is
        // true.
        if (skipping) {
            if (andFollows) skipping = false;
            continue;
        }
        value = EvaluateTerm(name, negated, item, ctx);
        if (value && !andFollows) skipping = true;
        else if (!value && andFollows) return false;
    }
    return value;
}

void AddDefault(LPCWSTR copy, LPCWSTR name, LPCWSTR comment, DWORD flags, SettingsContext* ctx) {
    AddPresetFromSettingsFile(nullptr, copy, name, comment, flags, ctx);
}

}  // namespace

// Reads the path of the default package from this printer's section of the user INI. The
// destination is emptied first, so a caller that ignores the 0 finds an empty text, not leftover
// characters.
int GetDefaultPresetListFile(LPWSTR destination, SettingsContext* ctx) {
    if (destination == nullptr) return 0;
    destination[0] = 0;
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    LPCWSTR ini = GetUserIniPath(ctx);
    if (!IsDrivePath(ini)) return 0;
    ReadIniString(GetPrinterSectionName(ctx), kDefaultPackageKey, u"", destination, MAX_PATH, ini);
    return destination[0] != 0 ? 1 : 0;
}

int ReadDefaultPresetLabel(LPCWSTR file, LPCWSTR section, LPWSTR name, LPWSTR comment) {
    if (name != nullptr) name[0] = 0;
    if (comment != nullptr) comment[0] = 0;
    ReadIniStringChecked(file, section, kSetNameKey, name);
    return ReadIniStringChecked(file, section, kSetCommentKey, comment);
}

int AcceptPresetFile(LPCWSTR /*file*/, SettingsContext* /*ctx*/) {
    return 1;
}

int HasSettingsFileVersion(LPCWSTR file, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    // Only the presence of the key in this printer's section counts: a version of 0 is still a
    // version. WalkDefaultFiles uses this to see whether a freshly copied file already has a
    // section for the printer.
    return ReadIniInt(GetPrinterSectionName(ctx), kQstVersionKey, kMissing, file) != kMissing ? 1 : 0;
}

int IsSettingsFileEnabledForDriver(LPCWSTR file, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 1;
    // The section lists drivers that must not use the file. A missing entry reads 0 and so leaves
    // the file enabled, as does a missing context.
    return ReadIniInt(kDisableSection, GetDriverSectionName(ctx), 0, file) != 0 ? 0 : 1;
}

int CheckTintBlockWatermarkRule(LPCWSTR file, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    // With no tint block selected the rule has nothing to check, and the file is not touched; it
    // may even be missing. Otherwise the file must exist and must not select a watermark.
    if (GetFieldValue(ctx, kId_qdmFunc2SelectTintBlockUI) == 0) return 1;
    if (file == nullptr || !FileExists(file)) return 0;
    LPCWSTR section;
    // The two kinds of file keep their settings under different section names: a ".qsr" file under
    // the printer's, a ".qsd" file under the language's. Any other extension fails the rule.
    if (HasExtension(file, u"qsr")) section = GetPrinterSectionName(ctx);
    else if (HasExtension(file, u"qsd")) section = GetLanguageSection(ctx);
    else return 0;
    LPCWSTR key = GetFieldName(ctx, kId_qdmFuncSelectWaterMark);
    if (key == nullptr) return 0;
    // A watermark key that is absent reads 0 and passes, the same as an explicit 0.
    return ReadIniInt(section, key, 0, file) == 0 ? 1 : 0;
}

// Splits one term off the text and answers how many characters it took, operator included, so the
// caller can add that to its position. " !ABC &DEF" gives the name "ABC", negated and andFollows
// both TRUE, and 7. Each output pointer may be null.
int ParseConditionTerm(LPCWSTR text, LPWSTR name, BOOL* negated, BOOL* andFollows) {
    if (negated != nullptr) *negated = FALSE;
    if (andFollows != nullptr) *andFollows = FALSE;
    if (name != nullptr) name[0] = 0;
    if (text == nullptr) return 0;
    int i = 0;
    while (text[i] == u' ' || text[i] == u'\t') ++i;
    // The '!' must touch its name: a blank after it ends the name at once and leaves it empty.
    if (text[i] == u'!') {
        if (negated != nullptr) *negated = TRUE;
        ++i;
    }
    int length = 0;
    while (text[i] != 0 && text[i] != u' ' && text[i] != u'\t' && text[i] != u'|' && text[i] != u'&') {
        // A name that is too long is cut to kConditionNameLength - 1 characters, but the index
        // still runs to its real end, so the rest is not taken for another term.
        if (name != nullptr && length + 1 < kConditionNameLength) name[length++] = text[i];
        ++i;
    }
    if (name != nullptr) name[length] = 0;
    while (text[i] == u' ' || text[i] == u'\t') ++i;
    // Two terms with only blanks between them are joined as if by '|', because andFollows is set
    // for '&' alone.
    if (text[i] == u'|' || text[i] == u'&') {
        if (andFollows != nullptr && text[i] == u'&') *andFollows = TRUE;
        ++i;
    }
    return i;
}

int EvaluateConditionSection(LPCWSTR file, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 1;
    const SymbolRow* symbol = FindSymbolByName(kConditionSymbol);
    if (symbol == nullptr) return 1;
    const ModelOffset item = GetItemNodeByKey(symbol->symbolKey, ctx);
    if (item == 0) return 1;
    int result = 1;
    for (WCHAR group = u'0'; group <= u'9' && result == 1; ++group) {
        bool anyLine = false;
        bool groupTrue = false;
        for (WCHAR line = u'0'; line <= u'9'; ++line) {
            WCHAR key[32];
            wtext::Copy(key, static_cast<int>(std::size(key)), kConditionKeyBase);
            // Builds the tail of the key, for example "1_0" for the first line of group 1.
            const WCHAR suffix[] = {group, u'_', line, 0};
            wtext::Append(key, static_cast<int>(std::size(key)), suffix);
            WCHAR text[kConditionLineLength] = {};
            ReadIniString(kConditionSection, key, u"", text, kConditionLineLength, file);
            // The first empty line ends the group, so lines must be numbered from 0 without gaps.
            // A group without lines is passed over, and the groups after it are still read.
            if (text[0] == 0) break;
            anyLine = true;
            if (EvaluateConditionLine(text, item, ctx)) {
                groupTrue = true;
                break;
            }
        }
        if (anyLine && !groupTrue) result = 0;
    }
    return result;
}

// Tries a preset by really loading it over the current settings, then looks at the file status and
// at whether the preset control raises an alert under the loaded values. Without memory for the
// saved copy it answers 0 and loads nothing.
int IsPresetFileUsable(LPCWSTR file, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->settings == nullptr) return 0;
    const UINT size = GetSettingsBufferSize();
    auto* saved = static_cast<BYTE*>(AllocZeroedBuffer(size));
    if (saved == nullptr) return 0;
    // From here to the copy back there must be no early return, or the caller would be left with
    // the settings of the tried file and the buffer would leak.
    std::memcpy(saved, ctx->settings, size);
    int usable = 1;
    LoadSettingsFile(ctx->printer, file, kPresetLoadFlags, ctx);
    const LONG status = GetLastFileStatus(ctx);
    // A damaged file is no preset to offer. A file of another version, machine or
    // language (a rejected header), or one that cannot be reached now, cannot be
    // judged here and keeps its place in the list.
    if (status == kFileStatusDamaged) {
        usable = 0;
    } else if (status == 0) {
        const FieldItemLink* link = FindFieldItemLink(kId_qdmPresetNo);
        DialogPage* page = link != nullptr ? FindDialogPage(ctx, static_cast<WORD>(link->groupId)) : nullptr;
        DialogControlRow* control =
            page != nullptr ? FindControlById(ctx, page, static_cast<WORD>(link->itemId)) : nullptr;
        // The control, its constraint and an active alert must all be found before the preset is
        // refused; a model or dialog without them leaves it usable.
        if (control != nullptr && FindItemConstraintByKey(control->symbolKey, ctx) != 0 &&
            GetActiveAlertId(FindItemNodeByKey(control->symbolKey, ctx), ctx) != 0)
            usable = 0;
    }
    std::memcpy(ctx->settings, saved, size);
    GlobalFree(saved);
    return usable;
}

// Looks for a default among the stored presets: by the first 8 characters of the file name without
// regard to case, or, under the build switch, by the first 36 characters of its name with exact
// case. The first match wins, and `index` is left untouched when there is none.
int FindStoredPreset(LPCWSTR file, LPCWSTR name, int storedCount, const StoredPreset* stored, int* index) {
    if (stored == nullptr) return 0;
    const WCHAR* fileBase = file != nullptr ? FindFileBaseName(file) : nullptr;
    for (int i = 0; i < storedCount; ++i) {
        const bool sameFile =
            fileBase != nullptr && PrefixEqual(fileBase, FindFileBaseName(stored[i].path), kFileMatchLength, true);
        const bool sameName = IsBuildSwitchOn(kSwitchPresetMatchByName) && name != nullptr &&
                              PrefixEqual(name, FindFileBaseName(stored[i].name), kNameMatchLength, false);
        if (sameFile || sameName) {
            if (index != nullptr) *index = i;
            return 1;
        }
    }
    return 0;
}

int AddPresetFromSettingsFile(LPCWSTR /*ignored*/, LPCWSTR file, LPCWSTR name, LPCWSTR comment, DWORD flags,
                              SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    // A file the filter turns away also answers 1, so the result does not tell whether an entry
    // was added.
    if ((flags & kInstallConditionFilter) && !Qualifies(file, ctx)) return 1;
    AppendPresetListEntry(ctx, file, name != nullptr && name[0] != 0 ? name : kNoName, comment != nullptr ? comment : u"");
    return 1;
}

// Entries are numbered from 1 in the package. False when the key is empty or the path cannot be
// expanded; `path` may then hold the raw text.
bool ReadDefaultFileEntry(LPCWSTR package, LPCWSTR section, LPCWSTR entryKey, int index, WCHAR* path,
                          SettingsContext* ctx) {
    if (path == nullptr) return false;
    WCHAR key[32];
    FormatDefaultKey(key, static_cast<int>(std::size(key)), entryKey, index);
    path[0] = 0;
    ReadIniString(section, key, u"", path, MAX_PATH, package);
    return path[0] != 0 && ExpandDriverFilePath(path, MAX_PATH, ctx) != 0;
}

// Runs the selected steps for each numbered entry of a package: add to the list, bring the source
// and its copy up to date, delete the copy. The flags choose the steps, while `list` supplies the
// key names, the conversion kind and the add callback, with `data` handed through to it.
int WalkDefaultFiles(LPCWSTR package, LPCWSTR section, DWORD flags, SettingsContext* ctx, const DefaultFileList& list,
                     void* data) {
    if (ctx == nullptr || ctx->working == nullptr || package == nullptr || section == nullptr) return 0;
    const int n = ReadIniInt(section, list.countKey, kMissing, package);
    // No list, or an empty one, counts as done; a user INI that is not on a drive path is a
    // failure.
    if (n == kMissing || n == 0) return 1;
    if (!IsDrivePath(GetUserIniPath(ctx))) return 0;

    const bool admin = (flags & kInstallAdministrator) != 0;
    int result = 1;
    for (int i = 1; i <= n && i <= kMaxDefaultEntries; ++i) {
        WCHAR source[MAX_PATH];
        WCHAR copy[MAX_PATH] = {};
        // An entry whose path cannot be read or turned into a ".qsr" path is passed over, and the
        // walk goes on with the next number.
        if (!ReadDefaultFileEntry(package, section, list.entryKey, i, source, ctx)) continue;
        if (!MakeQsrFilePath(copy, source, MAX_PATH, ctx)) continue;
        if (flags & kInstallAddToList) {
            // When the callback answers false the whole walk ends, so the file steps below are not
            // run for this entry or for later ones.
            if (list.add != nullptr && !list.add(DefaultFileEntry{i, source, copy}, flags, ctx, data)) break;
            if (flags & kInstallResaveCopies) ConvertSettingsFile(copy, source, list.convertKind, ctx);
        }
        if (flags & kInstallRefreshFiles) {
            const WCHAR* base = FindFileBaseName(source);
            result = RefreshFileFromDriverFolder(source, base, kSyncCopyWhenDifferent, ctx);
            // An administrator's run gets one second attempt at a failed copy.
            if (result == 0 && admin) result = RefreshFileFromDriverFolder(source, base, kSyncCopyWhenDifferent, ctx);
            if (!FileExists(copy)) {
                // Without a copy in the preset folder, an administrator's run first tries to fetch
                // one. If the file still has no version under this printer's section, it is built
                // from the source. A failed fetch is then no failure of the walk, so the result
                // goes back to 1.
                result = admin ? RefreshFileFromDriverFolder(copy, base, kSyncCopyWhenMissing, ctx) : 1;
                if (!HasSettingsFileVersion(copy, ctx)) ConvertSettingsFile(copy, source, list.convertKind, ctx);
                if (result == 0) result = 1;
            } else if (!(flags & kInstallKeepCopies)) {
                ConvertSettingsFile(copy, source, list.convertKind, ctx);
            }
        }
        // Deletion comes last, so with this flag no copy made by the steps above remains.
        if (flags & kInstallDeleteCopies) ForceDeleteFile(copy);
    }
    // The done mark goes into the package itself, and only after an administrator's run that ended
    // with result 1.
    if (admin && result == 1 && list.doneKey != nullptr) WriteIniInt(package, section, 1, list.doneKey);
    return result;
}

namespace {

// What the preset installer's add step keeps between entries.
struct PresetAddState {
    // Starts at the list's length after any clearing and is raised here, so the limit holds
    // without reading the list again for each entry.
    int count;  // presets in the list
    int storedCount;
    const StoredPreset* stored;
};

// The preset list's add step: the defaults the flags select join the list until it
// holds 16. False once it is full.
bool AddDefaultPreset(const DefaultFileEntry& entry, DWORD flags, SettingsContext* ctx, void* data) {
    auto* state = static_cast<PresetAddState*>(data);
    const bool filter = (flags & kInstallConditionFilter) != 0;
    const bool admin = (flags & kInstallAdministrator) != 0;
    WCHAR name[kUserListTextLength] = {};
    WCHAR comment[kUserListTextLength] = {};
    // The label comes from the source, whose texts stand under the language section.
    ReadDefaultPresetLabel(entry.source, GetLanguageSection(ctx), name, comment);
    bool wanted = false;
    bool convertAfterAdd = false;
    if (filter && admin) {
        // The administrator's filtered run asks only whether the file qualifies; presets already
        // stored and the first default get no special treatment.
        wanted = Qualifies(entry.source, ctx);
    } else if (filter) {
        // The refresh never brings back the first default: a user who removed it
        // keeps it removed.
        int found = 0;
        wanted = Qualifies(entry.source, ctx) &&
                 !FindStoredPreset(entry.copy, name, state->storedCount, state->stored, &found) && entry.number != 1 &&
                 (flags & kInstallRefreshMode) != 0;
        convertAfterAdd = wanted;
    } else {
        wanted = IsSettingsFileEnabledForDriver(entry.source, ctx) != 0;
    }
    // An unwanted default answers true, since false would end the walk and lose the defaults after
    // it.
    if (!wanted) return true;
    // With 15 presets in the list, 15 + 1 does not exceed the limit of 16 and the default joins;
    // with 16 the walk ends.
    if (state->count + 1 > kMaxInstalledPresets) return false;
    AddDefault(entry.copy, name, comment, flags, ctx);
    ++state->count;
    // The refresh runs without the walk's resave and file steps, so a copy whose header does not
    // pass for this printer has to be built here.
    if (convertAfterAdd && !CheckSettingsFileHeader(entry.copy, GetPrinterSectionName(ctx), kQstRead, ctx, nullptr,
                                                    nullptr, nullptr, TRUE))
        ConvertSettingsFile(entry.copy, entry.source, kConvertForPresetFolder, ctx);
    return true;
}

// The package list of the default presets.
constexpr DefaultFileList kDefaultPresetList = {kPackagePresetCountKey, kPackagePresetEntryKey, kPresetInstallDoneKey,
                                                kConvertForPresetFolder, &AddDefaultPreset};

}  // namespace

int InstallDefaultPresets(LPCWSTR listFile, LPCWSTR section, DWORD flags, SettingsContext* ctx, int storedCount,
                          const StoredPreset* stored) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    const bool add = (flags & kInstallAddToList) != 0;
    const bool filter = (flags & kInstallConditionFilter) != 0;
    const bool admin = (flags & kInstallAdministrator) != 0;
    // A plain installation starts from an empty list. A refresh keeps the list it has just
    // rebuilt, and an administrator's filtered run adds to what is there.
    if (add && !(flags & kInstallRefreshMode) && (!admin || !filter)) ClearPresetList(ctx);
    // The count is read after the clearing; read before it, the old presets would use up places
    // under the limit.
    PresetAddState state{GetPresetCount(ctx), storedCount, stored};
    return WalkDefaultFiles(listFile, section, flags, ctx, kDefaultPresetList, &state);
}

// Rebuilds the preset list in stages: read the stored presets and the package's defaults into
// memory, mark those to drop, ask if a question was given, and only then clear and rewrite. Until
// that last stage the stored list is untouched, so every failure before it answers 0 and loses
// nothing.
int ReconcileStoredPresets(SettingsContext* ctx, DWORD options, PresetDropQuestion ask) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    int count = GetPresetCount(ctx);
    if (count < 0) count = 0;
    StoredPreset* stored = nullptr;
    if (count > 0) {
        // The zeroed memory also starts each preset with `removed` false.
        stored = static_cast<StoredPreset*>(AllocZeroedBuffer(sizeof(StoredPreset) * static_cast<SIZE_T>(count)));
        if (stored == nullptr) return 0;
    }
    LPCWSTR section = GetPrinterListSection(ctx);
    LPCWSTR ini = GetUserIniPath(ctx);
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        ReadIniString(section, FormatPresetKey(key, i, kPresetKeyPath), u"", stored[i].path, MAX_PATH, ini);
        MakeQsdFileName(stored[i].qsdName, MAX_PATH, stored[i].path);
        ReadIniString(section, FormatPresetKey(key, i, kPresetKeyName), u"", stored[i].name, kStoredPresetTextLength, ini);
        ReadIniString(section, FormatPresetKey(key, i, kPresetKeyComment), u"", stored[i].comment,
                      kStoredPresetTextLength, ini);
    }

    int answer = 0;
    WCHAR listFile[MAX_PATH];
    WCHAR language[8] = {};
    WCHAR* defaults = nullptr;
    int n = kMissing;
    if (GetDefaultPresetListFile(listFile, ctx)) {
        wtext::CopyCut(language, static_cast<int>(std::size(language)), GetLanguageSection(ctx));
        n = ReadIniInt(language, kPackagePresetCountKey, kMissing, listFile);
        // The defaults' paths are held at once: a count past any list is taken as
        // the longest list, as the installation's walk takes it.
        if (n != kMissing && n > kMaxDefaultEntries) n = kMaxDefaultEntries;
    }
    // No list file or no count key leaves this false, and the list stays as it is. A count of 0 is
    // valid: presets are still checked, but no default can match.
    bool ready = n != kMissing && n >= 0;
    if (ready && n > 0) {
        defaults = static_cast<WCHAR*>(AllocZeroedBuffer(sizeof(WCHAR) * MAX_PATH * static_cast<SIZE_T>(n)));
        ready = defaults != nullptr;
        // One unreadable entry stops everything, because a preset of that default could no longer
        // be recognised and would be kept without its conditions being checked.
        for (int i = 0; ready && i < n; ++i)
            ready = ReadDefaultFileEntry(listFile, language, kPackagePresetEntryKey, i + 1,
                                     defaults + static_cast<SIZE_T>(i) * MAX_PATH, ctx);
    }
    if (ready) {
        bool anyDropped = false;
        for (int i = 0; i < count; ++i) {
            StoredPreset& preset = stored[i];
            int extensionLength = 0;
            if (HasExtension(preset.path, u"qsr")) {
                bool matched = false;
                // A ".qsr" preset is matched with the defaults through its ".qsd" base name. One
                // that matches no default is kept without any check.
                for (int d = 0; d < n && !matched; ++d)
                    matched = wtext::EqualNoCase(FindFileBaseName(preset.qsdName),
                                                 FindFileBaseName(defaults + static_cast<SIZE_T>(d) * MAX_PATH)) != 0;
                if (matched && !(EvaluateConditionSection(preset.path, ctx) && CheckTintBlockWatermarkRule(preset.path, ctx)))
                    preset.removed = TRUE;
            } else {
                FindFileExtension(preset.path, &extensionLength);
                // Under the option, a path without an extension is kept without loading it; all
                // other presets that are not ".qsr" files must pass IsPresetFileUsable.
                const bool unjudged = (options & kKeepPresetsWithoutExtension) != 0 && extensionLength == 0;
                if (!unjudged && !IsPresetFileUsable(preset.path, ctx)) preset.removed = TRUE;
            }
            anyDropped = anyDropped || preset.removed;
        }
        // The question is put once, and only when something would be dropped. A refusal leaves the
        // list as it was and skips the installation of defaults too.
        ready = !anyDropped || ask == nullptr || ask(ctx) != 0;
    }
    if (ready) {
        ClearPresetList(ctx);
        // The kept presets are appended in their old order, which closes the gaps of the dropped
        // ones.
        for (int i = 0; i < count; ++i)
            if (!stored[i].removed) AppendPresetListEntry(ctx, stored[i].path, stored[i].name, stored[i].comment);
        // The whole stored array is passed, dropped presets included. FindStoredPreset therefore
        // still finds a default that was dropped a moment ago, and the refresh does not add it
        // back.
        answer = InstallDefaultPresets(listFile, language, kRefreshFlags, ctx, count, stored) != 0 ? 1 : 0;
    }
    if (defaults != nullptr) GlobalFree(defaults);
    if (stored != nullptr) GlobalFree(stored);
    return answer;
}

int RevalidateStoredPresets(SettingsContext* ctx, void* /*ignored*/) {
    // With no options, presets without an extension are judged as well, and with no question they
    // are dropped without asking.
    return ReconcileStoredPresets(ctx, 0, nullptr);
}

// Rebuilds `target` from `source` by loading the source into the context and exporting it again,
// so the result carries the settings as this printer reads them. A missing source or lack of
// memory leaves the target unchanged.
void ConvertSettingsFile(LPCWSTR target, LPCWSTR source, DWORD flags, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || target == nullptr || source == nullptr || !FileExists(source))
        return;
    auto* buffer = static_cast<WCHAR*>(AllocZeroedBuffer(kConvertBufferChars * sizeof(WCHAR)));
    if (buffer == nullptr) return;
    // The conditions and the driver switches travel whole with the file.
    for (LPCWSTR copied : {kConditionSection, kDisableSection}) {
        // The old section is removed first; otherwise lines the source no longer has would survive
        // when it has no such section to copy.
        WriteIniString(copied, nullptr, nullptr, target);
        std::memset(buffer, 0, kConvertBufferChars * sizeof(WCHAR));
        // The section is read as a run of "key=value" texts closed by an empty one, the form the
        // section write expects, so no key has to be known here.
        if (GetPrivateProfileSectionW(copied, buffer, kConvertBufferChars, source) > 0)
            WritePrivateProfileSectionW(copied, buffer, target);
    }
    // The load and the country defaults below change the context. The pop near the end must be
    // reached on every path from here, so an early return may not be added in between.
    PushSettingsSnapshot(ctx);
    LoadSettingsFile(ctx->printer, source, flags | kQstLanguageSection, ctx);
    ExportSettingsFile(ctx->printer, target, flags | kQstLanguageSection, ctx);

    WCHAR printerSection[MAX_PATH];
    wtext::CopyCut(printerSection, MAX_PATH, GetPrinterSectionName(ctx));
    WCHAR readonly[kUserListTextLength] = {};
    // The mark changes sections on the way: it is read under the source's language section and
    // written under the target's printer section, where a ".qsr" file keeps its values.
    ReadIniString(GetLanguageSection(ctx), kReadonlyKey, u"", readonly, kUserListTextLength, source);
    if (readonly[0] != 0) WriteIniString(printerSection, kReadonlyKey, readonly, target);

    if (kLocalePaperSwitch == 1 && (flags & kConvertForPresetFolder)) {
        // The country defaults must be applied before defaultPaper is read, and the export must
        // already have written the keys that are corrected.
        ApplyCountryDefaults(ctx);
        const int paper = ctx->working->defaultPaper;
        for (LPCWSTR key : {kBodyPrintKey, kPerfectBindSizeKey}) {
            const int value = ReadIniInt(printerSection, key, 0, target);
            // A stored 0 or a missing key is left alone. With a default paper of 9, a stored 1
            // becomes 9, while a 9 is not written again.
            if (value != 0 && value != paper) WriteIniInt(target, printerSection, paper, key);
        }
    }
    PopSettingsSnapshot(ctx, TRUE);
    GlobalFree(buffer);
}
