/*
 * Sets up the printer once in a static's initializer, so a failed install is not retried and the
 * name stays empty.
 */
#include "fuzz/exc_fuzz_printer.h"

#include <cstdint>

#include "exclude/exc_process.h"
#include "fuzz/fuzz_machine.h"
#include "tools/printer_install.h"

const std::string& ExcFuzzPrinterName() {
    static const std::string name = [] {
        ExcProcessAttach();
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed.bin", &nothing, 0);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return std::string();
        const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
        // Narrows unit by unit, which keeps the name intact only while it is ASCII.
        return std::string(wide.begin(), wide.end());
    }();
    return name;
}
