// The offer wall's view of one button: made on the first opening and shown
// again at each later one, with the loading notice until the wall covers
// the screen and the sound silenced while it does.
#pragma once

#include "qf/String.h"

#include <memory>

namespace qf::burstly {
class IBurstlyView;
}
namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class BurstlyViewManager {
public:
    // Opens the wall; `context` says where in the game it was opened from.
    void ShowOfferWall(const String& context);
    // The wall's dismiss callback: the touches held by the screen's views
    // are dropped.
    static void OnOfferwallClosed(void* argument);

    const std::shared_ptr<burstly::IBurstlyView>& GetView() const { return m_View; }
    // Ends the view (when there is one) and forgets it.
    void Release();

private:
    std::shared_ptr<burstly::IBurstlyView> m_View;
};

// The node's layout property "TelemetryContext" when set, else its name.
String GetTelemetryContext(const scene2d_new::Node& node);

} // namespace qf::app
