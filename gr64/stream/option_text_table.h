// The graphics library's process-wide option text rows: the texts that the
// printer-interface library sends at document start for three options of the
// page-form setting. Documents on several threads share the table, so every copy
// into it and every read of it holds the table's lock.
#pragma once

#include "core/settings/escape_text_rows.h"
#include "platform/wintypes.h"

// Rows of the table, the closing all-zero row included.
inline constexpr int kOptionTextRows = 4;

// Copies the texts of the received rows into the table's rows at the same position,
// up to the table's closing row; codes are not compared. `rowCount` is the number of
// whole rows the sender's bytes hold: rows it lacks stay as they are. Each text is
// taken up to its terminator and at most a row's units (the last unit stays 0).
void CopyEscapeTextRows(const EscapeTextRow* received, int rowCount);

// Looks option code `code` up among the table's codes: answers 1 and the row's string
// id when a row has it, 0 otherwise.
int FindOptionTextRow(WORD code, WORD* stringId);

// Copies the text of row `row` (0 to kOptionTextRows - 2) into `text`
// (kEscapeTextUnits units); an empty text for any other row.
void ReadOptionTextRow(int row, WCHAR* text);

// Empties every row's text: the state the library loads with.
void ResetOptionTextTable();

// Makes the table's lock (library attach) and deletes it (library detach); no table
// call may run between the delete and the next use.
void CreateOptionTextLock();
void DeleteOptionTextLock();
