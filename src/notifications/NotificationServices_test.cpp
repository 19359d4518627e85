// The notification screens' services: a registration is withdrawn only by
// the object registered, so a second instance cannot unregister the first.
#include "notifications/IGameLayer.h"
#include "notifications/IHelpManager.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationDirectorTestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// Checks that the four service interfaces keep their registrations apart and correct, and that two
// helpers derive their answers from mode and flag values. Minimal implementations stand in for the
// services, with empty bodies or fixed results, except that the layer returns the modes a test
// sets. One template takes each type through the same sequence of registering and withdrawing. The
// registrations are process-wide, so that sequence ends with an empty slot.
class Layer final : public IGameLayer {
public:
    uint32_t GetGameMode() const override { return m_Shown; }
    uint32_t GetTargetGameMode() const override { return m_Target; }
    bool SendEventToHUD(const Event&) override { return false; }
    void SendEventToGameLayers(const Event&) override {}
    uint32_t m_Shown = 0;
    uint32_t m_Target = 0;
};

class Help final : public IHelpManager {
public:
    void NotifyCompleteEvent(const Symbol&) override {}
    bool TryShowTutorialDialog(const Symbol&) override { return false; }
    void RemoveGameGuideEffect(const Symbol&) override {}
};

// Overrides just the pure virtual methods, which is enough to create an instance; the boxes with a
// default body are inherited.
class Boxes final : public IMessageBoxes {
public:
    void ShowMessage(const Symbol&, const Symbol&, const Symbol&) override {}
    void ShowMessageText(const Symbol&, const String&, const Symbol&) override {}
    void ShowMessageAtPriority(const Symbol&, const Symbol&, const Symbol&, int32_t) override {}
    void ShowOKBuy(const Symbol&, const String&, int, Handler, const Symbol&, const Symbol&) override {}
    void ShowBuyFail(const CString&, const Symbol&, const Symbol&, std::function<void()>, const Symbol&,
                     const Symbol&) override
    {
    }
    void ShowConfirmation(const Symbol&, const String&, Handler, const Symbol&, const Symbol&) override {}
    void ShowYesNo(const Symbol&, const Symbol&, Handler, Handler, const Symbol&, const Symbol&) override {}
    void ShowAddHouseError(int32_t, Handler) override {}
};

using Director = test::FlagNotificationDirector;

// Service needs a default constructor and the static registration functions, which the concrete
// types inherit from their interface.
template <class Service>
void ExpectOnlyTheRegisteredOneWithdraws()
{
    Service first;
    Service second;
    Service::Register(&first);
    // `second` was never registered, so this must leave `first` in place.
    Service::Deregister(&second);
    EXPECT_EQ(Service::GetCurrent(), &first);
    // Replaces `first` without withdrawing it beforehand.
    Service::Register(&second);
    EXPECT_EQ(Service::GetCurrent(), &second);
    Service::Deregister(&second);
    EXPECT_EQ(Service::GetCurrent(), nullptr);
    Service::Register(&first);
    // Null clears the slot whoever holds it. It also keeps the slot from pointing at `first` once
    // this function returns.
    Service::Register(nullptr);
    EXPECT_EQ(Service::GetCurrent(), nullptr);
}

TEST(NotificationServices, OnlyTheRegisteredServiceWithdrawsItsRegistration)
{
    ExpectOnlyTheRegisteredOneWithdraws<Layer>();
    ExpectOnlyTheRegisteredOneWithdraws<Help>();
    ExpectOnlyTheRegisteredOneWithdraws<Director>();
    ExpectOnlyTheRegisteredOneWithdraws<Boxes>();
}

TEST(NotificationServices, FullscreenAndModeChangeAreReadFromTheirBits)
{
    Director director;
    director.m_Flags = 0x100;
    EXPECT_FALSE(director.IsDisplayingFullscreenNotification());
    // Differs from 0x100 only by 0x20, so that bit alone must turn the answer to true.
    director.m_Flags = 0x120;
    EXPECT_TRUE(director.IsDisplayingFullscreenNotification());

    Layer layer;
    layer.m_Shown = IGameLayer::GAME_MODE_HUD;
    // GetTransitionGameMode is not overridden and falls back to the shown mode, so only shown
    // against target decides here: 0x8 equals 0x8, no change.
    layer.m_Target = IGameLayer::GAME_MODE_HUD;
    EXPECT_FALSE(layer.IsChangingGameMode());
    // Now 0x8 is shown and 0x10 is asked for, so a change is under way.
    layer.m_Target = IGameLayer::GAME_MODE_BUILD;
    EXPECT_TRUE(layer.IsChangingGameMode());
}

} // namespace
} // namespace qf::app
