// TEMPORARY: the write-back road's printer-data values under a setting's own name,
// still to come with it. Until then the descriptor's value name is swapped for the
// setting's catalogue name for the one read or write.

#include "ui64/sync/pending_alt_names.h"

#include "core/settings/field_catalogue.h"
#include "core/store/field_persistence.h"

namespace {

template <class Transfer>
int UnderOwnName(FieldDescriptor* field, Transfer transfer) {
    if (field == nullptr || field->side == nullptr || field->side->name == nullptr) return 0;
    const LPCWSTR valueName = field->valueName;
    field->valueName = field->side->name;
    const int result = transfer();
    field->valueName = valueName;
    return result;
}

}  // namespace

int ReadItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field) {
    return UnderOwnName(field, [&] { return LoadFieldFromPrinterData(printer, ctx, field, 0, nullptr); });
}

int WriteItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field) {
    return UnderOwnName(field, [&] { return SaveFieldToPrinterData(printer, ctx, field); });
}
