// The game's interface to one native ad view. The view lives on the main
// thread; Show waits for it there, the other operations that change it are
// queued there, and queries read its state from the caller's thread. Its
// callbacks run on the game thread.
#pragma once

#include "qf/IView.h"

#include <memory>
#include <string>

namespace qf::burstly {

class IBurstlyView : public IView {
public:
    // A plain function with the pointer it was registered with.
    using Callback = void (*)(void* argument);

    // Anchor codes: bits 0-1 the vertical anchor (1 top, 2 bottom, 3
    // centre), bits 2-3 the horizontal one (3 centre).
    static constexpr int kAnchorTopCentre = 13;
    static constexpr int kAnchorBottomCentre = 14;
    static constexpr int kAnchorCentre = 15;

    ~IBurstlyView() override {}

    void SetSize(int /*width*/, int /*height*/) override {}
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    int GetContentScale() override { return 1; }
    void ClearInput() override {}
    IEventListener* GetListener() override { return nullptr; }

    virtual void Initialize() = 0;
    virtual void CleanUp() = 0;
    virtual void Show() = 0;
    virtual bool IsVisible() = 0;
    virtual void Hide() = 0;
    virtual void HideAndDestroy() = 0;
    virtual bool IsFullscreen() = 0;
    virtual bool IsPrecached() = 0;
    virtual void Precache() = 0;
    virtual void SetAnchor(int anchor) = 0;
    // In interface coordinates.
    virtual void SetAnchorPoint(int x, int y) = 0;
    virtual int GetAdWidth() = 0;
    virtual int GetAdHeight() = 0;
    virtual void SetZoneID(const std::string& zone) = 0;
    virtual void SetContext(const std::string& context) = 0;
    virtual void SetDismissCallback(Callback callback, void* argument) = 0;
    virtual void SetPresentFullScreenCallback(Callback callback, void* argument) = 0;
    virtual void SetDismissFullScreenCallback(Callback callback, void* argument) = 0;
    virtual void SetAdPressedCallback(Callback callback, void* argument) = 0;

    // Each makes its view on the main thread and returns once it is made.
    static std::shared_ptr<IBurstlyView> CreateBurstlyBannerView();
    static std::shared_ptr<IBurstlyView> CreateBurstlyInterstitialView();
    static std::shared_ptr<IBurstlyView> CreateBurstlyOfferwallView();
    static std::shared_ptr<IBurstlyView> CreateBurstlyVNSquaredView();
};

} // namespace qf::burstly
