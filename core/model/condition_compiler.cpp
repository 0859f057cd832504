// The condition compiler and the Judge statement. One operator is held back until
// its right operand has been appended, which gives postfix code in the order of the
// text; a parenthesised part is compiled as a program of its own and appended whole.

#include "core/model/condition_compiler.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/model/model_parse_tree.h"
#include "core/model/model_statements.h"
#include "core/model/model_values.h"
#include "core/model/rule_labels.h"
#include "core/settings/companion_tables.h"
#include "core/settings/name_index.h"
#include "platform/heap.h"

namespace {

struct OperatorRow {
    const char* text;
    WORD code;
};

const OperatorRow kConditionOperatorTable[] = {
    {"==", kOperatorEqual}, {"!=", kOperatorNotEqual},    {"&&", kOperatorAnd},
    {"||", kOperatorOr},    {"!", kOperatorNot},          {">", kOperatorGreater},
    {"<", kOperatorLess},   {">=", kOperatorGreaterEqual}, {"<=", kOperatorLessEqual},
};
static_assert(std::size(kConditionOperatorTable) == 9);

// The program under construction. It starts in a block on the stack, which holds
// nearly every condition, and moves to the heap when it outgrows it.
struct ProgramBuffer {
    ConditionElement* elements;
    DWORD count;
    DWORD capacity;  // bytes
    bool onHeap;
};

// A part of the program that is still open: the outermost one or a parenthesised
// part, from element `start` on, with the operator it holds back (0 none). Parts are
// nested, so an open part always ends the program, and a part closed by its
// parenthesis already stands where it belongs: at the end of the part around it.
struct OpenPart {
    DWORD start;
    WORD pending;
};

// Makes room for `more` elements: the buffer doubles until it holds them. No part
// may pass the program limit; the open parts together are the program's end, so
// the whole is held to it, which refuses no program that would have compiled.
bool Reserve(ProgramBuffer* program, DWORD more) {
    if (program->count + more > kConditionProgramLimit / sizeof(ConditionElement)) return false;
    const DWORD needed = (program->count + more) * sizeof(ConditionElement);
    if (needed <= program->capacity) return true;
    DWORD capacity = program->capacity;
    while (capacity < needed && capacity < kConditionProgramLimit) capacity *= 2;
    if (capacity > kConditionProgramLimit) capacity = kConditionProgramLimit;
    auto* grown = static_cast<ConditionElement*>(GlobalAlloc(GPTR, capacity));
    if (grown == nullptr) return false;
    if (program->count != 0) std::memcpy(grown, program->elements, program->count * sizeof(ConditionElement));
    if (program->onHeap) GlobalFree(program->elements);
    program->elements = grown;
    program->capacity = capacity;
    program->onHeap = true;
    return true;
}

bool Append(ProgramBuffer* program, const ConditionElement* elements, DWORD count) {
    if (count == 0) return true;
    if (!Reserve(program, count)) return false;
    std::memcpy(program->elements + program->count, elements, count * sizeof(ConditionElement));
    program->count += count;
    return true;
}

[[gnu::always_inline]] inline bool AppendOne(ProgramBuffer* program, WORD kind, WORD operand) {
    if (program->count * sizeof(ConditionElement) >= program->capacity && !Reserve(program, 1)) return false;
    program->elements[program->count++] = ConditionElement{kind, operand};
    return true;
}

[[gnu::always_inline]] inline bool ReleasePending(ProgramBuffer* program, OpenPart* part) {
    if (part->pending == 0) return true;
    WORD code = part->pending;
    part->pending = 0;
    return AppendOne(program, kConditionOperator, code);
}

// Appends the operand that the `length` bytes of `name` stand for: a setting, a
// value, or the program of an earlier Judge without its end element.
bool AppendName(const ModelParseTree* tree, ProgramBuffer* program, const char* name, DWORD length) {
    // One hash serves all three lookups.
    const ULONGLONG hash = HashNameBytes(name, length);
    if (const SymbolRow* symbol = FindSymbolByNameHash(name, length, hash)) {
        return AppendOne(program, kConditionSetting, static_cast<WORD>(symbol->fieldId));
    }
    if (const ValueSymbolRow* value = FindValueSymbolByNameHash(name, length, hash)) {
        return AppendOne(program, kConditionLiteral, value->optionId);
    }
    const JudgeNode* judge = FindJudgeByLabelHash(tree, name, length, hash);
    if (judge == nullptr) return false;
    DWORD count = static_cast<DWORD>(judge->programSize) / sizeof(ConditionElement);
    return Append(program, RefPointer<ConditionElement>(judge->first), count - 1);
}

}  // namespace

WORD LookupConditionOperator(const char* text) {
    return LookupConditionOperator(text, std::strlen(text));
}

WORD LookupConditionOperator(const char* text, size_t length) {
    // The table's operators are of one or two bytes.
    if (length == 0 || length > 2) return 0;
    for (const OperatorRow& row : kConditionOperatorTable) {
        const size_t rowLength = row.text[1] == 0 ? 1 : 2;
        if (rowLength == length && std::memcmp(row.text, text, length) == 0) return row.code;
    }
    return 0;
}

int ScanConditionToken(StatementBuffer* value, char* token, DWORD* tokenLength) {
    const ConditionToken read = NextConditionToken(value);
    std::memcpy(token, read.text, read.length);
    token[read.length] = 0;
    if (tokenLength != nullptr) *tokenLength = read.length;
    return read.kind;
}

ConditionElement* CompileCondition(ModelParseTree* tree, StatementBuffer* value, DWORD* size) {
    *size = 0;
    ConditionElement onStack[64];
    ProgramBuffer program{onStack, 0, sizeof(onStack), false};
    // Open parts, the outermost first; kept on the heap once they are many, so that
    // deep nesting costs memory, not stack.
    OpenPart fewParts[16];
    std::vector<OpenPart> manyParts;
    OpenPart* parts = fewParts;
    size_t open = 1;
    parts[0] = OpenPart{0, 0};
    bool ok = true;
    bool done = false;
    while (ok && !done) {
        const ConditionToken token = NextConditionToken(value);
        OpenPart* part = &parts[open - 1];
        if (token.kind == kTokenName) {
            ok = AppendName(tree, &program, token.text, token.length) && ReleasePending(&program, part);
        } else if (token.kind == kTokenNumber) {
            const auto number = static_cast<WORD>(ParseLabelNumber(token.text, token.length));
            ok = AppendOne(&program, kConditionLiteral, number) && ReleasePending(&program, part);
        } else if (token.kind == kTokenOperator) {
            ok = ReleasePending(&program, part);
            part->pending = LookupConditionOperator(token.text, token.length);
        } else if (token.kind == kTokenBracket && token.text[0] == '(') {
            if (parts == fewParts && open < std::size(fewParts)) {
                parts[open] = OpenPart{program.count, 0};
            } else {
                if (parts == fewParts) manyParts.assign(fewParts, fewParts + open);
                manyParts.resize(open);
                manyParts.push_back(OpenPart{program.count, 0});
                parts = manyParts.data();
            }
            ++open;
        } else if (token.kind == kTokenBracket && token.text[0] == ')') {
            // The closed part's elements already follow those of the part around it.
            ok = open > 1 && ReleasePending(&program, part);
            if (ok) --open;
        } else {
            // The end of the text, a brace or a byte that starts no token ends the
            // program; inside parentheses it leaves them unclosed.
            ok = open == 1 && ReleasePending(&program, part) && AppendOne(&program, kConditionOperator, kOperatorEnd);
            done = true;
        }
    }
    ConditionElement* kept = nullptr;
    if (ok) {
        // The program is kept for the parse's life: cut to its size.
        kept = static_cast<ConditionElement*>(ArenaAllocate(&tree->nodes, program.count * sizeof(ConditionElement)));
        if (kept != nullptr) {
            *size = program.count * sizeof(ConditionElement);
            std::memcpy(kept, program.elements, *size);
        }
    }
    if (program.onHeap) GlobalFree(program.elements);
    return kept;
}

bool ExplainConditionFault(const ModelParseTree* tree, StatementBuffer* value, char* why, DWORD size) {
    const DWORD position = value->length;
    value->length = 0;
    char token[kConditionTokenSize];
    char previous[kConditionTokenSize] = {};
    int previousKind = kTokenOther;
    int depth = 0;
    bool unpaired = false;
    why[0] = 0;
    for (;;) {
        const int kind = ScanConditionToken(value, token);
        if (kind == kTokenName && FindSymbolByName(token) == nullptr && FindValueSymbolByName(token) == nullptr &&
            FindJudgeByLabel(tree, token) == nullptr) {
            if (WORD number = LookupLabel(tree, token, kRuleJudge))
                std::snprintf(why, size, "\"%s\" names Judge %u, which was dropped", token, static_cast<unsigned>(number));
            else
                std::snprintf(why, size, "\"%s\" is no setting, value or earlier Judge", token);
            break;
        }
        if (kind == kTokenOperator && LookupConditionOperator(token) == 0) {
            std::snprintf(why, size, "\"%s\" is no operator", token);
            break;
        }
        if (kind == kTokenOperator && std::strcmp(token, "!") == 0 && previousKind == kTokenOperator &&
            LookupConditionOperator(previous) != kOperatorNot) {
            std::snprintf(why, size,
                          "\"!\" follows \"%s\" directly; after an operator a negation stands in parentheses, "
                          "as \"%s (!X)\"",
                          previous, previous);
            break;
        }
        if (kind == kTokenBracket && token[0] == '(') ++depth;
        if (kind == kTokenBracket && token[0] == ')' && --depth < 0) unpaired = true;
        if (kind == kTokenOther || (kind == kTokenBracket && token[0] != '(' && token[0] != ')')) break;
        previousKind = kind;
        std::memcpy(previous, token, sizeof(previous));
    }
    if (why[0] == 0 && (unpaired || depth != 0)) std::snprintf(why, size, "its parentheses do not pair up");
    value->length = position;
    return why[0] != 0;
}

namespace {

// Reads the Judge's label token and files its name, when it has one; answers the
// label number (0 for none).
LONG FileJudgeLabel(ModelParseTree* tree, const ModelStatementBuffers* statement) {
    LONG label = 0;
    const char* name = nullptr;
    size_t nameLength = 0;
    ReadLabelToken(reinterpret_cast<const char*>(statement->token1.bytes), statement->token1.length, &label, &name,
                   &nameLength);
    if (nameLength != 0) AddLabel(tree, kRuleJudge, name, nameLength, label);
    return label;
}

}  // namespace

int RefuseJudge(ModelParseTree* tree, ModelStatementBuffers* statement, const char* why) {
    FileJudgeLabel(tree, statement);
    std::snprintf(tree->refusal, sizeof(tree->refusal), "%s", why);
    return 0;
}

int HandleJudge(ModelParseTree* tree, ModelStatementBuffers* statement) {
    // The name is kept even when the statement is dropped, so that a later reference
    // to it finds no program instead of another Judge.
    const LONG label = FileJudgeLabel(tree, statement);
    if (label == 0) {
        std::snprintf(tree->refusal, sizeof(tree->refusal), "it has no label number");
        return 0;
    }

    DWORD size = 0;
    ConditionElement* program = CompileCondition(tree, &statement->value, &size);
    auto* node = program != nullptr ? static_cast<JudgeNode*>(ArenaAllocate(&tree->nodes, sizeof(JudgeNode))) : nullptr;
    if (program == nullptr || node == nullptr || !ValidateConditionProgram(program, size)) {
        const bool compiled = program != nullptr && node != nullptr;
        ArenaRelease(&tree->nodes, program);
        ArenaRelease(&tree->nodes, node);
        if (!ExplainConditionFault(tree, &statement->value, tree->refusal, sizeof(tree->refusal))) {
            // A program that could not be built for none of those faults grew too large.
            std::snprintf(tree->refusal, sizeof(tree->refusal), "%s",
                          compiled ? "it is no complete expression: an operator lacks an operand"
                                   : "it grows past the size a condition may have");
        }
        return 0;
    }
    node->label = label;
    node->programSize = static_cast<LONG>(size);
    node->first = PointerRef(program);
    AppendRuleNode(tree, kRuleJudge, node);
    return 1;
}
