// Fuzz target: the job-control library is a peer the driver must not trust. A double
// registered as "RAZOD64.DLL" answers every size query, status, item state, text and
// transform output length from the input, and the start-of-document import reads the
// job values into a settings context of the Lineo 520. The double writes only within
// the buffers it is given, as the library's contract says; every run must read and
// write nothing outside a buffer and leave every stored text terminated in its field.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off, two runs): 1,037 and 1,062 at
// a load of 33 to 35 on 8 processors.

#include <cstddef>
#include <cstdint>

#include "core/store/job_control.h"
#include "fuzz/hostile_job_control.h"
#include "gr64/pdev/job_control_start.h"
#include "platform/spooler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HANDLE printer = nullptr;
    SettingsContext* ctx = HostileJobControlContext(&printer);
    if (ctx == nullptr) return 0;
    SetHostileJobControlAnswers(data, size);
    const DWORD secure = NextHostileJobControlByte() & 1;
    SetPrinterDataW(printer, u"AuthenticationSecureMode", REG_DWORD, reinterpret_cast<const BYTE*>(&secure),
                    sizeof(secure));
    ImportJobControlAtStartDoc(ctx, printer, 0, kJobControlStartDocMask);
    CheckJobControlTexts(ctx);
    return 0;
}
