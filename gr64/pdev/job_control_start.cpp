// The start-of-document import of job values from the job-control library: load the
// library from the driver directory, ask for its main and transform interfaces, check
// that a user is known, open a connection for the printer and move each asked kind
// into its setting; passwords pass through the library's transform service. The
// library is a peer whose sizes, statuses and lengths are never trusted.

#include "gr64/pdev/job_control_start.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/paths.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/spooler.h"

namespace {

// A kind read at the start of a document: the bytes of its wide buffer and the
// setting that receives it (the second with build switch 14 off).
struct StartDocKind {
    DWORD kind;
    DWORD bufferBytes;
    WORD setting;
    WORD settingWithoutLongPasswords;
};
constexpr StartDocKind kStartDocKinds[] = {
    {1, 18, kId_qdmUserCode, kId_qdmUserCode},
    {2, 34, kId_qdmOwnerName, kId_qdmOwnerName},
    {3, 18, kId_wdmJOBPassword, kId_qdmJOBPassword},
    {4, 18, kId_qdmUserID, kId_qdmUserID},
    {5, 34, kId_qdmDocumentName, kId_qdmDocumentName},
    {8, 18, kId_wdmStoredPassword, kId_qdmStoredPassword},
    {9, 258, kId_wdmAuthenticationUserName, kId_wdmAuthenticationUserName},
    {10, 386, kId_wdmAuthenticationPassword, kId_wdmAuthenticationPassword},
    {11, 66, kId_wdmAuthenticationNetworkKey, kId_wdmAuthenticationNetworkKey},
    {16, 66, kId_wdmBillingCode, kId_wdmBillingCode},
};
static_assert(std::size(kStartDocKinds) == 10);

// Bytes of the wide buffers the transforms read the password and the mixed-in texts into.
constexpr DWORD kPasswordTextBytes = 512;
constexpr DWORD kMixInTextBytes = 258;
// The most the library may claim for one item or one transform output; a larger
// claim is taken as no value rather than trusted with an allocation.
constexpr DWORD kLongestAnswer = 0x10000;
constexpr WCHAR kUnknownUser[] = u"UNKNOWN";
constexpr WCHAR kSecureModeValue[] = u"AuthenticationSecureMode";

struct Session {
    SettingsContext* ctx;
    HANDLE printer;
    JobControlInterface* main;
    JobControlTransformInterface* transform;
    HANDLE connection;
    WORD version;
};

const StartDocKind* FindStartDocKind(DWORD kind) {
    for (const StartDocKind& k : kStartDocKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Overwrites a text that held a secret before it is released.
void Wipe(std::string& text) {
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

void Wipe(std::vector<WCHAR>& text) {
    volatile WCHAR* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

// The wide text in `wide` as ANSI of at most `bytes` - 1 bytes (never a split character).
std::string ToAnsi(const WCHAR* wide, DWORD bytes) {
    if (bytes < 2) return {};
    std::string ansi(bytes, '\0');
    WideToAnsi(ansi.data(), wide, static_cast<int>(bytes - 1));
    ansi.resize(std::strlen(ansi.c_str()));
    return ansi;
}

DWORD ReadSlot(const Session& s, DWORD kind, void* buffer, DWORD size, DWORD* needed) {
    *needed = 0;
    if (s.main->read == nullptr) return ERROR_INVALID_FUNCTION;
    return s.main->read(s.connection, kind, kJobControlTypeText, buffer, size, needed);
}

// Reads the item into `buffer` (`size` bytes): directly when `needed` fits, else
// through a block of the needed size whose first `size` bytes are kept. The text is
// terminated in the buffer's last character. False when the read failed.
bool ReadIntoBuffer(const Session& s, DWORD kind, WCHAR* buffer, DWORD size, DWORD needed) {
    const DWORD chars = size / sizeof(WCHAR);
    std::memset(buffer, 0, static_cast<size_t>(chars) * sizeof(WCHAR));
    if (chars == 0 || needed > kLongestAnswer) return false;
    DWORD status;
    DWORD again = 0;
    if (needed <= size) {
        status = ReadSlot(s, kind, buffer, size, &again);
    } else {
        std::vector<WCHAR> block(needed / sizeof(WCHAR) + 1, 0);
        status = ReadSlot(s, kind, block.data(), needed, &again);
        std::memcpy(buffer, block.data(), static_cast<size_t>(chars) * sizeof(WCHAR));
        Wipe(block);
    }
    buffer[chars - 1] = 0;
    if (status != 0) buffer[0] = 0;
    return status == 0;
}

// Reads kind `kind` as ANSI text of at most half of `bufferBytes`; false when the
// library holds no value (13, or a needed size of 0) or the read fails.
bool ReadJobControlItem(const Session& s, DWORD kind, DWORD bufferBytes, std::string* text) {
    DWORD needed = 0;
    const DWORD status = ReadSlot(s, kind, nullptr, 0, &needed);
    if (status == kJobControlNoValue || needed == 0) return false;
    if (status != 0 && status != kJobControlBadItem) return false;
    std::vector<WCHAR> wide(bufferBytes / sizeof(WCHAR) + 1, 0);
    const bool read = ReadIntoBuffer(s, kind, wide.data(), bufferBytes, needed);
    if (read) *text = ToAnsi(wide.data(), bufferBytes / 2);
    Wipe(wide);
    return read;
}

// Reads kind `kind` as wide text into `buffer` (`size` bytes) when the item state
// says it holds a value; false otherwise, with an empty buffer.
bool ReadJobControlItemText(const Session& s, DWORD kind, DWORD size, WCHAR* buffer) {
    buffer[0] = 0;
    DWORD flags = 0;
    if (s.main->state == nullptr || s.main->state(s.connection, kind, &flags) != 0 || (flags & 1) == 0) return false;
    DWORD needed = 0;
    const DWORD status = ReadSlot(s, kind, nullptr, 0, &needed);
    if (status != 0 && status != kJobControlBadItem) return false;
    return ReadIntoBuffer(s, kind, buffer, size, needed);
}

// The kind's text as ANSI, read through ReadJobControlItemText; empty when none.
std::string ReadItemTextAnsi(const Session& s, DWORD kind, DWORD size) {
    std::vector<WCHAR> wide(size / sizeof(WCHAR) + 1, 0);
    std::string text;
    if (ReadJobControlItemText(s, kind, size, wide.data())) text = ToAnsi(wide.data(), size / 2);
    Wipe(wide);
    return text;
}

// Runs `input` through the open transform: asks the output length, then transforms
// into a buffer of that length. The output length, or -1 on failure.
LONG TransformText(const Session& s, HANDLE handle, const std::string& input, std::string* output) {
    output->clear();
    if (s.transform->transform == nullptr) return -1;
    const auto* in = reinterpret_cast<const BYTE*>(input.data());
    const auto length = static_cast<DWORD>(input.size());
    DWORD asked = 0;
    if (s.transform->transform(handle, in, length, nullptr, 0, &asked) != 0) return -1;
    if (asked == 0) return 0;
    if (asked > kLongestAnswer) return -1;
    std::string buffer(static_cast<size_t>(asked) + 1, '\0');
    DWORD written = 0;
    if (s.transform->transform(handle, in, length, reinterpret_cast<BYTE*>(buffer.data()), asked, &written) != 0) {
        Wipe(buffer);
        return -1;
    }
    written = std::min(written, asked);
    output->assign(buffer.data(), written);
    Wipe(buffer);
    return static_cast<LONG>(written);
}

// Opens a transform in `mode`; false (and no handle) when the service refuses.
bool OpenTransform(const Session& s, DWORD mode, HANDLE* handle) {
    *handle = nullptr;
    return s.transform->open != nullptr && s.transform->open(mode, handle) == 0;
}

void CloseTransform(const Session& s, HANDLE handle) {
    if (s.transform->close != nullptr) s.transform->close(handle);
}

// Transforms `there` back through mode 1 into the form the setting keeps; empty when
// the reverse transform fails.
std::string TransformBack(const Session& s, const std::string& there) {
    std::string back;
    HANDLE handle = nullptr;
    if (!OpenTransform(s, kTransformModeReverse, &handle)) return back;
    if (TransformText(s, handle, there, &back) < 0) Wipe(back);
    CloseTransform(s, handle);
    return back;
}

// The job or stored password (kind 3 or 8) as the setting keeps it: the transform is
// open before the password is read, an empty password is not transformed, and only a
// transform that gave a result is turned back. Empty without a transform service, a
// value or a successful transform.
std::string ReadTransformedPassword(const Session& s, DWORD kind) {
    if (s.transform == nullptr) return {};
    HANDLE handle = nullptr;
    if (!OpenTransform(s, kTransformModePlain, &handle)) return {};
    std::string plain = ReadItemTextAnsi(s, kind, kPasswordTextBytes);
    std::string there;
    const LONG length = plain.empty() ? 0 : TransformText(s, handle, plain, &there);
    CloseTransform(s, handle);
    Wipe(plain);
    std::string result;
    if (length > 0) result = TransformBack(s, there);
    Wipe(there);
    return result;
}

// The authentication password (kind 10) as the setting keeps it: the transform is open
// first; in secure mode it is given the authentication user name and the network key
// before the password is read and transformed.
std::string ReadAuthenticationPassword(const Session& s) {
    if (s.transform == nullptr) return {};
    const bool secure = IsAuthenticationSecureMode(s.printer) != FALSE;
    HANDLE handle = nullptr;
    if (!OpenTransform(s, secure ? kTransformModeSecure : kTransformModePlain, &handle)) return {};
    if (secure) {
        for (DWORD kind : {kJobItem_AuthenticationUserName, kJobItem_AuthenticationNetworkKey}) {
            std::string text = ReadItemTextAnsi(s, kind, kMixInTextBytes);
            if (s.transform->setProperty != nullptr)
                s.transform->setProperty(handle, kTransformPropertyMixIn, text.data(), static_cast<DWORD>(text.size()));
            Wipe(text);
        }
    }
    std::string plain = ReadItemTextAnsi(s, kJobItem_AuthenticationPassword, kPasswordTextBytes);
    std::string there;
    const LONG length = TransformText(s, handle, plain, &there);
    CloseTransform(s, handle);
    Wipe(plain);
    std::string result;
    // A failed transform leaves the setting empty rather than turning nothing back.
    if (length >= 0) result = TransformBack(s, there);
    Wipe(there);
    return result;
}

// Stores `text` into setting `id`, cut so that the field keeps its terminator.
void StoreText(SettingsContext* ctx, WORD id, const std::string& text) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return;
    const UINT size = GetPackedSize(field->packed);
    if (size == 0) return;
    std::string block(size, '\0');
    std::memcpy(block.data(), text.data(), std::min<size_t>(text.size(), size - 1));
    WriteFieldText(ctx, field, block.data());
    Wipe(block);
}

// Whether a user is known for the job: the job's own user name unless the spooler
// gave "UNKNOWN", else the logged-on user.
bool IsJobUserKnown(HANDLE printer, DWORD jobId) {
    DWORD needed = 0;
    GetJobW(printer, jobId, 1, nullptr, 0, &needed);
    if (needed >= sizeof(JOB_INFO_1W) && needed <= kLongestAnswer) {
        std::vector<BYTE> block(needed, 0);
        if (GetJobW(printer, jobId, 1, block.data(), needed, &needed)) {
            const auto* job = reinterpret_cast<const JOB_INFO_1W*>(block.data());
            if (job->pUserName != nullptr && job->pUserName[0] != 0 && std::u16string(job->pUserName) != kUnknownUser)
                return true;
        }
    }
    WCHAR name[257] = {};
    DWORD size = 256;
    return GetUserNameW(name, &size) && name[0] != 0;
}

// Reads every kind of the table whose bit is in `mask` over the open connection.
void ImportKinds(const Session& s, DWORD mask) {
    const bool longPasswords = IsBuildSwitchOn(kSwitchLongPasswords) != 0;
    const bool cardStep = IsCardAuthenticationStepOn(s.ctx, s.version) != FALSE;
    for (const JobControlItemRow& row : kJobControlItemTable) {
        if ((row.maskBit & mask) == 0) continue;
        const StartDocKind* kind = FindStartDocKind(row.item);
        if (kind == nullptr) continue;
        // The card-authentication handling of these two kinds is not part of this build.
        if (cardStep && (row.item == kJobItem_AuthenticationUserName || row.item == kJobItem_AuthenticationPassword)) continue;
        const bool password = row.item == kJobItem_JOBPassword || row.item == kJobItem_StoredPassword;
        if (password && longPasswords) ClearJobControlKindItem(s.ctx, row.item);
        std::string text;
        if (!ReadJobControlItem(s, row.item, kind->bufferBytes, &text)) continue;
        if (password && longPasswords) {
            Wipe(text);
            text = ReadTransformedPassword(s, row.item);
        } else if (row.item == kJobItem_AuthenticationPassword) {
            Wipe(text);
            text = ReadAuthenticationPassword(s);
        }
        StoreText(s.ctx, longPasswords ? kind->setting : kind->settingWithoutLongPasswords, text);
        Wipe(text);
    }
}

}  // namespace

BOOL IsAuthenticationSecureMode(HANDLE printer) {
    DWORD type = 0, value = 0, needed = 0;
    if (GetPrinterDataW(printer, kSecureModeValue, &type, reinterpret_cast<BYTE*>(&value), sizeof(value), &needed) !=
        ERROR_SUCCESS)
        return FALSE;
    return (value & 1) != 0 ? TRUE : FALSE;
}

BOOL IsCardAuthenticationStepOn(SettingsContext* ctx, WORD version) {
    if ((kGraphicsJobControlFlags & 2) == 0) return FALSE;
    return GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) != 0 && version > 516 ? TRUE : FALSE;
}

int ImportJobControlAtStartDoc(SettingsContext* ctx, HANDLE printer, DWORD jobId, DWORD mask) {
    if (ctx == nullptr) return 0;
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfoForPlugin(printer, 2));
    if (info == nullptr) return 0;
    WCHAR directory[MAX_PATH + 16] = {};
    HMODULE library = nullptr;
    if (GetDriverDirectoryOfPrinter(directory, MAX_PATH, printer)[0] != 0) {
        const std::u16string path = std::u16string(directory) + kJobControlLibraryName;
        library = LoadLibraryW(path.c_str());
    }
    if (library == nullptr) {
        GlobalFree(info);
        return 0;
    }
    auto getInterface =
        reinterpret_cast<JobControlGetInterfaceFn>(GetProcAddress(library, kJobControlGetInterfaceExport));
    auto dispose =
        reinterpret_cast<JobControlDisposeInterfaceFn>(GetProcAddress(library, kJobControlDisposeInterfaceExport));
    if (getInterface == nullptr || dispose == nullptr) {
        FreeLibrary(library);
        GlobalFree(info);
        return 0;
    }

    Session s{ctx, printer, nullptr, nullptr, nullptr, kJobControlInterfaceVersion};
    if (getInterface(kJobControlInterfaceVersion, &s.main) != 0) s.main = nullptr;
    if (s.main != nullptr && s.version > 516) {
        // The transform service comes back in the same out slot.
        JobControlInterface* transform = nullptr;
        if (getInterface(kJobControlTransformVersion, &transform) == 0 && transform != nullptr)
            s.transform = reinterpret_cast<JobControlTransformInterface*>(transform);
    }

    int answer = 0;
    if (s.main != nullptr && s.main->open != nullptr && IsJobUserKnown(printer, jobId) &&
        s.main->open(info->pPrinterName, &s.connection) == 0) {
        ImportKinds(s, mask);
        if (s.main->close != nullptr) s.main->close(s.connection);
        answer = 1;
    }
    if (s.main != nullptr) dispose(s.main);
    if (s.transform != nullptr) dispose(reinterpret_cast<JobControlInterface*>(s.transform));
    FreeLibrary(library);
    GlobalFree(info);
    return answer;
}

int RunJobControlAtStartDoc(SettingsContext* ctx, HANDLE printer, DWORD jobId) {
    if (GetBuildSwitchOn() == 1) ImportJobControlAtStartDoc(ctx, printer, jobId, kJobControlStartDocMask);
    return 1;
}
