// The job-control exchange: binding "RAZOD64.DLL" for a context, its connection
// for the printer, and the item moves between settings and the library that the
// requests of RunJobControlRequest combine. GetJobControlItemForPrinter does the
// same for one item without a context, binding and releasing within the call.

#include "core/store/job_control.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/language_table.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/job_control_item_names.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/spooler.h"

// Moves values between a settings context's fields and an external library that is called through
// a table of function pointers. The library handle, the two exports, the table, its version and
// the connection live in the context's working record, and the calls share them: binding comes
// before opening, and closing before unbinding, because a connection is closed through the table.
// A row index found in the item table also picks the fields in the two parallel setting arrays.
// The request dispatcher walks the rows whose mask bit is set, reading library text into fields or
// sending fields out. The single-item path at the end keeps everything in local variables and
// shares only the low-level helpers.
const JobControlItemRow kJobControlItemTable[kJobControlItemCount] = {
#define JOB_CONTROL_ITEM(item, mask, setting, second) {item, mask},
#include "core/store/job_control_items.inc"
#undef JOB_CONTROL_ITEM
};

namespace {

// The setting each row carries, and its second one, in the rows' order.
constexpr WORD kItemSettings[] = {
#define JOB_CONTROL_ITEM(item, mask, setting, second) setting,
#include "core/store/job_control_items.inc"
#undef JOB_CONTROL_ITEM
};
// Runs parallel to the item table, so one row index serves all three. A 0 means the row has no
// second field, which ClearJobControlKindItem tests before it writes.
constexpr WORD kItemSecondSettings[] = {
#define JOB_CONTROL_ITEM(item, mask, setting, second) second,
#include "core/store/job_control_items.inc"
#undef JOB_CONTROL_ITEM
};
// The item table has a fixed size, so a list with too few rows would leave zero-filled entries
// without an error. These two arrays take their size from the list itself, which lets the check
// catch that.
static_assert(std::size(kItemSettings) == kJobControlItemCount);
static_assert(std::size(kItemSecondSettings) == kJobControlItemCount);

// The versions tried, ending with 0.
constexpr WORD kInterfaceVersions[] = {kJobControlInterfaceVersion, 0};

// Bytes of the text buffer of items 7, 256 and 257.
constexpr DWORD kShortTextBytes = 32;
// A slot the library left empty answers this instead of being called.
constexpr DWORD kMissingSlot = ERROR_INVALID_FUNCTION;

// The table row of `item`, or -1.
int FindItemRow(DWORD item) {
    for (int i = 0; i < kJobControlItemCount; ++i)
        if (kJobControlItemTable[i].item == item) return i;
    // Callers must test for a negative row before using it as an index into the setting arrays.
    return -1;
}

// These items travel only from the driver to the library: reading one answers kJobControlBadItem,
// and both ways of clearing leave its setting alone.
bool IsWriteOnlyItem(DWORD item) {
    return item == kJobItem_ProductName || item == kJobItem_DriverVersion || item == kJobItem_LanguageID;
}

bool IsAuthenticationItem(DWORD item) {
    return item == kJobItem_AuthenticationUserName || item == kJobItem_AuthenticationPassword || item == kJobItem_AuthenticationNetworkKey;
}

// The state is embedded in the working record, so the pointer is good only as long as that record.
// Each caller picks its own answer to null: binding reports ERROR_INVALID_PARAMETER, while
// unbinding and closing treat it as nothing to do.
JobControlState* StateOf(SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? &ctx->working->jobControl : nullptr;
}

void WriteDecimal(WCHAR* out, size_t capacity, ULONGLONG value) {
    wtext::FormatDecimal(out, capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(capacity), value);
}

// The last error, or `fallback` when the failing call left none: a failure must
// never read as status 0.
DWORD FailureStatus(DWORD fallback) {
    // The value is meaningful only if the last error was set to 0 before the failing call, as
    // BindJobControlInterface does; otherwise an older error could be taken for the reason.
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// Asks JCGetInterface for each version of the list; 0 and the table on the first
// success, else the last answer.
DWORD AskInterface(JobControlGetInterfaceFn getInterface, JobControlInterface** table, WORD* version) {
    DWORD status = kMissingSlot;
    // The closing 0 ends the loop and is never offered to the library. On return the version holds
    // the last one tried, whether or not it was accepted.
    for (const WORD* v = kInterfaceVersions; *v != 0; ++v) {
        *version = *v;
        *table = nullptr;
        status = getInterface(*v, table);
        if (status == 0 && *table != nullptr) return 0;
        // An answer of success without a table is no interface.
        if (status == 0) status = kMissingSlot;
    }
    *table = nullptr;
    return status;
}

// Callers first pass a null buffer of size 0 to learn the size in bytes, then read the value
// itself. The size is zeroed beforehand, so a table without a read slot reports 0 bytes along with
// the error.
DWORD ReadSlot(const JobControlInterface* t, HANDLE c, DWORD item, DWORD type, void* buffer, DWORD size,
               DWORD* needed) {
    *needed = 0;
    return t->read != nullptr ? t->read(c, item, type, buffer, size, needed) : kMissingSlot;
}

// A value the library says is longer than this is refused as if it could not be
// read: the items are texts of a few dozen characters, and a size the library
// answers must not decide how much memory the driver takes.
constexpr DWORD kMostValueBytes = 0x10000;

// Reads the item into `buffer` (`size` bytes, a whole number of characters):
// directly when the value fits, else through a block of the needed size that is
// cut to the buffer. The text ends terminated in the buffer's last character.
DWORD ReadIntoBuffer(const JobControlInterface* t, HANDLE c, DWORD item, DWORD type, WCHAR* buffer, DWORD size,
                     DWORD needed) {
    const DWORD chars = size / sizeof(WCHAR);
    DWORD status;
    // The size from the earlier probe chooses the path. With a 34-byte buffer, a value of 34 bytes
    // is read straight in, one of 50 goes through a block, and one above 65,536 is refused with an
    // empty text.
    if (needed <= size) {
        status = ReadSlot(t, c, item, type, buffer, size, &needed);
    } else if (needed > kMostValueBytes) {
        buffer[0] = 0;
        return ERROR_NOT_ENOUGH_MEMORY;
    } else {
        // Rounds to whole characters with at least two bytes to spare: 50 gives 52 and 51 gives
        // 54. As this branch runs only when the value is larger than the buffer, copying the
        // buffer's full size never reads past the block.
        const SIZE_T bytes = (static_cast<SIZE_T>(needed) + 3) & ~SIZE_T(1);
        auto* block = static_cast<BYTE*>(AllocZeroedBuffer(bytes));
        if (block == nullptr) {
            buffer[0] = 0;
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        status = ReadSlot(t, c, item, type, block, needed, &needed);
        std::memcpy(buffer, block, static_cast<size_t>(chars) * sizeof(WCHAR));
        GlobalFree(block);
    }
    // A cut value loses its last character to the terminator: a 34-byte buffer holds 17
    // characters, so 16 of the value remain.
    if (chars != 0) buffer[chars - 1] = 0;
    // A failed read may have left part of a value behind, so the text is emptied and callers see
    // either a whole read or nothing.
    if (status != 0) buffer[0] = 0;
    return status;
}

}  // namespace

// ---- binding and connection -----------------------------------------------------------

DWORD UnbindJobControlInterface(SettingsContext* ctx) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr) return 0;
    // The dispose function is code inside the library, so it has to run before FreeLibrary. The
    // connection is not touched here; a caller that has one open closes it first, as
    // CloseAndUnbind does.
    if (s->getInterface != nullptr && s->disposeInterface != nullptr && s->table != nullptr)
        reinterpret_cast<JobControlDisposeInterfaceFn>(s->disposeInterface)(s->table);
    s->getInterface = nullptr;
    s->disposeInterface = nullptr;
    s->table = nullptr;
    if (s->library != nullptr) FreeLibrary(s->library);
    s->library = nullptr;
    return 0;
}

DWORD BindJobControlInterface(SettingsContext* ctx) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr) return ERROR_INVALID_PARAMETER;
    // Binding again keeps the loaded library and the interface it gave: asking anew
    // would lose the first table without disposing of it.
    if (s->library != nullptr && s->table != nullptr) return 0;
    if (s->library == nullptr) {
        *s = JobControlState{};
        // Cleared so that FailureStatus reports this load only. If no path could be built and no
        // error was set, the answer becomes ERROR_MOD_NOT_FOUND.
        SetLastError(0);
        const WCHAR* path = BuildDriverFilePath(ctx, kJobControlLibraryName);
        s->library = path != nullptr ? LoadLibraryW(path) : nullptr;
        if (s->library == nullptr) return FailureStatus(ERROR_MOD_NOT_FOUND);
    }
    SetLastError(0);
    s->getInterface = GetProcAddress(s->library, kJobControlGetInterfaceExport);
    s->disposeInterface = GetProcAddress(s->library, kJobControlDisposeInterfaceExport);
    if (s->getInterface == nullptr || s->disposeInterface == nullptr) {
        // Taken before unbinding, because FreeLibrary may change the last error.
        const DWORD status = FailureStatus(ERROR_PROC_NOT_FOUND);
        UnbindJobControlInterface(ctx);
        return status;
    }
    const DWORD status =
        AskInterface(reinterpret_cast<JobControlGetInterfaceFn>(s->getInterface), &s->table, &s->version);
    // AskInterface leaves the table null on failure, so this skips the dispose call and just
    // releases the library. The next bind then starts from a fresh state.
    if (status != 0) UnbindJobControlInterface(ctx);
    return status;
}

DWORD OpenJobControlConnection(SettingsContext* ctx) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr || s->table == nullptr) return kMissingSlot;
    // Opening twice keeps the first connection, so requests can call this without checking whether
    // an earlier one left it open.
    if (s->connection != nullptr) return 0;
    if (s->table->open == nullptr) return kMissingSlot;
    HANDLE connection = nullptr;
    const DWORD status = s->table->open(GetPrinterSectionName(ctx), &connection);
    if (status == 0) s->connection = connection;
    return status;
}

DWORD CloseJobControlConnection(SettingsContext* ctx) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr || s->connection == nullptr) return 0;
    DWORD status = 0;
    if (s->table != nullptr && s->table->close != nullptr) status = s->table->close(s->connection);
    // The handle is forgotten whatever the close slot answered, so a second call does nothing and
    // answers 0.
    s->connection = nullptr;
    return status;
}

// The flags slot is called before and after the query with the same flag in swapped arguments, and
// the second call is made even when the query fails. A missing slot or a failed query reads as 0,
// that is, no state bit set.
DWORD ReadJobControlConnectionState(const JobControlInterface* table, HANDLE connection) {
    if (table == nullptr || table->property == nullptr) return 0;
    if (table->flags != nullptr) table->flags(connection, kJobControlFlagCardQuery, 0);
    DWORD value = 0, size = 0;
    const DWORD status = table->property(connection, kJobControlPropertyState, 1, 4, &value, 4, &size);
    if (table->flags != nullptr) table->flags(connection, 0, kJobControlFlagCardQuery);
    return status == 0 ? value : 0;
}

// The cheap conditions are tested first, as the last one calls into the library. When this answers
// true, WriteJobControlItem sends nothing for the user name or password and still reports 0.
bool IsJobControlItemCardHeld(SettingsContext* ctx, DWORD item, DWORD systemFlags) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr || s->table == nullptr || (systemFlags & 2) == 0 || !IsFeatureCompiledIn(ctx, kFeatureAuthentication)) return false;
    if (s->version < kJobControlInterfaceVersion || (item != kJobItem_AuthenticationUserName && item != kJobItem_AuthenticationPassword))
        return false;
    return (ReadJobControlConnectionState(s->table, s->connection) & kJobControlStateCardHeld) != 0;
}

// ---- items --------------------------------------------------------------------------

DWORD ReadJobControlItem(SettingsContext* ctx, DWORD item) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr || s->connection == nullptr || s->table == nullptr) return 0;
    const int row = FindItemRow(item);
    if (row < 0 || IsWriteOnlyItem(item)) return kJobControlBadItem;
    FieldDescriptor* field = FindFieldDescriptor(ctx, kItemSettings[row]);
    if (field == nullptr) return kJobControlBadItem;
    const DWORD bytes = item == kJobItem_TelLine ? kShortTextBytes : 2 * GetPackedSize(field->packed);
    // One character more than the size given to the reader, so the text is terminated and text[0]
    // exists even for a field of size 0.
    std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1, 0);

    const JobControlInterface* t = s->table;
    DWORD flags = 0;
    DWORD status = t->state != nullptr ? t->state(s->connection, item, &flags) : kMissingSlot;
    if (status != 0) return status;
    // Without bit 0 of the item's state there is no value to fetch: the setting keeps what it had
    // and the answer is still 0.
    if ((flags & 1) == 0) return 0;
    DWORD needed = 0;
    status = ReadSlot(t, s->connection, item, kJobControlTypeText, nullptr, 0, &needed);
    // kJobControlBadItem from the size probe does not end the read by itself; it counts only when
    // no size came with it. An empty text further down likewise leaves the setting unchanged.
    if ((status != 0 && status != kJobControlBadItem) || needed == 0) return status;
    status = ReadIntoBuffer(t, s->connection, item, kJobControlTypeText, text.data(), bytes, needed);
    if (status != 0 || text[0] == 0) return status;

    if (item == kJobItem_TelLine) {
        // The cast through LONG keeps the sign when widening: a parsed -1 is stored as
        // 0xFFFFFFFFFFFFFFFF, not as 0xFFFFFFFF.
        SetFieldValue(ctx, kId_qdmTelLine, static_cast<ULONGLONG>(static_cast<LONG>(wtext::ParseDecimal(text.data()))));
    } else if (!IsAuthenticationItem(item) || IsFeatureCompiledIn(ctx, kFeatureAuthentication)) {
        SetFieldText(ctx, field, text.data());
    }
    return 0;
}

DWORD WriteJobControlItem(SettingsContext* ctx, DWORD item, DWORD request) {
    JobControlState* s = StateOf(ctx);
    if (s == nullptr || s->connection == nullptr || s->table == nullptr) return 0;
    const int row = FindItemRow(item);
    if (row < 0) return kJobControlBadItem;
    // A row with setting 0 has no field behind it, which is allowed and gives the 32-byte buffer.
    // A nonzero setting that the context does not know is a bad item.
    FieldDescriptor* field = kItemSettings[row] != 0 ? FindFieldDescriptor(ctx, kItemSettings[row]) : nullptr;
    if (kItemSettings[row] != 0 && field == nullptr) return kJobControlBadItem;
    const bool shortText = item == kJobItem_TelLine || item == kJobItem_ProductName || item == kJobItem_DriverVersion;
    const DWORD bytes = shortText || field == nullptr ? kShortTextBytes : 2 * GetPackedSize(field->packed);
    std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1, 0);

    // Clearing empties the job values; the driver's own version and language
    // (items 256-258) are not job values and stay as they are.
    if (request == kJobControlClear && !IsWriteOnlyItem(item)) {
        // This item is a number, so it returns to its model default, where the others become empty
        // texts. Control then falls through to the write, which sends the cleared value to the
        // library as well.
        if (item == kJobItem_TelLine)
            SetFieldFromModelValue(ctx, kId_qdmTelLine, static_cast<DWORD>(GetItemDefault(kId_qdmTelLine, ctx)));
        else
            SetFieldText(ctx, field, u"");
    }
    // Tested after the clearing above, so a held card stops the write to the library but not the
    // emptying of the settings.
    if (IsJobControlItemCardHeld(ctx, item, GetSystemFlagsWord())) return 0;

    const JobControlInterface* t = s->table;
    if (t->write == nullptr) return kMissingSlot;
    if (item == kJobItem_LanguageID) {
        WORD sublanguage = 0;
        const WORD primary = GetLanguageLangId(static_cast<WORD>(GetFieldOptionValueById(ctx, kId_qdmLanguageID) & 0xFF),
                                               &sublanguage);
        // Builds a Windows language identifier, with the sublanguage above the low ten bits:
        // primary 9 and sublanguage 1 give 1 * 1024 + 9 = 1033.
        const DWORD langId = static_cast<DWORD>(sublanguage) * 1024 + primary;
        return t->write(s->connection, item, kJobControlTypeNumber, &langId, 4);
    }
    if (item == kJobItem_TelLine) {
        WriteDecimal(text.data(), text.size(), GetFieldValue(ctx, kId_qdmTelLine));
    } else if (item == kJobItem_ProductName) {
        std::memcpy(text.data(), u"QVEX", sizeof(u"QVEX"));
    } else if (item == kJobItem_DriverVersion) {
        GetFieldText(ctx, field, text.data());
        // The handlers get the buffer itself and may change the text. The 16 characters match the
        // 32 bytes sent, and the last of them is set to zero afterwards so the text ends within
        // that size.
        DriverVersionEvent event{text.data(), 16};
        DispatchContextEvent(ctx, kEventDriverVersionCopied, &event);
        text[bytes / sizeof(WCHAR) - 1] = 0;
    } else if (!IsAuthenticationItem(item) || IsFeatureCompiledIn(ctx, kFeatureAuthentication)) {
        GetFieldText(ctx, field, text.data());
    }
    // The whole fixed size is sent, not the text's length, with zeros after the text. An
    // authentication item whose feature is off was never filled in, so it goes out empty.
    return t->write(s->connection, item, kJobControlTypeText, text.data(), bytes);
}

// Changes settings only: it needs no connection and sends nothing to the library. Write-only
// items, and authentication items whose feature is off, are left as they are and answer 0.
DWORD ClearJobControlKindItem(SettingsContext* ctx, DWORD kind) {
    const int row = FindItemRow(kind);
    if (row < 0) return kJobControlBadItem;
    if (IsWriteOnlyItem(kind) || (IsAuthenticationItem(kind) && !IsFeatureCompiledIn(ctx, kFeatureAuthentication))) return 0;
    if (kind == kJobItem_TelLine) {
        SetFieldValue(ctx, kId_qdmTelLine, 0);
        return 0;
    }
    WORD first = 0, second = 0;
    GetJobControlKindSettings(kind, &first, &second);
    WriteFieldValue(ctx, FindFieldDescriptor(ctx, first), 0);
    // The passwords have a long form beside the short one; both are emptied.
    if (second != 0) WriteFieldValue(ctx, FindFieldDescriptor(ctx, second), 0);
    return 0;
}

// Either output may be null. The second setting is given only with the long-password switch on,
// and an unknown kind yields zeros and false.
bool GetJobControlKindSettings(DWORD kind, WORD* first, WORD* second) {
    const int row = FindItemRow(kind);
    const WORD one = row >= 0 ? kItemSettings[row] : 0;
    const WORD two = row >= 0 && IsBuildSwitchOn(kSwitchLongPasswords) ? kItemSecondSettings[row] : 0;
    if (first != nullptr) *first = one;
    if (second != nullptr) *second = two;
    return row >= 0;
}

// ---- requests -----------------------------------------------------------------------

namespace {

// Item statuses are dropped, so one item that fails does not keep the later rows from being read.
void ReadMaskedItems(SettingsContext* ctx, DWORD mask) {
    for (const JobControlItemRow& row : kJobControlItemTable)
        if ((row.maskBit & mask) != 0) ReadJobControlItem(ctx, row.item);
}

// The request is passed on because WriteJobControlItem empties settings only for kJobControlClear;
// for an export it is a plain write.
void WriteMaskedItems(SettingsContext* ctx, DWORD mask, DWORD request) {
    for (const JobControlItemRow& row : kJobControlItemTable)
        if ((row.maskBit & mask) != 0) WriteJobControlItem(ctx, row.item, request);
}

// A failed open leaves the library bound. Import and export release it themselves, while after the
// plain bind requests it stays until a close request or a later bind reuses it.
DWORD BindAndOpen(SettingsContext* ctx) {
    const DWORD status = BindJobControlInterface(ctx);
    return status != 0 ? status : OpenJobControlConnection(ctx);
}

// The order matters: unbinding drops the table, and without it the connection would be forgotten
// without its close slot being called.
void CloseAndUnbind(SettingsContext* ctx) {
    CloseJobControlConnection(ctx);
    UnbindJobControlInterface(ctx);
}

void ClearUserCodeFlags(SettingsContext* ctx) {
    SetUserCodeGet(ctx, 0);
    SetUserCodeDLL(ctx, 0);
}

}  // namespace

DWORD RunJobControlRequest(SettingsContext* ctx, DWORD request, DWORD mask) {
    if (StateOf(ctx) == nullptr) return 0;
    if (!IsFeatureCompiledIn(ctx, kFeatureAuthentication)) mask &= ~kJobControlAuthenticationMask;
    DWORD status = 0;
    switch (request) {
    case kJobControlRead:
        ReadMaskedItems(ctx, mask);
        break;
    case kJobControlWrite:
    case kJobControlClear:
        WriteMaskedItems(ctx, mask, request);
        break;
    case kJobControlBindOpen:
        status = BindAndOpen(ctx);
        break;
    case kJobControlBindOpenReadAll:
        status = BindAndOpen(ctx);
        // Reads every row whatever mask was passed, so the authentication bits removed above do
        // not count here; ReadJobControlItem's own feature check keeps those values out of the
        // settings.
        if (status == 0) ReadMaskedItems(ctx, 0xFFFFFFFF);
        ClearUserCodeFlags(ctx);
        break;
    case kJobControlClose:
    case kJobControlCloseToo:
        CloseAndUnbind(ctx);
        break;
    case kJobControlResetFlags:
        ClearUserCodeFlags(ctx);
        break;
    case kJobControlImport:
        status = BindAndOpen(ctx);
        if (status == 0) ReadMaskedItems(ctx, mask);
        // Runs after a failed bind or open too. A connection that an earlier request left open is
        // reused for the import and is then closed here as well.
        CloseAndUnbind(ctx);
        ClearUserCodeFlags(ctx);
        break;
    case kJobControlExport:
        status = BindAndOpen(ctx);
        if (status == 0) WriteMaskedItems(ctx, mask, request);
        CloseAndUnbind(ctx);
        break;
    default:
        break;
    }
    return status;
}

// With the build switch off nothing is bound and the answer is 0, the same as after a successful
// import.
DWORD ImportJobControlItems(SettingsContext* ctx, DWORD mask) {
    return GetBuildSwitchOn() == 1 ? RunJobControlRequest(ctx, kJobControlImport, mask) : 0;
}

DWORD ExportJobControlItems(SettingsContext* ctx, DWORD mask) {
    return GetBuildSwitchOn() == 1 ? RunJobControlRequest(ctx, kJobControlExport, mask) : 0;
}

// ---- one item for a printer ---------------------------------------------------------------

void* AllocPrinterInfoForPlugin(HANDLE printer, DWORD level) {
    return AllocPrinterInfo(printer, level);
}

namespace {

// Bytes of the caller's buffer each item may fill.
DWORD PrinterItemBytes(DWORD item) {
    // Sizes include the terminator: 34 bytes are 16 characters and a zero, 130 are 64 and 18 are
    // 8. An unlisted item gets 2 bytes, which the terminator fills, so its text stays empty.
    switch (item) {
    case 2:
    case 5:
        return 34;
    case 6:
        return 130;
    case 1:
    case 3:
    case 4:
    case 7:
    case 8:
        return 18;
    default:
        return 2;
    }
}

}  // namespace

int GetJobControlItemForPrinter(HANDLE printer, DWORD item, DWORD type, WCHAR* buffer, DWORD capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    // The capacity counts characters and is capped before doubling so the product cannot overflow.
    // For item 2 and a capacity of 10, the smaller of 34 and 20 gives 20 bytes.
    const DWORD bytes = std::min<DWORD>(PrinterItemBytes(item), std::min<DWORD>(capacity, 0x7FFFFFFF / 2) * 2);
    // Zeroed before anything can fail, so each later exit with 0 leaves an empty text.
    std::memset(buffer, 0, bytes);

    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfoForPlugin(printer, 2));
    if (info == nullptr) return 0;
    int answer = 0;
    WCHAR path[MAX_PATH + 16] = {};
    HMODULE library = nullptr;
    if (GetDriverDirectoryOfPrinter(path, MAX_PATH, printer)[0] != 0) {
        std::u16string full = std::u16string(path) + kJobControlLibraryName;
        library = LoadLibraryW(full.c_str());
    }
    auto getInterface = library != nullptr ? reinterpret_cast<JobControlGetInterfaceFn>(
                                                 GetProcAddress(library, kJobControlGetInterfaceExport))
                                           : nullptr;
    auto dispose = library != nullptr ? reinterpret_cast<JobControlDisposeInterfaceFn>(
                                            GetProcAddress(library, kJobControlDisposeInterfaceExport))
                                      : nullptr;
    JobControlInterface* table = nullptr;
    WORD version = 0;
    // The dispose export is required before the interface is asked for, so a table that was
    // obtained can be given back.
    if (getInterface != nullptr && dispose != nullptr && AskInterface(getInterface, &table, &version) == 0 &&
        table->open != nullptr) {
        HANDLE connection = nullptr;
        if (table->open(info->pPrinterName, &connection) == 0) {
            DWORD needed = 0;
            // The state slot is not asked here, unlike in ReadJobControlItem. Any status but
            // kJobControlNoValue leads on to the read as long as a size came back.
            const DWORD status = ReadSlot(table, connection, item, type, nullptr, 0, &needed);
            if (status != kJobControlNoValue && needed != 0)
                answer = ReadIntoBuffer(table, connection, item, type, buffer, bytes, needed) == 0 ? 1 : 0;
            if (table->close != nullptr) table->close(connection);
        }
    }
    // Same order as in UnbindJobControlInterface: the table goes back while the library's code is
    // still loaded.
    if (table != nullptr) dispose(table);
    if (library != nullptr) FreeLibrary(library);
    // Freed last because the printer name passed to the open slot points into this block.
    GlobalFree(info);
    return answer;
}
