// Renders one picture control of a property page the way the property sheet draws
// it: a printer installed on the fixture's machine, settings applied by catalogue
// name or from a settings file, the page opened through the dialog engine and the
// control painted by its window procedure, saved as a PNG. Also lists what was laid:
// the offered layers with their anchors and the overlay's box and placement, so a
// test that compares with a committed picture can say why it differs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/settings/feature_modules.h"
#include "platform/wintypes.h"
#include "tests/support/machine_fixture.h"

struct SettingsContext;

// One layer of the picture: its bitmap and where its row anchors it.
struct RenderedLayer {
    WORD id;
    SHORT dx;
    SHORT dy;
    DWORD flags;
};

struct PictureRender {
    bool painted = false;
    std::vector<RenderedLayer> layers;
    bool overlayAsked = false;
    LONG boxWidth = 0, boxHeight = 0;
    LONG targetWidth = 0, targetHeight = 0;
    INT width = 0, height = 0;
    std::vector<DWORD> pixels;  // 0xAARRGGBB, rows top first, as read back from the PNG
};

// Settings by catalogue name ("qdmPaperSize") and a value: a number, or a value name
// of the model description ("A3"), applied as an option.
using RenderSettings = std::vector<std::pair<std::string, std::string>>;

class PictureRenderTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of `model`, applies `settings` (after the settings file
    // `settingsFile` when not empty), opens dialog `dialogId` and paints its control
    // `controlId` into `pngPath` (a host path).
    PictureRender Render(LineoModel model, WORD dialogId, WORD controlId, const RenderSettings& settings,
                         const std::string& pngPath, const std::u16string& settingsFile = u"");

    // Names the applied settings could not take, for the failure message.
    std::vector<std::string> unknownSettings_;

private:
    SettingsContext* ctx_ = nullptr;
    std::vector<HWND> windows_;
    FeatureModule rows_[kFeatureModuleCount + 1] = {};
};
