// The character-creation screen waits for the player: only a tap on one of
// its main panel's endings (accept, leave) and the confirmation's yes end it.
// The program tests that reach it do the same here, with fingers pushed
// through the host's event queue at the buttons as they stand on screen.
#pragma once

#include "ProgramHostTestSupport.h"
#include "app/Application.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZWidget.h"
#include "notifications/INotificationDirector.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/SDLHost.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace zt {

// A node's middle in the screen's points, and whether it is there to tap.
struct ProgramTapPoint {
    bool m_Found = false;
    int m_X = 0;
    int m_Y = 0;
    int m_Left = 0;
    int m_Top = 0;
    int m_Right = 0;
    int m_Bottom = 0;
    // The view's size in points when the point was found.
    int m_ViewWidth = 0;
    int m_ViewHeight = 0;
};

// A shown node's box and middle (not found while it is hidden or empty).
inline ProgramTapPoint ProgramBoxOf(const qf::scene2d_new::NodePtr& node)
{
    ProgramTapPoint point;
    if (!node || !node->GetVisible())
        return point;
    // The layers' layout space is the screen's.
    const qf::BaseRectangle<int> box = node->GetBounds();
    point.m_Found = box.width > 0 && box.height > 0;
    point.m_Left = box.x;
    point.m_Top = box.y;
    point.m_Right = box.x + box.width;
    point.m_Bottom = box.y + box.height;
    point.m_X = box.x + box.width / 2;
    point.m_Y = box.y + box.height / 2;
    if (qf::app::Application* application = qf::app::Application::Get()) {
        point.m_ViewWidth = application->GetWidth();
        point.m_ViewHeight = application->GetHeight();
    }
    return point;
}

inline ProgramTapPoint ProgramTapPointOf(const std::shared_ptr<qf::app::UIButton>& button)
{
    if (!button || !button->IsEnabled())
        return ProgramTapPoint();
    return ProgramBoxOf(button);
}

// The game thread's: the main panel's button while the panel takes taps.
inline ProgramTapPoint ProgramMAZButtonPoint(const char* name)
{
    qf::app::MAZLayer* screen = qf::app::MAZLayer::s_Singeton;
    if (!screen || !screen->IsMainPanelTakingTaps() || !screen->GetMAZWidget())
        return ProgramTapPoint();
    return ProgramTapPointOf(screen->GetMAZWidget()->GetCastNodeNoCreate<qf::app::UIButton>(qf::CString(name)));
}

// The game thread's: the shown confirmation's yes once it has come in.
inline ProgramTapPoint ProgramConfirmationYesPoint()
{
    qf::app::INotificationDirector* director = qf::app::INotificationDirector::GetCurrent();
    if (!director || !director->IsActiveNoficationNotTransitioningOut())
        return ProgramTapPoint();
    const std::shared_ptr<qf::app::NotificationWidget> shown =
        director->GetNotificationOfType(qf::app::MessageBoxDialog::kType);
    auto box = std::dynamic_pointer_cast<qf::app::MessageBoxDialog>(shown);
    if (!box || box->GetTransitionState() != qf::app::NotificationWidget::TRANSITION_STATE_SHOWN)
        return ProgramTapPoint();
    return ProgramTapPointOf(box->GetCastNodeNoCreate<qf::app::UIButton>(qf::CString("BTN_YES")));
}

// A finger's tap at a point of the view: down, two passes, up.
inline bool ProgramTapAt(SDLHost& host, const ProgramTapPoint& point)
{
    if (point.m_ViewWidth <= 0 || point.m_ViewHeight <= 0)
        return false;
    const float fx = (float(point.m_X) + 0.5f) / float(point.m_ViewWidth);
    const float fy = (float(point.m_Y) + 0.5f) / float(point.m_ViewHeight);
    if (!Deliver(host, { HostFinger(SDL_FINGERDOWN, 1, fx, fy) }))
        return false;
    host.RunOnce();
    host.RunOnce();
    return Deliver(host, { HostFinger(SDL_FINGERUP, 1, fx, fy) });
}

// The game thread's: whether the screen's accept has started the game's load.
inline bool ProgramMAZAccepted()
{
    qf::app::MAZLayer* screen = qf::app::MAZLayer::s_Singeton;
    return screen && screen->IsReloadRequested();
}

// Asks `question` on the game thread into `answer`.
inline bool ProgramAskOnGameThread(SDLHost& host, std::chrono::seconds limit,
                                   const std::function<ProgramTapPoint()>& question, ProgramTapPoint& answer)
{
    auto result = std::make_shared<ProgramTapPoint>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    const bool queued = qf::app::SceneGame::RunOnGameThread([question, result, done] {
        *result = question();
        done->store(true);
    });
    if (!queued) {
        host.RunOnce();
        return false;
    }
    if (!RunHostUntil(host, limit, [done] { return done->load(); }))
        return false;
    answer = *result;
    return true;
}

// Waits for the point `question` finds, then taps it; `reached` tells from
// the game thread whether the tap did what it was for. A tap the screen did
// not take yet (it may come while a panel settles) is tapped again once the
// point shows again. False when nothing came within the limit.
inline bool ProgramTapThrough(SDLHost& host, std::chrono::seconds limit,
                              const std::function<ProgramTapPoint()>& question, const std::function<bool()>& reached)
{
    const auto end = ProgramClock::now() + limit;
    auto hit = std::make_shared<std::atomic<bool>>(false);
    auto askReached = [&host, &reached, hit] {
        ProgramTapPoint unused;
        return ProgramAskOnGameThread(host, std::chrono::seconds(30),
                                      [&reached, hit] {
                                          hit->store(reached());
                                          return ProgramTapPoint();
                                      },
                                      unused) &&
               hit->load();
    };
    while (ProgramClock::now() < end) {
        if (askReached())
            return true;
        ProgramTapPoint point;
        if (!ProgramAskOnGameThread(host, std::chrono::seconds(30), question, point) || !point.m_Found) {
            host.RunOnce();
            continue;
        }
        if (!ProgramTapAt(host, point))
            return false;
        // The tap is handled within the next passes; the point is asked
        // again only once it has gone or come back.
        for (int pass = 0; pass < 4; ++pass)
            host.RunOnce();
    }
    return askReached();
}

// The screen ended as a player ends it: the main panel's button (accept
// "BTN_ACCEPT", leave "BTN_BACK"), then the confirmation's yes. True once the
// screen has started the game's load.
inline bool ProgramEndTheScreen(SDLHost& host, std::chrono::seconds limit, const char* button)
{
    auto confirmationShown = [] {
        qf::app::MAZLayer* screen = qf::app::MAZLayer::s_Singeton;
        qf::app::INotificationDirector* director = qf::app::INotificationDirector::GetCurrent();
        return (screen && screen->IsReloadRequested()) ||
               (director && director->GetNotificationOfType(qf::app::MessageBoxDialog::kType) != nullptr);
    };
    return ProgramTapThrough(host, limit, [button] { return ProgramMAZButtonPoint(button); }, confirmationShown) &&
           ProgramTapThrough(host, limit, ProgramConfirmationYesPoint, ProgramMAZAccepted);
}

} // namespace zt
