// MenuMTXCurrencyWidget: a full-screen menu, from the shops, store screens and
// ads. So far what layouts and the screens that open it need of it: it is made
// from its layout entity and its back button leaves it; the store's own
// subsystem fills the page with its items.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/MenuWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MenuMTXCurrencyWidget : public MenuWidget {
public:
    explicit MenuMTXCurrencyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MenuMTXCurrencyWidget() override;

    // The page for the screen named by `context` (the store context label):
    // its back button "BTN_BACK" calls `back` when the player leaves the
    // page. The store's items are filled in by the store's own subsystem.
    void Setup(const CString& context, std::function<void()> back, const Symbol& contextSymbol);
    const CString& GetContext() const { return m_Context; }

    // Whether the currency store shows; the save holds back its level-up
    // offer meanwhile.
    static bool IsActive();
    static void SetActive(bool active);

private:
    CString m_Context;
    Symbol m_ContextSymbol;
    std::function<void()> m_Back;
};

} // namespace qf::app
