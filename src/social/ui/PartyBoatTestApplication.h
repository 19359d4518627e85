// Test support, never part of the game: an application for the party boat's
// tests and benchmark, 480 x 320, with the boat's widget classes, a
// notification director and loopback share addresses; registered while it
// lives.
#pragma once

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "social/ui/GiftWidget.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::app {

// Supplies a complete, fixed application object to code that looks up the registered application.
// The constructor fills the layout factory's table of widget creators and only then registers the
// object; the destructor takes the registration back. In between, callers get the size, factory,
// director and share addresses from constants and members that live as long as the object. There
// is no model factory, so code that asks for one gets null.
class PartyBoatTestApplication final : public IGameApplication {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    PartyBoatTestApplication()
        : m_Factory({ { "Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget> },
                      { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                      { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                      { "GiftWidget", &UILayoutFactory::CreateWidgetOfType<GiftWidget> },
                      { "ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> },
                      { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory } })
    {
        // Runs in the body, when the factory and the director both exist, so a lookup made from
        // here on finds them ready.
        RegisterApplication(this);
    }
    ~PartyBoatTestApplication() { DeregisterApplication(this); }
    // A copy would skip the registering constructor, yet its destructor would still deregister.
    PartyBoatTestApplication(const PartyBoatTestApplication&) = delete;
    PartyBoatTestApplication& operator=(const PartyBoatTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }
    CString GetTwitterShareUrl() const override { return CString("http://127.0.0.1/share"); }
    CString GetFacebookShareUrl() const override { return CString("http://127.0.0.1/play"); }
    CString GetFacebookImageBaseUrl() const override { return CString("http://127.0.0.1/fb/"); }

    UILayoutFactory m_Factory;
    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
};

} // namespace qf::app
