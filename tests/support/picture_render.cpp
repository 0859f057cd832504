// The picture renderer of the end-to-end preview tests: a page of the interface
// library opened through its dialog engine, one picture control painted and saved,
// and a probe row ahead of the library's modules that notes the overlay request.

#include "tests/support/picture_render.h"

#include <cstdlib>
#include <cstring>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "core/store/settings_files.h"
#include "platform/dialogs.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

namespace {

PictureRender* gRendering = nullptr;
// The size of the paper pictures: a preview this size shows them 1:1.
constexpr INT kRenderWidth = 108, kRenderHeight = 91;

// Notes the overlay request of the picture being painted and lets it travel on to
// the library's stamp row.
int NoteOverlay(SettingsContext*, DWORD event, void* record, void*) {
    if (event != kEventValuePicture7 || record == nullptr || gRendering == nullptr) return 0;
    const auto* request = static_cast<const OverlayRequestEvent*>(record);
    gRendering->overlayAsked = true;
    gRendering->boxWidth = static_cast<LONG>(request->boxWidth);
    gRendering->boxHeight = static_cast<LONG>(request->boxHeight);
    if (request->rect != nullptr) {
        gRendering->targetWidth = request->rect->right - request->rect->left;
        gRendering->targetHeight = request->rect->bottom - request->rect->top;
    }
    return 0;
}

FieldDescriptor* FieldByName(SettingsContext* ctx, const std::string& name) {
    const std::u16string wide(name.begin(), name.end());
    for (int row = 0; row < kFieldCatalogue.count; ++row) {
        const FieldDescriptorRow& entry = kFieldCatalogue.rows[row];
        if (entry.name != nullptr && wide == entry.name) return FindFieldDescriptor(ctx, static_cast<WORD>(entry.id));
    }
    return nullptr;
}

void Pump() {
    MSG message;
    for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
}

}  // namespace

void PictureRenderTest::SetUp() {
    MachineTest::SetUp();
    CoreProcessAttach();
}

void PictureRenderTest::TearDown() {
    for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
        if (IsWindow(*w)) DestroyWindow(*w);
    if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
    QvexUseFeatureModuleTable(nullptr, 0);
    CoreProcessDetach();
    MachineTest::TearDown();
}

PictureRender PictureRenderTest::Render(LineoModel model, WORD dialogId, WORD controlId,
                                        const RenderSettings& settings, const std::string& pngPath,
                                        const std::u16string& settingsFile) {
    PictureRender render;
    HANDLE printer = InstallPrinter(model, Brand::Vorna);
    if (printer == nullptr) return render;
    LONG count = 0;
    const FeatureModule* own = GetInterfaceModuleTable(&count);
    rows_[0] = {0, nullptr, nullptr, nullptr, NoteOverlay};
    for (LONG i = 0; i < count && i < kFeatureModuleCount; ++i) rows_[i + 1] = own[i];
    QvexUseFeatureModuleTable(rows_, kFeatureModuleCount + 1);
    ctx_ = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    if (ctx_ == nullptr) return render;

    HWND host = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
    if (host != nullptr) {
        windows_.push_back(host);
        SetWindowPos(host, nullptr, 0, 0, 1024, 768, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    ctx_->currentDialogId = dialogId;
    HWND page = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(dialogId), host, &GenericDialogProc,
                                   reinterpret_cast<LPARAM>(ctx_));
    if (page == nullptr) return render;
    windows_.push_back(page);
    ShowWindow(page, SW_SHOW);
    Pump();
    // After the page is set up: binding loads the selected stamp into the watermark
    // settings, which a scenario may set.
    if (!settingsFile.empty()) LoadSettingsFile(printer, settingsFile.c_str(), 0, ctx_);
    for (const auto& [name, value] : settings) {
        FieldDescriptor* field = FieldByName(ctx_, name);
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        const ValueSymbolRow* option = FindValueSymbolByName(value.c_str());
        bool taken = field != nullptr;
        if (field == nullptr) {
            taken = false;
        } else if (!value.empty() && *end == 0) {
            SetFieldValue(ctx_, static_cast<WORD>(field->id), static_cast<ULONGLONG>(number));
        } else if (option != nullptr) {
            SetFieldOptionValue(ctx_, field, option->optionId);
        } else {
            // Anything else is the text of a text setting.
            const std::u16string text(value.begin(), value.end());
            taken = SetFieldText(ctx_, field, text.c_str()) != nullptr;
        }
        if (!taken) unknownSettings_.push_back(name + "=" + value);
    }

    DialogControlRow* control = FindControlById(ctx_, FindDialogPage(ctx_, dialogId), controlId);
    HWND window = GetControlWindow(control);
    if (window == nullptr) return render;
    // The page templates only reserve a line for the preview; it is shown at the
    // paper pictures' own size, as the sheet's layout gives it room for.
    SetWindowPos(window, nullptr, 0, 0, kRenderWidth, kRenderHeight, SWP_NOMOVE | SWP_NOZORDER);

    gRendering = &render;
    HBITMAP bitmap = QvexRenderWindow(window);
    gRendering = nullptr;
    if (bitmap == nullptr) return render;
    render.painted = QvexSaveBitmapPng(bitmap, pngPath) != FALSE &&
                     QvexReadPng(pngPath, &render.width, &render.height, &render.pixels) != FALSE;
    DeleteObject(bitmap);

    // The layers the picture offers under these settings, with their rows' anchors.
    const bool pickOne = GetControlItemType(ctx_, control) == kUiPickOne;
    ForEachOfferedOption(ctx_, GetControlItem(control), [&](DWORD code) {
        const PreviewLayerRow* row = FindPreviewLayerRow(static_cast<WORD>(code));
        render.layers.push_back({static_cast<WORD>(code), row != nullptr ? row->dx : SHORT{0},
                                 row != nullptr ? row->dy : SHORT{0}, row != nullptr ? row->flags : 0});
        return !pickOne;
    });
    return render;
}
