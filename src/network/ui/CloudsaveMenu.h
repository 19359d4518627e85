// The cloud-save pages of the pause menu until the cloud save's screens are
// written: one root page whose back and resume buttons run the pause menu's
// handlers. The online services' screens fill it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>

namespace qf::app {

class MenuWidget;

class CloudsaveMenu {
public:
    static constexpr const char* kRootLayout = "menu_cloudsave";

    // Every page the menu shows is handed to `pageChanged`; `back` leaves the
    // cloud-save pages.
    using PageChanged = std::function<void(const std::shared_ptr<MenuWidget>& page)>;
    CloudsaveMenu(PageChanged pageChanged, ButtonMethod back);
    ~CloudsaveMenu();
    CloudsaveMenu(const CloudsaveMenu&) = delete;
    CloudsaveMenu& operator=(const CloudsaveMenu&) = delete;

    // Builds the root page ("BTN_BACK" → back, "BTN_RESUME" → `resume`) and
    // hands it to the page-changed callback; nothing when its layout does
    // not build.
    void InitialiseRootMenu(ButtonMethod resume);

private:
    PageChanged m_PageChanged;
    ButtonMethod m_Back;
};

} // namespace qf::app
