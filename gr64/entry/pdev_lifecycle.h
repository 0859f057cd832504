// The device context's life as the engine drives it through the hook table: enable,
// complete, reset and disable. Enabling puts together the parts of every folder of
// the library (settings, output channel, clip tracker), so these calls sit with the
// library's entry.
#pragma once

#include "platform/winddi.h"

struct DEVMODEW;

// Makes a device context from the job's settings record: its pool, its settings
// context through the graphics library's intake, and the answers to the engine's
// device questions in `gdiInfo` and `devInfo`; null when a step fails, with nothing
// left behind.
DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                     ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engineDevice, LPWSTR deviceName,
                     HANDLE printer);
// Keeps the engine's device handle of the device context.
void DrvCompletePDEV(DHPDEV pdev, HDEV engineDevice);
// Carries a started document from `oldPdev` over to `newPdev` (page count, job,
// output side, job name, colour transform, glyph cache generation) once the old one's
// pending records are sent; FALSE when that send fails.
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
// Gives back everything the device context took, its pool last.
void DrvDisablePDEV(DHPDEV pdev);
