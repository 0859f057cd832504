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

bool HasClass(BYTE c, BYTE bits) {
    return (kModelCharClassTable[c] & bits) != 0;
}

bool IsOperatorByte(BYTE c) {
    return c == '=' || c == '!' || c == '&' || c == '|' || c == '>' || c == '<';
}

// A program under construction: the outermost one or a parenthesised part.
struct ProgramBuffer {
    ConditionElement* elements;
    DWORD count;
    DWORD capacity;  // bytes
    WORD pending;    // the operator held back, 0 none
};

// Makes room for `more` elements: the buffer doubles (from `step` bytes) until it
// holds them, never beyond the program limit.
bool Reserve(ProgramBuffer* program, DWORD more, DWORD step) {
    DWORD needed = (program->count + more) * sizeof(ConditionElement);
    if (program->count + more > kConditionProgramLimit / sizeof(ConditionElement)) return false;
    if (needed <= program->capacity) return true;
    DWORD capacity = program->capacity > step ? program->capacity : step;
    while (capacity < needed && capacity < kConditionProgramLimit) capacity *= 2;
    if (capacity > kConditionProgramLimit) capacity = kConditionProgramLimit;
    auto* grown = static_cast<ConditionElement*>(GlobalAlloc(GPTR, capacity));
    if (grown == nullptr) return false;
    if (program->count != 0) std::memcpy(grown, program->elements, program->count * sizeof(ConditionElement));
    GlobalFree(program->elements);
    program->elements = grown;
    program->capacity = capacity;
    return true;
}

bool Append(ProgramBuffer* program, const ConditionElement* elements, DWORD count, DWORD step) {
    if (count == 0) return true;
    if (!Reserve(program, count, step)) return false;
    std::memcpy(program->elements + program->count, elements, count * sizeof(ConditionElement));
    program->count += count;
    return true;
}

bool AppendOne(ProgramBuffer* program, WORD kind, WORD operand, DWORD step) {
    ConditionElement element{kind, operand};
    return Append(program, &element, 1, step);
}

bool ReleasePending(ProgramBuffer* program, DWORD step) {
    if (program->pending == 0) return true;
    WORD code = program->pending;
    program->pending = 0;
    return AppendOne(program, kConditionOperator, code, step);
}

// Appends the operand that `name` stands for: a setting, a value, or the program of
// an earlier Judge without its end element.
bool AppendName(const ModelParseTree* tree, ProgramBuffer* program, const char* name, DWORD step) {
    if (const SymbolRow* symbol = FindSymbolByName(name)) {
        return AppendOne(program, kConditionSetting, static_cast<WORD>(symbol->fieldId), step);
    }
    if (const ValueSymbolRow* value = FindValueSymbolByName(name)) {
        return AppendOne(program, kConditionLiteral, value->optionId, step);
    }
    const JudgeNode* judge = FindJudgeByLabel(tree, name);
    if (judge == nullptr) return false;
    DWORD count = static_cast<DWORD>(judge->programSize) / sizeof(ConditionElement);
    return Append(program, RefPointer<ConditionElement>(judge->first), count - 1, step);
}

}  // namespace

WORD LookupConditionOperator(const char* text) {
    for (const OperatorRow& row : kConditionOperatorTable) {
        if (std::strcmp(row.text, text) == 0) return row.code;
    }
    return 0;
}

int ScanConditionToken(StatementBuffer* value, char* token) {
    // Blanks and line ends before the token (the terminating zero is neither).
    const BYTE* start = value->bytes + value->length;
    while (HasClass(*start, CC_BLANK | CC_LINE_END)) ++start;
    value->length = static_cast<DWORD>(start - value->bytes);
    const BYTE* p = start;
    int kind = kTokenOther;
    if (*p == 0) {
        token[0] = 0;
        return kTokenOther;
    }
    if (HasClass(*p, CC_DIGIT)) {
        while (HasClass(*p, CC_DIGIT)) ++p;
        if (!HasClass(*p, CC_KEYWORD)) kind = kTokenNumber;
    }
    if (kind != kTokenNumber) {
        p = start;
        if (HasClass(*p, CC_KEYWORD)) {
            while (HasClass(*p, CC_KEYWORD)) ++p;
            kind = kTokenName;
        } else if (*p == '(' || *p == ')' || *p == '{' || *p == '}') {
            ++p;
            kind = kTokenBracket;
        } else if (IsOperatorByte(*p)) {
            while (IsOperatorByte(*p)) ++p;
            kind = kTokenOperator;
        } else {
            ++p;
        }
    }
    DWORD length = static_cast<DWORD>(p - start);
    DWORD kept = length < kConditionTokenSize - 1 ? length : kConditionTokenSize - 1;
    std::memcpy(token, start, kept);
    token[kept] = 0;
    value->length += length;
    return kind;
}

ConditionElement* CompileCondition(ModelParseTree* tree, StatementBuffer* value, DWORD* size) {
    *size = 0;
    // Programs are short: parts start small and double.
    const DWORD step = 16 * sizeof(ConditionElement);
    // Open parts, the outermost first; kept on the heap so that deep nesting costs
    // memory, not stack.
    std::vector<ProgramBuffer> parts(1, ProgramBuffer{});
    char token[kConditionTokenSize];
    bool ok = true;
    bool done = false;
    while (ok && !done) {
        int kind = ScanConditionToken(value, token);
        ProgramBuffer* program = &parts.back();
        if (kind == kTokenName) {
            ok = AppendName(tree, program, token, step) && ReleasePending(program, step);
        } else if (kind == kTokenNumber) {
            ok = AppendOne(program, kConditionLiteral, static_cast<WORD>(ParseLabelNumber(token)), step) &&
                 ReleasePending(program, step);
        } else if (kind == kTokenOperator) {
            ok = ReleasePending(program, step);
            program->pending = LookupConditionOperator(token);
        } else if (kind == kTokenBracket && token[0] == '(') {
            parts.push_back(ProgramBuffer{});
        } else if (kind == kTokenBracket && token[0] == ')') {
            ok = parts.size() > 1 && ReleasePending(program, step);
            if (ok) {
                ProgramBuffer inner = parts.back();
                parts.pop_back();
                ok = Append(&parts.back(), inner.elements, inner.count, step);
                GlobalFree(inner.elements);
            }
        } else {
            // The end of the text, a brace or a byte that starts no token ends the
            // program; inside parentheses it leaves them unclosed.
            ok = parts.size() == 1 && ReleasePending(program, step) &&
                 AppendOne(program, kConditionOperator, kOperatorEnd, step);
            done = true;
        }
    }
    if (!ok) {
        for (ProgramBuffer& part : parts) GlobalFree(part.elements);
        return nullptr;
    }
    // The program is kept for the parse's life: cut to its size.
    *size = parts[0].count * sizeof(ConditionElement);
    auto* program = static_cast<ConditionElement*>(ArenaAllocate(&tree->nodes, *size));
    if (program == nullptr) {
        GlobalFree(parts[0].elements);
        *size = 0;
        return nullptr;
    }
    std::memcpy(program, parts[0].elements, *size);
    GlobalFree(parts[0].elements);
    return program;
}

bool ValidateConditionProgram(const ConditionElement* program, DWORD size) {
    if (program == nullptr) return false;
    int stacked = 0;
    for (DWORD i = 0; i < size / sizeof(ConditionElement); ++i) {
        const ConditionElement& element = program[i];
        if (element.kind == kConditionSetting || element.kind == kConditionLiteral) {
            if (++stacked > kConditionStackLimit) return false;
        } else if (element.kind == kConditionOperator) {
            if (element.operand == kOperatorEnd) return stacked == 1;
            if (element.operand == kOperatorNot) {
                if (stacked < 1) return false;
            } else {
                if (stacked < 2) return false;
                --stacked;
            }
        } else {
            return false;
        }
    }
    return false;  // no end element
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

int RefuseJudge(ModelParseTree* tree, ModelStatementBuffers* statement, const char* why) {
    const char* token = reinterpret_cast<const char*>(statement->token1.bytes);
    const char* name = LabelNameOf(token);
    if (name != nullptr && *name != 0) AddLabel(tree, kRuleJudge, name, ParseLabelNumber(token));
    std::snprintf(tree->refusal, sizeof(tree->refusal), "%s", why);
    return 0;
}

int HandleJudge(ModelParseTree* tree, ModelStatementBuffers* statement) {
    const char* token = reinterpret_cast<const char*>(statement->token1.bytes);
    LONG label = ParseLabelNumber(token);
    // The name is kept even when the statement is dropped, so that a later reference
    // to it finds no program instead of another Judge.
    const char* name = LabelNameOf(token);
    if (name != nullptr && *name != 0) AddLabel(tree, kRuleJudge, name, label);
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
