// The bridge that puts a native view under IView: what it answers for view
// classes with and without the optional properties, and that the view is let
// go of on the main thread only.
#include "platform/linux/host/ViewUIViewBridge.h"

#include "qf/IEventListener.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A native view with frame only.
struct PlainView {
    int GetFrameWidth() const { return m_Width; }
    int GetFrameHeight() const { return m_Height; }
    void SetFrameSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    int m_Width = 0;
    int m_Height = 0;
};

// One that also has a screen, a listener and a content scale factor.
struct RichView : PlainView {
    int GetScreenID() const { return 1; }
    qf::IEventListener* GetListener() const { return m_Listener; }
    float GetContentScaleFactor() const { return m_Scale; }
    qf::IEventListener* m_Listener = nullptr;
    float m_Scale = 1.0f;
};

class NullListener : public qf::IEventListener {
public:
    bool OnEvent(const qf::Event&) override { return false; }
};

TEST(ViewUIViewBridge, AnswersFromTheViewOrWithTheDefaults)
{
    auto plain = std::make_shared<PlainView>();
    qf::ViewUIViewBridge<PlainView, qf::IView> plainBridge(plain);
    plainBridge.SetSize(320, 200);
    EXPECT_EQ(plainBridge.GetWidth(), 320);
    EXPECT_EQ(plainBridge.GetHeight(), 200);
    EXPECT_EQ(plainBridge.GetScreenID(), 0);
    EXPECT_EQ(plainBridge.GetContentScale(), 1);
    EXPECT_EQ(plainBridge.GetListener(), nullptr);
    EXPECT_EQ(plainBridge.GetViewHandle().m_View, plain.get());
    EXPECT_EQ(plainBridge.GetViewHandle().m_Extra, 0);

    NullListener listener;
    struct Case {
        float factor;
        int scale;
    };
    for (const Case& c : {Case{2.0f, 2}, Case{2.9f, 2}, Case{1.0f, 1}}) {
        auto rich = std::make_shared<RichView>();
        rich->m_Listener = &listener;
        rich->m_Scale = c.factor;
        qf::ViewUIViewBridge<RichView, qf::IView> richBridge(rich);
        EXPECT_EQ(richBridge.GetContentScale(), c.scale) << c.factor;
        EXPECT_EQ(richBridge.GetScreenID(), 1);
        EXPECT_EQ(richBridge.GetListener(), &listener);
    }
}

TEST(ViewUIViewBridge, ViewIsLetGoOfOnTheMainThreadOnly)
{
    qf::Platform::SetMainThread();
    qf::Platform::PumpMainThreadQueue();
    std::weak_ptr<PlainView> watched;
    std::thread other([&] {
        auto view = std::make_shared<PlainView>();
        watched = view;
        auto bridge = std::make_unique<qf::ViewUIViewBridge<PlainView, qf::IView>>(std::move(view));
        bridge.reset();
    });
    other.join();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 1u);
    EXPECT_TRUE(watched.expired());

    // On the main thread it goes at once.
    auto view = std::make_shared<PlainView>();
    watched = view;
    { qf::ViewUIViewBridge<PlainView, qf::IView> bridge(std::move(view)); }
    EXPECT_TRUE(watched.expired());
}

} // namespace
