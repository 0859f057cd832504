// What the table-driven tests share to read their tab-separated tables: a line cut
// at a separator, and the catalogue's setting ids by their generated names (kId_
// without its prefix), as the tables name the settings.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// The parts of `text` between the separators `by` (an empty part stays).
inline std::vector<std::string> SplitText(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

// Every setting id of the catalogue by its name without the kId_ prefix.
inline const std::map<std::string, WORD>& SettingIdsByName() {
    static const std::map<std::string, WORD> ids = [] {
        std::map<std::string, WORD> m;
#define SETTING_ID(symbol, id) m.emplace(std::string(#symbol).substr(4), static_cast<WORD>(id));
#include "core/settings/setting_id_names.inc"
#undef SETTING_ID
        return m;
    }();
    return ids;
}
