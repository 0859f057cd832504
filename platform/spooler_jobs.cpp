// Print jobs of the stand-in spooler: a job started on a printer handle receives
// the bytes written to that handle until it ends, as the spooler's RAW path does.
// Each job is kept under the machine root like the printers:
//
//   <root>/.qvex/spooler/jobs/<id>.job                   the job's "key=value" lines
//   <root>/.qvex/spooler/jobs/next                       the next job id
//   C:\Windows\System32\spool\PRINTERS\<id as 5 digits>.SPL  its spooled bytes
//
// Which job is open on which handle is the calling process's own state, with the
// job's spool file held open from StartDocPrinterW to EndDocPrinter. Writes are
// gathered in the job's buffer and leave in large appends (when it fills, when the
// job ends or its handle closes, and before the job's bytes are read here), so a
// job of thousands of small writes costs the file system a few dozen. A failed
// append fails the call that made it and the job with it: every later write and
// the job's EndDocPrinter answer the failure, so a job with a byte missing is never
// taken as whole. A job whose handle is closed or whose process goes before
// EndDocPrinter stays "spooling", its bytes so far in its file: the spooler never
// takes it as whole.

#include "platform/spooler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/security.h"
#include "platform/spooler_store.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

namespace {

struct JobRecord {
    DWORD id = 0;
    std::u16string printer, driver, printProcessor, parameters, document, user, outputFile, datatype;
    DWORD status = 0;
    SYSTEMTIME submitted{};
};

struct JobText {
    const char* key;
    std::u16string JobRecord::*member;
};
const JobText kJobTexts[] = {
    {"printer", &JobRecord::printer},     {"driver", &JobRecord::driver},
    {"printprocessor", &JobRecord::printProcessor}, {"parameters", &JobRecord::parameters},
    {"document", &JobRecord::document},   {"user", &JobRecord::user},
    {"outputfile", &JobRecord::outputFile}, {"datatype", &JobRecord::datatype},
};

// Bytes a job gathers before they go to its spool file in one append.
constexpr size_t kSpoolBufferBytes = 256 * 1024;

// A job open on a printer handle: its id, its spool file open for appending, the
// bytes written to it that are not in the file yet, and whether an append failed.
struct OpenJob {
    DWORD id = 0;
    int spool = -1;
    std::unique_ptr<BYTE[]> pending;  // kSpoolBufferBytes, made with the first write
    size_t pendingBytes = 0;
    bool failed = false;
};

std::mutex openLock;
std::map<HANDLE, OpenJob>& OpenJobs() {
    static auto* jobs = new std::map<HANDLE, OpenJob>();
    return *jobs;
}

// Appends `size` bytes to the spool file; false when the file took fewer.
bool AppendToSpool(int fd, const BYTE* bytes, size_t size) {
    for (size_t done = 0; done < size;) {
        const size_t allowed = QvexFileWriteAllowance(size - done);
        const ssize_t put = allowed == 0 ? (errno = ENOSPC, -1) : write(fd, bytes + done, allowed);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

// Puts the job's gathered bytes into its file (under openLock). A failure fails the
// job for good: its stream now has a hole, so nothing after it may follow.
bool FlushOpenJob(OpenJob& job) {
    if (job.failed) return false;
    if (job.pendingBytes == 0) return true;
    const bool written = AppendToSpool(job.spool, job.pending.get(), job.pendingBytes);
    job.pendingBytes = 0;
    job.failed = !written;
    return written;
}

// Forgets the job open on `printer`, putting its gathered bytes into its file and
// closing it. False when there was none; *whole false when a byte of the job could
// not be written.
bool DropOpenJob(HANDLE printer, DWORD* id, bool* whole) {
    std::lock_guard<std::mutex> guard(openLock);
    auto it = OpenJobs().find(printer);
    if (it == OpenJobs().end()) return false;
    if (id != nullptr) *id = it->second.id;
    const bool flushed = FlushOpenJob(it->second);
    if (whole != nullptr) *whole = flushed;
    if (it->second.spool >= 0) close(it->second.spool);
    OpenJobs().erase(it);
    return true;
}

// Puts the gathered bytes of job `id`, when it is open in this process, into its
// file, so that what is read of the file holds every byte written so far.
void FlushJobById(DWORD id) {
    std::lock_guard<std::mutex> guard(openLock);
    for (auto& entry : OpenJobs())
        if (entry.second.id == id) FlushOpenJob(entry.second);
}

std::string JobsFolder() {
    std::string root = QvexGetMachineRoot();
    return root.empty() ? std::string() : root + "/.qvex/spooler/jobs";
}

std::string JobFile(DWORD id) {
    std::string folder = JobsFolder();
    return folder.empty() ? std::string() : folder + "/" + std::to_string(id) + ".job";
}

// The host path of the job's spool file, or empty without a machine root.
std::string SpoolFile(DWORD id) {
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", id);
    std::u16string windows = u"C:\\Windows\\System32\\spool\\PRINTERS\\";
    for (const char* c = name; *c; ++c) windows.push_back(char16_t(*c));
    std::string host;
    return QvexMapPath(windows.c_str(), &host) ? host : std::string();
}

// Job changes take the spooler's own lock file, so they serialise with printer
// changes across processes.
using JobLock = QvexSpoolerLock;

bool LoadJob(DWORD id, JobRecord* job) {
    std::string path = JobFile(id), text;
    if (path.empty() || !QvexReadHostFile(path, &text)) return false;
    std::istringstream in(std::move(text));
    job->id = id;
    std::vector<std::pair<std::string, std::string>> lines;
    QvexSplitStoredLines(in, &lines);
    for (const auto& [key, value] : lines) {
        for (auto& field : kJobTexts)
            if (key == field.key) job->*field.member = QvexUnescapeHostText(value);
        if (key == "status") job->status = DWORD(std::strtoul(value.c_str(), nullptr, 10));
        if (key == "submitted") {
            WORD* parts = &job->submitted.wYear;
            std::istringstream numbers(value);
            for (int i = 0; i < 8 && numbers; ++i) {
                unsigned n = 0;
                numbers >> n;
                numbers.ignore(1);
                parts[i] = WORD(n);
            }
        }
    }
    return true;
}

// Writes job `job`'s record. A record is replaced by rename, so every reader sees the
// old one or the new one whole; `flush` says whether the caller waits for the disk.
bool SaveJob(const JobRecord& job, QvexReplaceFlush flush = QvexReplaceFlush::WhereBytesAreReplaced) {
    std::ostringstream out;
    for (auto& field : kJobTexts) out << field.key << '=' << QvexEscapeHostText(job.*field.member, false) << '\n';
    out << "status=" << job.status << '\n';
    const WORD* parts = &job.submitted.wYear;
    out << "submitted=";
    for (int i = 0; i < 8; ++i) out << parts[i] << (i < 7 ? "," : "\n");
    std::string path = JobFile(job.id);
    return !path.empty() && QvexMakeHostFolders(JobsFolder()) && QvexReplaceHostFile(path, out.str(), 0644, flush);
}

// True when job `id` has left a trace (its record or its spool file), or when that
// cannot be told.
bool JobIdTaken(DWORD id) {
    struct stat info;
    for (const std::string& path : {JobFile(id), SpoolFile(id)})
        if (path.empty() || stat(path.c_str(), &info) == 0 || errno != ENOENT) return true;
    return false;
}

// Takes the next job id (under the job lock). The machine's counter only says where
// to start: an id is given only when no record or spool file of it exists. So a
// counter that a power cut took back, or lost, never gives out the id of a job that
// survived it, and the counter is replaced without waiting for the disk. An id
// reused after a power cut is one of a job that left nothing behind.
DWORD NextJobId() {
    std::string path = JobsFolder() + "/next";
    DWORD id = 1;
    {
        std::string text;
        if (QvexReadHostFile(path, &text)) std::istringstream(text) >> id;
    }
    if (id == 0) id = 1;
    QvexMakeHostFolders(JobsFolder());
    auto after = [](DWORD n) { return n + 1 == 0 ? DWORD(1) : n + 1; };
    for (DWORD tried = 0; JobIdTaken(id); ++tried) {
        if (tried == 0xFFFFFFFEu) return 0;
        id = after(id);
    }
    if (!QvexReplaceHostFile(path, std::to_string(after(id)) + "\n", 0644, QvexReplaceFlush::No)) return 0;
    return id;
}

std::u16string TextOf(LPCWSTR text) {
    return text == nullptr ? std::u16string() : std::u16string(text, widetext::Length(text));
}

// The printer information of a printer handle (level 2); false with the spooler's
// error when the handle is not a printer's.
bool PrinterInfoOf(HANDLE printer, std::vector<BYTE>* buffer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    buffer->assign(needed, 0);
    return GetPrinterW(printer, 2, buffer->data(), needed, &needed) != FALSE;
}

bool OpenJobOf(HANDLE printer, DWORD* id) {
    std::lock_guard<std::mutex> guard(openLock);
    auto it = OpenJobs().find(printer);
    if (it == OpenJobs().end()) return false;
    *id = it->second.id;
    return true;
}

DWORD SpooledSize(DWORD id) {
    FlushJobById(id);
    struct stat info;
    std::string path = SpoolFile(id);
    return !path.empty() && stat(path.c_str(), &info) == 0 ? DWORD(info.st_size) : 0;
}

// Places the texts of a job information record downwards from the end of the
// buffer, the Windows way; empty texts read as null.
class TextPacker {
public:
    void Measure(const std::u16string& text) {
        if (!text.empty()) needed_ += (text.size() + 1) * sizeof(WCHAR);
    }
    DWORD Needed(size_t fixedSize) const { return DWORD(fixedSize + needed_); }
    void Start(BYTE* buffer, DWORD size) {
        buffer_ = buffer;
        end_ = size & ~DWORD(1);
    }
    LPWSTR Place(const std::u16string& text) {
        if (text.empty()) return nullptr;
        end_ -= (text.size() + 1) * sizeof(WCHAR);
        std::memcpy(buffer_ + end_, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return reinterpret_cast<LPWSTR>(buffer_ + end_);
    }

private:
    size_t needed_ = 0;
    BYTE* buffer_ = nullptr;
    size_t end_ = 0;
};

}  // namespace

DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
    const QvexPlatformScope platformScope;
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (docInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<BYTE> info;
    if (!PrinterInfoOf(printer, &info)) return 0;
    DWORD openJob = 0;
    if (OpenJobOf(printer, &openJob)) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
    JobRecord job;
    job.printer = TextOf(printerInfo->pPrinterName);
    job.driver = TextOf(printerInfo->pDriverName);
    job.printProcessor = TextOf(printerInfo->pPrintProcessor);
    job.parameters = TextOf(printerInfo->pParameters);
    job.document = TextOf(doc->pDocName);
    job.outputFile = TextOf(doc->pOutputFile);
    job.datatype = doc->pDatatype != nullptr ? TextOf(doc->pDatatype) : TextOf(printerInfo->pDatatype);
    WCHAR user[257] = {};
    DWORD userSize = 257;
    if (GetUserNameW(user, &userSize)) job.user = TextOf(user);
    job.status = JOB_STATUS_SPOOLING;
    GetLocalTime(&job.submitted);

    JobLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    job.id = NextJobId();
    std::string spool = job.id != 0 ? SpoolFile(job.id) : std::string();
    if (spool.empty() || !QvexMakeHostFolders(spool.substr(0, spool.rfind('/'))) ||
        !QvexReplaceHostFile(spool, std::string()) || !SaveJob(job)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    int fd = QvexOpenBelowRoot(spool, O_WRONLY | O_APPEND);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::lock_guard<std::mutex> guard(openLock);
    OpenJob& open = OpenJobs()[printer];
    open.id = job.id;
    open.spool = fd;
    return job.id;
}

BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD size, DWORD* written) {
    const QvexPlatformScope platformScope;
    if (written == nullptr || (bytes == nullptr && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *written = 0;
    // The handle's job stays open (and its file with it) for the whole write.
    std::lock_guard<std::mutex> guard(openLock);
    auto it = OpenJobs().find(printer);
    if (it == OpenJobs().end()) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return FALSE;
    }
    OpenJob& job = it->second;
    const BYTE* at = static_cast<const BYTE*>(bytes);
    // What no longer fits goes first; a write as large as the buffer goes as it is.
    bool ok = !job.failed && (job.pendingBytes + size <= kSpoolBufferBytes || FlushOpenJob(job));
    if (ok && size >= kSpoolBufferBytes) {
        ok = AppendToSpool(job.spool, at, size);
        job.failed = !ok;
    } else if (ok && size != 0) {
        if (job.pending == nullptr) job.pending = std::make_unique_for_overwrite<BYTE[]>(kSpoolBufferBytes);
        std::memcpy(job.pending.get() + job.pendingBytes, at, size);
        job.pendingBytes += size;
    }
    if (!ok) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    *written = size;
    return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
    const QvexPlatformScope platformScope;
    DWORD id = 0;
    bool whole = false;
    if (!DropOpenJob(printer, &id, &whole)) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return FALSE;
    }
    if (!whole) {
        // Bytes of the job are missing from its file: it stays spooling, never whole.
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    JobLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    JobRecord job;
    if (LoadJob(id, &job)) {
        job.status = 0;
        // The end does not wait for the disk, as a spooler's never does: the job's
        // bytes are not flushed either, so a flush of its record alone kept nothing
        // more through a power loss, and cost every job the disk's latency. The
        // record is renamed into place before the answer, so every process sees the
        // job ended at once and a process killed after its end loses nothing; no
        // reader ever sees half a record.
        if (!SaveJob(job, QvexReplaceFlush::No)) {
            // The bytes are whole but the job cannot be recorded as ended: it stays
            // spooling, and the caller hears so.
            SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed) {
    const QvexPlatformScope platformScope;
    if (needed == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<BYTE> info;
    if (!PrinterInfoOf(printer, &info)) return FALSE;
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    JobRecord job;
    if (!LoadJob(jobId, &job) || !QvexNamesEqual(job.printer, TextOf(printerInfo->pPrinterName))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t fixed = level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
    TextPacker packer;
    for (auto* text : {&job.printer, &job.user, &job.document, &job.datatype}) packer.Measure(*text);
    if (level == 2)
        for (auto* text : {&job.user, &job.printProcessor, &job.parameters, &job.driver}) packer.Measure(*text);
    *needed = packer.Needed(fixed);
    if (buffer == nullptr || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    packer.Start(buffer, size);
    if (level == 1) {
        JOB_INFO_1W out{};
        out.JobId = job.id;
        out.pPrinterName = packer.Place(job.printer);
        out.pUserName = packer.Place(job.user);
        out.pDocument = packer.Place(job.document);
        out.pDatatype = packer.Place(job.datatype);
        out.Status = job.status;
        out.Priority = 1;
        out.Position = 1;
        out.Submitted = job.submitted;
        std::memcpy(buffer, &out, sizeof out);
        return TRUE;
    }
    JOB_INFO_2W out{};
    out.JobId = job.id;
    out.pPrinterName = packer.Place(job.printer);
    out.pUserName = packer.Place(job.user);
    out.pDocument = packer.Place(job.document);
    out.pNotifyName = packer.Place(job.user);
    out.pDatatype = packer.Place(job.datatype);
    out.pPrintProcessor = packer.Place(job.printProcessor);
    out.pParameters = packer.Place(job.parameters);
    out.pDriverName = packer.Place(job.driver);
    out.Status = job.status;
    out.Priority = 1;
    out.Position = 1;
    out.Size = SpooledSize(job.id);
    out.Submitted = job.submitted;
    std::memcpy(buffer, &out, sizeof out);
    return TRUE;
}

BOOL QvexSetJobNames(DWORD jobId, const std::u16string& userName, const std::u16string& documentName) {
    const QvexPlatformScope platformScope;
    JobLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    JobRecord job;
    if (!LoadJob(jobId, &job)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    job.user = userName;
    job.document = documentName;
    return SaveJob(job) ? TRUE : FALSE;
}

bool QvexReadJobData(DWORD jobId, std::string* bytes) {
    const QvexPlatformScope platformScope;
    JobRecord job;
    if (!LoadJob(jobId, &job)) return false;
    FlushJobById(jobId);
    return QvexReadHostFile(SpoolFile(jobId), bytes);
}

bool QvexCloseJobOf(HANDLE printer) {
    const QvexPlatformScope platformScope;
    bool whole = true;
    DropOpenJob(printer, nullptr, &whole);
    return whole;
}

void QvexResetSpoolerJobs() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(openLock);
    for (auto& entry : OpenJobs()) {
        FlushOpenJob(entry.second);
        if (entry.second.spool >= 0) close(entry.second.spool);
    }
    OpenJobs().clear();
}
