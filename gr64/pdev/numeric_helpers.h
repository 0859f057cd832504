// Small numeric helpers the text and drawing code share: sine and cosine of whole
// degrees in 1/16384, the angle of a vector in whole degrees from a table of
// tangents, and the single-precision product of a float and an integer.
#pragma once

#include "platform/wintypes.h"

inline constexpr int kSineTableRows = 91;
inline constexpr int kTangentTableRows = 450;

// Answers entry `n` (0-90) of the sine table and entry `i` (0-449) of the tangent
// table; 0 outside them.
LONG SineTableEntry(int n);
SHORT TangentTableEntry(int i);

// Answers 16384 x sin(n degrees) and 16384 x cos(n degrees) for whole degrees; a
// negative n counts from the full circle below it.
LONG SinQ14(INT n);
LONG CosQ14(INT n);
// Answers the angle in whole degrees (-180 to 180) of the vector (x, y), both taken
// as signed 16-bit values.
SHORT VectorAngle(INT x, INT y);
// Answers the last index of [lo, hi] whose tangent entry is below `s`, narrowed by
// quarters; lo when none is.
INT FindTangentAngle(INT lo, INT hi, INT s);
// Answers f x n in single precision, truncated toward zero (and held to the 32-bit
// range).
LONG ScaleByFloat(float f, INT n);
