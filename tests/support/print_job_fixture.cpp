// The print-job fixture: printer, host and reader for the graphics tests.

#include "tests/support/print_job_fixture.h"


void PrintJobTest::SetUp() {
    MachineTest::SetUp();
    RegisterOwnLibraries();
}

void PrintJobTest::TearDown() {
    // The host ends its document and unloads the library while the machine stands.
    host_.reset();
    MachineTest::TearDown();
}

bool PrintJobTest::PrepareJob(LineoModel model, Brand brand, const std::u16string& library,
                              const QvexHostOptions& options) {
    printerName_ = DriverName(model, brand);
    // A printer installed by an earlier step of the test is used as it stands.
    if (OpenPrinter(printerName_) == nullptr && InstallPrinter(model, brand) == nullptr) return false;
    std::u16string path = library.empty() ? QvexPrintHost::DriverPathOf(printerName_) : library;
    host_.reset();
    host_ = std::make_unique<QvexPrintHost>(options);
    if (!host_->LoadDriver(path)) {
        ADD_FAILURE() << host_->Error();
        return false;
    }
    return true;
}

QvexJobSpec PrintJobTest::Job(const std::u16string& documentName) const {
    QvexJobSpec job;
    job.printerName = printerName_;
    job.documentName = documentName;
    return job;
}

JobStream PrintJobTest::ReadJob() {
    JobStream stream;
    spooled_ = host_ != nullptr ? host_->SpoolData() : std::string();
    ReadJobStream(reinterpret_cast<const BYTE*>(spooled_.data()), spooled_.size(), &stream);
    return stream;
}
