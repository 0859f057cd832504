// Printer setup: SetUpPrinter and its kinds as its callers pass them.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

// 0 the default record of a printer never set up (returned), 1 a local printer's
// initialisation, 2 a new connection, 5 a record conversion with batch settings (as
// 0, the context built with defaults), 6 an upgrade of printer data (as 2, marked as
// upgrade), 7 a connection's first use without batch install (as 2, no server step).
enum : int {
    kSetUpDefaultRecord = 0,
    kSetUpInitialise = 1,
    kSetUpConnection = 2,
    kSetUpBatchDefault = 5,
    kSetUpUpgrade = 6,
    kSetUpConnectionNoSync = 7,
};

// The printer's install and setup work for a setup kind (0 driver default,
// 1 initialise, 2 connection, 5 batch); non-zero on success.
int SetUpPrinter(HANDLE printer, DEVMODEW* record, int kind);
