// The handler columns of the status and capability rows, from the row lists the
// frame's tables read too (status_rows.inc, caps_rows.inc), in the same order: row n
// of a handler table is row n of its frame table. The counts below fail the build
// when the two could differ.

#include "exclude/drv/dispatch/handler_table.h"

#include "core/options/capability_getters.h"
#include "exclude/drv/caps/caps_function_handlers.h"
#include "exclude/drv/caps/caps_layout_handlers.h"
#include "exclude/drv/caps/caps_paper_handlers.h"
#include "exclude/drv/caps/caps_row_handlers.h"
#include "exclude/drv/caps/caps_user_list_handlers.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_get/status_get.h"
#include "exclude/drv/status_get/status_get_composite.h"
#include "exclude/drv/status_get/status_get_texts.h"
#include "exclude/drv/status_set/status_set_auth.h"
#include "exclude/drv/status_set/status_set_chapter.h"
#include "exclude/drv/status_set/status_set_copy_protect.h"
#include "exclude/drv/status_set/status_set_driver_info.h"
#include "exclude/drv/status_set/status_set_files.h"
#include "exclude/drv/status_set/status_set_finishing.h"
#include "exclude/drv/status_set/status_set_functions.h"
#include "exclude/drv/status_set/status_set_jobtype.h"
#include "exclude/drv/status_set/status_set_margins.h"
#include "exclude/drv/status_set/status_set_paper.h"
#include "exclude/drv/status_set/status_set_values.h"
#include "exclude/drv/status_set/status_set_watermark.h"
#include "exclude/drv/status_verify/status_verify.h"
#include "exclude/drv/status_verify/status_verify_own.h"
#include "exclude/drv/support/api_switches.h"

namespace {

#define STATUS_ROW(id, enabled, version, primary, set, verify, get, ...) {id, nullptr, set, verify, get},
const StatusHandlers kStatusHandlers[] = {
#include "exclude/drv/frame/status_rows.inc"
};
#undef STATUS_ROW
static_assert(sizeof(kStatusHandlers) / sizeof(kStatusHandlers[0]) == kStatusLowRowCount + kStatusHighRowCount,
              "status_rows.inc and the status table's counts differ: run drv_tables.py and check the counts");

#define CAPS_ROW(id, supported, version, setting, handler) {id, handler},
const CapsHandlerRow kCapsHandlers[] = {
#include "exclude/drv/frame/caps_rows.inc"
};
#undef CAPS_ROW
static_assert(sizeof(kCapsHandlers) / sizeof(kCapsHandlers[0]) ==
                  kCapsLowRowCount + kCapsHighRowCount + kCapsExtendedRowCount,
              "caps_rows.inc and the capability table's counts differ: run drv_tables.py and check the counts");

constexpr DWORD kHighFirstId = 257;

}  // namespace

// The row's place in the table by its id: ids 1-83 by index, 257-269 after them.
const StatusHandlers* StatusRowHandlers(const StatusRow* row) {
    if (row == nullptr) return nullptr;
    const DWORD id = row->id;
    if (id >= 1 && id <= static_cast<DWORD>(kStatusLowRowCount)) return &kStatusHandlers[id - 1];
    if (id >= kHighFirstId && id < kHighFirstId + kStatusHighRowCount)
        return &kStatusHandlers[kStatusLowRowCount + (id - kHighFirstId)];
    return nullptr;
}

// The row's place in the table by its id: ids 1-149 by index, 257-282 after them,
// and the extended rows by their id.
CapsHandler CapsRowHandler(const CapsRow* row) {
    if (row == nullptr) return nullptr;
    const DWORD id = row->id;
    if (id >= 1 && id <= static_cast<DWORD>(kCapsLowRowCount)) return kCapsHandlers[id - 1].handler;
    if (id >= kHighFirstId && id < kHighFirstId + kCapsHighRowCount)
        return kCapsHandlers[kCapsLowRowCount + (id - kHighFirstId)].handler;
    for (int i = kCapsLowRowCount + kCapsHighRowCount; i < static_cast<int>(sizeof(kCapsHandlers) / sizeof(kCapsHandlers[0])); ++i)
        if (kCapsHandlers[i].id == id) return kCapsHandlers[i].handler;
    return nullptr;
}
