// The four exports of the command base: a base of command lines applied to a fresh
// context of the printer, one line changed at a time, and the base and change list
// read back. Nothing changed here is ever stored for the printer.

#include <cstring>

#include "core/options/option_engine.h"
#include "core/settings/out_of_memory.h"
#include "exclude/exc/command_base.h"
#include "exclude/exc/command_grammar.h"
#include "exclude/exc/command_items.h"
#include "exclude/exc/command_text.h"
#include "exclude/exc/command_values.h"
#include "exclude/exc/exc_handles.h"
#include "platform/heap.h"

namespace {

// 1 when every item a command base must carry is held.
bool HoldsRequiredItems(const ExcHandle* handle) {
    const RequiredOptionItems* required = GetRequiredOptionItems();
    // One missing item is enough to answer false; an empty list of required items answers true.
    for (LONG i = 0; i < required->count; ++i)
        if (!IsHandleItemHeld(handle, static_cast<DWORD>(required->items[i]))) return false;
    return true;
}

}  // namespace

namespace {
// Resets the handle, applies the text line by line, checks the required items, then keeps a copy
// of the text and builds the change list. The reset comes before the null test, so a null text
// still drops the earlier base and answers -2. An unknown handle leaves `*size` unwritten.
int ExcSetCommandBaseBody(ExcHandleValue value, const char* text, int* size) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) return -1;
    if (size != nullptr) *size = 0;
    if (ResetExcHandle(handle, 1) != 0) return -1;
    if (text == nullptr) return -2;
    char keyword[kCommandTokenMax + 1], lineValue[kCommandTokenMax + 1];
    for (const char* p = text;;) {
        const int length = ParseCommandLine(p, keyword, lineValue);
        if (length == 0) break;
        if (length < 0) return -1;
        p += length;
        // A keyword unknown to both interfaces is skipped without an error, yet its line stays in
        // the stored base text.
        const OptionKeyword* row = FindOptionKeyword(handle->ctx, keyword, kInterfaceCommand | kInterfacePrinterOption);
        if (row != nullptr) ApplyCommandValue(handle, row, keyword, lineValue, 0);
    }
    // The lines are already applied when the required items are checked, so a refused base needs a
    // second reset to take them out of the context.
    if (text[0] == 0 || !HoldsRequiredItems(handle)) {
        ResetExcHandle(handle, 1);
        return -2;
    }
    // The stored length counts the closing null: "@PJL SET A=B" with its CR LF has 14 characters
    // and gives 15.
    const size_t length = std::strlen(text);
    handle->baseText = static_cast<char*>(GlobalAlloc(GPTR, length + 1));
    if (handle->baseText == nullptr) return -1;
    std::memcpy(handle->baseText, text, length + 1);
    handle->baseLength = static_cast<LONG>(length + 1);
    // No single line caused this change, hence the null line and the plain kind. The size handed
    // back is that of the change list, not of the base text.
    const int answer = BuildChangeList(handle, nullptr, kLinePlain);
    if (size != nullptr) *size = handle->changeLength;
    return answer;
}
}  // namespace

QVEX_EXPORT int ExcSetCommandBase(ExcHandleValue value, const char* text, int* size) {
    // The body runs inside the wrapper so that running out of memory reaches the calling program
    // as the answer -1.
    return AnswerOutOfMemory<int>(-1, [&] { return ExcSetCommandBaseBody(value, text, size); });
}

namespace {
int ExcGetCommandBaseBody(ExcHandleValue value, int capacity, char* buffer, int* needed) {
    const ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) {
        if (needed != nullptr) *needed = 0;
        return -1;
    }
    // The base text stays with the handle after the copy, so it can be read any number of times.
    return CopyResultText(handle->baseText, handle->baseLength, capacity, buffer, needed);
}
}  // namespace

QVEX_EXPORT int ExcGetCommandBase(ExcHandleValue value, int capacity, char* buffer, int* needed) {
    return AnswerOutOfMemory<int>(-1, [&] { return ExcGetCommandBaseBody(value, capacity, buffer, needed); });
}

namespace {
int ExcUpdateCommandBody(ExcHandleValue value, const char* line, int* size) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) return -1;
    // A null line returns before anything is freed: the previous change list and the caller's
    // `*size` stay as they are.
    if (line == nullptr) return 0;
    if (size != nullptr) *size = 0;
    // The old list goes before the line is parsed, so a malformed or inapplicable line leaves no
    // stale changes to read.
    FreeChangeList(handle);
    char keyword[kCommandTokenMax + 1], lineValue[kCommandTokenMax + 1];
    if (ParseCommandLine(line, keyword, lineValue) < 0) return -1;
    // Only command keywords are accepted here, while a base also takes printer options. A printer
    // option that is not a command therefore answers 0 with size 0.
    const OptionKeyword* row = FindOptionKeyword(handle->ctx, keyword, kInterfaceCommand);
    if (row == nullptr || IsKeywordApplicable(handle, row) == 0) return 0;
    // The kind tells BuildChangeList whether the line was a plain, punch hole or punch one, so the
    // value must be applied first.
    const int kind = ApplyCommandValue(handle, row, keyword, lineValue, 1);
    const int answer = BuildChangeList(handle, line, kind);
    if (size != nullptr) *size = handle->changeLength;
    return answer;
}
}  // namespace

QVEX_EXPORT int ExcUpdateCommand(ExcHandleValue value, const char* line, int* size) {
    return AnswerOutOfMemory<int>(-1, [&] { return ExcUpdateCommandBody(value, line, size); });
}

namespace {
int ExcGetCommandChangeBody(ExcHandleValue value, int capacity, char* buffer, int* needed) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) {
        if (needed != nullptr) *needed = 0;
        return -1;
    }
    const int answer = CopyResultText(handle->changeList, handle->changeLength, capacity, buffer, needed);
    // A change list can be fetched once: it is freed as soon as a copy answers 0. Any other answer
    // keeps it, so the caller can ask again.
    if (answer == 0) FreeChangeList(handle);
    return answer;
}
}  // namespace

QVEX_EXPORT int ExcGetCommandChange(ExcHandleValue value, int capacity, char* buffer, int* needed) {
    return AnswerOutOfMemory<int>(-1, [&] { return ExcGetCommandChangeBody(value, capacity, buffer, needed); });
}
