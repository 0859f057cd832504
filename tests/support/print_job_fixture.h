// The print-job fixture: a fresh machine root with a printer of a chosen model, the
// system's own libraries registered, a print-job host with a graphics library
// loaded, and the job-stream reader on the spool data of the host's last job. The
// graphics tests read like a print job: start a document, draw, end, read.
#pragma once

#include <memory>
#include <string>

#include "platform/eng_host.h"
#include "tests/support/machine_fixture.h"
#include "tools/job_stream_reader.h"

class PrintJobTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of `model` and `brand` and loads graphics library `library`
    // (the printer's own when empty) into a fresh host with `options`. False, with a
    // test failure, when either fails.
    bool PrepareJob(LineoModel model, Brand brand = Brand::Vorna, const std::u16string& library = u"",
                    const QvexHostOptions& options = {});
    // A job on the fixture's printer with document `documentName`.
    QvexJobSpec Job(const std::u16string& documentName = u"Document") const;
    // The spool data of the host's last job, read; `spooled_` keeps the bytes.
    JobStream ReadJob();

    std::unique_ptr<QvexPrintHost> host_;
    std::u16string printerName_;
    std::string spooled_;
};
