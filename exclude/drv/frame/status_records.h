// The status records of the driver interface: the caller-owned records in which a
// status is set or read. Every record starts with its 32-bit record version, numbers
// are little-endian, texts are ANSI in fixed zero-terminated arrays, and a record is
// 32 bytes unless its layout says otherwise. Layouts are packed and checked here.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/wintypes.h"

#pragma pack(push, 1)

// Statuses with one value at offset 4 (tray, paper type, colour, copies, actions...).
struct StatusValueRecord {
    DWORD version;
    DWORD value;
    BYTE reserved[24];
};
static_assert(sizeof(StatusValueRecord) == 32 && offsetof(StatusValueRecord, value) == 4);

// Per-object colour adjustments: the value at 8 is read on set; all four on get.
struct StatusPerObjectRecord {
    DWORD version;
    DWORD reserved;
    SHORT value;         // set: the value; get: the base setting's value
    SHORT textValue;
    SHORT lineValue;
    SHORT imageValue;
    BYTE tail[16];
};
static_assert(sizeof(StatusPerObjectRecord) == 32 && offsetof(StatusPerObjectRecord, value) == 8 &&
              offsetof(StatusPerObjectRecord, textValue) == 10 && offsetof(StatusPerObjectRecord, lineValue) == 12 &&
              offsetof(StatusPerObjectRecord, imageValue) == 14);

// Colour balance: red, green and blue of the base settings, then on get the same
// three for text, line art and image.
struct StatusColorBalanceRecord {
    DWORD version;
    DWORD reserved;
    SHORT red;
    SHORT green;
    SHORT blue;
    SHORT text[3];
    SHORT line[3];
    SHORT image[3];
};
static_assert(sizeof(StatusColorBalanceRecord) == 32 && offsetof(StatusColorBalanceRecord, red) == 8 &&
              offsetof(StatusColorBalanceRecord, green) == 10 && offsetof(StatusColorBalanceRecord, blue) == 12 &&
              offsetof(StatusColorBalanceRecord, text) == 14 && offsetof(StatusColorBalanceRecord, line) == 20 &&
              offsetof(StatusColorBalanceRecord, image) == 26);

// Printing functions with an on/off switch at 28 (scale, cover, mark sheet, N-up,
// duplex, watermark choice, sort, staple, punch, fold, edge corner, quality macros,
// toner save). A switch of 0 only turns the function off.
struct StatusSwitchRecord {
    DWORD version;
    DWORD value1;     // 4
    DWORD value2;     // 8
    DWORD value3;     // 12
    DWORD value4;     // 16
    BYTE reserved[8];
    DWORD functionSwitch;  // 28
};
static_assert(sizeof(StatusSwitchRecord) == 32 && offsetof(StatusSwitchRecord, value1) == 4 &&
              offsetof(StatusSwitchRecord, value2) == 8 && offsetof(StatusSwitchRecord, value3) == 12 &&
              offsetof(StatusSwitchRecord, value4) == 16 && offsetof(StatusSwitchRecord, functionSwitch) == 28);

// Settings file (status 1) and stored preset (status 56).
struct StatusPresetRecord {
    DWORD version;
    char filePath[260];
    char presetName[37];
    char presetComment[513];
    BYTE reserved1[2];
    DWORD presetNumber;  // 1-based; 0 on get asks for the current preset
    BYTE reserved2[4];
};
static_assert(sizeof(StatusPresetRecord) == 824 && offsetof(StatusPresetRecord, filePath) == 4 &&
              offsetof(StatusPresetRecord, presetName) == 264 && offsetof(StatusPresetRecord, presetComment) == 301 &&
              offsetof(StatusPresetRecord, presetNumber) == 816);

// Document paper size (status 7): custom sizes in user units for code 256 only.
struct StatusPaperSizeRecord {
    DWORD version;
    DWORD paperSize;
    DWORD customWidth;
    DWORD customLength;
    DWORD freeSizeOrient;  // from version 2
    BYTE reserved[12];
};
static_assert(sizeof(StatusPaperSizeRecord) == 32 && offsetof(StatusPaperSizeRecord, paperSize) == 4 &&
              offsetof(StatusPaperSizeRecord, customWidth) == 8 && offsetof(StatusPaperSizeRecord, customLength) == 12 &&
              offsetof(StatusPaperSizeRecord, freeSizeOrient) == 16);

// Output paper size (status 8): 448 a custom output size, 1024 the document paper.
struct StatusOutputPaperSizeRecord {
    DWORD version;
    DWORD outPaperSize;
    DWORD customWidth;       // from version 2
    DWORD customLength;      // from version 2
    DWORD freeSizeOrient;    // from version 3
    BYTE reserved[12];
};
static_assert(sizeof(StatusOutputPaperSizeRecord) == 32 && offsetof(StatusOutputPaperSizeRecord, outPaperSize) == 4 &&
              offsetof(StatusOutputPaperSizeRecord, customWidth) == 8 &&
              offsetof(StatusOutputPaperSizeRecord, customLength) == 12 &&
              offsetof(StatusOutputPaperSizeRecord, freeSizeOrient) == 16);

// Job type and its texts (status 10; status 26 reads only the user ID).
struct StatusPrintMethodRecord {
    DWORD version;
    DWORD jobType;
    DWORD flags;                    // kPrintMethod* text flags
    char userId[9];
    char jobPassword[5];
    char storedPassword[5];
    char ownerName[17];
    char documentName[17];
    char mergeFileName[65];
    char overlayPath[260];
    char longJobPassword[9];        // from version 2
    char longStoredPassword[9];     // from version 2
    char holdDocumentName[17];      // from version 3 (get)
    char saveDocumentName[17];      // from version 3 (get)
    char savePassword[9];           // from version 3 (get)
    char printSaveDocumentName[17]; // from version 3 (get)
    char printSavePassword[9];      // from version 3 (get)
    BYTE reserved[3];
    DWORD sharedPrnData;            // from version 3
};
static_assert(sizeof(StatusPrintMethodRecord) == 484 && offsetof(StatusPrintMethodRecord, jobType) == 4 &&
              offsetof(StatusPrintMethodRecord, flags) == 8 && offsetof(StatusPrintMethodRecord, userId) == 12 &&
              offsetof(StatusPrintMethodRecord, jobPassword) == 21 &&
              offsetof(StatusPrintMethodRecord, storedPassword) == 26 &&
              offsetof(StatusPrintMethodRecord, ownerName) == 31 && offsetof(StatusPrintMethodRecord, documentName) == 48 &&
              offsetof(StatusPrintMethodRecord, mergeFileName) == 65 &&
              offsetof(StatusPrintMethodRecord, overlayPath) == 130 &&
              offsetof(StatusPrintMethodRecord, longJobPassword) == 390 &&
              offsetof(StatusPrintMethodRecord, longStoredPassword) == 399 &&
              offsetof(StatusPrintMethodRecord, holdDocumentName) == 408 &&
              offsetof(StatusPrintMethodRecord, saveDocumentName) == 425 &&
              offsetof(StatusPrintMethodRecord, savePassword) == 442 &&
              offsetof(StatusPrintMethodRecord, printSaveDocumentName) == 451 &&
              offsetof(StatusPrintMethodRecord, printSavePassword) == 468 &&
              offsetof(StatusPrintMethodRecord, sharedPrnData) == 480);
constexpr DWORD kPrintMethodRecordSize1 = 392;
constexpr DWORD kPrintMethodRecordSize2 = 408;
constexpr DWORD kPrintMethodRecordSize3 = 484;

// Which texts a job-type record carries.
enum : DWORD {
    kPrintMethodUserId = 0x1,
    kPrintMethodJobPassword = 0x2,
    kPrintMethodStoredPassword = 0x4,
    kPrintMethodOwnerName = 0x8,
    kPrintMethodDocumentName = 0x10,
    kPrintMethodMergeFileName = 0x20,
    kPrintMethodOverlayPath = 0x40,
    kPrintMethodLongJobPassword = 0x80,
    kPrintMethodLongStoredPassword = 0x100,
    kPrintMethodHoldDocumentName = 0x200,
    kPrintMethodSaveDocumentName = 0x400,
    kPrintMethodSavePassword = 0x800,
    kPrintMethodPrintSaveDocumentName = 0x1000,
    kPrintMethodPrintSavePassword = 0x2000,
    kPrintMethodSharedPrnData = 0x4000,
};
constexpr int kPrintMethodTextFlagCount = 15;

// The flags a job-type record of `version` may carry: flags above its version's
// range are cleared before use (version 0 and 1 read as the first layout).
inline DWORD PrintMethodFlagsForVersion(DWORD flags, DWORD version) {
    if (version <= 1) return flags & 0x7F;
    if (version == 2) return flags & 0x1FF;
    return flags & 0x7FFF;
}

// The watermark being edited (status 16).
struct StatusWatermarkDefRecord {
    DWORD version;
    DWORD kind;
    DWORD position;
    DWORD opaque;
    DWORD firstPageOnly;
    DWORD fontStyle;
    DWORD effect;
    DWORD colorCode;
    DWORD density;
    DWORD pointOrScale;   // text: font size in points; image: scale in percent
    DWORD angle;
    char text[33];
    char fontName[32];
    char imagePath[263];  // or the pattern name of the secure kind
    DWORD linePitch;      // from version 2
    DWORD textPattern;
    DWORD tilePattern;
    DWORD tileColor;
    DWORD tileDensity;
    DWORD tileMask;
    DWORD tileRotate;
    DWORD secretPattern;
    BYTE reserved[8];
    DWORD twoPlanePrint;  // from version 3
    DWORD order;          // from version 3
};
static_assert(sizeof(StatusWatermarkDefRecord) == 420 && offsetof(StatusWatermarkDefRecord, kind) == 4 &&
              offsetof(StatusWatermarkDefRecord, position) == 8 && offsetof(StatusWatermarkDefRecord, opaque) == 12 &&
              offsetof(StatusWatermarkDefRecord, firstPageOnly) == 16 &&
              offsetof(StatusWatermarkDefRecord, fontStyle) == 20 && offsetof(StatusWatermarkDefRecord, effect) == 24 &&
              offsetof(StatusWatermarkDefRecord, colorCode) == 28 && offsetof(StatusWatermarkDefRecord, density) == 32 &&
              offsetof(StatusWatermarkDefRecord, pointOrScale) == 36 && offsetof(StatusWatermarkDefRecord, angle) == 40 &&
              offsetof(StatusWatermarkDefRecord, text) == 44 && offsetof(StatusWatermarkDefRecord, fontName) == 77 &&
              offsetof(StatusWatermarkDefRecord, imagePath) == 109 &&
              offsetof(StatusWatermarkDefRecord, linePitch) == 372 &&
              offsetof(StatusWatermarkDefRecord, textPattern) == 376 &&
              offsetof(StatusWatermarkDefRecord, tilePattern) == 380 &&
              offsetof(StatusWatermarkDefRecord, tileColor) == 384 &&
              offsetof(StatusWatermarkDefRecord, tileDensity) == 388 &&
              offsetof(StatusWatermarkDefRecord, tileMask) == 392 &&
              offsetof(StatusWatermarkDefRecord, tileRotate) == 396 &&
              offsetof(StatusWatermarkDefRecord, secretPattern) == 400 &&
              offsetof(StatusWatermarkDefRecord, twoPlanePrint) == 412 &&
              offsetof(StatusWatermarkDefRecord, order) == 416);
constexpr DWORD kWatermarkDefRecordSize1 = 372;
constexpr DWORD kWatermarkDefRecordSize2 = 412;
constexpr DWORD kWatermarkDefRecordSize3 = 420;

// Image shift (status 18): direction and the two margins in 0.1 mm.
struct StatusShiftMarginRecord {
    DWORD version;
    DWORD direction;
    DWORD marginX;
    DWORD marginY;
    BYTE reserved[16];
};
static_assert(sizeof(StatusShiftMarginRecord) == 32 && offsetof(StatusShiftMarginRecord, direction) == 4 &&
              offsetof(StatusShiftMarginRecord, marginX) == 8 && offsetof(StatusShiftMarginRecord, marginY) == 12);

// Paper rotation (status 28).
struct StatusPaperRotationRecord {
    DWORD version;
    DWORD rotation;
    DWORD rotationMode;   // from version 2
    DWORD nupLayout;      // from version 3
    DWORD bookLayout;     // from version 3
    BYTE reserved[12];
};
static_assert(sizeof(StatusPaperRotationRecord) == 32 && offsetof(StatusPaperRotationRecord, rotation) == 4 &&
              offsetof(StatusPaperRotationRecord, rotationMode) == 8 &&
              offsetof(StatusPaperRotationRecord, nupLayout) == 12 && offsetof(StatusPaperRotationRecord, bookLayout) == 16);

// Colour planes (status 35): one flag per plane, not all four 0.
struct StatusCmykPlanesRecord {
    DWORD version;
    DWORD cyan;
    DWORD magenta;
    DWORD yellow;
    DWORD black;
    BYTE reserved[12];
};
static_assert(sizeof(StatusCmykPlanesRecord) == 32 && offsetof(StatusCmykPlanesRecord, cyan) == 4 &&
              offsetof(StatusCmykPlanesRecord, magenta) == 8 && offsetof(StatusCmykPlanesRecord, yellow) == 12 &&
              offsetof(StatusCmykPlanesRecord, black) == 16);

// Date, page number and text in the margin (status 47).
struct StatusHeaderFooterRecord {
    DWORD version;
    DWORD flags;          // bit 0 date, bit 1 page number, bit 2 text
    char fontName[32];
    DWORD fontPoint;
    DWORD datePosition;
    DWORD dateFormat;
    DWORD pagePosition;
    DWORD pageFormat;
    DWORD textPosition;
    DWORD textFormat;
    char text[33];
    BYTE reserved[3];
    DWORD order;          // from version 2
};
static_assert(sizeof(StatusHeaderFooterRecord) == 108 && offsetof(StatusHeaderFooterRecord, flags) == 4 &&
              offsetof(StatusHeaderFooterRecord, fontName) == 8 && offsetof(StatusHeaderFooterRecord, fontPoint) == 40 &&
              offsetof(StatusHeaderFooterRecord, datePosition) == 44 &&
              offsetof(StatusHeaderFooterRecord, dateFormat) == 48 &&
              offsetof(StatusHeaderFooterRecord, pagePosition) == 52 &&
              offsetof(StatusHeaderFooterRecord, pageFormat) == 56 &&
              offsetof(StatusHeaderFooterRecord, textPosition) == 60 &&
              offsetof(StatusHeaderFooterRecord, textFormat) == 64 && offsetof(StatusHeaderFooterRecord, text) == 68 &&
              offsetof(StatusHeaderFooterRecord, order) == 104);
constexpr DWORD kHeaderFooterRecordSize1 = 104;
constexpr DWORD kHeaderFooterRecordSize2 = 108;

// Driver information by sub-id (status 50). The short text at 8 (sub-id 0) and the
// two values at 24 and 28 (the other sub-ids) share their bytes.
struct StatusDriverInfoRecord {
    DWORD version;
    DWORD subId;
    union {
        char shortText[32];
        struct {
            BYTE before[16];
            DWORD value;          // record offset 24
            DWORD secondValue;    // record offset 28
            BYTE after[8];
        } values;
    };
    char longText[260];
};
static_assert(sizeof(StatusDriverInfoRecord) == 300 && offsetof(StatusDriverInfoRecord, subId) == 4 &&
              offsetof(StatusDriverInfoRecord, shortText) == 8 &&
              offsetof(StatusDriverInfoRecord, values) + offsetof(decltype(StatusDriverInfoRecord::values), value) == 24 &&
              offsetof(StatusDriverInfoRecord, values) + offsetof(decltype(StatusDriverInfoRecord::values), secondValue) ==
                  28 &&
              offsetof(StatusDriverInfoRecord, longText) == 40);

// Copy-protection pattern (status 55).
struct StatusCopyProtectRecord {
    DWORD version;
    DWORD mode;
    DWORD color;
    DWORD density;
    DWORD tileMask;
    DWORD switchPattern;
    char text[65];
    char fontName[35];
    DWORD fontPoint;
    DWORD fontStyle;
    DWORD angle;
    DWORD position;
    DWORD linePitch;
    DWORD reverse;
    DWORD outline;        // 0 plain, 3 outline, 255 white background
    BYTE reserved[20];
};
static_assert(sizeof(StatusCopyProtectRecord) == 172 && offsetof(StatusCopyProtectRecord, mode) == 4 &&
              offsetof(StatusCopyProtectRecord, color) == 8 && offsetof(StatusCopyProtectRecord, density) == 12 &&
              offsetof(StatusCopyProtectRecord, tileMask) == 16 && offsetof(StatusCopyProtectRecord, switchPattern) == 20 &&
              offsetof(StatusCopyProtectRecord, text) == 24 && offsetof(StatusCopyProtectRecord, fontName) == 89 &&
              offsetof(StatusCopyProtectRecord, fontPoint) == 124 && offsetof(StatusCopyProtectRecord, fontStyle) == 128 &&
              offsetof(StatusCopyProtectRecord, angle) == 132 && offsetof(StatusCopyProtectRecord, position) == 136 &&
              offsetof(StatusCopyProtectRecord, linePitch) == 140 && offsetof(StatusCopyProtectRecord, reverse) == 144 &&
              offsetof(StatusCopyProtectRecord, outline) == 148);

// Orientation in the bypass tray (status 58).
struct StatusManualTrayRecord {
    DWORD version;
    DWORD functionSwitch;
    DWORD orientation;
    BYTE reserved[20];
};
static_assert(sizeof(StatusManualTrayRecord) == 32 && offsetof(StatusManualTrayRecord, functionSwitch) == 4 &&
              offsetof(StatusManualTrayRecord, orientation) == 8);

// User name and password of user authentication (status 59).
struct StatusAuthUserRecord {
    DWORD version;
    DWORD mode;
    char userName[257];
    char password[259];   // to the end of the record
};
static_assert(sizeof(StatusAuthUserRecord) == 524 && offsetof(StatusAuthUserRecord, mode) == 4 &&
              offsetof(StatusAuthUserRecord, userName) == 8 && offsetof(StatusAuthUserRecord, password) == 265);

// Authentication mode and network key (status 60).
struct StatusAuthKeyRecord {
    DWORD version;
    DWORD mode;
    char networkKey[33];
    BYTE reserved[3];
};
static_assert(sizeof(StatusAuthKeyRecord) == 44 && offsetof(StatusAuthKeyRecord, mode) == 4 &&
              offsetof(StatusAuthKeyRecord, networkKey) == 8);

// One tray's paper and margins (status 63, get only).
struct StatusTrayInfoRecord {
    DWORD version;
    DWORD trayCode;
    DWORD paper;
    DWORD orientation;
    DWORD mediaType;
    DWORD lock;
    DWORD margins[4];
    DWORD secondMargins[4];
};
static_assert(sizeof(StatusTrayInfoRecord) == 56 && offsetof(StatusTrayInfoRecord, trayCode) == 4 &&
              offsetof(StatusTrayInfoRecord, paper) == 8 && offsetof(StatusTrayInfoRecord, orientation) == 12 &&
              offsetof(StatusTrayInfoRecord, mediaType) == 16 && offsetof(StatusTrayInfoRecord, lock) == 20 &&
              offsetof(StatusTrayInfoRecord, margins) == 24 && offsetof(StatusTrayInfoRecord, secondMargins) == 40);

// Back cover (status 64) and reverse cover (status 65).
struct StatusCoverRecord {
    DWORD version;
    DWORD mode;
    DWORD tray;
    DWORD coverOutside;
    BYTE reserved[16];
};
static_assert(sizeof(StatusCoverRecord) == 32 && offsetof(StatusCoverRecord, mode) == 4 &&
              offsetof(StatusCoverRecord, tray) == 8 && offsetof(StatusCoverRecord, coverOutside) == 12);

// Chapter pages (status 67).
struct StatusChapterRecord {
    DWORD version;
    DWORD chapterFunction;
    DWORD operation;      // 0 only the function, 1 add, 2 delete, 3 delete all
    DWORD chapterCount;   // get only
    DWORD chapterNumber;  // 1-based
    DWORD page;
    DWORD kind;
    DWORD tray;
    DWORD print;
    DWORD lastPage;       // from version 2
};
static_assert(sizeof(StatusChapterRecord) == 40 && offsetof(StatusChapterRecord, chapterFunction) == 4 &&
              offsetof(StatusChapterRecord, operation) == 8 && offsetof(StatusChapterRecord, chapterCount) == 12 &&
              offsetof(StatusChapterRecord, chapterNumber) == 16 && offsetof(StatusChapterRecord, page) == 20 &&
              offsetof(StatusChapterRecord, kind) == 24 && offsetof(StatusChapterRecord, tray) == 28 &&
              offsetof(StatusChapterRecord, print) == 32 && offsetof(StatusChapterRecord, lastPage) == 36);
constexpr DWORD kChapterRecordSize1 = 36;
constexpr DWORD kChapterRecordSize2 = 40;

// Crop marks (status 70).
struct StatusCropMarksRecord {
    DWORD version;
    DWORD crops;
    DWORD cropsFirst;
    BYTE reserved[20];
};
static_assert(sizeof(StatusCropMarksRecord) == 32 && offsetof(StatusCropMarksRecord, crops) == 4 &&
              offsetof(StatusCropMarksRecord, cropsFirst) == 8);

// Creep margin (status 71), in 0.1 mm.
struct StatusCreepMarginRecord {
    DWORD version;
    DWORD inside;
    DWORD outside;
    BYTE reserved[20];
};
static_assert(sizeof(StatusCreepMarginRecord) == 32 && offsetof(StatusCreepMarginRecord, inside) == 4 &&
              offsetof(StatusCreepMarginRecord, outside) == 8);

// Folding unit (status 79): type, sub-type and the punch, corner and stamp bits.
struct StatusFoldingRecord {
    DWORD version;
    DWORD type;
    DWORD subType;
    DWORD flags;
    BYTE reserved[16];
};
static_assert(sizeof(StatusFoldingRecord) == 32 && offsetof(StatusFoldingRecord, type) == 4 &&
              offsetof(StatusFoldingRecord, subType) == 8 && offsetof(StatusFoldingRecord, flags) == 12);

// Perfect binding (status 80); lengths in user units.
struct StatusPerfectBindRecord {
    DWORD version;
    DWORD functionSwitch;
    DWORD bodyPaper;
    DWORD bindingEdge;
    DWORD cut;
    DWORD finishedSize;
    DWORD coverTray;
    LONG verticalAdjust;
    LONG horizontalAdjust;
    DWORD headCut;
    DWORD tailCut;
    DWORD foreEdgeCut;
    DWORD cutWidth;
    LONG cutAdjust;
};
static_assert(sizeof(StatusPerfectBindRecord) == 56 && offsetof(StatusPerfectBindRecord, functionSwitch) == 4 &&
              offsetof(StatusPerfectBindRecord, bodyPaper) == 8 && offsetof(StatusPerfectBindRecord, bindingEdge) == 12 &&
              offsetof(StatusPerfectBindRecord, cut) == 16 && offsetof(StatusPerfectBindRecord, finishedSize) == 20 &&
              offsetof(StatusPerfectBindRecord, coverTray) == 24 &&
              offsetof(StatusPerfectBindRecord, verticalAdjust) == 28 &&
              offsetof(StatusPerfectBindRecord, horizontalAdjust) == 32 &&
              offsetof(StatusPerfectBindRecord, headCut) == 36 && offsetof(StatusPerfectBindRecord, tailCut) == 40 &&
              offsetof(StatusPerfectBindRecord, foreEdgeCut) == 44 && offsetof(StatusPerfectBindRecord, cutWidth) == 48 &&
              offsetof(StatusPerfectBindRecord, cutAdjust) == 52);

// Fore-edge cut (status 82).
struct StatusCutForeEdgeRecord {
    DWORD version;
    DWORD functionSwitch;
    DWORD position;       // 0.1 mm
    BYTE reserved[20];
};
static_assert(sizeof(StatusCutForeEdgeRecord) == 32 && offsetof(StatusCutForeEdgeRecord, functionSwitch) == 4 &&
              offsetof(StatusCutForeEdgeRecord, position) == 8);

// Fold with fold kind (status 83).
struct StatusFoldExRecord {
    DWORD version;
    DWORD functionSwitch;
    DWORD foldKind;
    DWORD foldType;
    DWORD pingFold;
    BYTE reserved[12];
};
static_assert(sizeof(StatusFoldExRecord) == 32 && offsetof(StatusFoldExRecord, functionSwitch) == 4 &&
              offsetof(StatusFoldExRecord, foldKind) == 8 && offsetof(StatusFoldExRecord, foldType) == 12 &&
              offsetof(StatusFoldExRecord, pingFold) == 16);

#pragma pack(pop)

// Size of a record of one version, unless a record-version table says otherwise.
constexpr DWORD kStatusRecordSize = 32;

// The length of a record's text field: up to its terminator, never past the field,
// so that a caller's text without a terminator is not read beyond its array.
inline size_t RecordTextLength(const char* field, size_t fieldSize) {
    const void* end = std::memchr(field, 0, fieldSize);
    return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : fieldSize;
}
