// Test support for the live events: the "timed-event-1" set loaded into live
// events that record what they would show, a new game from the published
// template over a fixed clock in a time zone the test names, and an
// application that records the alarms asked of it.
#pragma once

#include "goals/live/TimedEventData.h"

#include "VNStdC/DateTime.h"
#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/SaveGame.h"
#include "zorb/LogTelemetry.h"

#include "TestAppEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace qf::app::test {

// The alarms as "id message scene seconds" lines, and the transactions begun.
class RecordingAlarmApplication final : public IGameApplication {
public:
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    std::shared_ptr<void> BeginAlarmTransaction() override
    {
        ++m_Transactions;
        return std::make_shared<int>(0);
    }
    void CreateEventAlarm(const CString& id, const Symbol& messageId, const Symbol& sceneId, int seconds) override
    {
        m_Alarms.push_back(std::string(id.c_str()) + " " + messageId.c_str() + " " + sceneId.c_str() + " " +
                           std::to_string(seconds));
    }
    void CancelAlarm(const CString& id) override { m_Alarms.push_back(std::string("cancel ") + id.c_str()); }

    std::vector<std::string> m_Alarms;
    int m_Transactions = 0;
};

// The live events with the notification work's steps recorded.
class RecordingEvents final : public TimedEventData {
public:
    RecordingEvents() { Install(this); }
    ~RecordingEvents() override
    {
        if (Get() == this)
            Install(nullptr);
    }
    std::shared_ptr<NotificationWidget> DisplayNotification(const OverridableObject& definition) override
    {
        m_Shown.push_back(std::string(GetStructName(definition.GetBase())) + " " +
                          definition.GetSymbol("title").c_str());
        return nullptr;
    }
    void CustomizeNode(LayoutWidget* widget, const OverridableObject& definition) override
    {
        m_Customized.push_back(std::string(GetStructName(definition.GetBase())) + " " +
                               definition.GetObject("event_timer").GetSymbol("eventid").c_str());
        m_CustomizedWidget = widget;
    }

    std::vector<std::string> m_Shown;
    std::vector<std::string> m_Customized;
    LayoutWidget* m_CustomizedWidget = nullptr;
};

class TimedEventTest : public testing::Test {
protected:
    // The device's zone for the test: before anything reads the clock.
    virtual const char* Zone() const { return "UTC0"; }

    void SetUp() override
    {
        const char* previous = std::getenv("TZ");
        m_PreviousZone = previous ? previous : "";
        m_HadZone = previous != nullptr;
        setenv("TZ", Zone(), 1);
        tzset();

        m_Root = zt::MakeTempDir("timed-events");
        std::filesystem::create_directories(m_Root + "/tmp");
        VFS* vfs = VFS::GetVFS();
        vfs->Clear();
        auto posix = std::make_shared<PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, CString((std::string(ZT_FIXTURES_DIR) + "/timed-event-1").c_str()), "/fixture");
        vfs->Mount(posix, CString((m_Root + "/tmp").c_str()), "/tmp");
        SetLocalNow(2027, 12, 10, 12, 0);
        RegisterApplication(&m_Application);
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->SetMetascoreLevel(8);
        m_Save->AddTrigger(ISaveGame::TriggerData(Symbol("OLD_TRIGGER"), Symbol(), ISaveGame::TriggerData::kLasting,
                                                  0, -1));
        m_Engine.SetSaveGame(m_Save);
        Triggers::Get().ReloadTriggers();
    }

    void TearDown() override
    {
        zorb::InstallTelemetrySink(nullptr);
        DeregisterApplication(&m_Application);
        m_Engine.SetSaveGame(nullptr);
        Time::Get().SetWaitingForServer(false);
        Time::Get().ClearFixedNowUTC();
        VFS::GetVFS()->Clear();
        if (m_HadZone)
            setenv("TZ", m_PreviousZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Loading the set processes it, as a content update does.
    void LoadFixture() { ASSERT_TRUE(m_Events.GetDatabase().Reload("/fixture/data/timed_events.sb")); }

    // UTC seconds of a local reading in the test's zone.
    static int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0)
    {
        VN::StdC::DateTime local(0);
        local.Set(uint32_t(year), uint32_t(month), uint32_t(day), uint32_t(hour), uint32_t(minute), 0);
        return local.GetSeconds() - Time::GetTzOffset();
    }
    void SetLocalNow(int year, int month, int day, int hour, int minute)
    {
        m_Now = Utc(year, month, day, hour, minute);
        Time::Get().SetFixedNowUTC(m_Now);
    }

    // The save's record of `key`; an empty key when there is none.
    ISaveGame::TriggerData Saved(const char* key) const { return m_Save->GetTrigger(Symbol(key)); }
    bool IsActive(const char* key) { return Triggers::Get().IsActive(Symbol(key), Triggers::s_empty); }

    std::string m_Root;
    std::string m_PreviousZone;
    bool m_HadZone = false;
    int64_t m_Now = 0;
    RecordingAlarmApplication m_Application;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    RecordingEvents m_Events;
};

} // namespace qf::app::test
