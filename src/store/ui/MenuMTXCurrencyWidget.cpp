// MenuMTXCurrencyWidget's construction and its showing flag.
#include "store/ui/MenuMTXCurrencyWidget.h"

#include "store/CurrencyStoreShowing.h"

namespace qf::app {

MenuMTXCurrencyWidget::MenuMTXCurrencyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MenuMTXCurrencyWidget::~MenuMTXCurrencyWidget() = default;

bool MenuMTXCurrencyWidget::IsActive()
{
    return IsCurrencyStoreShowing();
}

void MenuMTXCurrencyWidget::SetActive(bool active)
{
    SetCurrencyStoreShowing(active);
}

} // namespace qf::app
