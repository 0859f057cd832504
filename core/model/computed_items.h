// Computed condition items: values that rule conditions name but nobody stores,
// worked out from the current settings.
#pragma once

struct SettingsContext;

// 1 when the printed sheet lies landscape once the N-up and duplex layouts that turn
// the page are taken into account; the staple and punch value maps use their second
// half then.
int IsFinisherOrientationSwapped(const SettingsContext* ctx);
