// Tests of the save game's telemetry: every event of every operation, with its
// key types and values in order, as the platform SDK's call records them, and
// the level-up report's bookkeeping.
#include "savegame/SaveGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "RecordingTelemetry.h"
#include "savegame/SaveGameTestSupport.h"
#include "data/SponsorshipData.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "qf/String.h"
#include "store/CurrencyValue.h"
#include "symbols/UpdatableDatabase.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qf::zorb {

// Failures show the event rather than its bytes.
inline void PrintTo(const TelemetryEvent& event, std::ostream* out)
{
    *out << "{" << event.m_EventType << ", " << event.m_KeyType1 << ", \"" << StringToCString(event.m_Value1.c_str())
         << "\", " << event.m_KeyType2 << ", \"" << StringToCString(event.m_Value2.c_str()) << "\"}";
}

} // namespace qf::zorb

namespace qf::app {
namespace {

using Events = std::vector<zorb::TelemetryEvent>;

// The two times lie 10,000 apart, which is the interval "10000" expected of the level-up case.
constexpr int64_t kTelemetryTestNow = 1'600'000'000;
constexpr int64_t kTelemetryTestLastLevelUp = 1'599'990'000;

// Counts the restarts of the play-time measure while it is registered.
class TelemetryTestApplication final : public IGameApplication {
public:
    // Registration lasts exactly as long as the object, so a test picks by scope when the level-up
    // report finds an application. No other test here sees the counter's object.
    TelemetryTestApplication() { RegisterApplication(this); }
    ~TelemetryTestApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    void ResetMetascoreGameplayStartTime() override { ++m_Restarts; }

    int m_Restarts = 0;
};

// Builds one game with known values, one sponsored and one plain object type, and a fixed clock.
// The reports are reached through SaveGame, its GetTelemetry() and its GetProgress(), and the
// recorder collects what they send.
class SaveGameTelemetry : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        // Has to come first: it makes the root folder and mounts "/tmp", which the type database
        // below is written to and read from.
        test::SaveGameTest::SetUp();
        // With a fixed clock the interval of a level-up is an exact number that the tests can
        // compare.
        Time::m_Time.SetFixedNowUTC(kTelemetryTestNow);

        // A sponsor with a code (the published table's) and types with and
        // without one.
        m_Sponsors.LoadSponsorshipData();
        // The telemetry looks the table up through this global pointer. The earlier value is kept
        // so that TearDown can put it back.
        m_PreviousSponsors = SponsorshipData::m_Instance;
        SponsorshipData::m_Instance = &m_Sponsors;
        test::ObjectsDatabaseBuilder types;
        // The sponsor is stored under "extra" because that is where the report by object type
        // looks for it.
        types.AddType("OBJECT_CAR_TEST_SPONSORED").GetOrCreateObject("extra").Set("sponsor", Symbol("SPONSOR_TOYOTA"));
        types.AddType("OBJECT_CAR_TEST_PLAIN");
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/telemetry_types.sb", types.Image()));
        // Taken before the new factory is made, so that TearDown restores the state from before
        // this test.
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        // The same file as written above, now named by its mounted path.
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload(CString("/tmp/telemetry_types.sb")));

        m_Game = std::make_unique<SaveGame>();
        ASSERT_TRUE(m_Game->IsLoaded());
        // The values all differ, so an event that reports the wrong one, or two in swapped places,
        // fails its comparison.
        m_Game->SetMetascoreLevel(7);
        m_Game->SetMoney(1234);
        m_Game->SetLifestylePoints(56);
        // The adjuster takes a difference, so 89 less the current XP brings the total to 89
        // whatever a new game starts with.
        m_Game->AdjustMetascoreXPNoTelemetry(89 - m_Game->GetMetascoreXP());
        m_Game->SetTownmapValue(4321);
        serialization::Object metascore = m_Game->GetRoot().GetOrCreateObject("metascore");
        metascore.Set<int64_t>("last_levelup", kTelemetryTestLastLevelUp);
        metascore.Set<int64_t>("gametime_this_level", 77);
        // Drops whatever the steps above may have sent, so that a test starts with an empty
        // record.
        m_Telemetry.Clear();
    }

    void TearDown() override
    {
        // The game goes first, while the factory and the sponsor table it can reach still exist.
        // The global pointers follow, since `m_Sponsors` ends with this fixture and must not stay
        // reachable through them. The base class comes last, because it clears the mounts.
        m_Game.reset();
        m_Objects.reset();
        ObjectFactory::m_Instance = m_PreviousObjects;
        SponsorshipData::m_Instance = m_PreviousSponsors;
        Time::m_Time.ClearFixedNowUTC();
        test::SaveGameTest::TearDown();
    }

    zorb::RecordingTelemetry m_Telemetry;
    std::unique_ptr<SaveGame> m_Game;
    SponsorshipData m_Sponsors;
    SponsorshipData* m_PreviousSponsors = nullptr;
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
};

// Runs a table of calls against the same game and compares the complete list of events for each. A
// new event or a changed order in the telemetry needs its row here changed too.
TEST_F(SaveGameTelemetry, EveryOperationSendsItsEventsInOrder)
{
    // The start-up case expects this total. Checking it first tells a wrong set-up apart from a
    // wrong report.
    ASSERT_EQ(m_Game->GetMetascoreXP(), 89) << "without a curve XP only accumulates";
    // Read from the game instead of written as a number, so the start-up case checks that the
    // count is passed on, not what it is.
    const std::wstring zebs = std::to_wstring(m_Game->GetTownmapZebCount());
    // The call receives the whole game, so a row can go through the game's own forwarding methods,
    // through GetTelemetry() or through GetProgress().
    struct Case {
        const char* m_Name;
        std::function<void(SaveGame&)> m_Call;
        Events m_Expected;
    };
    // The rows for 0 and 1 lifestyle points mark the border between spending and gaining. For the
    // other two currencies 0 sends nothing. The XP rows go through AdjustMetascoreXP, which has to
    // hold back 0 and losses, as the report itself does not. The career rows of 20 and 21
    // characters stand on both sides of the cut.
    const Case cases[] = {
        { "start-up", [](SaveGame& g) { g.LogStartupTelemetry(); },
          { { 40022, 14, L"56", 14, L"1234" },
            { 70010, 14, L"89", 21, L"007" },
            { 1466, 14, L"4321", 0, L"" },
            { 1782, 15, L"0", 15, zebs } } },
        { "Zebcoins gained", [](SaveGame& g) { g.LogZebcoinsTelemetry(250, L"src"); },
          { { 40011, 14, L"250", 15, L"src" } } },
        { "Zebcoins spent", [](SaveGame& g) { g.LogZebcoinsTelemetry(-30, L"src"); },
          { { 40020, 14, L"-30", 15, L"src" }, { 40021, 15, L"src", 21, L"007" } } },
        { "no Zebcoins", [](SaveGame& g) { g.LogZebcoinsTelemetry(0, L"src"); }, {} },
        { "lifestyle points gained", [](SaveGame& g) { g.LogLifestylePointsTelemetry(1, L"src"); },
          { { 40012, 14, L"1", 15, L"src" } } },
        { "no lifestyle points", [](SaveGame& g) { g.LogLifestylePointsTelemetry(0, L"src"); },
          { { 40018, 14, L"0", 15, L"src" }, { 40019, 15, L"src", 21, L"007" } } },
        { "lifestyle points spent", [](SaveGame& g) { g.LogLifestylePointsTelemetry(-4, L"src"); },
          { { 40018, 14, L"-4", 15, L"src" }, { 40019, 15, L"src", 21, L"007" } } },
        { "third currency gained", [](SaveGame& g) { g.GetTelemetry().LogCurrency3Telemetry(3, L"src"); },
          { { 2095, 14, L"3", 15, L"src" } } },
        { "third currency spent", [](SaveGame& g) { g.GetTelemetry().LogCurrency3Telemetry(-3, L"src"); },
          { { 2096, 14, L"-3", 15, L"src" } } },
        { "no third currency", [](SaveGame& g) { g.GetTelemetry().LogCurrency3Telemetry(0, L"src"); }, {} },
        { "XP gained", [](SaveGame& g) { g.GetProgress().AdjustMetascoreXP(10, L"src"); },
          { { 70008, 14, L"10", 15, L"src" }, { 70009, 15, L"src", 21, L"007" } } },
        { "no XP", [](SaveGame& g) { g.GetProgress().AdjustMetascoreXP(0, L"src"); }, {} },
        { "XP lost", [](SaveGame& g) { g.GetProgress().AdjustMetascoreXP(-5, L"src"); }, {} },
        { "level-up", [](SaveGame& g) { g.GetTelemetry().LogMetascoreLevelUpTelemetry(); },
          { { 70005, 7, L"10000", 21, L"007" },
            { 70006, 7, L"77", 21, L"007" },
            { 40028, 14, L"1234", 21, L"007" },
            { 40029, 14, L"56", 21, L"007" } } },
        // 15 + 1 + 1 + 1 + 11 characters: the start of the career is cut off.
        { "long career text", [](SaveGame& g) { g.GetTelemetry().LogCareerChangeTelemetry(L"CAREER_FIREMAN1", 3, L"Q0123456789"); },
          { { 70007, 15, L"REMAN1_3:Q0123456789", 21, L"007" } } },
        { "career text of 20", [](SaveGame& g) { g.GetTelemetry().LogCareerChangeTelemetry(L"CAREER_FIREMAN", 3, L"Q12"); },
          { { 70007, 15, L"CAREER_FIREMAN_3:Q12", 21, L"007" } } },
        { "career text of 21", [](SaveGame& g) { g.GetTelemetry().LogCareerChangeTelemetry(L"CAREER_FIREMAN", 3, L"Q123"); },
          { { 70007, 15, L"AREER_FIREMAN_3:Q123", 21, L"007" } } },
        { "career level-up", [](SaveGame& g) { g.GetTelemetry().LogCareerLevelUpTelemetry(L"CAREER_ART", 12); },
          { { 70007, 15, L"CAREER_ART_12", 21, L"007" } } },
        { "sponsor with a code",
          [](SaveGame& g) { g.GetTelemetry().LogSponsorshipTelemetry(Symbol("SPONSOR_TOYOTA"), 15, L"Purchase", 0, L""); },
          { { 101, 15, L"Purchase", 0, L"" } } },
        { "sponsor without a code",
          [](SaveGame& g) { g.GetTelemetry().LogSponsorshipTelemetry(Symbol("SPONSOR_TEST_NONE"), 15, L"Purchase", 0, L""); }, {} },
        { "sponsored type",
          [](SaveGame& g) {
              g.GetTelemetry().LogSponsorshipTelemetry(L"Purchased Item",
                                        ObjectFactory::GetInstance()->GetObjectType(Symbol("OBJECT_CAR_TEST_SPONSORED")));
          },
          { { 101, 15, L"Purchased Item", 15, L"OBJECT_CAR_TEST_SPONSORED" } } },
        { "type without a sponsor",
          [](SaveGame& g) {
              g.GetTelemetry().LogSponsorshipTelemetry(L"Sold Item",
                                        ObjectFactory::GetInstance()->GetObjectType(Symbol("OBJECT_CAR_TEST_PLAIN")));
          },
          {} },
        { "no type", [](SaveGame& g) { g.GetTelemetry().LogSponsorshipTelemetry(L"Sold Item", nullptr); }, {} },
        { "sponsored action",
          [](SaveGame& g) {
              g.GetTelemetry().LogSponsorshipActionTelemetry(Symbol("ACTION_TEST_ADMIRE"), Symbol("OBJECT_CAR_TEST_SPONSORED"));
          },
          { { 101, 15, L"ACTION_TEST_ADMIRE", 15, L"OBJECT_CAR_TEST_SPONSORED" } } },
        { "action on an unknown type",
          [](SaveGame& g) { g.GetTelemetry().LogSponsorshipActionTelemetry(Symbol("ACTION_TEST_ADMIRE"), Symbol("OBJECT_TEST_NONE")); },
          {} },
    };
    for (const Case& c : cases) {
        // Each case on the same values: a level-up restarts its times.
        serialization::Object metascore = m_Game->GetRoot().GetObject("metascore");
        metascore.Set<int64_t>("last_levelup", kTelemetryTestLastLevelUp);
        metascore.Set<int64_t>("gametime_this_level", 77);
        m_Telemetry.Clear();
        c.m_Call(*m_Game);
        // Compares whole lists, so an extra, missing or reordered event fails as well as a wrong
        // value. An empty list demands that nothing was sent.
        EXPECT_EQ(m_Telemetry.Get(), c.m_Expected) << c.m_Name;
    }
}

// Checks that the adjusters pass amount and source on to the right report. The balances are not
// reset between rows, which does no harm: the expected events hold the change and the level, never
// the balance.
TEST_F(SaveGameTelemetry, AdjustersReportThroughTheirTelemetry)
{
    struct Case {
        const char* m_Name;
        std::function<void(SaveGame&)> m_Call;
        Events m_Expected;
    };
    // A price reports its Zebcoins before its lifestyle points. Its third part, -9 in the first
    // price, is expected to bring no event, and a part of 0 brings none either. The row for 0
    // lifestyle points shows the adjuster holding back what the direct report would send as
    // spending.
    const Case cases[] = {
        { "money", [](SaveGame& g) { g.GetProgress().AdjustMoney(-30, L"shop"); },
          { { 40020, 14, L"-30", 15, L"shop" }, { 40021, 15, L"shop", 21, L"007" } } },
        { "no money", [](SaveGame& g) { g.GetProgress().AdjustMoney(0, L"shop"); }, {} },
        { "lifestyle points", [](SaveGame& g) { g.AdjustLifestylePoints(4, L"goal"); },
          { { 40012, 14, L"4", 15, L"goal" } } },
        { "no lifestyle points", [](SaveGame& g) { g.AdjustLifestylePoints(0, L"goal"); }, {} },
        { "third currency", [](SaveGame& g) { g.GetProgress().AdjustCurrency3(-2, L"gift"); }, { { 2096, 14, L"-2", 15, L"gift" } } },
        { "no third currency", [](SaveGame& g) { g.GetProgress().AdjustCurrency3(0, L"gift"); }, {} },
        { "a price", [](SaveGame& g) { g.GetProgress().AdjustCurrency(CurrencyValue { -30, -5, -9 }, L"buy"); },
          { { 40020, 14, L"-30", 15, L"buy" },
            { 40021, 15, L"buy", 21, L"007" },
            { 40018, 14, L"-5", 15, L"buy" },
            { 40019, 15, L"buy", 21, L"007" } } },
        { "a Zebcoin price", [](SaveGame& g) { g.GetProgress().AdjustCurrency(CurrencyValue { 30, 0, 0 }, L"sell"); },
          { { 40011, 14, L"30", 15, L"sell" } } },
        { "no telemetry", [](SaveGame& g) { g.GetProgress().AdjustCurrencyNoTelemetry(CurrencyValue { 30, 5, 0 }); }, {} },
    };
    for (const Case& c : cases) {
        m_Telemetry.Clear();
        c.m_Call(*m_Game);
        EXPECT_EQ(m_Telemetry.Get(), c.m_Expected) << c.m_Name;
    }
}

TEST_F(SaveGameTelemetry, LevelUpRestartsTheLevelsTimesAndThePlayTimeMeasure)
{
    // Stays registered to the end of the test, so the level-ups in the loop below count as
    // restarts too. The count is therefore checked before them.
    TelemetryTestApplication application;
    // A level other than the one from SetUp shows that the report reads the level when it is
    // called.
    m_Game->SetMetascoreLevel(5);
    m_Game->GetTelemetry().LogMetascoreLevelUpTelemetry();
    const Events events = m_Telemetry.Get();
    ASSERT_EQ(events.size(), 4u);
    // All four events carry the level as their second value.
    for (const zorb::TelemetryEvent& event : events)
        EXPECT_EQ(event.m_Value2, L"005");
    const serialization::Object metascore = m_Game->GetRoot().GetObject("metascore");
    EXPECT_EQ(metascore.Get<int64_t>("last_levelup", 0), kTelemetryTestNow);
    // The default of -1 makes a missing field fail here; a default of 0 would look like a
    // restarted time.
    EXPECT_EQ(metascore.Get<int64_t>("gametime_this_level", -1), 0);
    EXPECT_EQ(metascore.GetFieldType("last_levelup").m_Type, serialization::TYPE_INT64);
    EXPECT_EQ(metascore.GetFieldType("gametime_this_level").m_Type, serialization::TYPE_INT64);
    EXPECT_EQ(application.m_Restarts, 1);

    // The first level-up of a save reports the whole of now, and only the
    // low 32 bits of a larger interval.
    struct Case {
        int64_t m_Now;
        int64_t m_LastLevelUp;
        const wchar_t* m_Sent;
    };
    // The second row's interval is 4294967301, of which the low 32 bits are 5. In the third, 10 -
    // 20 is -10, which wraps to 4294967286. The last difference does not fit a signed 64-bit
    // integer; taken unsigned it has every bit set, so its low half is 4294967295.
    const Case cases[] = {
        { kTelemetryTestNow, 0, L"1600000000" },
        { (int64_t(1) << 32) + 5, 0, L"5" },
        { 10, 20, L"4294967286" },
        { INT64_MAX, INT64_MIN, L"4294967295" },
    };
    for (const Case& c : cases) {
        Time::m_Time.SetFixedNowUTC(c.m_Now);
        // Needed in each round, because the report before it has just stored its own time in this
        // field.
        m_Game->GetRoot().GetObject("metascore").Set<int64_t>("last_levelup", c.m_LastLevelUp);
        m_Telemetry.Clear();
        m_Game->GetTelemetry().LogMetascoreLevelUpTelemetry();
        // Stops the test before the index below would read from an empty list. The first event is
        // the one with the interval.
        ASSERT_FALSE(m_Telemetry.Get().empty());
        EXPECT_EQ(m_Telemetry.Get()[0].m_Value1, c.m_Sent) << c.m_Now;
    }
}

TEST_F(SaveGameTelemetry, PlayTimeAccumulatesIntoTheLevelAndSaturates)
{
    // SetUp stored 77, so adding 23 gives 100.
    m_Game->AccumulateGameplayTime(23);
    // One handle serves for the whole test: it refers to the object inside the save, so the checks
    // below see what later calls write.
    serialization::Object metascore = m_Game->GetRoot().GetObject("metascore");
    EXPECT_EQ(metascore.Get<int64_t>("gametime_this_level", 0), 100);
    m_Game->AccumulateGameplayTime(int64_t(1) << 40);
    EXPECT_EQ(metascore.Get<int64_t>("gametime_this_level", 0), (int64_t(1) << 40) + 100) << "a 64-bit time";
    // The total is already above 0, so adding INT64_MAX overflows and the sum is held at the upper
    // limit.
    m_Game->AccumulateGameplayTime(INT64_MAX);
    EXPECT_EQ(metascore.Get<int64_t>("gametime_this_level", 0), INT64_MAX);

    m_Telemetry.Clear();
    m_Game->GetTelemetry().LogMetascoreLevelUpTelemetry();
    ASSERT_GE(m_Telemetry.Get().size(), 2u);
    // The second event carries the play time in all its 64 bits, unlike the interval in the first,
    // which is cut to 32.
    EXPECT_EQ(m_Telemetry.Get()[1].m_Value1, L"9223372036854775807");
}

} // namespace
} // namespace qf::app
