// The online account's menu screen. It shows nothing until the online
// services' screens fill it in; while it is in the layer stack only the most
// urgent notifications show above it.
#pragma once

#include "qf/layer/Layer.h"

#include <cstdint>

namespace qf::app {

class UIButton;

class AccountManagerLayer : public Layer {
public:
    AccountManagerLayer();

    // Entering the stack raises the notification queue's minimum priority to
    // the top one; leaving it lowers it to the lowest.
    bool OnEvent(const Event& event) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // Opens a new account screen as a menu of the live game layer (nothing
    // without one); a button handler.
    static void ShowAccountManager(const UIButton* button, uint32_t pointer);
};

} // namespace qf::app
