// The block half of the job-stream reader: walks the framed blocks, checks their
// order (job-level blocks before the first page, then per page the page commands,
// the page-data mark, the display list and the page-end commands), splits command
// text into lines, checks the settings record, and prints the summary.

#include "tools/job_stream_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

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

// Words that make a job-control line secret, in any case: "PASS" covers PASSWORD,
// PASSWD, PASSCODE and their compounds (AUTHPASSWD), "PW" the short spellings (PWD,
// JOBPW).
const char* const kSecretWords[] = {"PASS", "PW", "PIN", "KEY"};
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

std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
}

// True when `text` starts with `word` (upper case) in any case.
bool StartsWithUpper(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (char(std::toupper(static_cast<unsigned char>(text[i]))) != word[i]) return false;
    return true;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Where the first secret word occurs in `text` (any case, control bytes inside it
// skipped), or npos; `wordEnd` is the position just after its last letter.
size_t FindSecretWord(const std::string& text, size_t* wordEnd) {
    // Every line of a stream is looked at: the two buffers are the thread's own.
    thread_local std::string letters;  // the text upper-cased without control bytes
    thread_local std::vector<size_t> from;  // each letter's position in `text`
    letters.clear();
    from.clear();
    letters.reserve(text.size());
    from.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsControl(c)) continue;
        letters.push_back(char(std::toupper(c)));
        from.push_back(i);
    }
    size_t best = std::string::npos, bestEnd = 0;
    for (const char* word : kSecretWords) {
        const size_t length = std::char_traits<char>::length(word);
        size_t at = letters.find(word);
        // The bypass tray names no secret.
        while (at != std::string::npos && at >= 2 && word == kSecretWords[0] &&
               letters.compare(at - 2, 6, "BYPASS") == 0)
            at = letters.find(word, at + 1);
        if (at < best) {
            best = at;
            bestEnd = at + length;
        }
    }
    if (best == std::string::npos) return best;
    // The mask starts after the whole keyword ("PASSWORD", "PINCODE").
    while (bestEnd < letters.size() && std::isalnum(static_cast<unsigned char>(letters[bestEnd]))) ++bestEnd;
    *wordEnd = from[bestEnd - 1] + 1;
    return from[best];
}

bool IsBlankFrom(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != ' ' && c != '\t' && !IsControl(c)) return false;
    }
    return true;
}

// Decides the mask of every job-control line. A line cut at its block's end is read
// together with its continuation in the next block; a secret line's value is masked
// (from its '=', or after the secret word), and when the value is blank the next
// line, which then holds it, is masked whole.
void MaskSecretLines(std::vector<StreamLine>* lines) {
    for (StreamLine& line : *lines) line.maskJudged = true;
    bool maskNext = false;
    for (size_t first = 0; first < lines->size();) {
        size_t last = first;
        while (last + 1 < lines->size() && (*lines)[last].cutAtBlockEnd) ++last;
        if (maskNext) {
            for (size_t i = first; i <= last; ++i) (*lines)[i].maskFrom = 0;
            maskNext = false;
            first = last + 1;
            continue;
        }
        std::string joined;
        bool partial = false;  // a part of the line was not kept
        for (size_t i = first; i <= last; ++i) {
            const StreamLine& line = (*lines)[i];
            joined += line.text;
            partial = partial || line.length > line.text.size() || line.continuationDropped;
        }
        size_t wordEnd = 0;
        const bool secret = FindSecretWord(joined, &wordEnd) != std::string::npos;
        if (secret || partial) {
            size_t equals = joined.find('=');
            size_t maskStart = equals != std::string::npos ? equals + 1 : secret ? wordEnd : 0;
            maskNext = IsBlankFrom(joined, maskStart);
            size_t start = 0;  // of each line within `joined`
            for (size_t i = first; i <= last; ++i) {
                StreamLine& line = (*lines)[i];
                if (maskStart <= start) {
                    line.maskFrom = 0;
                } else if (maskStart <= start + line.text.size()) {
                    line.maskFrom = maskStart - start;
                }
                start += line.text.size();
            }
        }
        first = last + 1;
    }
}

// Fills a command line's key and value: a line with '=' has the key (the words
// before it without "@PJL" and "SET") and the value (after it, trimmed).
void ParseKeyValue(StreamLine* line) {
    size_t equals = line->text.find('=');
    if (equals == std::string::npos) return;
    const std::string_view text = line->text;
    std::string_view key = Trim(text.substr(0, equals));
    for (std::string_view word : {"@PJL ", "SET "}) {
        if (StartsWithUpper(key, word)) key = Trim(key.substr(word.size()));
    }
    line->key.assign(key);
    line->value.assign(Trim(text.substr(equals + 1)));
    line->hasValue = true;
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

// Dots at `dpi` as millimetres with one decimal.
std::string Millimetres(int64_t dots, int64_t dpi) {
    if (dpi <= 0) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(dots) * 25.4 / double(dpi));
    return text;
}

// The summary's page-setup line of a page.
std::string PageSetupLine(const StreamPage& page) {
    const std::string& paper = page.paper;
    std::string line = "paper " + (paper.empty() ? std::string("not named") : Printable(paper));
    if (!page.hasSetup) return line + ", no page setup";
    char row[160];
    std::snprintf(row, sizeof row, ", printable %lld x %lld dots (%s x %s mm), %lld x %lld dpi",
                  static_cast<long long>(page.printableWidth), static_cast<long long>(page.printableLength),
                  Millimetres(page.printableWidth, page.xDpi).c_str(),
                  Millimetres(page.printableLength, page.yDpi).c_str(), static_cast<long long>(page.xDpi),
                  static_cast<long long>(page.yDpi));
    return line + row;
}

// Why a job carries no settings record. The block leaves with the first page, and
// only when the document started with the settings asking for it: a preview print
// with the preview program installed, the model's front function for the record, no
// use through the programming interface and no hold of the document-binding
// program on the settings (bit 0 of its flags word). None of these is in
// the stream, so a job with pages names them all.
std::string SettingsRecordAbsence(const JobStream& stream) {
    if (stream.pages.empty()) {
        if (!stream.ok) return "the stream ends before its first page, with which the record would leave";
        return "the job has no page, and the record leaves with the first one";
    }
    return "the job's settings did not ask for it (it goes only with a preview print to the installed preview "
           "program, on a model whose front functions send it, outside the programming interface, and not while "
           "the document-binding program holds the settings)";
}

enum class Place { BetweenPages, AfterPageCommands, InPage };

// A settings record's two size words are 16-bit: no longer block can add up.
constexpr size_t kSettingsLargestSize = 2 * 0xFFFF;

}  // namespace

const char* StreamBlockName(BYTE type) {
    for (const BlockRow& row : kBlocks)
        if (row.type == type) return row.name;
    return nullptr;
}

struct JobStreamReader::State {
    State(JobStream* stream, bool fullRead, size_t streamSize) : out(stream), full(fullRead), size(streamSize) {}

    JobStream* out;
    bool full;
    size_t size;               // of the whole stream
    size_t at = 0;             // bytes read so far
    bool failed = false;
    Place place = Place::BetweenPages;
    bool jobStarted = false;
    std::string jobPaper;      // the last PAPER value of the job commands so far

    // The block being read.
    BYTE header[kBlockHeaderSize] = {};
    size_t headerHave = 0;
    bool inBlock = false;
    BYTE type = 0;
    size_t blockOffset = 0;
    uint32_t length = 0;
    size_t payloadHave = 0;
    std::string payload;       // of a settings block, or a full read's page commands, as far as it came

    // The command line being read, which may go on over many pieces.
    StreamLine line;
    bool lineOpen = false;
    bool lineEndsInCR = false;
    bool firstLineOfBlock = true;
    bool lastLineCut = false;   // the last job-command line ran to its block's end
    bool lastLineKept = false;

    // The open page's display list. Its records count once the page is whole (or
    // fails), so that a page the stream cuts off counts none.
    DisplayListWalker walker;
    std::array<size_t, 256> pageOpcodes{};
    std::vector<BYTE> touchedOpcodes;
    std::vector<DisplayListRecord> pageRecords;
    StreamPage tally;          // record count and page setup only

    bool Fail(size_t offset, const std::string& why) {
        failed = true;
        out->ok = false;
        out->errorOffset = offset;
        out->error = why;
        return false;
    }

    void TakeRecord(DisplayListRecord&& record) {
        if (pageOpcodes[record.opcode]++ == 0) touchedOpcodes.push_back(record.opcode);
        ++tally.recordCount;
        if (record.opcode == kDlPageSetup) {
            tally.hasSetup = true;
            tally.printableWidth = record.Field("width");
            tally.printableLength = record.Field("length");
            tally.xDpi = record.Field("x_dpi");
            tally.yDpi = record.Field("y_dpi");
        }
        if (full) pageRecords.push_back(std::move(record));
    }

    // Counts the open page's records into the page and the stream.
    void CountPage() {
        for (BYTE opcode : touchedOpcodes) {
            out->recordsByOpcode[opcode] += pageOpcodes[opcode];
            pageOpcodes[opcode] = 0;
        }
        touchedOpcodes.clear();
        StreamPage& page = out->pages.back();
        page.recordCount = tally.recordCount;
        page.hasSetup = tally.hasSetup;
        page.printableWidth = tally.printableWidth;
        page.printableLength = tally.printableLength;
        page.xDpi = tally.xDpi;
        page.yDpi = tally.yDpi;
        page.records = std::move(pageRecords);
        pageRecords.clear();
    }

    void OpenPage() {
        walker = DisplayListWalker{full};
        for (BYTE opcode : touchedOpcodes) pageOpcodes[opcode] = 0;
        touchedOpcodes.clear();
        pageRecords.clear();
        tally = StreamPage{};
    }

    DisplayListWalker::Take Taker() {
        return [this](DisplayListRecord&& record) { TakeRecord(std::move(record)); };
    }

    std::string PageFault(const std::string& why) {
        return "page " + std::to_string(out->pages.size()) + ": " + why;
    }

    // The block's header is whole: checks the block against its place in the stream.
    bool OpenBlock() {
        type = header[0];
        length = Le32(header + 4);
        const size_t at = blockOffset;
        if (StreamBlockName(type) == nullptr)
            return Fail(at, "unknown block type " + HexByte(type) + " (unframed bytes, or a damaged block)");
        if (length > size - at - kBlockHeaderSize)
            return Fail(at, "block length " + std::to_string(length) + " runs past the end of the stream");
        if (full) out->blocks.push_back({type, at, length});
        ++out->blockCount;
        ++out->blocksByType[type].blocks;
        out->blocksByType[type].bytes += length;
        inBlock = true;
        payloadHave = 0;
        payload.clear();
        firstLineOfBlock = true;
        switch (type) {
            case kBlockJobCommands:
                if (place != Place::BetweenPages) return Fail(at, "job commands inside a page");
                jobStarted = true;
                break;
            case kBlockSettingsRecord:
                if (place != Place::BetweenPages || !out->pages.empty())
                    return Fail(at, "settings record after the first page");
                if (!out->settingsRecord.empty()) return Fail(at, "second settings record");
                if (length > kSettingsLargestSize) return Fail(at, "settings record sizes do not add up to its block");
                break;
            case kBlockPageCommands:
                if (place != Place::BetweenPages) return Fail(at, "page commands inside a page");
                if (!jobStarted) return Fail(at, "page before the job-start commands");
                out->pages.push_back({});
                out->pages.back().number = int(out->pages.size());
                out->pages.back().offset = at;
                out->pages.back().paper = jobPaper;
                OpenPage();
                place = Place::AfterPageCommands;
                break;
            case kBlockPageData:
                if (place != Place::AfterPageCommands) return Fail(at, "page-data mark not right after page commands");
                if (length != 0) return Fail(at, "page-data mark with a payload");
                place = Place::InPage;
                break;
            case kBlockDisplayList:
                if (place != Place::InPage) return Fail(at, "display list outside a page");
                ++out->pages.back().displayListBlocks;
                out->pages.back().displayListBytes += length;
                break;
            case kBlockPageEndCommands: {
                if (place != Place::InPage) return Fail(at, "page-end commands outside a page");
                size_t faultAt = 0;
                std::string why;
                const bool read = walker.End(at, Taker(), &faultAt, &why);
                CountPage();
                if (!read) return Fail(faultAt, PageFault(why));
                place = Place::BetweenPages;
                break;
            }
        }
        return true;
    }

    // The next `count` bytes of the block's payload, at stream offset `offset`.
    bool ReadPayload(const BYTE* bytes, size_t count, size_t offset) {
        if (type == kBlockDisplayList) {
            size_t faultAt = 0;
            std::string why;
            if (walker.Add(bytes, count, offset, Taker(), &faultAt, &why, size - std::min(size, offset + count))) return true;
            CountPage();
            return Fail(faultAt, PageFault(why));
        }
        if (type == kBlockSettingsRecord || (full && (type == kBlockPageCommands || type == kBlockPageEndCommands)))
            payload.append(reinterpret_cast<const char*>(bytes), count);
        if (type == kBlockJobCommands || type == kBlockPageCommands) SplitLines(bytes, count, offset);
        return true;
    }

    // Cuts command text into lines at LF (a CR before it dropped) as it arrives,
    // keeping at most kKeptLineBytes of a line.
    void SplitLines(const BYTE* bytes, size_t count, size_t offset) {
        while (count > 0) {
            if (!lineOpen) {
                line = StreamLine{};
                line.blockType = type;
                line.offset = offset;
                lineOpen = true;
                lineEndsInCR = false;
            }
            const auto* end = static_cast<const BYTE*>(std::memchr(bytes, '\n', count));
            const size_t n = end != nullptr ? size_t(end - bytes) : count;
            const size_t keep = std::min(n, kKeptLineBytes - std::min(kKeptLineBytes, line.text.size()));
            line.text.append(reinterpret_cast<const char*>(bytes), keep);
            line.length += n;
            if (n > 0) lineEndsInCR = bytes[n - 1] == '\r';
            if (end == nullptr) return;
            EndLine(false);
            bytes += n + 1, count -= n + 1, offset += n + 1;
        }
    }

    // The open line is whole: at its line end, or at its block's end (`cut`).
    void EndLine(bool cut) {
        lineOpen = false;
        if (lineEndsInCR) {
            if (line.text.size() == line.length) line.text.pop_back();
            --line.length;
        }
        line.cutAtBlockEnd = cut;
        const bool first = firstLineOfBlock;
        firstLineOfBlock = false;
        ParseKeyValue(&line);
        if (line.hasValue && Upper(line.key) == "PAPER") {
            if (type == kBlockJobCommands) jobPaper = line.value;
            else out->pages.back().paper = line.value;
        }
        if (type != kBlockJobCommands) return;
        if (line.length == 0) {
            // The line end the previous block lacked: that line ends here and does
            // not go on into the next one.
            if (first && lastLineCut) {
                lastLineCut = false;
                if (lastLineKept) out->lines.back().cutAtBlockEnd = false;
            }
            return;
        }
        const bool continues = first && lastLineCut;
        lastLineCut = cut;
        if (out->lines.size() < kKeptLines) {
            out->lines.push_back(std::move(line));
            lastLineKept = true;
            return;
        }
        ++out->linesNotKept;
        if (continues && lastLineKept) out->lines.back().continuationDropped = true;
        lastLineKept = false;
    }

    // The block's payload is whole.
    bool CloseBlock() {
        inBlock = false;
        headerHave = 0;
        const auto* text = reinterpret_cast<const BYTE*>(payload.data());
        if (lineOpen) EndLine(true);
        switch (type) {
            case kBlockSettingsRecord: {
                std::string why = CheckSettingsRecord(text, payload.size());
                if (!why.empty()) return Fail(blockOffset, why);
                out->settingsRecord.assign(text, text + payload.size());
                break;
            }
            case kBlockPageCommands:
                if (full) out->pages.back().commands = payload;
                break;
            case kBlockPageEndCommands:
                if (full) out->pages.back().endCommands = payload;
                break;
        }
        payload = std::string();
        return true;
    }

    bool Feed(const BYTE* bytes, size_t count) {
        if (failed) return false;
        if (count > size - at) return Fail(size, "more bytes than the stream's size");
        while (count > 0) {
            if (!inBlock) {
                if (headerHave == 0) {
                    blockOffset = at;
                    if (size - at < kBlockHeaderSize) return Fail(at, "block header cut short");
                }
                const size_t n = std::min(kBlockHeaderSize - headerHave, count);
                std::copy(bytes, bytes + n, header + headerHave);
                headerHave += n;
                bytes += n, count -= n, at += n;
                if (headerHave < kBlockHeaderSize) continue;
                if (!OpenBlock()) return false;
            } else {
                const size_t n = std::min(size_t(length) - payloadHave, count);
                if (!ReadPayload(bytes, n, at)) return false;
                payloadHave += n;
                bytes += n, count -= n, at += n;
            }
            if (inBlock && payloadHave == length && !CloseBlock()) return false;
        }
        return true;
    }

    bool Finish() {
        if (failed) return false;
        if (at != size) return Fail(at, "the stream ends after " + std::to_string(at) + " of its " +
                                            std::to_string(size) + " bytes");
        if (place != Place::BetweenPages) {
            // A stream cut inside a page names the record it cut, when there is one; the
            // page's records are not counted.
            std::string where = "stream ends inside page " + std::to_string(out->pages.size());
            size_t faultAt = 0;
            std::string why;
            if (!walker.End(size, [](DisplayListRecord&&) {}, &faultAt, &why) && faultAt < size)
                return Fail(faultAt, where + ": " + why);
            return Fail(size, where);
        }
        out->ok = true;
        return true;
    }
};

JobStreamReader::JobStreamReader(size_t size, JobStream* out, JobStreamDetail detail)
    : state_(std::make_unique<State>(out, detail == JobStreamDetail::Full, size)) {
    *out = JobStream{};
    out->size = size;
}

JobStreamReader::~JobStreamReader() = default;

bool JobStreamReader::Feed(const BYTE* bytes, size_t count) {
    return state_->Feed(bytes, count);
}

bool JobStreamReader::Finish() {
    bool ok = state_->Finish();
    MaskSecretLines(&state_->out->lines);
    return ok;
}

bool ReadJobStream(const BYTE* bytes, size_t size, JobStream* out, JobStreamDetail detail) {
    JobStreamReader reader(size, out, detail);
    reader.Feed(bytes, size);
    return reader.Finish();
}

std::string MaskedLine(const StreamLine& line) {
    size_t maskFrom = line.maskFrom;
    if (!line.maskJudged) {
        // A line the reader did not see: judged on its own.
        size_t wordEnd = 0;
        if (FindSecretWord(line.text, &wordEnd) == std::string::npos) return line.text;
        size_t equals = line.text.find('=');
        maskFrom = equals != std::string::npos ? equals + 1 : wordEnd;
    }
    if (maskFrom == std::string::npos) return line.text;
    if (maskFrom == 0) return kMask;
    return line.text.substr(0, std::min(maskFrom, line.text.size())) + " " + kMask;
}

std::string SummarizeJobStream(const JobStream& stream) {
    std::string out;
    char row[160];
    std::snprintf(row, sizeof row, "job stream: %zu bytes, %zu blocks, %zu pages\n", stream.size, stream.blockCount,
                  stream.pages.size());
    out += row;

    out += "blocks by type:\n";
    for (int type = 0; type < 256; ++type) {
        const BlockTally& counts = stream.blocksByType[type];
        if (counts.blocks == 0) continue;
        std::snprintf(row, sizeof row, "  0x%02X %-24s %6zu blocks %10zu bytes\n", type,
                      StreamBlockName(BYTE(type)), counts.blocks, counts.bytes);
        out += row;
    }

    out += "pages:\n";
    for (const StreamPage& page : stream.pages) {
        std::snprintf(row, sizeof row, "  page %d: %d display-list blocks, %zu bytes, %zu records\n", page.number,
                      page.displayListBlocks, page.displayListBytes, page.recordCount);
        out += row;
        out += "    " + PageSetupLine(page) + "\n";
    }

    out += "records by opcode:\n";
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (stream.recordsByOpcode[opcode] == 0) continue;
        std::snprintf(row, sizeof row, "  0x%02X %-24s %6zu\n", opcode, DisplayListOpcodeName(BYTE(opcode)),
                      stream.recordsByOpcode[opcode]);
        out += row;
    }

    out += "job-control lines:\n";
    for (const StreamLine& line : stream.lines) {
        out += "  " + Printable(MaskedLine(line));
        if (line.length > line.text.size()) out += " ... (" + std::to_string(line.length - line.text.size()) + " more bytes)";
        out += "\n";
    }
    if (stream.linesNotKept != 0)
        out += "  ... and " + std::to_string(stream.linesNotKept) + " more lines, not shown\n";

    if (stream.settingsRecord.empty()) {
        out += "settings record: not sent: " + SettingsRecordAbsence(stream) + "\n";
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
