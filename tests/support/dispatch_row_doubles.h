// Substitute rows for the tests of the capability and status dispatch: a test puts
// a row of its own (with handler doubles) in place of a status or capability row for
// its duration. The dispatch reads rows only through FindStatusRow and FindCapsRow,
// and their handlers only through StatusRowHandlers and CapsRowHandler, which the
// dispatch suite's wrap options route through here.
#pragma once

#include "exclude/drv/dispatch/handler_table.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_table.h"

// A status row with the handlers the dispatch calls for it.
struct StatusDouble {
    StatusRow row;
    StatusHandlers handlers;
};
// A capability row with the handler the dispatch calls for it.
struct CapsDouble {
    CapsRow row;
    CapsHandler handler;
};

// While alive, FindStatusRow(row.id) answers `row` (a copy), whatever the version,
// and its handlers are the double's.
class SubstituteStatusRow {
public:
    explicit SubstituteStatusRow(const StatusDouble& row);
    ~SubstituteStatusRow();
    SubstituteStatusRow(const SubstituteStatusRow&) = delete;
    SubstituteStatusRow& operator=(const SubstituteStatusRow&) = delete;

private:
    int slot_;
};

// While alive, FindCapsRow(row.id) answers `row` (a copy), whatever the version, and
// its handler is the double's.
class SubstituteCapsRow {
public:
    explicit SubstituteCapsRow(const CapsDouble& row);
    ~SubstituteCapsRow();
    SubstituteCapsRow(const SubstituteCapsRow&) = delete;
    SubstituteCapsRow& operator=(const SubstituteCapsRow&) = delete;

private:
    int slot_;
};

// A copy of the status's own row and handlers (any version), for a substitute that
// changes only its handlers.
StatusDouble CatalogueStatusRow(DWORD id);
