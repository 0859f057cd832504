// Brushes, mixes and colours: the engine's brush objects as brush records, ROP4
// codes as binary raster codes, and the pattern, colour, ROP and background-mode
// records, each written only when its value changes within a page.
#pragma once

#include "gr64/pdev/drawing_state.h"
#include "platform/winddi.h"

struct Pdev;

// The brush record of `brush`: the realized pattern or the PDEV's solid record;
// null without a brush or when the engine cannot realize it.
BrushRecord* GetBrushRecord(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, const POINTL* origin);
// Writes DL_PATTERN when the brush differs from the one sent on the page.
BOOL SetBrush(Pdev* pdev, const BrushRecord* brush);
// The binary raster codes of a ROP4: foreground in the low byte, background in the
// high byte; 0 for a code that reads the source.
DWORD RopToMix(DWORD rop4);
// Fills the mix and background mode of `colours` from `mix`.
BOOL MixToColourState(Pdev* pdev, DWORD mix, ColourState* colours, WORD hasStrokeColour);
// A colour as the colour state carries it: first and third bytes exchanged, the
// fourth cleared.
DWORD SwapColourBytes(DWORD colour);
// Write DL_COLOR, DL_ROP and DL_BKMODE when their value changed on the page.
BOOL SetColourState(Pdev* pdev, const ColourState* colours);
BOOL SetRop3(Pdev* pdev, DWORD rop3);
BOOL SetBackgroundMode(Pdev* pdev, DWORD mode);
