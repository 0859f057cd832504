// The engine's side of the graphics objects: what the print-job host and tests
// use to make the engine device, palettes and the objects a drawing hook receives,
// and the switches that make engine services fail. Drivers use winddi.h only.
#pragma once

#include <string>
#include <vector>

#include "platform/winddi.h"

// ---------------------------------------------------------------------------
// Engine device: a driver's hook table and PDEV behind a handle.

// Makes an engine device for the hooks a driver's DrvEnableDriver filled in
// `enableData` (copied) and its PDEV (may be set later). Null when no table is given.
HDEV QvexCreateEngineDevice(const DRVENABLEDATA* enableData, DHPDEV pdev);
// Gives engine device `device` its PDEV, once DrvEnablePDEV has made one.
BOOL QvexSetEngineDevicePdev(HDEV device, DHPDEV pdev);
// The hook of function index `index` of `device`, or null.
PFN QvexEngineDeviceHook(HDEV device, ULONG index);
// Deletes an engine device; FALSE for an unknown handle.
BOOL QvexDeleteEngineDevice(HDEV device);

// What EngAssociateSurface and EngMarkBandingSurface recorded for `surface`.
FLONG QvexSurfaceHooks(HSURF surface);
BOOL QvexIsBandingSurface(HSURF surface);

// The mode and entries of `palette`; FALSE for an unknown palette.
BOOL QvexGetPalette(HPALETTE palette, ULONG* mode, std::vector<ULONG>* entries);
// An indexed palette of `entries` grey levels, entry i = i x 255 / (entries - 1)
// in all three colour bytes.
HPALETTE QvexCreateGreyPalette(ULONG entries);

// Failure switches: the n-th call from now (1 = the next) fails; 0 disarms.
void QvexFailNthBitmapCreation(unsigned n);
void QvexFailNthPaletteCreation(unsigned n);
void QvexFailNthRbrushAllocation(unsigned n);
// Makes every XFORMOBJ read answer DDI_ERROR (or read again).
void QvexFailXformReads(bool fail);

// ---------------------------------------------------------------------------
// Engine objects. Each is freed by its Delete call (paths by EngDeletePath);
// QvexResetPlatform frees whatever is left.

// A colour translation from `source` (an indexed palette gives a table, an RGB or
// BGR palette a trivial translation) to bitmap format `destinationFormat`, with
// `extraFlags` (XO_HOST_ICM) added. Null for an unknown palette.
XLATEOBJ* QvexCreateXlate(HPALETTE source, ULONG destinationFormat, FLONG extraFlags);
void QvexDeleteXlate(XLATEOBJ* xlate);

// A clip of `count` rectangles: 0 trivial (bounds `bounds`), 1 a rectangle, more
// a region. `bounds` is ignored unless trivial; the others take their union.
CLIPOBJ* QvexCreateClip(const RECTL* rects, ULONG count, ULONG uniq, RECTL bounds);
void QvexDeleteClip(CLIPOBJ* clip);

// A path built figure by figure, enumerated in batches of at most `batchPoints`
// points (a sub-path can span batches). Lines and Béziers (3 points each) follow
// the last point; closing ends the figure with PD_CLOSEFIGURE.
PATHOBJ* QvexCreatePath(ULONG batchPoints);
void QvexPathMoveTo(PATHOBJ* path, POINTFIX point);
void QvexPathLinesTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
void QvexPathBeziersTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
void QvexPathCloseFigure(PATHOBJ* path);
// Adds `figures` closed figures of `corners` points each, from `points` in turn: the
// path QvexPathMoveTo to each figure's first point, QvexPathLinesTo its others and
// QvexPathCloseFigure make, built at once.
void QvexPathAddPolygons(PATHOBJ* path, const POINTFIX* points, ULONG figures, ULONG corners);
// Adds an explicit batch, handed back as it stands; a path with explicit batches
// enumerates only those.
void QvexPathAddBatch(PATHOBJ* path, FLONG flags, const POINTFIX* points, ULONG count);

// Brushes. A solid colour; a hatch style or a pattern surface, with the colour
// translation the driver realizes it with, drawn on `target`, whose engine device
// realizes it.
BRUSHOBJ* QvexCreateSolidBrush(ULONG color, FLONG colorType);
BRUSHOBJ* QvexCreateHatchBrush(HSURF target, ULONG hatch, XLATEOBJ* xlate, FLONG colorType);
BRUSHOBJ* QvexCreatePatternBrush(HSURF target, HSURF pattern, XLATEOBJ* xlate, FLONG colorType);
// Number of DrvRealizeBrush calls made for `brush`.
ULONG QvexBrushRealizeCount(BRUSHOBJ* brush);
void QvexDeleteBrush(BRUSHOBJ* brush);

// A transform of matrix and offsets.
XFORMOBJ* QvexCreateXform(const XFORML& matrix);
void QvexDeleteXform(XFORMOBJ* xform);

// A text run: its UTF-16 text, glyph handles and positions (one each per glyph),
// accelerators, character increment and background. With `givePositions` the
// object's pgp holds them all; without, the caller enumerates in batches of
// `batchSize` glyphs.
struct QvexStringSpec {
    std::u16string text;
    std::vector<HGLYPH> glyphs;
    std::vector<POINTL> positions;
    FLONG accel = 0;
    ULONG charInc = 0;
    RECTL background = {0, 0, 0, 0};
    bool givePositions = true;
    ULONG batchSize = 0;  // 0: all in one batch
};
STROBJ* QvexCreateString(const QvexStringSpec& spec);
void QvexDeleteString(STROBJ* text);

// A font drawn with the built-in font at em height `emHeight` pixels; its glyph
// handles are UTF-16 codes. Either the metrics or the transform can be absent.
struct QvexFontSpec {
    ULONG uniq = 1;
    FLONG fontType = FO_TYPE_TRUETYPE;
    std::u16string familyName = u"Arial";
    std::u16string faceName = u"Arial";
    USHORT fsType = 0;
    FWORD unitsPerEm = 2048;
    FWORD winAscender = 1854;
    FWORD winDescender = 434;
    FWORD aveCharWidth = 904;
    BYTE charSet = 0;
    BYTE pitchAndFamily = 0x22;
    USHORT weight = 400;
    WCHAR defaultChar = u'?';
    LONG emHeight = 12;
    bool withMetrics = true;
    bool withTransform = true;
    XFORML transform = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
};
FONTOBJ* QvexCreateFont(const QvexFontSpec& spec);
void QvexDeleteFont(FONTOBJ* font);
// Gives glyph `glyph` no bitmap or outline in any font (or none again with
// 0xFFFFFFFF).
void QvexSetGlyphWithoutBitmap(HGLYPH glyph);

// Resets the engine areas: frees every object, device, surface record and
// palette, disarms the switches.
void QvexResetEngine();
