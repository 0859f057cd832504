// Reading the compiled model image. The image is one position-independent block:
// every reference in it is an offset from the block's first byte (plain, or offset
// x 16 + 1 for references into the rule section), and it is never rewritten into
// addresses. Readers in every library resolve references here, against the block's
// base. Records may sit off their natural alignment (after an odd PickSlot paper
// array, or after condition programs whose size is no multiple of 8), so records
// are copied out with memcpy, never read through a cast pointer.
#pragma once

#include <cstring>
#include <type_traits>

#include "core/model/condition_compiler.h"
#include "core/model/model_image.h"
#include "core/settings/setting_id_ranges.h"

// The block: its header, then the rule, item and command sections.
struct ModelImage {
    ModelImageHeader header;
};

// An image reaches at most this many bytes, so that offset x 16 + 1 stays a
// non-negative 32-bit value.
constexpr DWORD kModelImageLimit = 1u << 27;

// Command groups nest at most this deep (a Command or ElseIf inside a list counts
// one level); deeper descriptions are refused by the reader and deeper caches by the
// check, so readers may recurse.
constexpr int kCommandGroupDepthLimit = 256;

// The offset a plain reference holds; 0 means none.
inline DWORD PlainOffset(ModelRef ref) {
    return static_cast<DWORD>(ref);
}
// The offset an encoded reference (offset x 16 + 1) holds; 0 means none.
inline DWORD RuleOffset(ModelRef ref) {
    return static_cast<DWORD>(ref) >> 4;
}
// The encoded reference of a rule-section offset; 0 stays 0.
inline ModelRef EncodeRuleOffset(DWORD offset) {
    return offset == 0 ? 0 : static_cast<ModelRef>(offset) * 16 + 1;
}

inline const BYTE* ImageBytes(const ModelImage* image) {
    return reinterpret_cast<const BYTE*>(image);
}

// Copies the record of type T at `offset` into *record. Offset 0, or a record that
// does not lie inside the block, gives false and a zeroed record.
template <typename T>
bool ReadImageRecord(const ModelImage* image, DWORD offset, T* record) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (image == nullptr || offset < kModelImageHeaderSize ||
        static_cast<ULONGLONG>(offset) + sizeof(T) > image->header.totalSize) {
        std::memset(static_cast<void*>(record), 0, sizeof(T));
        return false;
    }
    std::memcpy(static_cast<void*>(record), ImageBytes(image) + offset, sizeof(T));
    return true;
}

// The most records of `size` bytes the image can hold: the bound of every chain walk,
// so that a chain that turns back on itself ends.
inline DWORD ImageStepLimit(const ModelImage* image, DWORD size) {
    return image != nullptr ? image->header.totalSize / size + 1 : 0;
}

// Walks a chain of T records from offset `first`, reading each into *record and
// following `next(*record)` (an offset), and answers the offset of the first record
// `stops(*record)` holds for, leaving that record in *record. 0 when the chain ends,
// when a record cannot be read and after the image's step bound.
template <typename T, typename Next, typename Stops>
DWORD FindInImageChain(const ModelImage* image, DWORD first, T* record, Next next, Stops stops) {
    DWORD limit = ImageStepLimit(image, sizeof(T));
    for (DWORD at = first; at != 0 && limit-- > 0; at = next(*record)) {
        if (!ReadImageRecord(image, at, record)) return 0;
        if (stops(*record)) return at;
    }
    return 0;
}

// The chains' links: items, options and constraints are linked by plain offsets,
// rule-section records by encoded ones.
template <typename T>
DWORD PlainNext(const T& record) {
    return PlainOffset(record.next);
}
template <typename T>
DWORD RuleNext(const T& record) {
    return RuleOffset(record.next);
}

// The record of type T at `offset`, zeroed when there is none.
template <typename T>
T ImageRecord(const ModelImage* image, DWORD offset) {
    T record;
    ReadImageRecord(image, offset, &record);
    return record;
}

// The ANSI text a plain reference names, or null. Texts are bytes and need no
// alignment.
inline const char* ImageText(const ModelImage* image, ModelRef ref) {
    DWORD offset = PlainOffset(ref);
    if (image == nullptr || offset < kModelImageHeaderSize || offset >= image->header.totalSize) return nullptr;
    return reinterpret_cast<const char*>(ImageBytes(image) + offset);
}

// The UTF-16 text a plain reference names, or null. Every record and text of an
// image starts at an even offset, so a UTF-16 text is always 2-byte aligned.
inline const WCHAR* ImageWideText(const ModelImage* image, ModelRef ref) {
    DWORD offset = PlainOffset(ref);
    if (image == nullptr || offset < kModelImageHeaderSize || offset >= image->header.totalSize || (offset & 1))
        return nullptr;
    return reinterpret_cast<const WCHAR*>(ImageBytes(image) + offset);
}

// Element `index` of the condition program at rule-section offset `program`.
inline ConditionElement ImageProgramElement(const ModelImage* image, DWORD program, DWORD index) {
    return ImageRecord<ConditionElement>(image, program + index * sizeof(ConditionElement));
}

// The header's index slot of setting `id`, or null for ids outside the three ranges
// (kIds_IndexedLow, kIds_High, kIds_IndexedWork).
inline const ModelRef* ItemIndexSlot(const ModelImageHeader* header, WORD id) {
    if (kIds_IndexedLow.Holds(id)) return &header->itemIndexLow[id - kIds_IndexedLow.first];
    if (kIds_High.Holds(id)) return &header->itemIndexHigh[id - kIds_High.first];
    if (kIds_IndexedWork.Holds(id)) return &header->itemIndexWork[id - kIds_IndexedWork.first];
    return nullptr;
}
inline ModelRef* ItemIndexSlot(ModelImageHeader* header, WORD id) {
    return const_cast<ModelRef*>(ItemIndexSlot(static_cast<const ModelImageHeader*>(header), id));
}

// The offset of the ItemNode that the header index names for setting `id`, or 0.
inline DWORD FindImageItem(const ModelImage* image, WORD id) {
    const ModelRef* slot = image != nullptr ? ItemIndexSlot(&image->header, id) : nullptr;
    if (slot == nullptr) return 0;
    ModelRef ref;
    std::memcpy(&ref, slot, sizeof(ref));
    return PlainOffset(ref);
}

// The layout of an item's data, decided by its UI type word the same way the
// statements that build the data decide it.
enum : int {
    kItemDataNone,
    kItemDataOptions,       // 24-byte OptionEntry chain (PickOne, PickMany and other lists)
    kItemDataPaperOptions,  // 40-byte paper entries with PageValueEntry chains
    kItemDataSlotOptions,   // 40-byte slot entries with uint16 paper arrays
    kItemDataFontOptions,   // 48-byte font-table entries with two name arrays
    kItemDataBoolean,
    kItemDataNumeric,
    kItemDataString,
};

constexpr int ItemDataLayout(WORD uiType) {
    WORD type = uiType & ~kUiFlagBits;
    if (type & 3) {
        switch (type) {
            case kUiPickPage: return kItemDataPaperOptions;
            case kUiPickSlot: return kItemDataSlotOptions;
            case kUiFontTbl: return kItemDataFontOptions;
            default: return kItemDataOptions;
        }
    }
    if (type & kUiBoolean) return kItemDataBoolean;
    if (type & kUiString) return kItemDataString;
    if (type == kUiNumeric) return kItemDataNumeric;
    return kItemDataNone;
}
static_assert(ItemDataLayout(kUiPickPage | kUiIdentity) == kItemDataPaperOptions);
static_assert(ItemDataLayout(kUiBoolean | kUiNumeric) == kItemDataBoolean);
static_assert(ItemDataLayout(kUiNumeric | kUiString) == kItemDataString);
