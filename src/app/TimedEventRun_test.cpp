// The live events in a game run in this process against the dev services,
// whose clock stands inside the shipped winter event: the event's triggers and
// its unconditional alarm reach the save once the player has its level, and a
// newer copy of the events' database that the services start to offer while
// the game runs is downloaded and applied at the next resume's time request,
// without a restart.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "game/Alarm.h"
#include "game/Time.h"
#include "goals/live/TimedEventData.h"
#include "qf/PlatformSettings.h"
#include "savegame/SaveGame.h"
#include "symbols/DataUpdater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using qf::app::Application;
using qf::app::SaveGame;
using qf::app::Symbol;
using zt::GameSceneRunFramesUntil;

// 2026-12-15 12:00 UTC: inside the winter event in every time zone, before
// its last days and their alarm.
constexpr int64_t kTimedEventRunBackEndSeconds = 1'797'336'000;

bool TimedEventRunHasTrigger(const SaveGame& save, const char* key)
{
    const Symbol wanted(key);
    for (const qf::app::ISaveGame::TriggerData& trigger : save.GetAllTriggers())
        if (trigger.m_Key == wanted)
            return true;
    return false;
}

int32_t TimedEventRunSavedVersion(SaveGame& save)
{
    return save.GetRoot().GetObject("timed_events_versions").Get<int32_t>("version", -1);
}

// Suspends and resumes the application; with `clockMoved` the device's clock
// is an hour ahead of the time that really passed, which makes the resume ask
// the back-end for the time again (and run the content update with it).
void TimedEventRunSuspendAndResume(Application& application, bool clockMoved)
{
    qf::app::Time& time = qf::app::Time::m_Time;
    time.SetFixedMonotonicSeconds(1'000'000);
    application.OnDeactivate();
    if (clockMoved)
        time.SetFixedMonotonicSeconds(1'000'000 - 3600);
    application.OnActivate();
    time.ClearFixedMonotonic();
}

TEST(TimedEventRun, WritesTheEventsTriggersAndAlarmAndAppliesANewerDatabaseServedWhileRunning)
{
    zt::RunInChildProcess([] {
        // The services answer the time only, until the newer copy is written
        // into their answers below.
        const std::filesystem::path answers = zt::MakeTempDir("timed-event-answers");
        const std::filesystem::path built = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path() / "server";
        std::filesystem::create_directories(answers / "rux");
        std::filesystem::copy_file(built / "rux" / "time.xml", answers / "rux" / "time.xml");
        const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        zt::DevServicesProcess services(
            ZDEVSERVICES_BINARY,
            { "--answers", answers.string(), "--time-offset-ms",
              std::to_string(kTimedEventRunBackEndSeconds * 1000 - nowMs) });
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        qf::PlatformSettings::Get().m_Root = zt::MakeTempDir("timed-event-run").c_str();
        // The content update fetches from the services' asset host, as the
        // runner script sets it.
        qf::PlatformSettings::Get().m_PropertyOverrides.push_back(
            { "GameAssetBaseURL", (services.GetBaseURL() + "/assets/").c_str() });
        zt::GameSceneRunUseServices(services);
        Application application;
        ASSERT_NE(zt::GameSceneRunBootToPlaying(application), nullptr) << "the game scene never played";
        const auto save = std::dynamic_pointer_cast<SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);
        ASSERT_LE(std::abs(qf::app::Time::m_Time.NowUTC() - kTimedEventRunBackEndSeconds), 120);

        // The shipped copy was processed at the scene's load; its event waits
        // for level 3.
        EXPECT_EQ(TimedEventRunSavedVersion(*save), 1);
        if (save->GetMetascoreLevel() < 3) {
            EXPECT_FALSE(TimedEventRunHasTrigger(*save, "EVENT_WINTER"));
            save->SetMetascoreLevel(3);
        }
        TimedEventRunSuspendAndResume(application, false);
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [&] { return TimedEventRunHasTrigger(*save, "EVENT_WINTER"); }))
            << "the event's triggers were never written";
        for (const char* trigger : { "EVENT_WINTER_UNLOCKED", "EVENT_WINTER_INTRO", "EVENT_WINTER_REWARDS",
                                     "EVENT_WINTER_LAST_DAYS", "EVENT_WINTER_AFTERGLOW" })
            EXPECT_TRUE(TimedEventRunHasTrigger(*save, trigger)) << trigger;
        EXPECT_FALSE(TimedEventRunHasTrigger(*save, "EVENT_WINTER_MARKET"));
        qf::app::Alarm::AlarmData alarm;
        ASSERT_TRUE(save->GetAlarm("ALARM_EVENT_WINTER_LAST_DAYS", alarm)) << "the unconditional alarm is missing";
        EXPECT_EQ(alarm.m_Type, Symbol("ALARM_EVENT"));
        EXPECT_EQ(alarm.m_SceneId, Symbol("TOWN"));
        // The conditional alarm waits for its condition.
        EXPECT_FALSE(save->GetAlarm("ALARM_EVENT_WINTER_FISH", alarm));

        // The services now offer the newer copy: a second event, and the
        // afterglow trigger withdrawn.
        std::filesystem::copy(built / "assets", answers / "assets", std::filesystem::copy_options::recursive);
        TimedEventRunSuspendAndResume(application, true);
        ASSERT_TRUE(qf::app::Time::m_Time.IsWaitingForServer()) << "the resume asked for no time";
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [&] {
            return TimedEventRunHasTrigger(*save, "EVENT_WINTER_MARKET_OPEN");
        })) << "the newer copy was never applied";
        EXPECT_TRUE(TimedEventRunHasTrigger(*save, "EVENT_WINTER_MARKET"));
        EXPECT_FALSE(TimedEventRunHasTrigger(*save, "EVENT_WINTER_AFTERGLOW"));
        EXPECT_TRUE(TimedEventRunHasTrigger(*save, "EVENT_WINTER_LAST_DAYS"));
        EXPECT_TRUE(save->GetAlarm("ALARM_EVENT_WINTER_LAST_DAYS", alarm));
        EXPECT_EQ(TimedEventRunSavedVersion(*save), 2);
        EXPECT_EQ(qf::app::DataUpdater::GetLatestVersionsFor("timed_events").m_Version, 2);
        EXPECT_EQ(qf::app::TimedEventData::Get()->GetDatabase().GetRoot().Get<int32_t>("version", -1), 2);
    });
}

} // namespace
