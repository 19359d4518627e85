// The settings on a real database file: defaults, the file and the template,
// every setter saving, the player's music, the notifications switch and the
// "What's new" bookkeeping; a missing or damaged file and template, a field
// of another type, and saves that fail at every point.
#include "notifications/ui/AppSettings.h"

#include "FailingFileSystem.h"
#include "TestSupport.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/sound/SoundManager.h"
#include "sound/GameSoundManager.h"
#include "sound/MusicManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace qf::app {
namespace {

using serialization::Database;
using zt::FailingFileSystem;

// Seconds in a day, the unit in which the cases below move the clock so that WholeDaysBetween
// counts whole days.
constexpr int64_t kDay = 86400;
constexpr int64_t kFirstShowing = 1'700'000'000;

// A plain static, because InstallCancelAllAlarms takes a bare function pointer that cannot capture
// the fixture; SetUp puts it back to zero for each test.
int s_Cancels = 0;
void CountCancel()
{
    ++s_Cancels;
}

// Gives each test its own temporary directories, mounted where the settings' fixed paths
// "/var/settings.sb" and "/published/data/settings.sb" lead. The mounts, the clock and the cancel
// hook are process-wide, so SetUp must set them before a test constructs its settings, and
// TearDown undoes them so that nothing leaks into the next test.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Var = zt::MakeTempDir("settings-var");
        m_Published = zt::MakeTempDir("settings-published");
        std::filesystem::create_directories(m_Published + "/data");
        // A private copy of the template, so that a test can remove or damage it without touching
        // the published content.
        std::filesystem::copy_file(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/data/settings.sb", TemplateFile());
        // This file system goes under "/var" alone. The template is read through a plain one, so a
        // provoked failure can only hit the player's file.
        m_Files = std::make_shared<FailingFileSystem>(std::make_shared<PosixFileSystem>());
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(m_Files, m_Var.c_str(), "/var");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), m_Published.c_str(), "/published");
        Time::Get().SetFixedNowUTC(kFirstShowing);
        s_Cancels = 0;
        AppSettings::InstallCancelAllAlarms(&CountCancel);
    }
    void TearDown() override
    {
        AppSettings::InstallCancelAllAlarms(nullptr);
        Time::Get().ClearFixedNowUTC();
        VFS::GetVFS()->Clear();
    }

    std::string SettingsFile() const { return m_Var + "/settings.sb"; }
    std::string TemplateFile() const { return m_Published + "/data/settings.sb"; }
    // The player's file as a database, read past the settings.
    std::unique_ptr<Database> ReadSettingsFile() const
    {
        // Opens the file with a database of its own, so a test sees what reached the disk and not
        // what a settings object still holds in memory. Null stands for a file that is missing or
        // does not load.
        auto database = std::make_unique<Database>(CString("/var/settings.sb"));
        return database->IsValid() ? std::move(database) : nullptr;
    }
    // Writes a file whose root holds the one field given.
    template <class T>
    static void WriteRootWith(const std::string& path, const char* key, const T& value)
    {
        // Only the file name of the path is used, and it is put under "/var/" again. A failed
        // assertion returns from this helper alone; the calling test goes on.
        Database database;
        database.GetRoot().Set(key, value);
        ASSERT_TRUE(database.Save(CString(("/var/" + std::filesystem::path(path).filename().string()).c_str())));
    }

    std::string m_Var;
    std::string m_Published;
    std::shared_ptr<FailingFileSystem> m_Files;
};

TEST_F(AppSettingsTest, AnEmptyRootReadsEveryDefault)
{
    // Neither the file nor the template: the mend's empty root.
    std::filesystem::remove(TemplateFile());
    // With neither file to load, the constructor makes a blank database. Its root has no fields,
    // so each getter falls back to the default written in its own call.
    AppSettings settings;
    EXPECT_EQ(settings.GetMusicVolume(), 1.0f);
    EXPECT_EQ(settings.GetSFXVolume(), 1.0f);
    EXPECT_TRUE(settings.AreNotificationsEnabled());
    EXPECT_TRUE(settings.IsAutoSaveEnabled());
    EXPECT_TRUE(settings.ShouldShowWhatsNew(Symbol("WHATS_NEW_ANY")));
    // The constructor applies the volumes but does not save, so constructing settings must leave
    // no file behind.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing to save before a setter";
}

TEST_F(AppSettingsTest, WithoutFileOrTemplateTheFirstSetterWritesThePlayersFile)
{
    std::filesystem::remove(TemplateFile());
    {
        AppSettings settings;
        settings.SetSFXVolume(0.25f);
    }
    const std::unique_ptr<Database> written = ReadSettingsFile();
    ASSERT_NE(written, nullptr);
    // The stored type matters, because a later Set keeps the type a field already has: a volume
    // first written as an integer would lose its fraction.
    EXPECT_EQ(written->GetRoot().GetFieldType("volume_sfx").m_Type, serialization::TYPE_FLOAT);
    AppSettings reloaded;
    EXPECT_EQ(reloaded.GetSFXVolume(), 0.25f);
    // Only the sound volume was set, so the music field is absent from the new file and reads as
    // its default.
    EXPECT_EQ(reloaded.GetMusicVolume(), 1.0f);
}

TEST_F(AppSettingsTest, EverySetterSavesAndTheFileWinsOverTheTemplate)
{
    {
        // There is no player's file yet, so these settings start from the template. The setters
        // still write to "/var/settings.sb", and the template stays as it was.
        AppSettings settings;
        EXPECT_TRUE(settings.AreNotificationsEnabled()) << "the template's";
        settings.SetMusicVolume(0.5f);
        settings.SetSFXVolume(0.75f);
        settings.SetAutoSaveEnabled(false);
        settings.SetNotificationsEnabled(false);
    }
    const std::unique_ptr<Database> written = ReadSettingsFile();
    ASSERT_NE(written, nullptr);
    struct Field {
        const char* m_Key;
        int m_Type;
    };
    for (const Field& field : { Field { "volume_music", serialization::TYPE_FLOAT },
                                Field { "volume_sfx", serialization::TYPE_FLOAT },
                                Field { "tutorials_enabled", serialization::TYPE_BOOL },
                                Field { "auto_save_enabled", serialization::TYPE_BOOL } })
        EXPECT_EQ(written->GetRoot().GetFieldType(field.m_Key).m_Type, field.m_Type) << field.m_Key;
    // Now both files exist. The values read here differ from the defaults, so they can only come
    // from the player's file being tried first.
    AppSettings reloaded;
    EXPECT_EQ(reloaded.GetMusicVolume(), 0.5f);
    EXPECT_EQ(reloaded.GetSFXVolume(), 0.75f);
    EXPECT_FALSE(reloaded.IsAutoSaveEnabled());
    EXPECT_FALSE(reloaded.AreNotificationsEnabled());
    EXPECT_EQ(sound::MusicManager::GetInstance().GetVolume(), 0.5f) << "applied at construction";
    EXPECT_EQ(sound::GameSoundManager::GetInstance().GetVolume(), 0.75f);
}

TEST_F(AppSettingsTest, SwitchingNotificationsOffCancelsEveryAlarmFirst)
{
    AppSettings settings;
    settings.SetNotificationsEnabled(true);
    // Switching on must leave the scheduled alarms alone; only the switch to off calls the
    // installed function, once per call.
    EXPECT_EQ(s_Cancels, 0);
    settings.SetNotificationsEnabled(false);
    EXPECT_EQ(s_Cancels, 1);
    EXPECT_FALSE(settings.AreNotificationsEnabled());
}

// A desktop machine is one of the two device types that mix the player's
// music with the game's; the phones' rule is driven where the device can be
// chosen before the platform starts.
TEST_F(AppSettingsTest, ThePlayersOwnMusicLeavesOursOnADesktop)
{
    // The value is kMixingDeviceA in the settings. It is asserted rather than expected because the
    // rest depends on it: on a device that does not mix, GetMusicVolume would return 0 while the
    // player's music plays.
    ASSERT_EQ(int32_t(Platform::GetPlatform()->GetPhysicalDeviceType()), 19);
    qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager();
    AppSettings settings;
    settings.SetMusicVolume(0.5f);
    PlatformSettings::Get().StoreMusicPlaybackState(1);
    // The playback state has to be stored before this call, which is where the sound manager looks
    // for the player's music.
    sounds->CheckForUserMusic();
    EXPECT_EQ(settings.GetMusicVolume(), 0.5f);
    // On a mixing device IsUserMusicMuting is false, so the setter skips StopUserMusic and just
    // stores, applies and saves the volume.
    settings.SetMusicVolume(0.6f);
    EXPECT_TRUE(sounds->IsMusicSuspended()) << "the player's music plays on";
    // The sound manager is shared by the whole process, so the player's music is stopped again
    // before the test ends.
    sounds->StopUserMusic();
    EXPECT_EQ(AppSettings().GetMusicVolume(), 0.6f);
}

TEST_F(AppSettingsTest, WhatsNewShowsNewEntriesThenOncePerDayUntilTheSeventhShowing)
{
    const Symbol entry("WHATS_NEW_SPRING");
    struct Case {
        // One case: how often the entry was seen on the first day, how far the clock then moves,
        // and which entry is asked for. The last field is the count stored after one more
        // SeenWhatsNew, which is the larger of the old count and the days passed, plus one. Three
        // days after one showing that is max(1, 3) + 1 = 4; two days after four showings it is
        // max(4, 2) + 1 = 5.
        const char* m_What;
        int64_t m_Day;      // days after the first showing
        int32_t m_Count;    // stored show count
        const char* m_Id;   // asked for
        bool m_Shows;
        int32_t m_CountAfterSeen;
    };
    const Case cases[] = {
        { "a new entry shows and counts from one", 0, 3, "WHATS_NEW_SUMMER", true, 1 },
        { "the same day after one showing", 0, 1, "WHATS_NEW_SPRING", false, 2 },
        { "a day later", 1, 1, "WHATS_NEW_SPRING", true, 2 },
        { "three days later: the days passed count", 3, 1, "WHATS_NEW_SPRING", true, 4 },
        { "fewer days than showings", 2, 4, "WHATS_NEW_SPRING", false, 5 },
        { "the seventh showing's day", 6, 6, "WHATS_NEW_SPRING", true, 7 },
        { "after the seventh showing never", 30, 7, "WHATS_NEW_SPRING", false, 31 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Without this the settings would load the count and start time that the previous case
        // saved.
        std::filesystem::remove(SettingsFile());
        Time::Get().SetFixedNowUTC(kFirstShowing);
        AppSettings settings;
        // The first call stores the id, the start time and a count of 1. The loop starts at 1 for
        // that reason: with the clock standing still no day passes, so each further call adds
        // exactly one, and a count of 3 takes three calls.
        settings.SeenWhatsNew(entry);
        for (int32_t i = 1; i < c.m_Count; ++i)
            settings.SeenWhatsNew(entry);
        // The extra half day checks that days are rounded down: 1.5 days count as 1, and half a
        // day on the first day as 0.
        Time::Get().SetFixedNowUTC(kFirstShowing + c.m_Day * kDay + kDay / 2);
        // Asked before SeenWhatsNew, which changes the count and, for a new entry, the id and
        // start time that the answer depends on.
        EXPECT_EQ(settings.ShouldShowWhatsNew(Symbol(c.m_Id)), c.m_Shows);
        settings.SeenWhatsNew(Symbol(c.m_Id));
        const std::unique_ptr<Database> written = ReadSettingsFile();
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->GetRoot().Get<int32_t>("last_whats_new_show_count", -1), c.m_CountAfterSeen);
        EXPECT_EQ(Symbol(written->GetRoot().GetSymbol("last_whats_new_id")), Symbol(c.m_Id));
    }
}

TEST_F(AppSettingsTest, ASkippedEntryWaitsFiveDaysFromTheLastFirstShowingAndNeverWithoutOne)
{
    const Symbol entry("WHATS_NEW_SPRING");
    {
        AppSettings settings;
        settings.SkipWhatsNew(entry);
        // Skipping stores the id and a count of 5 but no start time. Without one
        // ShouldShowWhatsNew cannot count days and answers false, however far the clock moves.
        EXPECT_FALSE(settings.ShouldShowWhatsNew(entry)) << "no start time stored";
        Time::Get().SetFixedNowUTC(kFirstShowing + 100 * kDay);
        EXPECT_FALSE(settings.ShouldShowWhatsNew(entry));
    }
    std::filesystem::remove(SettingsFile());
    Time::Get().SetFixedNowUTC(kFirstShowing);
    AppSettings settings;
    settings.SeenWhatsNew(Symbol("WHATS_NEW_WINTER"));
    // The skip replaces the id and the count but leaves the start time of the entry seen before
    // it, so the days are counted from that older showing. A count of 5 is still within the limit
    // of 6, so the entry is offered once 5 days have passed: 4 >= 5 fails, 5 >= 5 holds.
    settings.SkipWhatsNew(entry);
    const std::unique_ptr<Database> written = ReadSettingsFile();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetRoot().Get<int32_t>("last_whats_new_show_count", -1), WHATS_NEW_MAX_SHOW_COUNT);
    Time::Get().SetFixedNowUTC(kFirstShowing + 4 * kDay);
    EXPECT_FALSE(settings.ShouldShowWhatsNew(entry));
    Time::Get().SetFixedNowUTC(kFirstShowing + 5 * kDay);
    EXPECT_TRUE(settings.ShouldShowWhatsNew(entry));
}

TEST_F(AppSettingsTest, AStartTimeTooFarAwayCountsAsTheFarthestDay)
{
    struct Case {
        int64_t m_Start;
        bool m_Shows;
        int32_t m_CountAfterSeen;
    };
    // For INT64_MIN the subtraction overflows and the difference becomes INT64_MAX seconds: far
    // more days than the count of 1, so the entry shows, and the new count is cut to INT32_MAX.
    // For INT64_MAX the difference fits but is hugely negative, so the entry does not show, and
    // the count goes from max(1, negative) = 1 to 2.
    for (const Case& c : { Case { INT64_MIN, true, INT32_MAX }, Case { INT64_MAX, false, 2 } }) {
        SCOPED_TRACE(c.m_Start);
        {
            // Written directly, since SeenWhatsNew can store no start time but the clock's present
            // one.
            Database database;
            serialization::Object root = database.GetRoot();
            root.Set("last_whats_new_id", qf::Symbol("WHATS_NEW_SPRING"));
            root.Set("last_whats_new_show_count", int32_t(1));
            root.Set("last_whats_new_start_time", c.m_Start);
            ASSERT_TRUE(database.Save(CString("/var/settings.sb")));
        }
        AppSettings settings;
        EXPECT_EQ(settings.ShouldShowWhatsNew(Symbol("WHATS_NEW_SPRING")), c.m_Shows);
        settings.SeenWhatsNew(Symbol("WHATS_NEW_SPRING"));
        const std::unique_ptr<Database> written = ReadSettingsFile();
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->GetRoot().Get<int32_t>("last_whats_new_show_count", -1), c.m_CountAfterSeen);
    }
}

TEST_F(AppSettingsTest, ADamagedFileFallsBackToTheTemplateAndADamagedTemplateToDefaults)
{
    struct Case {
        const char* m_What;
        std::string m_File;
        std::string m_Template; // empty: the shipped template
        float m_Music;
    };
    // Read before the loop overwrites the template, so that each case can put the shipped bytes
    // back.
    const std::string shipped = zt::ReadFile(TemplateFile());
    std::string cut = shipped.substr(0, shipped.size() / 2);
    std::string flipped = shipped;
    // XOR with a value other than zero is certain to change the byte, whatever the template holds
    // there.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    // The first four cases end at the template and the last at the empty root. The plain text
    // names a volume of 0.2, so reading 1.0 also shows that nothing was taken from it.
    const Case cases[] = {
        { "an empty file", "", "", 1.0f },
        { "a file cut short", cut, "", 1.0f },
        { "a flipped byte", flipped, "", 1.0f },
        { "not a database", "volume_music=0.2\n", "", 1.0f },
        { "both damaged", cut, "garbage", 1.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ASSERT_TRUE(zt::WriteFile(SettingsFile(), c.m_File));
        // An empty string means different things in the two fields: for the player's file it
        // writes an empty file, for the template it stands for the shipped one.
        ASSERT_TRUE(zt::WriteFile(TemplateFile(), c.m_Template.empty() ? shipped : c.m_Template));
        AppSettings settings;
        EXPECT_EQ(settings.GetMusicVolume(), c.m_Music);
        EXPECT_TRUE(settings.AreNotificationsEnabled());
        settings.SetSFXVolume(0.5f);
        AppSettings reloaded;
        EXPECT_EQ(reloaded.GetSFXVolume(), 0.5f) << "a setter writes a sound file again";
    }
}

TEST_F(AppSettingsTest, AFieldOfAnotherTypeReadsConvertedOrAsItsDefault)
{
    struct Case {
        const char* m_What;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*m_Write)();
        float m_Music;
        bool m_Notifications;
        float m_MusicAfterSet; // after SetMusicVolume(0.5)
    };
    // In the cases that write only the switch, the volume field is absent: it reads as 1.0, and
    // the setter then creates it as a float that keeps 0.5. In the first case the field stays an
    // integer, so 0.5 is stored as 0 and reads back as 0.0.
    const Case cases[] = {
        // The stored type is kept: an integer volume takes the half as 0.
        { "an integer volume converts", [] { WriteRootWith("/var/settings.sb", "volume_music", int32_t(1)); }, 1.0f,
          true, 0.0f },
        // A text that is no number reads as the default and takes the volume as its text.
        { "a text volume is the default", [] { WriteRootWith("/var/settings.sb", "volume_music", "loud"); }, 1.0f,
          true, 0.5f },
        // An object cannot hold a volume: the field becomes a float.
        { "an object volume is the default",
          [] {
              Database database;
              database.GetRoot().Set("volume_music", database.CreateObject());
              ASSERT_TRUE(database.Save(CString("/var/settings.sb")));
          },
          1.0f, true, 0.5f },
        { "an integer switch converts", [] { WriteRootWith("/var/settings.sb", "tutorials_enabled", int32_t(0)); },
          1.0f, false, 0.5f },
        { "a float switch converts", [] { WriteRootWith("/var/settings.sb", "tutorials_enabled", 1.0f); }, 1.0f,
          true, 0.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        c.m_Write();
        AppSettings settings;
        EXPECT_EQ(settings.GetMusicVolume(), c.m_Music);
        EXPECT_EQ(settings.AreNotificationsEnabled(), c.m_Notifications);
        settings.SetMusicVolume(0.5f);
        EXPECT_EQ(settings.GetMusicVolume(), c.m_MusicAfterSet);
        EXPECT_EQ(AppSettings().GetMusicVolume(), c.m_MusicAfterSet) << "as saved";
    }
}

TEST_F(AppSettingsTest, ASaveThatFailsAtAnyPointKeepsTheOldFile)
{
    {
        AppSettings settings;
        settings.SetMusicVolume(0.5f);
    }
    const std::string before = zt::ReadFile(SettingsFile());
    ASSERT_FALSE(before.empty());
    // Lets the first file call of a save fail, then the second, and so on. The loop ends at the
    // first number beyond the calls a save makes, when nothing fails and the new file must be in
    // place.
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        // Constructed before the failure is armed, so the calls that load the file are not counted
        // and the failure falls within the save.
        AppSettings settings;
        m_Files->FailAnyCall(nth);
        settings.SetMusicVolume(0.25f);
        // Must be read before Reset, which readies the file system for the checks and the next
        // round.
        const bool failed = m_Files->HasFailed();
        m_Files->Reset();
        if (!failed) {
            AppSettings reloaded;
            EXPECT_EQ(reloaded.GetMusicVolume(), 0.25f) << "every step passed: the new file";
            break;
        }
        EXPECT_EQ(zt::ReadFile(SettingsFile()), before);
        for (const auto& entry : std::filesystem::directory_iterator(m_Var))
            EXPECT_EQ(entry.path().filename(), "settings.sb") << "no temporary left behind";
        // The setter changes the database in memory before it saves, so a failed save loses the
        // value only for the next start.
        EXPECT_EQ(settings.GetMusicVolume(), 0.25f) << "the value stays for this run";
        // Keeps the loop from running forever should a failure be reported in every round.
        ASSERT_LT(nth, 100);
    }
}

} // namespace
} // namespace qf::app
