// The block half of the job-stream reader: walks the framed blocks, checks their
// order (job-level blocks before the first page, then per page the page commands,
// the page-data mark, the display list and the page-end commands), splits command
// text into lines, checks the settings record, and prints the summary.

#include "tools/job_stream_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "tools/display_list_reader.h"

namespace {

struct BlockRow {
    BYTE type;
    const char* name;
};
const BlockRow kBlocks[] = {
    {kBlockPageData, "BLOCK_PAGE_DATA"},       {kBlockPageEndCommands, "BLOCK_PAGE_END_COMMANDS"},
    {kBlockJobCommands, "BLOCK_JOB_COMMANDS"}, {kBlockPageCommands, "BLOCK_PAGE_COMMANDS"},
    {kBlockDisplayList, "BLOCK_DISPLAY_LIST"}, {kBlockSettingsRecord, "BLOCK_SETTINGS_RECORD"},
};

// The settings record's public size and driver-part size words, and the private
// part's signature.
constexpr size_t kSettingsSizeOffset = 68;
constexpr size_t kSettingsExtraOffset = 70;
constexpr size_t kSettingsMinimumSize = 72;
constexpr char kPrivateSignature[] = "QVEX";

const char* const kSecretWords[] = {"PASSWORD", "PIN", "KEY"};
constexpr char kMask[] = "********";

uint32_t Le32(const BYTE* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t Le16(const BYTE* at) {
    return uint16_t(at[0] | at[1] << 8);
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Where the first secret word occurs in `text` (any case), or npos.
size_t FindSecretWord(const std::string& text, size_t* wordLength) {
    std::string upper = Upper(text);
    size_t best = std::string::npos;
    for (const char* word : kSecretWords) {
        size_t at = upper.find(word);
        if (at < best) {
            best = at;
            *wordLength = std::char_traits<char>::length(word);
        }
    }
    return best;
}

// Splits command text into lines at CR LF (or a bare LF).
void SplitLines(const BYTE* text, size_t length, BYTE type, size_t offset, std::vector<StreamLine>* lines) {
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n') ++end;
        size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        StreamLine line;
        line.blockType = type;
        line.offset = offset + start;
        line.text.assign(reinterpret_cast<const char*>(text + start), stop - start);
        size_t equals = line.text.find('=');
        if (equals != std::string::npos) {
            std::string key = Trim(line.text.substr(0, equals));
            for (const char* word : {"@PJL ", "SET "}) {
                if (Upper(key).rfind(word, 0) == 0) key = Trim(key.substr(std::char_traits<char>::length(word)));
            }
            line.key = key;
            line.value = Trim(line.text.substr(equals + 1));
            line.hasValue = true;
        }
        if (!line.text.empty()) lines->push_back(std::move(line));
        start = end + 1;
    }
}

// The settings record's fault, or empty: its size words must add up to the block
// and its private part must open with the signature.
std::string CheckSettingsRecord(const BYTE* record, size_t length) {
    if (length < kSettingsMinimumSize) return "settings record shorter than its size words";
    size_t publicSize = Le16(record + kSettingsSizeOffset), extra = Le16(record + kSettingsExtraOffset);
    if (publicSize + extra != length) return "settings record sizes do not add up to its block";
    if (extra < 4 || !std::equal(kPrivateSignature, kPrivateSignature + 4, record + publicSize))
        return "settings record's private part does not open with \"QVEX\"";
    return {};
}

// Shows a line's bytes printably: other bytes as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(char(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

enum class Place { BetweenPages, AfterPageCommands, InPage };

// Maps an offset within a page's display list back into the stream.
struct ListPiece {
    size_t listOffset;
    size_t streamOffset;
};
size_t StreamOffsetOf(const std::vector<ListPiece>& pieces, size_t listOffset, size_t fallback) {
    size_t result = fallback;
    for (const ListPiece& piece : pieces)
        if (piece.listOffset <= listOffset) result = piece.streamOffset + (listOffset - piece.listOffset);
    return result;
}

}  // namespace

const char* StreamBlockName(BYTE type) {
    for (const BlockRow& row : kBlocks)
        if (row.type == type) return row.name;
    return nullptr;
}

bool ReadJobStream(const BYTE* bytes, size_t size, JobStream* out) {
    *out = JobStream{};
    out->size = size;
    auto fail = [&](size_t offset, const std::string& why) {
        out->ok = false;
        out->errorOffset = offset;
        out->error = why;
        return false;
    };
    Place place = Place::BetweenPages;
    bool jobStarted = false;
    std::vector<BYTE> list;
    std::vector<ListPiece> pieces;
    size_t at = 0;
    while (at < size) {
        if (size - at < kBlockHeaderSize) return fail(at, "block header cut short");
        BYTE type = bytes[at];
        uint32_t length = Le32(bytes + at + 4);
        if (StreamBlockName(type) == nullptr)
            return fail(at, "unknown block type " + HexByte(type) + " (unframed bytes, or a damaged block)");
        if (length > size - at - kBlockHeaderSize)
            return fail(at, "block length " + std::to_string(length) + " runs past the end of the stream");
        out->blocks.push_back({type, at, length});
        const BYTE* payload = bytes + at + kBlockHeaderSize;
        const std::string text(reinterpret_cast<const char*>(payload), length);
        switch (type) {
            case kBlockJobCommands:
                if (place != Place::BetweenPages) return fail(at, "job commands inside a page");
                jobStarted = true;
                SplitLines(payload, length, type, at + kBlockHeaderSize, &out->lines);
                break;
            case kBlockSettingsRecord: {
                if (place != Place::BetweenPages || !out->pages.empty())
                    return fail(at, "settings record after the first page");
                if (!out->settingsRecord.empty()) return fail(at, "second settings record");
                std::string why = CheckSettingsRecord(payload, length);
                if (!why.empty()) return fail(at, why);
                out->settingsRecord.assign(payload, payload + length);
                break;
            }
            case kBlockPageCommands:
                if (place != Place::BetweenPages) return fail(at, "page commands inside a page");
                if (!jobStarted) return fail(at, "page before the job-start commands");
                out->pages.push_back({});
                out->pages.back().number = int(out->pages.size());
                out->pages.back().offset = at;
                out->pages.back().commands = text;
                list.clear();
                pieces.clear();
                place = Place::AfterPageCommands;
                break;
            case kBlockPageData:
                if (place != Place::AfterPageCommands) return fail(at, "page-data mark not right after page commands");
                if (length != 0) return fail(at, "page-data mark with a payload");
                place = Place::InPage;
                break;
            case kBlockDisplayList:
                if (place != Place::InPage) return fail(at, "display list outside a page");
                pieces.push_back({list.size(), at + kBlockHeaderSize});
                list.insert(list.end(), payload, payload + length);
                ++out->pages.back().displayListBlocks;
                out->pages.back().displayListBytes += length;
                break;
            case kBlockPageEndCommands: {
                if (place != Place::InPage) return fail(at, "page-end commands outside a page");
                StreamPage& page = out->pages.back();
                page.endCommands = text;
                size_t faultAt = 0;
                std::string why;
                bool read = ReadDisplayList(list, &page.records, &faultAt, &why);
                for (DisplayListRecord& record : page.records)
                    record.offset = StreamOffsetOf(pieces, record.offset, at);
                if (!read)
                    return fail(faultAt < list.size() ? StreamOffsetOf(pieces, faultAt, at) : at,
                                "page " + std::to_string(page.number) + ": " + why);
                place = Place::BetweenPages;
                break;
            }
        }
        at += kBlockHeaderSize + length;
    }
    if (place != Place::BetweenPages) {
        // A stream cut inside a page names the record it cut, when there is one.
        std::string where = "stream ends inside page " + std::to_string(out->pages.size());
        std::vector<DisplayListRecord> records;
        size_t faultAt = 0;
        std::string why;
        if (!list.empty() && !ReadDisplayList(list, &records, &faultAt, &why) && faultAt < list.size())
            return fail(StreamOffsetOf(pieces, faultAt, size), where + ": " + why);
        return fail(size, where);
    }
    out->ok = true;
    return true;
}

std::string MaskedLine(const StreamLine& line) {
    size_t wordLength = 0;
    if (line.hasValue) {
        if (FindSecretWord(line.key, &wordLength) == std::string::npos &&
            FindSecretWord(line.value, &wordLength) == std::string::npos)
            return line.text;
        return line.text.substr(0, line.text.find('=') + 1) + " " + kMask;
    }
    size_t word = FindSecretWord(line.text, &wordLength);
    if (word == std::string::npos) return line.text;
    return line.text.substr(0, word + wordLength) + " " + kMask;
}

std::string SummarizeJobStream(const JobStream& stream) {
    std::string out;
    char row[160];
    std::snprintf(row, sizeof row, "job stream: %zu bytes, %zu blocks, %zu pages\n", stream.size,
                  stream.blocks.size(), stream.pages.size());
    out += row;

    out += "blocks by type:\n";
    std::map<BYTE, std::pair<size_t, size_t>> blocks;
    for (const StreamBlock& block : stream.blocks) {
        ++blocks[block.type].first;
        blocks[block.type].second += block.length;
    }
    for (auto& [type, counts] : blocks) {
        std::snprintf(row, sizeof row, "  0x%02X %-24s %6zu blocks %10zu bytes\n", type, StreamBlockName(type),
                      counts.first, counts.second);
        out += row;
    }

    out += "pages:\n";
    std::map<BYTE, size_t> records;
    for (const StreamPage& page : stream.pages) {
        std::snprintf(row, sizeof row, "  page %d: %d display-list blocks, %zu bytes, %zu records\n", page.number,
                      page.displayListBlocks, page.displayListBytes, page.records.size());
        out += row;
        for (const DisplayListRecord& record : page.records) ++records[record.opcode];
    }

    out += "records by opcode:\n";
    for (auto& [opcode, count] : records) {
        std::snprintf(row, sizeof row, "  0x%02X %-24s %6zu\n", opcode, DisplayListOpcodeName(opcode), count);
        out += row;
    }

    out += "job-control lines:\n";
    for (const StreamLine& line : stream.lines) out += "  " + Printable(MaskedLine(line)) + "\n";

    if (stream.settingsRecord.empty()) {
        out += "settings record: none\n";
    } else {
        size_t publicSize = Le16(stream.settingsRecord.data() + kSettingsSizeOffset);
        std::snprintf(row, sizeof row, "settings record: %zu bytes (public %zu, private %zu, signature \"QVEX\")\n",
                      stream.settingsRecord.size(), publicSize, stream.settingsRecord.size() - publicSize);
        out += row;
    }

    if (stream.ok) {
        out += "result: well formed\n";
    } else {
        std::snprintf(row, sizeof row, "result: error at offset %zu: ", stream.errorOffset);
        out += row + stream.error + "\n";
    }
    return out;
}
