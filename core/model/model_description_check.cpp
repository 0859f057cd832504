// The check of a parsed model description: one table of rules, each saying what a
// description must give the driver and why, asked in order; the first rule a
// description breaks is the reason it is refused. A rule looks at the parse and at
// the file's bytes as they were read.

#include "core/model/model_description_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace {

// What the rules look at.
struct DescriptionFacts {
    const ModelParseTree* tree;
    const BYTE* bytes;  // the file as mapped; null when it could not be
    DWORD size;
};

bool IsUtf16(const DescriptionFacts& facts) {
    return facts.bytes != nullptr && facts.size >= 2 &&
           ((facts.bytes[0] == 0xFF && facts.bytes[1] == 0xFE) || (facts.bytes[0] == 0xFE && facts.bytes[1] == 0xFF));
}

// Each rule answers true when the description breaks it, with the reason in *why.
bool DescribesNoSetting(const DescriptionFacts& facts, std::string* why) {
    const ModelParseTree* tree = facts.tree;
    if (tree->lastItem != nullptr) return false;
    if (tree->droppedStatements != 0)
        *why = std::to_string(tree->droppedStatements) + " statements cannot be read, the first ending on line " +
               std::to_string(tree->firstDroppedLine);
    else
        *why = "no statement describes a setting";
    // The reader takes ANSI text; a description saved as UTF-16 reads as nothing.
    if (IsUtf16(facts)) *why += "; the file is saved as UTF-16, and a model description is ANSI text";
    return true;
}

bool EndsInsideALine(const DescriptionFacts& facts, std::string* why) {
    if (facts.bytes == nullptr || facts.size == 0 || facts.bytes[facts.size - 1] == '\n') return false;
    *why = "it ends inside a line: the file was cut short";
    return true;
}

bool LeavesASettingOpen(const DescriptionFacts& facts, std::string* why) {
    if (facts.tree->openItem == nullptr) return false;
    *why = "its last setting is never closed (an OpenUI without its CloseUI): the file was cut short";
    return true;
}

// A sound description loses a statement only where it uses a keyword or condition
// this reader does not know, a few at most, and is read on without them; a text out
// of order (lines moved, mixed or repeated) loses hundreds.
constexpr DWORD kMostDroppedStatements = 32;

bool DropsTooManyStatements(const DescriptionFacts& facts, std::string* why) {
    const ModelParseTree* tree = facts.tree;
    if (tree->droppedStatements <= kMostDroppedStatements) return false;
    *why = std::to_string(tree->droppedStatements) + " statements cannot be read, the first ending on line " +
           std::to_string(tree->firstDroppedLine) + ": the text is out of order or is no model description";
    return true;
}

// The rules, in the order they are asked.
constexpr bool (*kDescriptionRules[])(const DescriptionFacts& facts, std::string* why) = {
    &DescribesNoSetting,
    &EndsInsideALine,
    &LeavesASettingOpen,
    &DropsTooManyStatements,
};

bool IsEmptyFile(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    CloseHandle(file);
    return size == 0 && high == 0;
}

void PutReason(const std::string& reason, char* why, size_t capacity) {
    if (why == nullptr || capacity == 0) return;
    std::snprintf(why, capacity, "%s", reason.c_str());
}

}  // namespace

bool IsModelDescriptionUsable(LPCWSTR path, const ModelParseTree* tree, char* why, size_t capacity) {
    PutReason("", why, capacity);
    if (tree == nullptr) {
        PutReason(path == nullptr ? "the driver names none" : IsEmptyFile(path) ? "the file is empty" : "it cannot be read",
                  why, capacity);
        return false;
    }
    DescriptionFacts facts{tree, nullptr, 0};
    const BYTE* cursor = nullptr;
    const bool mapped = path != nullptr && MapModelFile(path, &facts.bytes, &cursor, &facts.size) != 0;
    if (!mapped) facts.bytes = nullptr;
    std::string reason;
    bool usable = true;
    for (auto rule : kDescriptionRules) {
        if (!rule(facts, &reason)) continue;
        usable = false;
        break;
    }
    if (mapped) UnmapViewOfFile(facts.bytes);
    PutReason(reason, why, capacity);
    return usable;
}
