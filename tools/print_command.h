// The host program's print command: prints the sample document on an installed
// printer through a graphics library, copies the job's spool data to a file and
// reports what the job-stream reader makes of it. Tests run it against a double.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "tools/job_stream_reader.h"

struct PrintCommand {
    std::u16string printerName;
    std::u16string library;  // the graphics library; empty: the printer's own
    std::string outputFile;  // host path the job's spool data is copied to
    // The settings record the application hands to its device context (public and
    // private parts, as the document sheets returned it); empty: the printer's defaults.
    std::vector<BYTE> settingsRecord;
};

// Runs `command` and appends the report (the job-stream reader's summary, or why
// printing failed) to *report. Answers the exit code: 0 printed and the stream is
// well formed, 1 printing failed or the stream has a fault, 2 the file cannot be
// written.
// The stream as read goes to *stream when given.
int RunPrintCommand(const PrintCommand& command, std::string* report, JobStream* stream = nullptr);
