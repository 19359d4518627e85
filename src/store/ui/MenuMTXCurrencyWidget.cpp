// MenuMTXCurrencyWidget's construction, its back button and its showing flag.
#include "store/ui/MenuMTXCurrencyWidget.h"

#include "store/CurrencyStoreShowing.h"
#include "toolkit/UIButton.h"

#include <utility>

namespace qf::app {

MenuMTXCurrencyWidget::MenuMTXCurrencyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MenuMTXCurrencyWidget::~MenuMTXCurrencyWidget() = default;

void MenuMTXCurrencyWidget::Setup(const CString& context, std::function<void()> back, const Symbol& contextSymbol)
{
    m_Context = context;
    m_ContextSymbol = contextSymbol;
    m_Back = std::move(back);
    if (auto button = GetCastNodeNoCreate<UIButton>(CString("BTN_BACK")))
        button->SetHandler(this, [this](const UIButton*, uint32_t) {
            // The handler may replace this page: it runs on a copy.
            if (const std::function<void()> back = m_Back)
                back();
        }, UIButton::ButtonEventClick);
}

bool MenuMTXCurrencyWidget::IsActive()
{
    return IsCurrencyStoreShowing();
}

void MenuMTXCurrencyWidget::SetActive(bool active)
{
    SetCurrencyStoreShowing(active);
}

} // namespace qf::app
