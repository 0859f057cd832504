// The ModelRecord: the per-driver constants every settings context copies, and the
// list of the 21 driver names this driver serves (seven brands, three models each,
// brand by brand; the model-variant word is 0 in every row).

#include "core/settings/settings_context.h"

#include <iterator>

namespace {

constexpr ModelSlot N(ULONGLONG value) { return ModelSlot{.number = value}; }
constexpr ModelSlot T(LPCWSTR text) { return ModelSlot{.text = text}; }

constexpr DriverNameRow kDriverNameRows[] = {
    {u"VORNA Lineo 410 QVEX", 0, 0},     {u"VORNA Lineo 520 QVEX", 0, 0},
    {u"VORNA Lineo 630 QVEX", 0, 0},     {u"PELTO Lineo 410 QVEX", 0, 0},
    {u"PELTO Lineo 520 QVEX", 0, 0},     {u"PELTO Lineo 630 QVEX", 0, 0},
    {u"MIRANDELL Lineo 410 QVEX", 0, 0}, {u"MIRANDELL Lineo 520 QVEX", 0, 0},
    {u"MIRANDELL Lineo 630 QVEX", 0, 0}, {u"BOSKET Lineo 410 QVEX", 0, 0},
    {u"BOSKET Lineo 520 QVEX", 0, 0},    {u"BOSKET Lineo 630 QVEX", 0, 0},
    {u"QAX Lineo 410 QVEX", 0, 0},       {u"QAX Lineo 520 QVEX", 0, 0},
    {u"QAX Lineo 630 QVEX", 0, 0},       {u"KOLVANE Lineo 410 QVEX", 0, 0},
    {u"KOLVANE Lineo 520 QVEX", 0, 0},   {u"KOLVANE Lineo 630 QVEX", 0, 0},
    {u"HALVESTOR Lineo 410 QVEX", 0, 0}, {u"HALVESTOR Lineo 520 QVEX", 0, 0},
    {u"HALVESTOR Lineo 630 QVEX", 0, 0},
};
static_assert(std::size(kDriverNameRows) == kDriverNameCount);

}  // namespace

const DriverNameList kDriverNameList = {static_cast<WORD>(kDriverNameCount), kDriverNameRows};

namespace {

// Slots without a comment are not read by the core. Slot 55 names the models' data
// library, the resource library every model description names (its dialogs, texts
// and pictures), which the model database lists beside each model's library.
constexpr ModelRecord kRecord = {{
    N(1025),              // 0 default dmSpecVersion
    N(1024),              // 1 default dmDriverVersion
    T(u"ZQ6AE170.ini"),   // 2 per-printer user INI
    T(u"ZQ6AC124.DLL"),   // 3 a file of the driver's file list
    N(32515),             // 4 default dmFields
    N(9999),              // 5 maximum copies without a numeric copies item
    N(1), N(4),           // 6, 7
    N(90),                // 8 reported by a capability query
    N(600),               // 9 a resolution reported by a capability query
    N(0),                 // 10
    N(1), N(9), N(0), N(0), N(100), N(1), N(7),   // 11-17 dmOrientation ... dmDefaultSource
    N(600), N(1), N(1), N(600), N(3), N(0),       // 18-23 dmPrintQuality ... dmCollate
    T(u"A4"),             // 24 default dmFormName
    N(1), N(1), N(1), N(1),  // 25-28 dmICMMethod, dmICMIntent, dmMediaType, dmDitherType
    N(1), N(1000),        // 29, 30 range of dmScale
    N(1), N(9999),        // 31, 32 range of dmCopies
    N(1986622064),        // 33 private-part format word, the bytes "priv"
    N(0),                 // 34
    N(334),               // 35 private-part format version
    N(121),               // 36 machine id
    N(1),                 // 37 driver type
    N(600), N(600),       // 38, 39 qdmDstResolutionW, qdmDstResolutionH
    N(1), N(1), N(1), N(1), N(0),  // 40-44 qdmLanguageID, qdmDspLanguageID, qdmDspUnit, -, qdmExtPrintArea
    N(16), N(32),         // 45 qdmQVEXVer, 46
    T(u"01.00"), T(u"01.00"),  // 47, 48 version texts of the private header
    T(u"US"),             // 49 default driver section
    T(u""),               // 50
    T(u"RI6RO172.ini"),   // 51 driver INI
    T(u"ZQ00C140.dll"),   // 52 a file of the driver's file list
    T(u"ZQ6AE140.DLL"),   // 53 interface library for other programs
    N(0),                 // 54
    T(u"QVEXUIUS.DLL"),   // 55 the models' data library, for the model database
    T(u""),               // 56
    T(u"7.99"),           // 57 expected FileVersion of the model description
    N(334),               // 58
    N(4724), N(15600),    // 59, 60 custom paper width limits, 1/1200 inch
    N(6600), N(23040),    // 61, 62 custom paper length limits, 1/1200 inch
    T(u"ZQINST.INI"),     // 63 install INI
    ModelSlot{.names = &kDriverNameList},  // 64
    ModelSlot{.pair = {1, 1}},             // 65
    ModelSlot{.pair = {1, 1}},             // 66
}};

// Every slot is given: the last ones hold what they should.
static_assert(kRecord.slots[kSlotModelFileVersion].text[0] == u'7');
static_assert(kRecord.slots[kSlotInstallIniName].text[0] == u'Z');
static_assert(kRecord.slots[kSlotDriverNames].names == &kDriverNameList);
static_assert(kRecord.slots[kSlotDataLibraryName].text[0] == u'Q');
static_assert(kRecord.slots[66].pair[0] == 1 && kRecord.slots[66].pair[1] == 1);

}  // namespace

const ModelRecord kModelRecord = kRecord;
