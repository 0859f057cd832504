// Substitute rows for the tests of the capability and status dispatch: a test puts
// a row of its own (with handler doubles) in place of a status or capability row for
// its duration. The dispatch reads rows only through FindStatusRow and FindCapsRow,
// which the dispatch suite's wrap options route through here.
#pragma once

#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_table.h"

// While alive, FindStatusRow(row.id) answers `row` (a copy), whatever the version.
class SubstituteStatusRow {
public:
    explicit SubstituteStatusRow(const StatusRow& row);
    ~SubstituteStatusRow();
    SubstituteStatusRow(const SubstituteStatusRow&) = delete;
    SubstituteStatusRow& operator=(const SubstituteStatusRow&) = delete;

private:
    int slot_;
};

// While alive, FindCapsRow(row.id) answers `row` (a copy), whatever the version.
class SubstituteCapsRow {
public:
    explicit SubstituteCapsRow(const CapsRow& row);
    ~SubstituteCapsRow();
    SubstituteCapsRow(const SubstituteCapsRow&) = delete;
    SubstituteCapsRow& operator=(const SubstituteCapsRow&) = delete;

private:
    int slot_;
};

// A copy of the status's own row (any version), for a substitute that changes only
// its handlers.
StatusRow CatalogueStatusRow(DWORD id);
