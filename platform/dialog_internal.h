// Resets of the dialog area's files, which QvexResetDialogArea calls. Nothing
// outside platform/ includes it.
#pragma once

void QvexResetDialogs();
void QvexResetMenus();
void QvexResetPropertySheets();
void QvexResetFileDialogs();
void QvexResetHelpAndShell();
