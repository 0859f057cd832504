// The quality data of a driver-interface handle: a copy of the settings buffer kept
// aside, and the restore that brings back from it only the print-quality settings
// and the print macros.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// The print-macro settings restored after the quality group, in this order.
constexpr WORD kQualityMacroIds[3] = {177, 178, 176};

// Copies the settings buffer over the handle's quality copy; 1, or 0 without a
// context or quality copy.
int SaveQualityData(SettingsContext* ctx);
// Writes every setting of the quality group and the print macros back from the
// quality copy (no rule check, event or propagation); 1, or 0 as SaveQualityData.
int RestoreQualityData(SettingsContext* ctx);
// The value of `field` in the settings-buffer image `image` of `imageSize` bytes, read
// through the area starts the image carries: integers and bits as numbers (signed
// types sign-extended to 32 bits), texts as the value's address in the image; 0 for
// area 0 or a value that does not lie inside the image.
ULONGLONG ReadFieldFromBuffer(const FieldDescriptor* field, const BYTE* image, UINT imageSize);

// True for the settings of the quality group (group bits 4 and 5).
bool IsQualityGroupField(const FieldDescriptor* field);
