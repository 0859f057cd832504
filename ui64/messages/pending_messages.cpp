// TEMPORARY: the help-file language, still to come with the resource strings.
// Until then every printer counts as having no help file.

#include "ui64/messages/help_language.h"

WORD GetHelpLanguageIndex(SettingsContext* /*ctx*/) { return 1; }

const WCHAR* GetHelpLanguageCode(SettingsContext* /*ctx*/) { return u"us"; }
