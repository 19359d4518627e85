// The cloud-save root page.
#include "network/ui/CloudsaveMenu.h"

#include "qf/LogBuffer.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UILayoutFactory.h"

#include <utility>

namespace qf::app {

CloudsaveMenu::CloudsaveMenu(PageChanged pageChanged, ButtonMethod back)
    : m_PageChanged(std::move(pageChanged)), m_Back(std::move(back))
{
}

CloudsaveMenu::~CloudsaveMenu() = default;

void CloudsaveMenu::InitialiseRootMenu(ButtonMethod resume)
{
    std::shared_ptr<MenuWidget> page = UILayoutFactory::CreateLayoutOfType<MenuWidget>(CString(kRootLayout));
    if (!page) {
        log::error.GetStream() << "CloudsaveMenu: no layout \"" << kRootLayout << "\"; no page shows\n";
        return;
    }
    page->SetMethodForButton("BTN_BACK", m_Back, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    page->SetMethodForButton("BTN_RESUME", resume, Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    if (m_PageChanged)
        m_PageChanged(page);
}

} // namespace qf::app
