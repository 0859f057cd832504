// The installed printer the targets of the interface for other programs work on.
#pragma once

#include <string>

// The ANSI name of the Lineo 520 the first call attaches the interface library for
// and installs; empty when it could not be made.
const std::string& ExcFuzzPrinterName();
