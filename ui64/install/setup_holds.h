// Small holds the first-use and per-user steps share: the printer's level-2
// information (the caller's, or read for the call and freed with the hold) and the
// global settings mutex for a scope.
#pragma once

#include "core/settings/core_locks.h"
#include "core/settings/printer_info.h"
#include "platform/heap.h"
#include "platform/spooler.h"

class PrinterInfoHold {
public:
    PrinterInfoHold(HANDLE printer, const PRINTER_INFO_2W* given) : info_(given) {
        if (info_ == nullptr) info_ = owned_ = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    }
    ~PrinterInfoHold() {
        if (owned_ != nullptr) GlobalFree(owned_);
    }
    PrinterInfoHold(const PrinterInfoHold&) = delete;
    PrinterInfoHold& operator=(const PrinterInfoHold&) = delete;
    const PRINTER_INFO_2W* get() const { return info_; }
    const WCHAR* name() const { return info_ != nullptr ? info_->pPrinterName : nullptr; }

private:
    const PRINTER_INFO_2W* info_ = nullptr;
    PRINTER_INFO_2W* owned_ = nullptr;
};

class SettingsMutexHold {
public:
    SettingsMutexHold() { AcquireSettingsMutex(nullptr); }
    ~SettingsMutexHold() { ReleaseSettingsMutex(nullptr); }
    SettingsMutexHold(const SettingsMutexHold&) = delete;
    SettingsMutexHold& operator=(const SettingsMutexHold&) = delete;
};
