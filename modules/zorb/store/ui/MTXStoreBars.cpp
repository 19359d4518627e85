// The store screen's navigation and category bars.
#include "zorb/store/ui/MTXStoreBars.h"

#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreViewController.h"

namespace zorb {

MTXStoreNavBar::MTXStoreNavBar(const qf::ui::Rect& frame, MTXStoreViewController& screen) : View(frame), m_Screen(screen) {}
MTXStoreNavBar::~MTXStoreNavBar() = default;
void MTXStoreNavBar::update() {}
void MTXStoreNavBar::updateTicker(int) {}
void MTXStoreNavBar::showBackOnly() { showingBrowser = true; }
void MTXStoreNavBar::hideBackOnly() { showingBrowser = false; }
void MTXStoreNavBar::touchesEnded(const qf::ui::Touch&) {}

MTXStoreCatButton::MTXStoreCatButton(std::string key, const std::string&, bool pressed)
    : m_Title(std::move(key)), m_bButPressed(pressed)
{
}

MTXStoreCatBar::MTXStoreCatBar(const qf::ui::Rect& frame, MTXStoreViewController& screen)
    : View(frame), m_Screen(screen), m_ButtonMyStuff("MyStuff", "", false), m_ButtonNew("New", "", true),
      m_ButtonMore("More", "", false)
{
    if (MTXStoreInfo* info = mtxStoreInfo())
        info->m_CurrCat = "New";
}
MTXStoreCatBar::~MTXStoreCatBar() = default;
void MTXStoreCatBar::updateCategoriesList() {}
void MTXStoreCatBar::touchesEnded(const qf::ui::Touch&) {}

} // namespace zorb
