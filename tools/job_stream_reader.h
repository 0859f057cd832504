// The job-stream reader: decodes and checks what the graphics library sent to the
// output module (framed blocks, their order, job-control text, the settings record
// and every page's display-list records) for the tests, the fuzz target and the
// host program. It is a tool, not part of any driver library. Reading stops at the
// first fault, which is reported with its offset in the stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Block types of the stream; each block is an 8-byte header {type byte, three
// reserved bytes the reader ignores, 32-bit payload length} and the payload.
enum : BYTE {
    kBlockPageData = 0xF0,
    kBlockPageEndCommands = 0xF1,
    kBlockJobCommands = 0xF3,
    kBlockPageCommands = 0xF4,
    kBlockDisplayList = 0xF5,
    kBlockSettingsRecord = 0xF7,
};
inline constexpr size_t kBlockHeaderSize = 8;

// Display-list opcodes.
enum : BYTE {
    kDlRect = 0x10,
    kDlPathCurves = 0x11,
    kDlPathLines = 0x12,
    kDlSpans = 0x13,
    kDlImage = 0x20,
    kDlColor = 0x30,
    kDlRop = 0x31,
    kDlBkMode = 0x32,
    kDlLineStyle = 0x33,
    kDlDashPhase = 0x34,
    kDlLineCap = 0x35,
    kDlLineJoin = 0x36,
    kDlClipReset = 0x37,
    kDlPattern = 0x40,
    kDlFont = 0x50,
    kDlChar = 0x51,
    kDlText = 0x52,
    kDlGlyphCached = 0x53,
    kDlGlyphDefine = 0x54,
    kDlGlyphString = 0x55,
    kDlDownloadFont = 0x56,
    kDlGlyph = 0x57,
    kDlPageSetup = 0x60,
    kDlPageEnd = 0x61,
};

struct StreamBlock {
    BYTE type = 0;
    size_t offset = 0;  // of the header
    DWORD length = 0;   // of the payload
};

// One line of a command-text block, without its line end. A line "@PJL SET KEY =
// VALUE" (or any line with '=') has the key (the words before '=' without "@PJL"
// and "SET") and the value (after '=', trimmed).
struct StreamLine {
    BYTE blockType = 0;
    size_t offset = 0;
    std::string text;
    std::string key;
    std::string value;
    bool hasValue = false;
    // The line ran to its block's end without a line end: it goes on in the next
    // job-command block.
    bool cutAtBlockEnd = false;
    // Where the summary starts the mask ("********" in place of the rest; 0 masks the
    // whole line; npos none), decided by the reader (maskJudged) on the line as it
    // continues across blocks and on the line before it.
    size_t maskFrom = std::string::npos;
    bool maskJudged = false;
    // Bytes of the line in the stream, without its line end; `text` keeps at most
    // kKeptLineBytes of them.
    size_t length = 0;
    // The line goes on in a block whose lines were not kept.
    bool continuationDropped = false;
};

// What a read keeps of the job-control lines, whatever a stream claims: the first
// kKeptLines lines, each with at most its first kKeptLineBytes bytes; the rest are
// counted. A line not kept whole is shown masked from its '=' (whole without one),
// as its unseen part may name a secret.
inline constexpr size_t kKeptLines = 1000;
inline constexpr size_t kKeptLineBytes = 1024;

struct RecordField {
    std::string name;
    int64_t value = 0;
};

// One display-list record with its decoded fields.
struct DisplayListRecord {
    BYTE opcode = 0;
    size_t offset = 0;  // of its first byte in the stream
    DWORD size = 0;
    std::vector<RecordField> fields;
    std::vector<BYTE> bytes;            // the record as it stood
    std::vector<uint16_t> characters;   // text, character and glyph-string codes
    std::vector<BYTE> glyphBits;        // a glyph record's bitmap, decompressed
    std::string faceName;               // font records

    // The field `name`; `missing` when the record has none.
    int64_t Field(const std::string& name, int64_t missing = -1) const;
};

struct StreamPage {
    int number = 0;                // from 1, in stream order
    size_t offset = 0;             // of its page-command block
    std::string commands;          // page-start command text; empty when read for the summary only
    std::string endCommands;       // page-end command text; likewise
    std::string paper;             // the PAPER value in force for the page; empty when none
    int displayListBlocks = 0;
    size_t displayListBytes = 0;
    size_t recordCount = 0;
    std::vector<DisplayListRecord> records;  // empty when read for the summary only
    // The page's DL_PAGE_SETUP record, kept in either detail: the printable width and
    // length in dots and the resolution.
    bool hasSetup = false;
    int64_t printableWidth = 0;
    int64_t printableLength = 0;
    int64_t xDpi = 0;
    int64_t yDpi = 0;
};

// What a read keeps: everything, or only what the summary prints (no block list, no
// records, only their counts, no page command text), so that beside what it prints
// a read holds no more than its largest record; command text is read line by line
// as it arrives, never held whole.
enum class JobStreamDetail { Full, Summary };

struct BlockTally {
    size_t blocks = 0;
    size_t bytes = 0;
};

struct JobStream {
    size_t size = 0;
    size_t blockCount = 0;
    std::array<BlockTally, 256> blocksByType{};
    std::array<size_t, 256> recordsByOpcode{};
    std::vector<StreamBlock> blocks;        // empty when read for the summary only
    std::vector<StreamLine> lines;          // of the job-command blocks, the first kKeptLines
    size_t linesNotKept = 0;                // job-command lines after those, counted
    std::vector<StreamPage> pages;
    std::vector<BYTE> settingsRecord;       // empty when none was sent
    bool ok = false;
    size_t errorOffset = 0;
    std::string error;                      // the first fault; empty when ok
};

// Reads a job stream as its bytes arrive, so that a reader need not hold the whole
// stream: the host program reads a saved stream a piece at a time. `size` is the
// whole stream's size, known before it is read, so that a block claiming more than
// is left is refused at its header. Reading stops at the first fault. Time is linear
// in the size, whatever the pieces.
class JobStreamReader {
public:
    JobStreamReader(size_t size, JobStream* out, JobStreamDetail detail = JobStreamDetail::Full);
    ~JobStreamReader();
    JobStreamReader(const JobStreamReader&) = delete;
    JobStreamReader& operator=(const JobStreamReader&) = delete;

    // The stream's next `count` bytes; false once a fault has been found.
    bool Feed(const BYTE* bytes, size_t count);
    // The stream's end: true when it came whole (`size` bytes) and well formed.
    // Decides the masks of the job-control lines.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads `size` bytes of a job stream into `out`; true when the whole stream is
// well formed. Never reads outside the input.
bool ReadJobStream(const BYTE* bytes, size_t size, JobStream* out, JobStreamDetail detail = JobStreamDetail::Full);

// The printed summary: pages, each with its paper (the PAPER value of the commands
// in force for it), its page setup's printable area and resolution; blocks by type
// with byte counts; records by opcode; the job-control lines, with the value of any
// line that names a password (or passcode, PIN or key) masked; the settings record,
// or why the job carries none; the result.
std::string SummarizeJobStream(const JobStream& stream);

// The text a job-control line shows in the summary: "********" in place of the
// value (or of what follows the secret word) when the line names a password, a
// passcode, a PIN or a key, in any spelling that holds one of the words "PASS",
// "PW", "PIN" or "KEY" in any case, with control bytes inside the word ignored; the
// whole line masked when it holds the value of such a line before it; else the line
// as it stands. The reader decides (maskFrom) for the lines it read.
std::string MaskedLine(const StreamLine& line);

// Decodes compressed glyph data into `width` x `height` one-bit rows of
// (width + 7) / 8 bytes each; the rest of the bitmap after the last token is zero.
// False when a token is cut short or the data overflows the bitmap.
bool DecompressGlyphBits(const BYTE* data, size_t length, int64_t width, int64_t height, std::vector<BYTE>* bits);

// The display-list opcode's name ("DL_RECT"), or null for an unknown opcode; the
// block type's name ("BLOCK_JOB_COMMANDS"), or null.
const char* DisplayListOpcodeName(BYTE opcode);
const char* StreamBlockName(BYTE type);
