// Pages of a Lineo 520 context whose controls a test gives the engine's window
// procedures itself (as the kind table does) and binds to settings of its choice.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/model/node_queries.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/controls/button_proc.h"

class ControlProcs : public DialogEngineTest {
protected:
    // Gives the control's window `proc`, as the kind table does for kinds that have one.
    static void Subclass(DialogControlRow* row, WNDPROC proc) {
        HWND window = GetControlWindow(row);
        ASSERT_NE(window, nullptr);
        if (GetControlSlot(row, kControlSavedProcOffset) == 0) {
            const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
            SetControlSlot(row, kControlSavedProcOffset, static_cast<ULONG_PTR>(previous));
        }
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(row));
    }
    // Binds the row to setting `id` and its item of the model.
    void Rebind(DialogControlRow* row, WORD id) {
        SetControlBoundField(row, FindFieldDescriptor(ctx_, id));
        SetControlItemNode(row, FindItemNodeById(id, ctx_));
        ASSERT_NE(GetControlItemNode(row), 0u) << id;
    }
    // The first picture row of dialog `id` that has a window, to stand in for a picture
    // the page does not have.
    DialogControlRow* FirstPicture(WORD id) {
        DialogPage* page = Page(id);
        for (SHORT c = 0; page != nullptr && c < page->controlCount; ++c)
            if (GetControlKind(&page->controls[c]) == 2 && GetControlWindow(&page->controls[c]) != nullptr)
                return &page->controls[c];
        return nullptr;
    }
    static POINT Centre(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    LONG Value(WORD id) { return static_cast<LONG>(GetFieldValue(ctx_, id)); }
    static std::u16string Text(HWND window) {
        WCHAR text[256] = {};
        GetWindowTextW(window, text, 256);
        return text;
    }

    // Page 1038 with its step-down button stepping the number setting qdmScaleH.
    HWND OpenStepPage() {
        HWND page = OpenPage(1038);
        if (page == nullptr) return nullptr;
        // Above every other window, so that the scripted pointer reaches the page.
        SetWindowPos(Host(), HWND_TOP, 0, 0, 1024, 768, SWP_SHOWWINDOW);
        Rebind(Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_SCROLLBAR_RED), kId_qdmScaleH);
        Subclass(Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_BUTTON_DOWN), &ButtonWndProc);
        SetFieldValue(ctx_, kId_qdmScaleH, 200);
        return page;
    }
};
