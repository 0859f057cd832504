// The process-wide option text rows and their lock. Escape 122 fills the texts at
// document start; the command templates look the option codes up. Two documents
// started at once must not mix their texts in one row, so copies and reads take the
// table's critical section.

#include "gr64/stream/option_text_table.h"

#include <cstring>
#include <mutex>

#include "platform/sync.h"

namespace {

EscapeTextRow g_rows[kOptionTextRows] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};

// The table's lock. The library entry makes it at attach and deletes it at detach, so
// an unloaded library leaves nothing behind; a caller that runs without the entry (the
// tests of the static library) gets it made on first use.
std::mutex g_lockCreation;
bool g_lockMade = false;
CRITICAL_SECTION g_lock;

CRITICAL_SECTION* TableLock() {
    std::lock_guard<std::mutex> creation(g_lockCreation);
    if (!g_lockMade) {
        InitializeCriticalSection(&g_lock);
        g_lockMade = true;
    }
    return &g_lock;
}

// Holds the table's lock for one scope.
class TableGuard {
public:
    TableGuard() { EnterCriticalSection(TableLock()); }
    ~TableGuard() { LeaveCriticalSection(TableLock()); }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;
};

}  // namespace

void CopyEscapeTextRows(const EscapeTextRow* received, int rowCount) {
    if (received == nullptr) return;
    TableGuard guard;
    for (int i = 0; i < rowCount && g_rows[i].optionCode != 0; ++i) {
        // The sender's row may be unaligned: read its units by copying.
        WCHAR text[kEscapeTextUnits] = {};
        std::memcpy(text, reinterpret_cast<const BYTE*>(received + i) + offsetof(EscapeTextRow, text), sizeof text);
        int n = 0;
        while (n < kEscapeTextUnits - 1 && text[n] != 0) ++n;
        std::memset(g_rows[i].text, 0, sizeof g_rows[i].text);
        std::memcpy(g_rows[i].text, text, n * sizeof(WCHAR));
    }
}

int FindOptionTextRow(WORD code, WORD* stringId) {
    TableGuard guard;
    for (const EscapeTextRow& row : g_rows) {
        if (row.optionCode == 0) break;
        if (row.optionCode == code) {
            if (stringId != nullptr) *stringId = row.stringId;
            return 1;
        }
    }
    return 0;
}

void ReadOptionTextRow(int row, WCHAR* text) {
    if (text == nullptr) return;
    std::memset(text, 0, kEscapeTextUnits * sizeof(WCHAR));
    if (row < 0 || row >= kOptionTextRows - 1) return;
    TableGuard guard;
    std::memcpy(text, g_rows[row].text, sizeof g_rows[row].text);
}

void ResetOptionTextTable() {
    TableGuard guard;
    for (EscapeTextRow& row : g_rows) std::memset(row.text, 0, sizeof row.text);
}

void CreateOptionTextLock() {
    TableLock();
}

void DeleteOptionTextLock() {
    std::lock_guard<std::mutex> creation(g_lockCreation);
    if (!g_lockMade) return;
    DeleteCriticalSection(&g_lock);
    g_lockMade = false;
}
