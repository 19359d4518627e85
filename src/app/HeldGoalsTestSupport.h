// For the tests that drive a new game's screens while its tutorial runs:
// the tutorial's goals held back, so that no goal's full-screen notice comes
// over what the test taps or draws.
#pragma once

#include "app/AppEngine.h"
#include "app/Application.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/NotificationDirector.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"

#include <memory>

namespace zt {

// Closes the message box on the screen, as the player would; the live
// events' boxes come whenever the dev services' events arrive, sooner or
// later on a slower machine. The game thread's to call.
inline void CloseTheMessageBoxShown(qf::app::Application& application)
{
    const auto& director = application.GetNotificationDirector();
    if (director && director->IsDisplayingNotificationOfType(qf::app::NOTIFICATION_MESSAGE_BOX))
        director->CloseNotificationOfType(qf::app::NOTIFICATION_MESSAGE_BOX);
}

// Sets the next goal's timer a day off and takes away a goal's notice that
// is already queued or shown, and closes the message box on the screen (a
// live event's, which comes when the dev services' events arrive). The game
// thread's to call.
inline void HoldTheTutorialGoals(qf::app::Application& application)
{
    qf::app::AppEngine* engine = application.GetAppEngine();
    const auto save = engine ? std::dynamic_pointer_cast<qf::app::SaveGame>(engine->GetSaveGame()) : nullptr;
    if (save)
        save->GetGoalList().GetMainGoalList().SetNextGoalTimer(24 * 3600 * 1000);
    if (application.GetNotificationDirector())
        application.GetNotificationDirector()->RemoveNotificationsOfType(qf::app::NOTIFICATION_GOAL);
    CloseTheMessageBoxShown(application);
}

} // namespace zt
