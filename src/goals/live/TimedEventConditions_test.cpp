// The live events' conditions and post-condition scripts over the
// "timed-event-1" set: a condition is met once while its event runs, shows
// its effect, sets its "completed" trigger and runs its script.
#include "goals/live/TimedEventTestSupport.h"

#include "goals/Collectibles.h"
#include "toolkit/LayoutWidget.h"

namespace qf::app {
namespace {

using test::TimedEventTest;

class PostConditionTest : public TimedEventTest {
protected:
    void SetUp() override
    {
        TimedEventTest::SetUp();
        LoadFixture();
        m_Application.m_Alarms.clear();
        m_Requests = m_Engine.GetSaveRequests();
    }

    // An effect library entry's script run with argument 0.
    void RunLibraryScript(const char* key, const char* argument)
    {
        const OverridableObject effect(m_Events.GetEffectLibrary().at(Symbol(key)), serialization::Object(),
                                       argument, "", "");
        m_Events.ApplyPostConditions(effect.GetArray("post_conditions"));
    }

    int m_Requests = 0;
};

TEST_F(PostConditionTest, AMetConditionShowsSetsRunsAndSavesOnce)
{
    Triggers::Get().AddPermanent(Symbol("WINTER_ACTIVATED"));
    const int money = m_Save->GetMoney();
    const int currency3 = m_Save->GetCurrency3();

    EXPECT_TRUE(m_Events.EventConditionMet(Symbol("COLLECTION_FISH")));
    EXPECT_EQ(m_Events.m_Shown, std::vector<std::string> {"MessageBox STRING_FISH_TITLE"});
    const ISaveGame::TriggerData completed = Saved("WINTER_COMPLETED");
    EXPECT_EQ(completed.m_Start, 0);
    EXPECT_EQ(completed.m_End, -1);
    EXPECT_EQ(completed.m_Type, ISaveGame::TriggerData::kLasting);
    EXPECT_EQ(m_Save->GetMoney(), money + 100);
    EXPECT_EQ(m_Save->GetCurrency3(), currency3 + 2);
    // The conditional alarm is scheduled from a fresh read of its event.
    EXPECT_EQ(m_Application.m_Alarms, std::vector<std::string> {"ALARM_WINTER_BONUS STRING_ALARM_WINTER_BONUS TOWN " +
                                                               std::to_string(Utc(2027, 12, 17) - m_Now)});
    bool reason = false;
    bool logged = false;
    for (const zorb::TelemetryEvent& event : m_Telemetry) {
        // The 25-character context gives its last 20 as the reason.
        reason = reason || event.m_Value1 == L"winter_fish_complete" || event.m_Value2 == L"winter_fish_complete";
        logged = logged || (event.m_EventType == TimedEventData::kTelemetryEventCompleted &&
                            event.m_KeyType1 == 15 && event.m_Value1 == L"EVENT_WINTER_FISH" &&
                            event.m_KeyType2 == 21 && event.m_Value2 == L"008");
    }
    EXPECT_TRUE(reason);
    EXPECT_TRUE(logged);
    EXPECT_EQ(m_Engine.GetSaveRequests(), m_Requests + 1);

    // Done while "completed" lives: nothing more happens.
    EXPECT_FALSE(m_Events.EventConditionMet(Symbol("COLLECTION_FISH")));
    EXPECT_EQ(m_Save->GetMoney(), money + 100);
    EXPECT_EQ(m_Events.m_Shown.size(), 1u);

    // Shown again, changing nothing; cleared, it can be met anew.
    m_Events.ShowCompleteEventCondition();
    EXPECT_EQ(m_Events.m_Shown.size(), 2u);
    m_Events.ClearCompleteEvent(Symbol("COLLECTION_FISH"));
    EXPECT_EQ(Saved("WINTER_COMPLETED").m_Key, Symbol());
    EXPECT_TRUE(m_Events.EventConditionMet(Symbol("COLLECTION_FISH")));
}

TEST_F(PostConditionTest, ConditionsAreMetOnlyWhileTheirEventRunsAndTheyAreEnabled)
{
    struct Case {
        const char* m_Condition;
        const char* m_Set;
        bool m_Met;
        const char* m_Completed;
    };
    const Case cases[] = {
        {"GOALSET_WINTER_LOCKED", "WINTER_LOCK", false, "WINTER_LOCKED_DONE"},
        {"GOALSET_WINTER_LOCKED", nullptr, true, "WINTER_LOCKED_DONE"},
        {"GOALSET_UNLISTED", nullptr, false, nullptr},
        // No "completed": meeting it would pay on every report.
        {"GOALSET_WINTER_NAMELESS", nullptr, false, "NAMELESS_PAID"},
    };
    for (const Case& c : cases) {
        if (c.m_Set)
            Triggers::Get().AddPermanent(Symbol(c.m_Set));
        EXPECT_EQ(m_Events.EventConditionMet(Symbol(c.m_Condition)), c.m_Met) << c.m_Condition;
        if (c.m_Completed) {
            EXPECT_EQ(Saved(c.m_Completed).m_Key != Symbol(), c.m_Met) << c.m_Condition;
        }
        if (c.m_Set)
            Triggers::Get().Remove(Symbol(c.m_Set));
    }
    for (const ISaveGame::TriggerData& trigger : m_Save->GetAllTriggers())
        EXPECT_NE(trigger.m_Key, Symbol());

    // After the event's end no condition of it is met.
    SetLocalNow(2028, 1, 8, 12, 0);
    EXPECT_FALSE(m_Events.EventConditionMet(Symbol("COLLECTION_FISH")));
    EXPECT_EQ(Saved("WINTER_COMPLETED").m_Key, Symbol());
}

TEST_F(PostConditionTest, LibraryEffectsTakeTheirReferencesOverridesAndArguments)
{
    struct Case {
        const char* m_Condition;
        const char* m_Completed;
        const char* m_Shown;
        bool m_Bonus;
        const char* m_BonusKey;
    };
    const Case cases[] = {
        {"GOALSET_WINTER_FISH", "WINTER_SET_FISH_DONE", "MessageBox STRING_FISH_DONE", true, "SET_BONUS_FISH"},
        {"GOALSET_WINTER_CAKE", "WINTER_SET_CAKE_DONE", "MessageBox STRING_CAKE_DONE", false, "SET_BONUS_CAKE"},
    };
    for (const Case& c : cases) {
        m_Events.m_Shown.clear();
        EXPECT_TRUE(m_Events.EventConditionMet(Symbol(c.m_Condition))) << c.m_Condition;
        EXPECT_NE(Saved(c.m_Completed).m_Key, Symbol()) << c.m_Condition;
        EXPECT_EQ(m_Events.m_Shown, std::vector<std::string> {c.m_Shown}) << c.m_Condition;
        EXPECT_EQ(Saved(c.m_BonusKey).m_Key != Symbol(), c.m_Bonus) << c.m_Condition;
    }
}

TEST_F(PostConditionTest, ConditionalControlRunsTheEntriesAfterItByItsTest)
{
    struct Case {
        const char* m_Argument;
        bool m_Equal;
    };
    for (const Case& c : {Case {"GO", true}, Case {"STOP", false}, Case {"GO ", false}}) {
        Triggers::Get().Remove(Symbol("CONTROL_EQUAL"));
        Triggers::Get().Remove(Symbol("CONTROL_DIFFERENT"));
        const int money = m_Save->GetMoney();
        RunLibraryScript("EFFECT_CONTROL", c.m_Argument);
        // The reward before the first block always runs; the one in the
        // second block only when the texts differ.
        EXPECT_EQ(m_Save->GetMoney(), money + (c.m_Equal ? 10 : 20)) << c.m_Argument;
        EXPECT_EQ(Saved("CONTROL_EQUAL").m_Key != Symbol(), c.m_Equal) << c.m_Argument;
        EXPECT_EQ(Saved("CONTROL_DIFFERENT").m_Key != Symbol(), !c.m_Equal) << c.m_Argument;
    }
}

TEST_F(PostConditionTest, TriggerEntriesEndAtLocalMidnightsCountedFromToday)
{
    SetLocalNow(2027, 12, 10, 23, 50);
    RunLibraryScript("EFFECT_DAYS", "");
    const ISaveGame::TriggerData twoDays = Saved("DAYS_2");
    EXPECT_EQ(twoDays.m_Start, m_Now);
    // The midnight two days after today's: 10 minutes to the first, a day
    // to the second.
    EXPECT_EQ(twoDays.m_End, Utc(2027, 12, 12));
    EXPECT_EQ(twoDays.m_End - m_Now, 24 * 3600 + 10 * 60);
    EXPECT_TRUE(IsActive("DAYS_2"));
    EXPECT_EQ(Saved("DAYS_0").m_End, Utc(2027, 12, 10));
    EXPECT_FALSE(IsActive("DAYS_0"));
    EXPECT_EQ(Saved("DAYS_ONESHOT").m_Type, ISaveGame::TriggerData::kOneShot);
    EXPECT_EQ(Saved("DAYS_ONESHOT").m_End, -1);
    EXPECT_EQ(Saved("OLD_TRIGGER").m_Key, Symbol());
    for (const ISaveGame::TriggerData& trigger : m_Save->GetAllTriggers())
        EXPECT_NE(trigger.m_Key, Symbol());
}

TEST_F(PostConditionTest, DisplayEntriesAnswerTheirSelectorStatusAndWidget)
{
    LayoutWidget widget;
    const Symbol fish("COLLECTION_FISH");
    // Running (status 1): mask 6 lets it through; a customization needs a
    // widget and a notification needs none.
    EXPECT_TRUE(m_Events.ShowEventNodeWithCondition(fish, Symbol("BASIC_TIMER"), &widget, 6));
    EXPECT_EQ(m_Events.m_Customized, std::vector<std::string> {"LayoutCustomization EVENT_WINTER"});
    EXPECT_EQ(m_Events.m_CustomizedWidget, &widget);
    EXPECT_FALSE(m_Events.ShowEventNodeWithCondition(fish, Symbol("BASIC_TIMER"), nullptr, 6));
    // The notification entry is gated on "activated".
    EXPECT_FALSE(m_Events.ShowEventNodeWithCondition(fish, Symbol(), nullptr, 0));
    Triggers::Get().AddPermanent(Symbol("WINTER_ACTIVATED"));
    EXPECT_FALSE(m_Events.ShowEventNodeWithCondition(fish, Symbol(), &widget, 0));
    EXPECT_TRUE(m_Events.ShowEventNodeWithCondition(fish, Symbol(), nullptr, 6));
    EXPECT_EQ(m_Events.m_Shown, std::vector<std::string> {"MessageBox STRING_FISH_TITLE"});
    // Completed (status 3): mask 6 refuses, mask 12 lets it through.
    Triggers::Get().AddPermanent(Symbol("WINTER_COMPLETED"));
    EXPECT_FALSE(m_Events.ShowEventNodeWithCondition(fish, Symbol("BASIC_TIMER"), &widget, 6));
    EXPECT_TRUE(m_Events.ShowEventNodeWithCondition(fish, Symbol("BASIC_TIMER"), &widget, 12));
    EXPECT_FALSE(m_Events.ShowEventNodeWithCondition(Symbol("COLLECTION_UNKNOWN"), Symbol(), nullptr, 0));
}

// The collections' reset requests, kept for the test.
class RecordingCollectibles final : public Collectibles {
public:
    void ResetCollection(const Symbol& collection) override { m_ResetRequests.push_back(collection); }
    std::vector<Symbol> m_ResetRequests;
};

TEST_F(PostConditionTest, TokensAlarmsAndCollectionsDoWhatTheirEntriesSay)
{
    RecordingCollectibles collectibles;
    Collectibles::m_Instance = &collectibles;
    RunLibraryScript("EFFECT_KINDS", "FISH");
    Collectibles::m_Instance = nullptr;

    SaveGameTokens& tokens = m_Save->GetTokens();
    // Clothing moves the maximum; free registers and adds the amount.
    EXPECT_TRUE(tokens.TokenRegistered(Symbol("TOKEN_HAT")));
    EXPECT_EQ(tokens.GetTokenCount(Symbol("TOKEN_HAT"), Symbol()), 0);
    EXPECT_EQ(tokens.GetTokenCount(Symbol("TOKEN_FISH"), Symbol("TOKEN_CONTEXT_FREE")), 2);
    EXPECT_FALSE(tokens.TokenRegistered(Symbol("TOKEN_OTHER")));
    // A cancel goes to the application; an alarm no event names is nothing.
    EXPECT_EQ(m_Application.m_Alarms, std::vector<std::string> {"cancel ALARM_WINTER_START"});
    EXPECT_EQ(collectibles.m_ResetRequests, std::vector<Symbol> {Symbol("COLLECTION_FISH")});
    // Without a goal keeper the goals entry does nothing; an unknown kind is skipped.
    EXPECT_EQ(Saved("UNKNOWN_KIND").m_Key, Symbol());
}

} // namespace
} // namespace qf::app
