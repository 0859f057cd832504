// The print command: one sample document through the print-job host, its spool
// data into a file, the reader's summary of it.

#include "tools/print_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/eng_sample_document.h"
#include "platform/host_files.h"
#include "platform/unicode.h"
#include "tools/job_stream_reader.h"

namespace {

// What the sample pages hold for the print command: shapes, images and text.
constexpr ULONG kPrintCommandContent = kSampleAll;

std::string Utf8(const std::u16string& text) {
    std::string out;
    QvexUtf16ToUtf8(text.data(), text.size(), &out);
    return out;
}

}  // namespace

int RunPrintCommand(const PrintCommand& command, std::string* report, JobStream* streamOut) {
    std::u16string library = command.library.empty() ? QvexPrintHost::DriverPathOf(command.printerName) : command.library;
    if (library.empty()) {
        *report += "qvexhost: printer " + Utf8(command.printerName) + " has no graphics library\n";
        return 1;
    }
    QvexPrintHost host;
    if (!host.LoadDriver(library)) {
        *report += "qvexhost: " + host.Error() + "\n";
        return 1;
    }
    QvexJobSpec job;
    job.printerName = command.printerName;
    job.documentName = u"QVEX sample document";
    if (!command.settingsRecord.empty()) {
        job.settings = QvexSettingsSource::Given;
        job.settingsRecord = command.settingsRecord;
    }
    bool printed = QvexPrintSampleDocument(host, job, kPrintCommandContent);
    if (!printed) *report += "qvexhost: printing failed: " + host.Error() + "\n";
    if (host.JobId() == 0) return 1;
    // The spool data goes to the file even after a failure: what was sent shows where.
    std::string spooled = host.SpoolData();
    // Through the one opener: an output file named below the machine root is made
    // through no link there.
    const int fd = QvexOpenHostFile(command.outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr && fd >= 0) close(fd);
    bool written = file != nullptr && std::fwrite(spooled.data(), 1, spooled.size(), file) == spooled.size();
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written) {
        *report += "qvexhost: cannot write " + command.outputFile + "\n";
        return 2;
    }
    *report += "job " + std::to_string(host.JobId()) + ": " + std::to_string(spooled.size()) + " bytes to " +
               command.outputFile + "\n";
    JobStream stream;
    bool ok = ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream);
    *report += SummarizeJobStream(stream);
    if (streamOut != nullptr) *streamOut = std::move(stream);
    return printed && ok ? 0 : 1;
}
