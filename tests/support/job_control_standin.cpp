// The job-control library stand-in and the UI-control plug-in double: slots that
// answer from the test's script and keep item values per printer, counting what the
// driver asked.

#include "tests/support/job_control_standin.h"

#include <algorithm>
#include <cstring>

#include "core/store/job_control.h"
#include "core/store/plugin_registry.h"
#include "platform/modules.h"
#include "tests/support/machine_fixture.h"
#include "tools/printer_install.h"

namespace {

// Answers the driver's job-control, transform and UI-control calls from in-memory scripts, and
// records what was asked so a test can check it. A test installs a double first, which resets its
// script, and then edits that script; the slots read it at call time. Item values are filed by
// printer name, with a connection handle merely leading to the name, so they outlive a connection.
// Transform handles keep separate state but log into the same call list, which shows the order of
// calls across both tables. The helpers at the end read and write the item store directly, without
// a connection and without logging.
JobControlStandinScript gScript;
std::map<HANDLE, std::u16string> gConnections;  // connection -> printer
std::map<HANDLE, DWORD> gConnectionFlags;
// Installing again does not reset this counter, so a handle kept from an earlier setup matches no
// newer connection.
UINT_PTR gNextConnection = 0x4000;

// Null means either an unknown connection or an absent value; callers that must tell them apart
// check gConnections themselves. Looking up a known connection creates an empty item map for its
// printer if there was none.
JobControlStandinValue* Find(HANDLE connection, DWORD item) {
    auto c = gConnections.find(connection);
    if (c == gConnections.end()) return nullptr;
    auto& items = gScript.store[c->second];
    auto v = items.find(item);
    return v != items.end() ? &v->second : nullptr;
}

DWORD Open(LPCWSTR printerName, HANDLE* connection) {
    // Counted before the scripted refusal, so failed opens are included.
    ++gScript.opens;
    if (gScript.openStatus != 0) return gScript.openStatus;
    HANDLE handle = reinterpret_cast<HANDLE>(gNextConnection++);
    gConnections[handle] = printerName != nullptr ? std::u16string(printerName) : std::u16string();
    gScript.openConnections.insert(handle);
    *connection = handle;
    return 0;
}

DWORD Close(HANDLE connection) {
    ++gScript.closes;
    // Stored items stay, since they belong to the printer. An unknown handle is counted and
    // answered with 0 as well.
    gConnections.erase(connection);
    gScript.openConnections.erase(connection);
    return 0;
}

// The library's get-item contract: 13 without a value; the size in *needed and
// 0x20000001 when the buffer is missing or too small; else the value and 0.
DWORD Read(HANDLE connection, DWORD item, DWORD, void* buffer, DWORD size, DWORD* needed) {
    *needed = 0;
    // An unknown connection is turned away before logging, so such a read leaves no trace in the
    // call list.
    if (gConnections.count(connection) == 0) return 6;
    gScript.calls.push_back((buffer == nullptr ? "size " : "read ") + std::to_string(item));
    const JobControlStandinValue* value = Find(connection, item);
    if (value == nullptr) return kJobControlNoValue;
    *needed = static_cast<DWORD>(value->bytes.size());
    // The needed size is already set here, so a caller can probe with a null buffer, allocate and
    // call again. A 10-byte value read into 8 bytes reports 10 and copies nothing.
    if (buffer == nullptr || size < value->bytes.size()) return kJobControlBadItem;
    gScript.itemsRead.push_back(item);
    // Scripted read failures come after the size check: a size probe of the same item still works,
    // and the failure strikes the read that follows. That read is listed in itemsRead all the
    // same.
    auto failure = gScript.readFailures.find(item);
    if (failure != gScript.readFailures.end()) return failure->second;
    std::memcpy(buffer, value->bytes.data(), value->bytes.size());
    return 0;
}

DWORD Write(HANDLE connection, DWORD item, DWORD type, const void* buffer, DWORD size) {
    auto c = gConnections.find(connection);
    if (c == gConnections.end()) return 6;
    gScript.itemsWritten.push_back(item);
    // The size as the caller passed it, which for text can differ from the size stored below.
    gScript.sizesWritten.push_back(size);
    JobControlStandinValue value;
    value.type = type;
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    // The scan moves in two-byte steps and stays inside size even without a terminator. Eight
    // bytes holding "AB", a terminator and two stray bytes stop at n = 4 and are stored as 6
    // bytes; a size of 0 stores just the terminator.
    if (type == kJobControlTypeText) {
        // The text up to its terminator, stored with it.
        DWORD n = 0;
        while (n + 1 < size && (bytes[n] != 0 || bytes[n + 1] != 0)) n += 2;
        value.bytes.assign(bytes, bytes + n);
        value.bytes.push_back(0);
        value.bytes.push_back(0);
    } else {
        value.bytes.assign(bytes, bytes + size);
    }
    gScript.store[c->second][item] = value;
    return 0;
}

// Dropping an item that has no value also answers 0; just an unknown connection is an error.
DWORD Drop(HANDLE connection, DWORD item) {
    auto c = gConnections.find(connection);
    if (c == gConnections.end()) return 6;
    gScript.store[c->second].erase(item);
    return 0;
}

DWORD Dialog(HANDLE, DWORD code, void* record) {
    gScript.dialogCodes.push_back(code);
    const auto* bytes = static_cast<const BYTE*>(record);
    // Keeps the first 8 bytes, so a non-null record must have at least that many readable; a null
    // one leaves dialogRecord empty.
    gScript.dialogRecord.assign(bytes, bytes + (record != nullptr ? 8 : 0));
    return 0;
}

DWORD Flags(HANDLE connection, DWORD setBits, DWORD clearBits) {
    gScript.flagChanges.push_back({setBits, clearBits});
    DWORD& flags = gConnectionFlags[connection];
    // Clearing is applied last, so a bit named in both masks ends up clear: flags 1 with set 6 and
    // clear 2 become 7, then 5.
    flags = (flags | setBits) & ~clearBits;
    return 0;
}

DWORD Property(HANDLE connection, DWORD property, DWORD, DWORD, void* buffer, DWORD size, DWORD* sizeOut) {
    // Captured before any failure is answered, so a test can see which flags were in force even
    // when the property read is refused.
    gScript.flagsAtPropertyRead = gConnectionFlags[connection];
    if (gScript.propertyStatus != 0) return gScript.propertyStatus;
    if (property != kJobControlPropertyState || size < 4) return kJobControlBadItem;
    std::memcpy(buffer, &gScript.property9, 4);
    *sizeOut = 4;
    return 0;
}

DWORD State(HANDLE connection, DWORD item, DWORD* flags) {
    *flags = 0;
    // Logged ahead of both failure checks, unlike a read, so state queries on unknown connections
    // show up too.
    gScript.calls.push_back("state " + std::to_string(item));
    auto failure = gScript.stateFailures.find(item);
    if (failure != gScript.stateFailures.end()) return failure->second;
    if (gConnections.count(connection) == 0) return 6;
    // An absent value is not an error here: the status is 0 and the flags stay 0.
    if (Find(connection, item) != nullptr) *flags = 1;
    return 0;
}

// Filled by position, so the order must follow the members of JobControlInterface.
JobControlInterface gTable = {Open, Close, Read, Write, Drop, Dialog, Flags, Property, State};

// ---- transform service ----------------------------------------------------------

constexpr BYTE kTransformXor = 0x5A;
constexpr DWORD kTransformMixProperty = 256;
constexpr DWORD kTransformBadInput = 87;

// One open transform: the mode is fixed when it is opened, while the mixed bytes grow with each
// property call.
struct TransformState {
    DWORD mode = 0;
    std::string mixed;
};
std::map<HANDLE, TransformState> gTransforms;
// Starts well away from the connection numbers, so a handle of one kind is not mistaken for the
// other.
UINT_PTR gNextTransform = 0x9000;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes from 0x80 up from giving a negative digit index.
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Reads `count` hex pairs at `at`; false on anything else.
bool Unhex(const std::string& text, size_t at, size_t count, std::string* out) {
    // Upper case alone is accepted, matching what Hex writes; a lower-case digit makes the input
    // invalid.
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    // The position is tested first so the subtraction cannot wrap, and dividing the remainder
    // avoids overflow from doubling count.
    if (at > text.size() || (text.size() - at) / 2 < count) return false;
    out->clear();
    for (size_t i = 0; i < count; ++i) {
        int high = digit(text[at + 2 * i]), low = digit(text[at + 2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out->push_back(char(high * 16 + low));
    }
    return true;
}

// XOR is its own inverse, so the same call both applies and undoes the mixing. Mixed bytes repeat
// over the input; the empty test also avoids a modulo by zero. With nothing mixed in, 0x41 becomes
// 0x1B.
std::string Mix(const std::string& input, const std::string& mixed) {
    std::string out = input;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(BYTE(out[i]) ^ kTransformXor ^ (mixed.empty() ? 0 : BYTE(mixed[i % mixed.size()])));
    return out;
}

// Undoes mode 4 or mode 2; false for input of neither form.
bool Undo(const std::string& input, std::string* out) {
    // Valid input is one mode character followed by whole hex pairs, so its total length is odd.
    if (input.empty() || (input.size() - 1) % 2 != 0) return false;
    std::string raw;
    if (input[0] == '4') {
        if (!Unhex(input, 1, (input.size() - 1) / 2, &raw)) return false;
        *out = Mix(raw, {});
        return true;
    }
    std::string length, mixed;
    if (input[0] != '2' || !Unhex(input, 1, 2, &length)) return false;
    // The length is stored high byte first: "0102" means 258 mixed bytes.
    size_t mixedLength = size_t(BYTE(length[0])) << 8 | BYTE(length[1]);
    if (!Unhex(input, 5, mixedLength, &mixed)) return false;
    // Skips the mode character, four length digits and the mixed bytes: with 2 mixed bytes the
    // data starts at 9. The successful Unhex above guarantees that rest does not pass the end, so
    // the subtraction below cannot wrap.
    size_t rest = 5 + 2 * mixedLength;
    if (!Unhex(input, rest, (input.size() - rest) / 2, &raw)) return false;
    *out = Mix(raw, mixed);
    return true;
}

DWORD TransformOpen(DWORD mode, HANDLE* handle) {
    gScript.transformModes.push_back(mode);
    gScript.calls.push_back("open " + std::to_string(mode));
    // Mode 1 undoes a transform, 2 and 4 produce one. Refused modes have already been logged.
    if (mode != 1 && mode != 2 && mode != 4) return kTransformBadInput;
    HANDLE value = reinterpret_cast<HANDLE>(gNextTransform++);
    gTransforms[value] = {mode, {}};
    *handle = value;
    return 0;
}

DWORD TransformClose(HANDLE handle) {
    ++gScript.transformCloses;
    gScript.calls.push_back("close");
    return gTransforms.erase(handle) != 0 ? 0 : 6;
}

DWORD TransformSetProperty(HANDLE handle, DWORD property, const void* data, DWORD size) {
    auto it = gTransforms.find(handle);
    if (it == gTransforms.end()) return 6;
    if (property != kTransformMixProperty || (data == nullptr && size != 0)) return kTransformBadInput;
    std::string bytes(static_cast<const char*>(data), size);
    gScript.transformProperties.push_back(bytes);
    gScript.calls.push_back("mix");
    // Appends, so setting "ab" and then "cd" mixes with "abcd".
    it->second.mixed += bytes;
    return 0;
}

DWORD Transform(HANDLE handle, const BYTE* input, DWORD length, BYTE* output, DWORD capacity, DWORD* outputLength) {
    auto it = gTransforms.find(handle);
    if (it == gTransforms.end()) return 6;
    if (input == nullptr && length != 0) return kTransformBadInput;
    gScript.calls.push_back(output == nullptr ? "length" : "transform");
    std::string result;
    const std::string given(reinterpret_cast<const char*>(input), length);
    // Undoing ignores the handle's own mixed bytes, because mode 2 output carries them along.
    if (it->second.mode == 1) {
        if (!Undo(given, &result)) return kTransformBadInput;
    } else {
        result = JobControlStandinTransform(it->second.mode, it->second.mixed, given);
    }
    // Reported before the capacity check, so a null output or one that is too small still tells
    // the caller the size required.
    if (outputLength != nullptr) *outputLength = DWORD(result.size());
    if (output == nullptr) return 0;
    if (capacity < result.size()) return kJobControlBadItem;
    std::memcpy(output, result.data(), result.size());
    return 0;
}

JobControlTransformInterface gTransformTable = {TransformOpen, TransformClose, TransformSetProperty, Transform};

DWORD GetInterface(WORD version, JobControlInterface** table) {
    gScript.versionsAsked.push_back(version);
    // The script decides which versions exist; a refused one leaves the caller's table pointer
    // untouched.
    if (gScript.versions.count(version) == 0) return gScript.refusal;
    if (version == kJobControlTransformVersion) {
        // The transform table comes back in the same out slot.
        JobControlTransformInterface* transform = &gTransformTable;
        std::memcpy(table, &transform, sizeof transform);
        return 0;
    }
    *table = &gTable;
    return 0;
}

DWORD DisposeInterface(JobControlInterface* table) {
    // The address tells which table is returned, so the two dispose counts stay separate.
    if (table == &gTable) ++gScript.disposes;
    if (reinterpret_cast<void*>(table) == &gTransformTable) ++gScript.transformDisposes;
    return 0;
}

// ---- UI-control plug-in double ------------------------------------------------------

UiControlStandinScript gUiScripts[2];

// The slots are plain function pointers with no context argument, so each index gets its own set
// of functions bound to its own script.
template <int N>
struct UiControlPlugin {
    static BOOL Open(HANDLE, HANDLE* connection) {
        if (!gUiScripts[N].opens) return FALSE;
        *connection = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x7000 + N));
        return TRUE;
    }
    static void Close(HANDLE) { ++gUiScripts[N].closes; }
    static BOOL Query(HANDLE, DWORD kind, DWORD* answer) {
        gUiScripts[N].asked.push_back(kind);
        *answer = kind == kUiControlCopyGuard ? gUiScripts[N].copyGuard : gUiScripts[N].watermark;
        return TRUE;
    }
    // The first two slots are null, so this double can serve just opening, closing and querying.
    static inline UiControlInterface table = {nullptr, nullptr, Open, Close, Query};
    static BOOL GetInterface(DWORD version, UiControlInterface** out) {
        gUiScripts[N].versionsAsked.push_back(version);
        if (!gUiScripts[N].servesVersion || version != kUiControlInterfaceVersion) return FALSE;
        *out = &table;
        return TRUE;
    }
    static void Dispose(UiControlInterface*) { ++gUiScripts[N].disposes; }
};

template <int N>
std::vector<std::pair<std::string, FARPROC>> UiControlExports() {
    return {{kUiControlGetInterfaceExport, reinterpret_cast<FARPROC>(UiControlPlugin<N>::GetInterface)},
            {kUiControlDisposeInterfaceExport, reinterpret_cast<FARPROC>(UiControlPlugin<N>::Dispose)}};
}

}  // namespace

// Hands out the live script, so edits count from the next call. The withGetInterface and
// withDispose switches are the exception: they are read when RegisterJobControlStandin runs.
JobControlStandinScript& JobControlStandin() { return gScript; }

std::string JobControlStandinTransform(DWORD mode, const std::string& mixed, const std::string& input) {
    if (mode == 4) return "4" + Hex(Mix(input, {}));
    // The prefix has room for 16 bits, so the mixed bytes are cut to the length it can state;
    // otherwise Undo would split the text in the wrong place.
    const size_t length = mixed.size() & 0xFFFF;
    const std::string cut = mixed.substr(0, length);
    std::string prefix = {char(length >> 8), char(length & 0xFF)};
    // Mixed "A" with input "B" gives "2", "0001", "41" and "59", that is "200014159".
    return "2" + Hex(prefix) + Hex(cut) + Hex(Mix(input, cut));
}

void RegisterJobControlStandin() {
    std::vector<std::pair<std::string, FARPROC>> exports;
    if (gScript.withGetInterface)
        exports.push_back({kJobControlGetInterfaceExport, reinterpret_cast<FARPROC>(GetInterface)});
    if (gScript.withDispose)
        exports.push_back({kJobControlDisposeInterfaceExport, reinterpret_cast<FARPROC>(DisposeInterface)});
    QvexRegisterModule(kJobControlLibraryName, exports);
}

void InstallJobControlStandin() {
    // Resets the script before registering, so script settings made earlier are lost and the
    // default export switches apply.
    gScript = JobControlStandinScript{};
    gConnections.clear();
    gConnectionFlags.clear();
    gTransforms.clear();
    EXPECT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\" + kJobControlLibraryName, "stand-in"));
    RegisterJobControlStandin();
}

void SetJobControlText(const std::u16string& printer, DWORD item, const std::u16string& text) {
    JobControlStandinValue value;
    // The zero fill supplies the terminator: "A4" takes 6 bytes, of which the copy below fills 4.
    value.bytes.resize((text.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(value.bytes.data(), text.data(), text.size() * sizeof(WCHAR));
    gScript.store[printer][item] = value;
}

std::u16string JobControlText(const std::u16string& printer, DWORD item) {
    auto p = gScript.store.find(printer);
    if (p == gScript.store.end() || p->second.count(item) == 0) return u"<none>";
    const auto& bytes = p->second[item].bytes;
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

// Gives -1 for a missing item, another type or a size other than 4. The wider return type keeps a
// stored 0xFFFFFFFF, read as 4294967295, distinct from that.
LONGLONG JobControlNumber(const std::u16string& printer, DWORD item) {
    auto p = gScript.store.find(printer);
    if (p == gScript.store.end() || p->second.count(item) == 0) return -1;
    const auto& value = p->second[item];
    if (value.type != kJobControlTypeNumber || value.bytes.size() != 4) return -1;
    DWORD n = 0;
    std::memcpy(&n, value.bytes.data(), 4);
    return n;
}

UiControlStandinScript& UiControlStandin(int index) { return gUiScripts[index]; }

// The index must be 0 or 1, as it selects one of the two scripts.
void InstallUiControlStandin(int index, const std::u16string& path) {
    gUiScripts[index] = UiControlStandinScript{};
    EXPECT_TRUE(WriteMachineFile(path, "plug-in"));
    // The module is registered under its bare file name; a path without a backslash is used whole,
    // as npos + 1 wraps to 0.
    const std::u16string fileName = path.substr(path.find_last_of(u'\\') + 1);
    QvexRegisterModule(fileName, index == 0 ? UiControlExports<0>() : UiControlExports<1>());
}
