// A field descriptor that carries, for the moment, another value name and either
// another value type (its byte size and area kept) or another INI section; the old
// ones come back when the override ends. The stores use it to read or write a
// setting under a name or type other than its own, and the single-field INI
// functions read both from the descriptor.
#pragma once

#include "core/settings/field_catalogue.h"
#include "platform/wintypes.h"

class DescriptorOverride {
public:
    DescriptorOverride(FieldDescriptor* field, LPCWSTR valueName, UINT type)
        : DescriptorOverride(field, valueName, field->iniSection) {
        newPacked_ = (packed_ & ~(ULONGLONG{0x3F} << 24)) | (ULONGLONG{type} << 24);
        Apply();
    }
    DescriptorOverride(FieldDescriptor* field, LPCWSTR valueName, LPCWSTR section)
        : field_(field), valueName_(field->valueName), iniSection_(field->iniSection), packed_(field->packed),
          newName_(valueName), newSection_(section), newPacked_(field->packed) {
        Apply();
    }
    ~DescriptorOverride() { Restore(); }
    DescriptorOverride(const DescriptorOverride&) = delete;
    DescriptorOverride& operator=(const DescriptorOverride&) = delete;

    // Puts the override (back) in place.
    void Apply() {
        field_->valueName = newName_;
        field_->iniSection = newSection_;
        field_->packed = newPacked_;
    }
    // Gives the descriptor its own name, section and type again.
    void Restore() {
        field_->valueName = valueName_;
        field_->iniSection = iniSection_;
        field_->packed = packed_;
    }

private:
    FieldDescriptor* field_;
    LPCWSTR valueName_;
    LPCWSTR iniSection_;
    ULONGLONG packed_;
    LPCWSTR newName_;
    LPCWSTR newSection_;
    ULONGLONG newPacked_;
};
