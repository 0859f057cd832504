// Paper application: source and output paper codes into dot settings, the oversize
// bit and the public paper length and width.

#include "core/settings/paper_fields.h"

#include "core/settings/devmode.h"

DWORD ApplySourcePaperFields(DWORD /*code*/, WORD /*field*/, SettingsContext* /*ctx*/, DEVMODEW* record, int /*swap*/) {
    return record == nullptr ? 0 : record->dmFields;
}

DWORD ApplySourcePaper(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    return ApplySourcePaperFields(code, field, ctx, record, 0);
}

DWORD ApplySourcePaperOriented(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    return ApplySourcePaperFields(code, field, ctx, record, 1);
}

void ApplyOutputPaperFields(DWORD /*code*/, WORD /*field*/, SettingsContext* /*ctx*/, DEVMODEW* /*record*/, int /*swap*/) {}

void ApplyOutputPaper(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    ApplyOutputPaperFields(code, field, ctx, record, 0);
    RefreshWorkLengthFields(ctx);
}

void ApplyOutputPaperOriented(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    ApplyOutputPaperFields(code, field, ctx, record, 1);
    RefreshWorkLengthFields(ctx);
}

void ApplyDevmodePaperDimensions(DEVMODEW* /*record*/, SettingsContext* /*ctx*/) {}

void RefreshWorkLengthFields(SettingsContext* /*ctx*/) {}
