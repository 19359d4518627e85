// An ad view of the ad network (an interstitial or a banner), as the game
// drives it: prepared once, then hidden and destroyed when no longer wanted.
#pragma once

namespace qf::burstly {

class IBurstlyView {
public:
    virtual ~IBurstlyView() = default;

    // Prepares the view: an interstitial starts loading its ad in advance.
    virtual void Initialize() = 0;
    // Hides the view and releases what the ad network holds for it.
    virtual void HideAndDestroy() = 0;
};

} // namespace qf::burstly
