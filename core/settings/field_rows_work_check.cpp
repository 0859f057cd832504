// Compile-time checks of the extension- and work-area rows: a row placed wrong, a
// given row changed, an overlap or a wrong count stops the build here instead of
// corrupting settings buffers at run time.

#include "core/settings/field_rows_work_check.h"

namespace work_rows {

static_assert(kRowCount == 1339 && IdsInOrder());
static_assert(CountRows(2) == 533, "extension area: ids 1540-1630 and 10001-10442");
static_assert(CountRows(3) == 806, "work area: ids 746-1539 and 1631-1642");

static_assert(kGivenCount == 200 && GivenRowsAsGiven());
static_assert(ComputedBitsMapped());
static_assert(TypesFitWidths());

static_assert(AreaEnd(2) == kExtensionSize, "the last extension setting ends at 5,264");
static_assert(AreaEnd(3) == kWorkSize, "the last work setting ends at 4,144");
static_assert(NoOverlaps<kExtensionSize>(2));
static_assert(NoOverlaps<kWorkSize>(3));
static_assert(EmptyExtensionBytesFree());

static_assert(CountIf(HasName) == 1135 && kRowCount - CountIf(HasName) == 204,
              "named and unnamed rows of areas 2 and 3");
static_assert(CountIf(HasMap) == 72,
              "45 given maps, the 16 override and mirror maps, the 9 per-object colour-matching maps and "
              "the bypass tray's paper and media, which the pages show by name as every tray's");
static_assert(CountIf(InQualityGroup) == 10 && CountIf(InStampGroup) == 24 && GroupBitsKnown());
static_assert(StorageConsistent());
static_assert(CountIf(IsPrinterData) == 121 && CountIf(IsIniKey) == 27,
              "118 given printer-data values and the folding unit's three kinds");

// The job passwords are text of value type 7.
static_assert(RowOf(1148).type == 7 && RowOf(1149).type == 7);
// The font-list handles are 32-bit words beside their signed 16-bit counts.
static_assert(RowOf(10004).type == 2 && RowOf(10005).type == 6 && RowOf(10005).width == 4);
static_assert(RowOf(10011).offset == 40 && RowOf(10011).width == 4);
// Stored names that would collide at the root of the printer's data are mended.
static_assert(SameText(RowOf(10142).valueName, u"CVRField2") && RowOf(1546).storage == 0);

}  // namespace work_rows
