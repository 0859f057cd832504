// A job-control library the driver must not trust, for the fuzz targets: a double
// registered as "RAZOD64.DLL" in the driver folder whose every size, status, item
// state, text and transform output length comes from the current input. It writes
// only within the buffers it is given, as the library's contract says, so what goes
// wrong is the driver's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

struct SettingsContext;

// The Lineo 520 installed with the double in its driver folder and a settings
// context of the command-base interface on it, made on the first call; null when
// they cannot be made. `printer` gets the open printer.
SettingsContext* HostileJobControlContext(HANDLE* printer);
// Puts the double's file into the driver folder of the installed printers and
// registers its exports.
void InstallHostileJobControl();
// The double answers from `data` from now on, front to back; an exhausted input
// answers zeros.
void SetHostileJobControlAnswers(const uint8_t* data, size_t size);
// The next byte of the answers, for a target that takes its own choices from them.
uint8_t NextHostileJobControlByte();
// Aborts when a setting the job-control items fill holds a text without its
// terminator inside the setting.
void CheckJobControlTexts(SettingsContext* ctx);
