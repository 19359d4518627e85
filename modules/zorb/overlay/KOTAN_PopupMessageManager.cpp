// Stand-in: the overlay's popup screens replace this with the queued popup;
// until then a popup is one log line with its title and nothing is shown.
#include "zorb/overlay/KOTAN_PopupMessageManager.h"

#include "zorb/core/CoreRoutines.h"

namespace zorb {

KOTAN_PopupMessageManager* KOTAN_PopupMessageManager::getSharedInstance()
{
    static KOTAN_PopupMessageManager s_Manager;
    return &s_Manager;
}

void KOTAN_PopupMessageManager::showPopupErrorMessage(const std::string& title, const std::string& /*message*/,
                                                      const void* /*delegate*/,
                                                      const std::string& /*cancelButtonTitle*/,
                                                      const std::optional<std::string>& /*otherButtonTitle*/,
                                                      int /*priority*/, bool /*forceFullScreen*/)
{
    PRINT_LOG("Popup error message: " + title);
}

} // namespace zorb
