// The sample document the print-job host prints: a few pages of shapes, brushes,
// an image and text, laid out on the page size the driver reports, with the
// document-start escapes an application's device context sends (the escape text
// rows, a copy count). It is data the host hands to the driver, not a script.
#pragma once

#include <string>
#include <vector>

#include "platform/eng_host.h"

// What the sample pages hold; the document draws only the parts asked for.
enum : ULONG {
    kSampleShapes = 0x1,  // rectangles, hatch and pattern brushes, clipped fills, lines, curves
    kSampleImages = 0x2,  // a colour image blitted, stretched, mirrored, masked and copied
    kSampleText = 0x4,    // text in four fonts: upright, underlined, rotated, and a font the document carries
    kSampleAll = 0x7,
};

// Size of one escape text row: option code, string id, 261 UTF-16 units.
inline constexpr size_t kEscapeTextRowSize = 526;
// The escape that carries the text rows to the graphics library.
inline constexpr ULONG kEscapeSetOptionTexts = 122;
inline constexpr ULONG kEscapeSetCopyCount = 17;

struct QvexSampleDocument {
    std::u16string name;
    std::vector<QvexEscapeSpec> beforeStartDoc;  // the escape text rows
    std::vector<QvexEscapeSpec> afterStartDoc;   // the copy count
    std::vector<std::vector<QvexDrawOp>> pages;
};

// The escape text rows as the printer-interface library sends them: rows
// {731, 15000}, {733, 15001}, {735, 15002} with `texts`, then a zero row.
std::vector<BYTE> QvexEscapeTextRows(const std::vector<std::u16string>& texts);
// The copies the sample document asks for by escape after its start, as an
// application does.
inline constexpr BYTE kQvexSampleCopies = 2;
// The sample document for a page of `width` x `height` pixels with the parts `content`.
QvexSampleDocument QvexBuildSampleDocument(LONG width, LONG height, ULONG content = kSampleAll);
// Prints the sample document with the parts `content` on printer `printerName`
// through `host`, whose driver is loaded: the job, the document-start escapes, the
// document, its pages on the page size the driver reports, the end. False with the
// host's Error() at the first step that fails; the job is ended all the same.
bool QvexPrintSampleDocument(QvexPrintHost& host, const std::u16string& printerName, ULONG content = kSampleAll);
// The same with the job as given (its printer, document name and settings record).
bool QvexPrintSampleDocument(QvexPrintHost& host, const QvexJobSpec& job, ULONG content = kSampleAll);
