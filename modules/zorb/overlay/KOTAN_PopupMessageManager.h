// The social overlay's popups, queued by priority over whatever screen shows.
#pragma once

#include <optional>
#include <string>

namespace zorb {

class KOTAN_PopupMessageManager {
public:
    static KOTAN_PopupMessageManager* getSharedInstance();

    // Queues an error popup; `delegate` receives the button pressed.
    void showPopupErrorMessage(const std::string& title, const std::string& message, const void* delegate,
                               const std::string& cancelButtonTitle,
                               const std::optional<std::string>& otherButtonTitle, int priority,
                               bool forceFullScreen);
};

} // namespace zorb
