// The process-wide label lists of the rule statements: filled while one model
// description is parsed, emptied before and freed after every parse.
#pragma once

// Empties the six label lists.
void ResetRuleLabelLists();
// Frees the six label lists.
void FreeRuleLabelLists();
