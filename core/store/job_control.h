// The exchange with the maker's job-control library ("RAZOD64.DLL" in the driver
// directory): its function table, the item table that ties its item codes to
// settings, and the requests that bind it, open a connection for the printer and
// move user code, owner, passwords, telephone and authentication values between
// the settings of a context and the library.
#pragma once

#include <cstddef>

#include "core/store/job_control_item_names.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct JobControlState;

// The library's file name in the driver directory and its two exports.
inline constexpr WCHAR kJobControlLibraryName[] = u"RAZOD64.DLL";
inline constexpr char kJobControlGetInterfaceExport[] = "JCGetInterface";
inline constexpr char kJobControlDisposeInterfaceExport[] = "JCDisposeInterface";

// The interface version this driver asks for.
constexpr WORD kJobControlInterfaceVersion = 517;

// Answers of the library's slots besides 0 (success).
enum : DWORD {
    kJobControlNoValue = 13,              // the item holds no value
    kJobControlBadItem = 0x20000001,      // buffer too small, or an item code it does not know
};

// Value types of the read and write slots.
enum : DWORD { kJobControlTypeText = 1, kJobControlTypeNumber = 4 };

// Connection flag and property the authentication check uses.
enum : DWORD {
    kJobControlFlagCardQuery = 2,
    kJobControlPropertyState = 9,
    kJobControlStateCardHeld = 0x100,     // property 9: the card holds the authentication values
};

// The nine slots; every slot answers a 32-bit status, 0 for success.
using JobControlOpenFn = DWORD (*)(LPCWSTR printerName, HANDLE* connection);
using JobControlCloseFn = DWORD (*)(HANDLE connection);
// Reads item `item` as `type` into `buffer` (`size` bytes); a null buffer asks the
// size. *needed gets the value's size in bytes.
using JobControlReadFn = DWORD (*)(HANDLE connection, DWORD item, DWORD type, void* buffer, DWORD size,
                                   DWORD* needed);
using JobControlWriteFn = DWORD (*)(HANDLE connection, DWORD item, DWORD type, const void* buffer, DWORD size);
using JobControlDropFn = DWORD (*)(HANDLE connection, DWORD item);
using JobControlDialogFn = DWORD (*)(HANDLE connection, DWORD code, void* languageRecord);
using JobControlFlagsFn = DWORD (*)(HANDLE connection, DWORD setBits, DWORD clearBits);
using JobControlPropertyFn = DWORD (*)(HANDLE connection, DWORD property, DWORD one, DWORD four, void* buffer,
                                       DWORD size, DWORD* sizeOut);
// *flags bit 0: the library holds a value for the item.
using JobControlStateFn = DWORD (*)(HANDLE connection, DWORD item, DWORD* flags);

struct JobControlInterface {
    JobControlOpenFn open;          // slot 0
    JobControlCloseFn close;        // slot 1
    JobControlReadFn read;          // slot 2
    JobControlWriteFn write;        // slot 3
    JobControlDropFn drop;          // slot 4, the printer-interface library's
    JobControlDialogFn dialog;      // slot 5, the printer-interface library's
    JobControlFlagsFn flags;        // slot 6
    JobControlPropertyFn property;  // slot 7
    JobControlStateFn state;        // slot 8
};
static_assert(sizeof(JobControlInterface) == 72);
static_assert(offsetof(JobControlInterface, close) == 8 && offsetof(JobControlInterface, read) == 16 &&
              offsetof(JobControlInterface, write) == 24 && offsetof(JobControlInterface, drop) == 32 &&
              offsetof(JobControlInterface, dialog) == 40 && offsetof(JobControlInterface, flags) == 48 &&
              offsetof(JobControlInterface, property) == 56 && offsetof(JobControlInterface, state) == 64);

// JCGetInterface: 0 with *table set when the library serves `version`.
using JobControlGetInterfaceFn = DWORD (*)(WORD version, JobControlInterface** table);
using JobControlDisposeInterfaceFn = DWORD (*)(JobControlInterface* table);

// The text-transform service: asked for with its own version, JCGetInterface
// answers its table in the same out slot and JCDisposeInterface takes it back.
constexpr WORD kJobControlTransformVersion = 642;
// Opens a transform in `mode` (1, 2 or 4). 0 on success.
using JobControlTransformOpenFn = DWORD (*)(DWORD mode, HANDLE* handle);
using JobControlTransformCloseFn = DWORD (*)(HANDLE handle);
// Gives the transform property `property` (256: texts mixed in by mode 2).
using JobControlTransformPropertyFn = DWORD (*)(HANDLE handle, DWORD property, const void* data, DWORD size);
// Transforms `length` input bytes into `output` (`capacity` bytes); a null output
// asks the length. *outputLength gets the output's length. 0 on success.
using JobControlTransformFn = DWORD (*)(HANDLE handle, const BYTE* input, DWORD length, BYTE* output,
                                        DWORD capacity, DWORD* outputLength);

struct JobControlTransformInterface {
    JobControlTransformOpenFn open;
    JobControlTransformCloseFn close;
    JobControlTransformPropertyFn setProperty;
    JobControlTransformFn transform;
};
static_assert(sizeof(JobControlTransformInterface) == 32);
static_assert(offsetof(JobControlTransformInterface, close) == 8 &&
              offsetof(JobControlTransformInterface, setProperty) == 16 &&
              offsetof(JobControlTransformInterface, transform) == 24);

// One row of the JobControlItemTable.
struct JobControlItemRow {
    DWORD item;
    DWORD maskBit;
};
static_assert(sizeof(JobControlItemRow) == 8 && offsetof(JobControlItemRow, maskBit) == 4);

constexpr int kJobControlItemCount = 15;
// The rows in table order: items 1-8, 256-258, 16, 9-11.
extern const JobControlItemRow kJobControlItemTable[kJobControlItemCount];

// Mask bits of the authentication items, dropped without feature 0.
constexpr DWORD kJobControlAuthenticationMask =
    kJobMask_AuthenticationUserName | kJobMask_AuthenticationPassword | kJobMask_AuthenticationNetworkKey;
// The items a settings record carries to and from the job-control library: all the
// document's items but the telephone number and line, with the authentication items
// and the billing code.
constexpr DWORD kJobControlRecordItems = kJobMask_UserCode | kJobMask_OwnerName | kJobMask_JOBPassword |
                                         kJobMask_UserID | kJobMask_DocumentName | kJobMask_StoredPassword |
                                         kJobControlAuthenticationMask | kJobMask_BillingCode;
// The record's items but the user code: what a person typed for the document.
constexpr DWORD kJobControlPersonalItems = kJobControlRecordItems & ~kJobMask_UserCode;

// Request codes of RunJobControlRequest.
enum : DWORD {
    kJobControlRead = 0x100,
    kJobControlWrite = 0x200,
    kJobControlClear = 0x400,
    kJobControlBindOpen = 0x10004,
    kJobControlBindOpenReadAll = 0x10010,
    kJobControlClose = 0x20008,
    kJobControlCloseToo = 0x20020,
    kJobControlResetFlags = 0x30001,
    kJobControlImport = 0x30040,
    kJobControlExport = 0x30080,
};

// Runs request `request` over the items whose bits are in `mask`; the status is
// that of binding or opening for the requests that bind, else 0.
DWORD RunJobControlRequest(SettingsContext* ctx, DWORD request, DWORD mask);
// Reads the masked items from the library into the settings (bind, open, read,
// close, unbind) / writes them to the library.
DWORD ImportJobControlItems(SettingsContext* ctx, DWORD mask);
DWORD ExportJobControlItems(SettingsContext* ctx, DWORD mask);

// Loads the library (once) and obtains its interface; on failure nothing stays
// loaded and the status is the system's last error or the library's last answer.
DWORD BindJobControlInterface(SettingsContext* ctx);
// Disposes of the interface and frees the library. 0.
DWORD UnbindJobControlInterface(SettingsContext* ctx);
// Opens the connection for the context's printer (kept when already open) / closes it.
DWORD OpenJobControlConnection(SettingsContext* ctx);
DWORD CloseJobControlConnection(SettingsContext* ctx);

// Reads item `item` into its setting; 0 without an open connection. Items 256-258
// and codes outside the table answer kJobControlBadItem.
DWORD ReadJobControlItem(SettingsContext* ctx, DWORD item);
// Writes item `item` from its setting for `request` (kJobControlClear empties the
// setting first); 0 without an open connection.
DWORD WriteJobControlItem(SettingsContext* ctx, DWORD item, DWORD request);

// Empties the setting or settings that hold job-control kind `kind`, a zero-filled
// text of the setting's size: kinds 3 and 8 both their short and long password,
// kind 7 sets qdmTelLine to 0, kinds 9-11 only with feature 0, kinds 256-258 change
// nothing. 0, or kJobControlBadItem for a kind outside the table. Unlike the clear
// request of RunJobControlRequest, the library is not asked and qdmTelLine does not
// go back to its model default.
DWORD ClearJobControlKindItem(SettingsContext* ctx, DWORD kind);

// The settings kind `kind` carries: its first and its second (0: none; the long
// form of the job and stored passwords, with build switch 14). False, with both 0,
// for a kind outside the table.
bool GetJobControlKindSettings(DWORD kind, WORD* first, WORD* second);

// Connection property 9, read with connection flag 2 set for the read; 0 when the
// read fails.
DWORD ReadJobControlConnectionState(const JobControlInterface* table, HANDLE connection);
// Whether the write of item `item` is left out because the card holds the
// authentication values: with bit 2 in `systemFlags`, feature 0, interface version
// 517 or later and item 9 or 10, property 9 carries kJobControlStateCardHeld.
bool IsJobControlItemCardHeld(SettingsContext* ctx, DWORD item, DWORD systemFlags);

// Reads item `item` of the printer's library store into `buffer`, which holds
// `capacity` characters; at most the item's own size is used (item 6: 65
// characters, items 2 and 5: 17, items 1, 3, 4, 7 and 8: 9, others 1) and the text
// is always terminated. 1 when a value was read, else 0 with an empty buffer.
// Binds and releases the library within the call; needs no settings context.
int GetJobControlItemForPrinter(HANDLE printer, DWORD item, DWORD type, WCHAR* buffer, DWORD capacity);

// The printer's information of `level` in a block of the global heap, or null.
void* AllocPrinterInfoForPlugin(HANDLE printer, DWORD level);
