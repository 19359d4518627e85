// What the game shows around a full-screen ad: the 15-second loading notice
// when an ad is pressed or the offer wall opens, and the muting and
// restoring of sound and music while an ad covers the screen. The dialogs
// that show them sit above the ad widgets, so the application installs them
// at start-up; until then each is nothing.
#pragma once

#include "burstly/IBurstlyView.h"

namespace qf::app {

class BurstlyAdNotices {
public:
    using Callback = burstly::IBurstlyView::Callback;

    static void Install(Callback showLoading, Callback fullScreenShown, Callback fullScreenHidden);
    static Callback GetShowLoading();
    static Callback GetFullScreenShown();
    static Callback GetFullScreenHidden();

    BurstlyAdNotices() = delete;
};

} // namespace qf::app
