// TEMPORARY: the rule question of a button's item, until the change path answers it.
// No question is asked, as the change path's own stand-in asks none either.

#include "ui64/dialog/change_path.h"

int ResolveNodeConflict(SettingsContext*, DialogPage*, ModelOffset) { return 0; }
