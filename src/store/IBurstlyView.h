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

    // ---- The ad widgets' callbacks ----
    // What the ad network calls back about the view, each with the context
    // given here; a null function is not called.
    struct Callbacks {
        using Callback = void (*)(void* context);
        // The view starts loading an ad that the player asked for.
        Callback m_LoadingStarted = nullptr;
        // The ad takes over the whole screen, and gives it back.
        Callback m_FullScreenShown = nullptr;
        Callback m_FullScreenHidden = nullptr;
        void* m_Context = nullptr;
    };
    // Replaces the view's callbacks.
    virtual void SetCallbacks(const Callbacks& callbacks) = 0;
};

} // namespace qf::burstly
