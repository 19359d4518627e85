// The pause menu until its screen is written: it keeps which menu was set up
// and which currency store page was asked for, and holds the callback run
// after a purchase. It shows nothing: once the game layer has put it in the
// layer stack it closes itself on its first update, so that the game plays
// on; each page asked for logs so. The pause menu's screens fill it in.
#pragma once

#include "qf/String.h"
#include "qf/layer/Layer.h"

#include <functional>

namespace qf::app {

class PauseMenuLayer : public Layer {
public:
    PauseMenuLayer();

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    bool OnUpdate(const Timestep& timestep) override;

    // The menu's way out as the game layer leaves the menu mode: nothing
    // plays.
    void TransitionOut() {}

    void SetupRootMenu();
    // Opens the currency store page of `store` at `item`.
    void SetupMTXCurrency(const CString& store, const CString& item);

    bool IsRootMenuShown() const { return m_RootMenuShown; }
    const CString& GetStore() const { return m_Store; }
    const CString& GetItem() const { return m_Item; }

    // Run after a purchase.
    std::function<void()> m_PurchaseCallback;

private:
    CString m_Store;
    CString m_Item;
    bool m_RootMenuShown = false;
};

} // namespace qf::app
