// What each kind of settings file carries: every transfer a write can make, with the
// settings its section holds as runs of setting ids and the other keys it writes,
// against tests/core/store/settings_file_rows.tsv. The rows a file carries decide
// what a user's saved settings hold, so a change to the row selector shows here as a
// changed line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/store/settings_files.h"
#include "core/store/settings_rows.h"
#include "platform/files.h"
#include "tests/support/persistence_fixture.h"

namespace {

inline constexpr char16_t kFile[] = u"C:\\_qvex\\rows.qst";

std::string Narrow(LPCWSTR text) {
    std::string out;
    for (; *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// "first-last" runs of the ascending `ids`, space-separated.
std::string Runs(const std::vector<int>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        if (!out.empty()) out += ' ';
        out += std::to_string(ids[i]);
        if (j > i) out += '-' + std::to_string(ids[j]);
        i = j + 1;
    }
    return out;
}

// One line of the table for the file a transfer with `flags` wrote: the flags, the
// sections, the settings whose keys the file holds and the keys no setting owns.
std::string Carried(SettingsContext* ctx, DWORD flags, const std::string& text) {
    std::map<std::string, std::vector<int>> owners;
    for (int row = 0; row < ctx->catalogue->count; ++row) {
        const FieldDescriptor* field = &ctx->catalogue->rows[row];
        if (LPCWSTR key = SettingsFileKey(field)) owners[Narrow(key)].push_back(static_cast<int>(field->id));
    }
    std::vector<int> ids;
    std::string sections, others;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            sections += line;
            continue;
        }
        const std::string key = line.substr(0, line.find('='));
        auto found = owners.find(key);
        if (found == owners.end()) {
            others += (others.empty() ? "" : " ") + key;
            continue;
        }
        ids.insert(ids.end(), found->second.begin(), found->second.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%05X", static_cast<unsigned>(flags));
    return std::string(hex) + '\t' + sections + '\t' + Runs(ids) + '\t' + others;
}

using SettingsFileRowsTest = PersistenceTest;

}  // namespace

TEST_F(SettingsFileRowsTest, EachKindOfFileCarriesTheRowsOfItsTable) {
    // Every kind a write makes, alone and with the flags that change its filters.
    const DWORD kinds[] = {
        0,
        kQstNotPlain,
        kQstPresets,
        kQstPresets | kQstLanguageSection,
        kQstPresets | kQstDriverProbe,
        kQstDeviceVariant,
        kQstQualityList,
        kQstStamp,
        kQstUserPaperSize,
        kQstSourcePaperSize,
        kQstExtended,
        kQstReservedSection,
        kQstWorkArea,
        kQstLanguageExport,
    };
    std::string table;
    for (DWORD kind : kinds) {
        SettingsContext* ctx = Make();
        ASSERT_NE(ctx, nullptr);
        DeleteFileW(kFile);
        EXPECT_EQ(TransferSettingsSection(printer_, kFile, kQstWrite | kind, ctx), 1) << kind;
        table += Carried(ctx, kQstWrite | kind, FileText(kFile)) + '\n';
    }
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/core/store/settings_file_rows.tsv", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream expected;
    size_t rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        expected << line << '\n';
        ++rows;
    }
    EXPECT_EQ(rows, std::size(kinds));
    EXPECT_EQ(table, expected.str()) << "the files now carry:\n" << table;
}
