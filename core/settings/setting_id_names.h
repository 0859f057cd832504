// The one name of every setting id: SettingId holds each catalogue row's id under
// the row's name (kId_dmPaperSize, kId_qdmTray1Paper, kId_wdmSpecial1), generated
// from the catalogue's row files into setting_id_names.inc.
#pragma once

#include "platform/wintypes.h"

enum SettingId : WORD {
#define SETTING_ID(name, id) name = id,
#include "core/settings/setting_id_names.inc"
#undef SETTING_ID
};
