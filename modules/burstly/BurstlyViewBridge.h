// The game-side face of one native ad view of class V: the view's frame,
// screen and release as any platform view answers them, and the ad
// operations, each run where the view expects it (Show on the main thread
// with a wait; the other changes queued there; queries and setters direct).
// Also the creator that makes such a view on the main thread.
#pragma once

#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyView.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"

#include <memory>
#include <string>

namespace qf::burstly {

// The platform-view half, as the host's own view bridges answer it (the
// host's template lives with the host, which the game does not link): one
// reference to the native view, released on the main thread.
template <class V>
class BurstlyUIViewBridge : public IBurstlyView {
public:
    explicit BurstlyUIViewBridge(std::shared_ptr<V> view) : m_View(std::move(view)) {}
    ~BurstlyUIViewBridge() override
    {
        if (m_View)
            Platform::RunOnMainThread([view = std::move(m_View)]() mutable { view.reset(); }, false);
    }
    BurstlyUIViewBridge(const BurstlyUIViewBridge&) = delete;
    BurstlyUIViewBridge& operator=(const BurstlyUIViewBridge&) = delete;

    ViewHandle GetViewHandle() override { return ViewHandle { m_View.get(), 0 }; }
    void SetSize(int width, int height) override { m_View->SetFrameSize(width, height); }
    int GetWidth() override { return m_View->GetFrameWidth(); }
    int GetHeight() override { return m_View->GetFrameHeight(); }
    // Ad views live on the device's screen.
    int GetScreenID() override { return 0; }
    int GetContentScale() override { return 1; }
    void ClearInput() override {}
    IEventListener* GetListener() override { return nullptr; }
    // A banner or a square lies over part of the game; a full-screen ad
    // covers it.
    bool TakesTheScreensTouches() override { return m_View->Fullscreen(); }

    V* GetView() const { return m_View.get(); }

protected:
    const std::shared_ptr<V>& GetViewPointer() const { return m_View; }

private:
    std::shared_ptr<V> m_View;
};

template <class V>
class BurstlyViewBridge : public BurstlyUIViewBridge<V> {
public:
    using Callback = IBurstlyView::Callback;
    explicit BurstlyViewBridge(std::shared_ptr<V> view) : BurstlyUIViewBridge<V>(std::move(view)) {}

    void Initialize() override { Queue([](V& view) { view.Initialize(); }); }
    void CleanUp() override { View().CleanUp(); }
    void Show() override
    {
        std::shared_ptr<V> view = this->GetViewPointer();
        Platform::RunOnMainThread([view] { view->Show(); }, true);
    }
    bool IsVisible() override { return View().Visible(); }
    void Hide() override { Queue([](V& view) { view.Hide(); }); }
    void HideAndDestroy() override { Queue([](V& view) { view.HideAndDestroyBurstly(); }); }
    bool IsFullscreen() override { return View().Fullscreen(); }
    bool IsPrecached() override { return View().Precached(); }
    void Precache() override { Queue([](V& view) { view.Precache(); }); }
    void SetAnchor(int anchor) override { View().SetAnchor(anchor); }
    void SetAnchorPoint(int x, int y) override { View().SetAnchorXandY(x, y); }
    int GetAdWidth() override { return View().AdWidth(); }
    int GetAdHeight() override { return View().AdHeight(); }
    void SetZoneID(const std::string& zone) override { View().setZoneID(zone); }
    void SetContext(const std::string& context) override { View().setContext(context); }
    void SetDismissCallback(Callback callback, void* argument) override { View().SetDismissCallback(callback, argument); }
    void SetPresentFullScreenCallback(Callback callback, void* argument) override
    {
        View().SetPresentFullScreenCallback(callback, argument);
    }
    void SetDismissFullScreenCallback(Callback callback, void* argument) override
    {
        View().SetDismissFullScreenCallback(callback, argument);
    }
    void SetAdPressedCallback(Callback callback, void* argument) override { View().SetAdPressedCallback(callback, argument); }

private:
    V& View() { return *this->GetView(); }
    // The queued work holds the view, so it may outlive the bridge.
    template <class F>
    void Queue(F work)
    {
        std::shared_ptr<V> view = this->GetViewPointer();
        Platform::RunOnMainThread([view, work] { work(*view); }, false);
    }
};

// Run on the main thread: makes the view over the application frame and
// its bridge.
template <class V>
struct BurstlyViewCreator {
    std::shared_ptr<IBurstlyView>* m_Result;

    void operator()() const
    {
        int width = 1024;
        int height = 768;
        if (Platform* platform = Platform::GetPlatform()) {
            if (std::shared_ptr<IView> main = platform->GetView(0)) {
                width = main->GetWidth();
                height = main->GetHeight();
            }
        }
        *m_Result = std::make_shared<BurstlyViewBridge<V>>(std::make_shared<V>(width, height));
    }
};

// Blocks the caller until the main thread has made the view.
template <class V>
std::shared_ptr<IBurstlyView> CreateBurstlyView()
{
    std::shared_ptr<IBurstlyView> result;
    GetMainThreadQueue().RunWaitUntilDone(BurstlyViewCreator<V> { &result });
    return result;
}

} // namespace qf::burstly
