// The job-control bridge of the driver interface: on this platform both directions
// are the core's job-control exchange, run only while the build's job-control
// switch is on.

#include "exclude/drv/support/api_job_control.h"

#include "core/settings/build_switches.h"
#include "core/store/job_control.h"

void ImportApiJobControlItems(SettingsContext* ctx, DWORD mask) {
    if (!GetBuildSwitchOn()) return;
    ImportJobControlItems(ctx, mask);
}

void ExportApiJobControlItem(SettingsContext* ctx, DWORD itemBit) {
    if (!GetBuildSwitchOn()) return;
    ExportJobControlItems(ctx, itemBit);
}
