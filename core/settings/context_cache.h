// The context cache: released settings contexts wait in two small caches for up
// to 500 ms so that bursts of calls for one printer reuse one built context.
#pragma once

// Empties the four cache slots without destroying anything (library attach).
void ResetContextCaches();
// Destroys the expired cached contexts (all = 0) or every cached context (all = 1)
// and answers how many were destroyed.
int FlushContextCache(int all);
