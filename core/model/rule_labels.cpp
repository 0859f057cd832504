// The rule label lists. No rule statement is read yet, so the lists stay empty and
// there is nothing to empty or free.

#include "core/model/rule_labels.h"

void ResetRuleLabelLists() {}

void FreeRuleLabelLists() {}
