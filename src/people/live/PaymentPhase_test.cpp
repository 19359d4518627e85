// The phases that spend the player's money, lifestyle points and inventory,
// open message boxes, replace the running action with a sub-action and pair
// two people for a game, and the one-off effects of a feedback phase.
#include "people/live/ZebObject.h"

#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/DataTableTestSupport.h"
#include "data/MealFactory.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/ValueEffectsTestSupport.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "savegame/BuffKeeper.h"
#include "savegame/MotiveFactory.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/UpdatableDatabase.h"
#include "ui/StringHelper.h"
#include "worldgrid/Facing.h"
#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;

// An action id longer than a purchase reason keeps.
constexpr const char* kPaymentLongAction = "ACTION_TEST_PAY_AT_THE_CORNER_DINER";
// The id has 35 characters; dropping the first 15, "ACTION_TEST_PAY", leaves these 20. The text is
// wide because the telemetry recorder hands back wide strings.
constexpr const wchar_t* kPaymentLongReason = L"_AT_THE_CORNER_DINER";

// A person whose actions cost what the test says and that counts the actions
// it ends.
class PaymentZeb : public ZebObject {
public:
    using ZebObject::ZebObject;

    // The price is the same for whatever action is asked about, so a table row sets it through
    // m_Cost without needing price data for the action.
    int GetZebcoanCostForAction(const Symbol& action) const override
    {
        (void)action;
        return m_Cost;
    }
    void EndZebAction() override
    {
        // Counts and then does the real work, so ending an action behaves as usual and a test can
        // still prove that it was not ended.
        ++m_EndedActions;
        ZebObject::EndZebAction();
    }

    int m_Cost = 0;
    int m_EndedActions = 0;
};

// The scene: what it is told, and the pee puddles it holds by tile.
class PaymentScene final : public test::PeopleLotScene {
public:
    // The scene is its own game scene, so calls made through that interface land in the recorders
    // below.
    ISceneGame* GetSceneGame() override { return this; }
    void RefreshConsumableContainers() override { m_Told.push_back("refresh"); }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        // Events are kept as text, "complete:" with the event and the person's id, or "none" for a
        // null person. Tests look for the exact text, so a change of format has to be made in
        // their expectations too.
        m_Told.push_back(std::string("complete:") + event.c_str() + ":" + (zeb ? zeb->GetID().c_str() : "none"));
    }
    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius) override
    {
        // The order is event, source, target, radius, for example
        // "advertise:ACTION_BLADDERFAILURE:zeb_wet:none:0" when there is no target.
        m_Told.push_back(std::string("advertise:") + event.c_str() + ":" +
                         (source ? source->GetID().c_str() : "none") + ":" +
                         (target ? target->GetID().c_str() : "none") + ":" + std::to_string(radius));
    }
    bool IsObjectAt(const Symbol& type, const Vectormath::Aos::Point3& point, bool) const override
    {
        // Puddles are compared by tile and not by exact point, so one anywhere in the tile counts.
        // Other object types are reported as absent.
        return type == Symbol(OBJECT_ABSTRACT_EFFECT_PEE) &&
               std::find(m_Puddles.begin(), m_Puddles.end(), WorldToTile(point)) != m_Puddles.end();
    }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol,
                            ObjectRecord, bool) override
    {
        // The position is left out of the text but kept as a puddle tile, so a later IsObjectAt
        // for that tile finds it. No object is really made, and the caller gets null.
        m_Told.push_back(std::string("create:") + type.c_str() + ":" + std::to_string(facing));
        m_Puddles.push_back(WorldToTile(position));
        return nullptr;
    }
    bool HasTold(const std::string& what) const
    {
        return std::find(m_Told.begin(), m_Told.end(), what) != m_Told.end();
    }

    // In the order the calls came. ClearRecorders empties this list.
    std::vector<std::string> m_Told;
    // Not emptied by ClearRecorders, so a test that loops over puddle cases has to clear it for
    // each row.
    std::vector<Tile> m_Puddles;
};

// The purchase question and the consumable's name, loaded once per process.
void LoadPaymentStrings()
{
    // A function-local static runs this once however many tests call the function. The result is
    // kept, so a failure to write the file fails the assertion in every later test too, and not
    // just in the first.
    static const bool s_Loaded = [] {
        serialization::Database database;
        // The {0} is filled with the consumable's name, which makes the question "Buy a soda?".
        const std::pair<const char*, const char*> pairs[] = {
            {"STRING_TEST_BUY_SODA", "Buy a {0}?"},
            {"STRING_TEST_SODA", "soda"},
        };
        serialization::Array array = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
            "stringpairs", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(std::size(pairs)));
        for (size_t i = 0; i < std::size(pairs); ++i) {
            serialization::Object pair = array.GetOrCreateObject(int(i));
            pair.Set("stringid", CString(pairs[i].first));
            pair.Set("string", CString(pairs[i].second));
        }
        // The table goes through a file because the string helper loads by path; the "@" is put in
        // front of the real path for the loader and is not part of the file's name.
        const std::string path = zt::MakeTempDir("payment-strings") + "/strings.sb";
        if (!zt::WriteFile(path, test::DatabaseImage(database)))
            return false;
        StringHelper::GetInstance().LoadStringTable(CString(("@" + path).c_str()));
        return true;
    }();
    ASSERT_TRUE(s_Loaded);
}

using PaymentOutcome = test::PhaseOutcome;

// Comparing names with EXPECT_STREQ makes a failing row print the outcome's name instead of a
// number.
const char* PaymentOutcomeName(PaymentOutcome outcome) { return test::PhaseOutcomeName(outcome); }

class PaymentPhase : public test::PhaseLotOf<PaymentScene>, protected test::ValueTestApp {
protected:
    void SetUp() override
    {
        LoadPaymentStrings();
        test::PhaseLotOf<PaymentScene>::SetUp();
        // The app is opened on the lot's scene, so the lot has to be set up before it.
        OpenApp(m_Scene);
        serialization::Database meals;
        serialization::Object meal = meals.GetRoot();
        // The same id is registered as a meal here and as an object type with a price in
        // LoadObjectTypes; the payment phases need to recognise it as a meal and not merely as an
        // item.
        meal.Set("object_id", Symbol("OBJECT_MEAL_TEST_SOUP"));
        m_Meals.AddMeal(meal);
        LoadObjectTypes();
    }
    void TearDown() override
    {
        // The lot comes down while the app is still open, not in the reverse order of SetUp.
        test::PhaseLotOf<PaymentScene>::TearDown();
        CloseApp();
    }

    // A soda bought for 5 Zebcoins, a seed and a meal for lifestyle points.
    void LoadObjectTypes()
    {
        test::ObjectsDatabaseBuilder types;
        serialization::Object soda = types.AddType("OBJECT_TEST_SODA");
        // The type's description is a string id and not a text. It leads to the "soda" that fills
        // the purchase question.
        soda.Set("description", Symbol("STRING_TEST_SODA"));
        soda.Set<int32_t>("buy_price_zebcoins", 5);
        // The seed and the soup have a price in points but none in Zebcoins. When a person buys
        // one, the money side comes from PaymentZeb::m_Cost.
        types.AddType("OBJECT_TEST_SEED").Set<int32_t>("buy_price_lsp", 3);
        types.AddType("OBJECT_MEAL_TEST_SOUP").Set<int32_t>("buy_price_lsp", 3);
        const std::string folder = zt::MakeTempDir("payment-types");
        ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));
    }

    // An action whose first phase is of the kind, followed by one that keeps
    // running, so that a phase that ends at once shows as the second.
    serialization::Object AddAction(const char* id, const char* kind, const char* superType = nullptr)
    {
        // The first phase is returned so that the caller can add its fields. This has to happen
        // before Load, which turns the collected entries into actions.
        serialization::Object entry = m_Actions.Add(id, {}, superType);
        serialization::Object phase = PeopleTestActions::AddPhase(entry, kind);
        PeopleTestActions::AddPhase(entry, "PHASE_COMPETE");
        return phase;
    }

    // A null record gives a person without needs or buffs. The default tile (4, 4) is also where
    // the bladder test expects the puddle.
    qf::Ref<PaymentZeb> MakeZeb(const char* id, std::shared_ptr<ZebRecord> record = nullptr,
                                const char* type = "OBJECT_ADULT", const Tile& tile = Tile(4, 4, 0))
    {
        // Active, yet not among the scene's people.
        qf::Ref<PaymentZeb> zeb = new PaymentZeb(&m_Scene, std::move(record));
        StandPerson(*zeb, id, type, tile);
        zeb->SetFacing(0);
        // Spending shows a value icon only for an active person; the purchase table switches this
        // off in one row to check that.
        zeb->m_Active = true;
        // The fixture keeps a reference of its own, so the person outlives the test's local
        // variable.
        m_Keep.push_back(zeb);
        return zeb;
    }
    // A record holding the buff when given, and the bladder and hygiene
    // needs at the level when it is not negative.
    std::shared_ptr<ZebRecord> MakeRecord(const char* buff, float level = -1.0f)
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST_RECORD"));
        // The buff list exists from the start, even if it stays empty.
        zeb.GetOrCreateArray("buffs", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        // The default of -1 leaves the needs out of the record altogether, which differs from a
        // need at level 0.
        if (level >= 0.0f) {
            serialization::Array motives =
                zeb.GetOrCreateArray("motives", serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
            const char* const names[] = {"MOTIVE_HYGIENE", "MOTIVE_BLADDER"};
            for (int i = 0; i < 2; ++i) {
                serialization::Object element = motives.GetOrCreateObject(i);
                element.Set("motiveid", Symbol(names[i]));
                element.Set<float>("value", level);
            }
        }
        if (buff) {
            // A short-lived record adds the buff to the serialized object. The record returned
            // below is built on the same object afterwards and so finds the buff in its data, as
            // it would after loading a save.
            ZebRecord writer(nullptr, m_Records, zeb);
            writer.GetBuffKeeper().AddBuff(Symbol(buff));
        }
        return std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
    }
    // An object with a record of its own (so that it keeps values and has a
    // save identifier).
    qf::Ref<MapObject> MakeObject(const char* type, const char* id, int32_t saveId = 0)
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol(id)));
        serialization::Object record = m_Records->CreateObject();
        // A save id of 0 means the object gets none. The partner tests need real ones, as a
        // person's former target is remembered by this number.
        if (saveId != 0)
            record.Set<int32_t>("sid", saveId);
        // Without a record the values a phase stores on its target, such as the planted seed,
        // would have nowhere to go.
        object->GetRecord() = ObjectRecord(record);
        object->SetPos(TileToWorld(Tile(6, 4, 0)));
        return object;
    }

    // Puts the action at the front of the person's queue and begins its
    // first phase; the outcome as the action then stands.
    PaymentOutcome Begin(PaymentZeb& zeb, const char* action, MapObject* target = nullptr,
                         const Symbol& arg4 = Symbol(), uint32_t runtimeFlags = 0)
    {
        // The entry is kept in the fixture so that a test can read its phase index and arguments
        // after the phase has run, even if the action has left the queue.
        m_Entry = MakeEntry(action, target);
        // The fourth argument carries the item the action is about: the meal, the seed, or
        // nothing.
        m_Entry->m_Arg4 = arg4;
        return BeginEntry(zeb, m_Entry, runtimeFlags);
    }

    Inventory& Items() { return m_Save->GetInventory(); }
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const { return m_App.Boxes(); }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> heard;
        for (const auto& played : m_Sounds.m_Played)
            heard.push_back(played.m_Event.c_str());
        return heard;
    }
    // Clears what was recorded, not the state of the game. Money, points, inventory, disabled
    // tutorials and puddles carry over to the next row, so each loop sets the ones it depends on.
    void ClearRecorders()
    {
        m_App.ClearBoxes();
        m_Icons->m_Shown.clear();
        m_Sounds.m_Played.clear();
        m_Scene.m_Told.clear();
    }

    ObjectFactory m_Types;
    // The entry of the action begun last; a second Begin replaces it.
    std::shared_ptr<ActionData> m_Entry;
};

TEST_F(PaymentPhase, PayingTakesTheCostOrFailsAndServesAHeldMealFromTheInventory)
{
    AddAction(kPaymentLongAction, "PHASE_PAYMONEY");
    Load();
    struct Case {
        const char* what;
        int cost;
        int money;
        uint32_t flags;
        int soupHeld;
        PaymentOutcome outcome;
        int moneyAfter;
        int soupAfter;
        std::vector<std::string> shown;
    };
    // A cost equal to the money is still paid, 10 - 10 = 0, while 11 against 10 fails and takes
    // nothing. With two soups held and no cost, one soup goes and the money stays. With none held
    // the cost of 4 is taken, 10 - 4 = 6. The two flagged rows are free, so it is the flag and not
    // the price that fails them.
    const Case cases[] = {
        {"free", 0, 10, 0, 0, PaymentOutcome::Ends, 10, 0, {}},
        {"paid", 7, 10, 0, 0, PaymentOutcome::Ends, 3, 0, {"money:-7"}},
        {"all the money", 10, 10, 0, 0, PaymentOutcome::Ends, 0, 0, {"money:-10"}},
        {"too poor, silently", 11, 10, 0, 0, PaymentOutcome::Fails, 10, 0, {}},
        {"interrupted", 0, 10, ZebObject::kRuntimeFlagInterrupted, 0, PaymentOutcome::Fails, 10, 0, {}},
        {"failing", 0, 10, ZebObject::kRuntimeFlagEndedEarly, 0, PaymentOutcome::Fails, 10, 0, {}},
        {"a held meal costs nothing", 0, 10, 0, 2, PaymentOutcome::Ends, 10, 1, {}},
        {"a meal not held is paid", 4, 10, 0, 0, PaymentOutcome::Ends, 6, 0, {"money:-4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecorders();
        m_Save->SetMoney(c.money);
        // Set even when the row holds none, since the inventory lives on from row to row.
        Items().SetQuantity(Symbol("OBJECT_MEAL_TEST_SOUP"), c.soupHeld);
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_pay");
        zeb->m_Cost = c.cost;
        // Has to exist before the phase begins, because it can only collect what is logged while
        // it is there.
        test::TelemetryTextRecorder telemetry;
        EXPECT_STREQ(PaymentOutcomeName(Begin(*zeb, kPaymentLongAction, nullptr, Symbol("OBJECT_MEAL_TEST_SOUP"),
                                              c.flags)),
                     PaymentOutcomeName(c.outcome));
        EXPECT_EQ(m_Save->GetMoney(), c.moneyAfter);
        EXPECT_EQ(Items().GetQuantity(Symbol("OBJECT_MEAL_TEST_SOUP")), c.soupAfter);
        // A refused payment must show no icon. A paid one shows the amount once, with a minus
        // sign.
        EXPECT_EQ(m_Icons->m_Shown, c.shown);
        // This phase refuses without a message, unlike the purchase phase further down, which
        // opens a box for the missing currency.
        EXPECT_TRUE(Boxes().empty());
        // The reason is looked for only where money moved, as nothing was spent in the other rows.
        if (c.moneyAfter != c.money) {
            const std::vector<std::wstring> texts = telemetry.Texts();
            EXPECT_NE(std::find(texts.begin(), texts.end(), kPaymentLongReason), texts.end())
                << "the reason is the action id's last 20 characters";
        }
    }
}

TEST_F(PaymentPhase, ALonelyOrBoredPersonFailsTheMoodCheck)
{
    AddAction("ACTION_TEST_MOOD", "PHASE_CHECKHAPPY");
    Load();
    struct Case {
        const char* buff;  // null: no record
        PaymentOutcome outcome;
    };
    // The platinum row shows that merely having a buff is not enough to fail, and the first row
    // that a person without any record passes the check.
    const Case cases[] = {
        {nullptr, PaymentOutcome::Ends},
        {"BUFF_PLATINUM", PaymentOutcome::Ends},
        {"BUFF_LONELY", PaymentOutcome::Fails},
        {"BUFF_BORED", PaymentOutcome::Fails},
    };
    for (const Case& c : cases) {
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_mood", c.buff ? MakeRecord(c.buff) : nullptr);
        EXPECT_STREQ(PaymentOutcomeName(Begin(*zeb, "ACTION_TEST_MOOD")), PaymentOutcomeName(c.outcome))
            << (c.buff ? c.buff : "no record");
    }
}

TEST_F(PaymentPhase, AConsumableComesFromTheInventoryOrItsPurchaseBoxHoldsThePersonWaiting)
{
    // The phase has both parts: the item it uses up and, in its extra data, the texts of the box
    // that offers to sell one.
    serialization::Object held = AddAction("ACTION_TEST_DRINK", "PHASE_USECONSUMABLE");
    held.Set("object_type", Symbol("OBJECT_TEST_SODA"));
    PeopleTestActions::PhaseExtra(held).Set("buy_msg_text", Symbol("STRING_TEST_BUY_SODA"));
    PeopleTestActions::PhaseExtra(held).Set("buy_msg_title", Symbol("STRING_TEST_BUY_TITLE"));
    // The same item without a purchase text. With none in the inventory there is no question to
    // ask, so the phase has to fail.
    serialization::Object unsold = AddAction("ACTION_TEST_DRINK_UNSOLD", "PHASE_USECONSUMABLE");
    unsold.Set("object_type", Symbol("OBJECT_TEST_SODA"));
    // This type is not in the object table and is not held, so the sodas in the inventory must
    // stay untouched.
    AddAction("ACTION_TEST_DRINK_NOTHING", "PHASE_USECONSUMABLE").Set("object_type", Symbol("OBJECT_TEST_NONE"));
    Load();
    struct Case {
        const char* action;
        int sodasHeld;
        PaymentOutcome outcome;
        int sodasAfter;
        bool refreshed;
        bool boxOpened;
    };
    // One of two sodas is used and the containers are told to refresh. In the last row the phase
    // neither ends nor fails: it keeps running while the box is open, and nothing is taken or
    // refreshed yet.
    const Case cases[] = {
        {"ACTION_TEST_DRINK", 2, PaymentOutcome::Ends, 1, true, false},
        {"ACTION_TEST_DRINK_UNSOLD", 0, PaymentOutcome::Fails, 0, false, false},
        {"ACTION_TEST_DRINK_NOTHING", 2, PaymentOutcome::Fails, 2, false, false},
        {"ACTION_TEST_DRINK", 0, PaymentOutcome::Runs, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " holding " + std::to_string(c.sodasHeld));
        ClearRecorders();
        Items().SetQuantity(Symbol("OBJECT_TEST_SODA"), c.sodasHeld);
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_drink");
        EXPECT_STREQ(PaymentOutcomeName(Begin(*zeb, c.action)), PaymentOutcomeName(c.outcome));
        EXPECT_EQ(Items().GetQuantity(Symbol("OBJECT_TEST_SODA")), c.sodasAfter);
        EXPECT_EQ(m_Scene.HasTold("refresh"), c.refreshed);
        // Asserted rather than expected, since the box is indexed right after.
        ASSERT_EQ(Boxes().size(), c.boxOpened ? 1u : 0u);
        if (!c.boxOpened)
            continue;
        MessageBoxDialog& box = *Boxes()[0];
        EXPECT_EQ(MessageBoxTestApplication::LayoutOf(box), MessageBox::kPurchaseLayout);
        EXPECT_EQ(MessageBoxTestApplication::TextID(box, "TITLE"), Symbol("STRING_TEST_BUY_TITLE"));
        // Proves both lookups: the question by its id, and the {0} filled from the soda type's
        // description.
        EXPECT_EQ(MessageBoxTestApplication::Text(box, "PROMPT"), StringFromCString("Buy a soda?"));
        // The person waits until the box is answered; the tests that follow check what the answer
        // does to the phase.
        EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_WAIT));
    }
}

TEST_F(PaymentPhase, APurchaseBoxAnswerSettlesOnlyThePhaseThatOpenedIt)
{
    serialization::Object phase = AddAction("ACTION_TEST_DRINK", "PHASE_USECONSUMABLE");
    phase.Set("object_type", Symbol("OBJECT_TEST_SODA"));
    PeopleTestActions::PhaseExtra(phase).Set("buy_msg_text", Symbol("STRING_TEST_BUY_SODA"));
    Load();
    struct Case {
        const char* button;
        bool movedOn;
        bool gone;
        bool failed;
    };
    // Without money either answer fails the phase (a buy is refused after
    // its box); an answer that comes after the person moved on, or left,
    // does nothing.
    const Case cases[] = {
        {"BTN_BUY_ZEBCOINS", false, false, true},
        {"BTN_NO", false, false, true},
        {"BTN_BUY_ZEBCOINS", true, false, false},
        {"BTN_NO", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.movedOn ? " after moving on" : "") + (c.gone ? " once gone" : ""));
        ClearRecorders();
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_answer");
        // The inventory starts out without sodas, so the phase has to ask and stays open.
        ASSERT_EQ(Begin(*zeb, "ACTION_TEST_DRINK"), PaymentOutcome::Runs);
        ASSERT_EQ(Boxes().size(), 1u);
        // Held by the test, so that the box can still be clicked after its person has moved on.
        const std::shared_ptr<MessageBoxDialog> box = Boxes()[0];
        if (c.movedOn)
            zeb->EndZebPhase(false);
        const std::weak_ptr<ActionData> entry = m_Entry;
        if (c.gone) {
            m_Entry.reset();
            zeb = nullptr;
        }
        // Taken after the person may have moved on, so it is the index that a late answer must
        // leave alone. It is -1 when the entry was dropped; that row ends before it is used.
        const int indexBefore = m_Entry ? m_Entry->m_PhaseIndex : -1;
        ASSERT_TRUE(MessageBoxTestApplication::Click(*box, c.button));
        // With no person to look at, the row checks only that the late click is handled.
        if (!zeb)
            continue;
        // A failure can show in two ways: the entry is no longer the current action, or it still
        // is and carries the flag for having ended early. Either one counts.
        const bool failed = zeb->GetCurrentActionData() != m_Entry.get() ||
                            zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
        EXPECT_EQ(failed, c.failed);
        if (!c.failed) {
            EXPECT_EQ(m_Entry->m_PhaseIndex, indexBefore);
        }
    }
}

TEST_F(PaymentPhase, APurchaseWithoutABoxToAnswerItFails)
{
    serialization::Object phase = AddAction("ACTION_TEST_DRINK", "PHASE_USECONSUMABLE");
    phase.Set("object_type", Symbol("OBJECT_TEST_SODA"));
    PeopleTestActions::PhaseExtra(phase).Set("buy_msg_text", Symbol("STRING_TEST_BUY_SODA"));
    AddAction("ACTION_TEST_NOTICE", "PHASE_MSGBOX");
    Load();
    // While this application is in place no message box can be opened. Nobody could then answer
    // the purchase question, so the phase has to fail at once instead of leaving the person in the
    // wait state.
    MessageBoxTestApplication withoutDirector(false, true);
    qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_no_box");
    // Compare the same action in the tests above, where it runs and waits because its box did
    // open.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_DRINK"), PaymentOutcome::Fails);
    EXPECT_NE(zeb->GetCurrentState(), Symbol(ZEB_STATE_WAIT));
    // A message nobody can read does not hold the person for a day.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_NOTICE"), PaymentOutcome::Ends);
    // A notice asks for no decision, so without its box the phase simply ends, and the person must
    // not be left in the reading state.
    EXPECT_NE(zeb->GetCurrentState(), Symbol(ZEB_STATE_FEEDBACK));
}

TEST_F(PaymentPhase, TakingFromTheInventoryOrBuyingPaysMoneyBeforePointsAndShowsTheMissingCurrencysBox)
{
    // The id matters here: planting needs a target and may be paid in points, while
    // ACTION_TEST_BUY has only the money way.
    AddAction("ACTION_PLANT", "PHASE_CHECKINVENTORY_OR_PURCHASE");
    AddAction("ACTION_TEST_BUY", "PHASE_CHECKINVENTORY_OR_PURCHASE");
    Load();
    struct Case {
        const char* what;
        const char* action;
        const char* item;
        bool withTarget;
        int held;
        int cost;
        int money;
        int points;
        bool active;
        PaymentOutcome outcome;
        int moneyAfter;
        int pointsAfter;
        int heldAfter;
        std::vector<std::string> shown;
        const char* boxTitle;  // null: no box
        bool buySound;
    };
    // Without an item, or when planting without a target, the phase fails before anything is
    // taken. A held seed is used first, 2 to 1. Otherwise the cost of 5 is paid in money if it
    // suffices, 10 - 5 = 5, else the seed's 3 points, 10 - 3 = 7. A bought seed is used straight
    // away, so the held count does not go up. A count of -1 is treated as none held and stays -1.
    const Case cases[] = {
        {"no item", "ACTION_PLANT", "", true, 0, 5, 10, 10, true, PaymentOutcome::Fails, 10, 10, 0, {}, nullptr,
         false},
        {"held, no target", "ACTION_PLANT", "OBJECT_TEST_SEED", false, 1, 5, 10, 10, true, PaymentOutcome::Fails, 10,
         10, 1, {}, nullptr, false},
        {"bought, no target", "ACTION_PLANT", "OBJECT_TEST_SEED", false, 0, 5, 10, 10, true, PaymentOutcome::Fails,
         10, 10, 0, {}, nullptr, false},
        {"held", "ACTION_PLANT", "OBJECT_TEST_SEED", true, 2, 5, 10, 10, true, PaymentOutcome::Ends, 10, 10, 1, {},
         nullptr, false},
        {"money first", "ACTION_PLANT", "OBJECT_TEST_SEED", true, 0, 5, 10, 10, true, PaymentOutcome::Ends, 5, 10, 0,
         {"money:-5"}, nullptr, true},
        {"points when money is short", "ACTION_PLANT", "OBJECT_TEST_SEED", true, 0, 5, 4, 10, true,
         PaymentOutcome::Ends, 4, 7, 0, {"lsp:-3"}, nullptr, true},
        {"points, no value away", "ACTION_PLANT", "OBJECT_TEST_SEED", true, 0, 0, 0, 3, false, PaymentOutcome::Ends,
         0, 0, 0, {}, nullptr, true},
        {"too few of both", "ACTION_PLANT", "OBJECT_TEST_SEED", true, 0, 5, 4, 2, true, PaymentOutcome::Fails, 4, 2, 0,
         {}, "STRING_NOT_ENOUGH_LSP_TITLE", false},
        {"too little money", "ACTION_TEST_BUY", "OBJECT_TEST_SEED", true, 0, 5, 4, 10, true, PaymentOutcome::Fails,
         4, 10, 0, {}, "STRING_NOT_ENOUGH_ZEBCOINS_TITLE", false},
        {"points only for planting, cooking and proposing", "ACTION_TEST_BUY", "OBJECT_TEST_SEED", true, 0, 0, 0, 10,
         true, PaymentOutcome::Ends, 0, 10, 0, {}, nullptr, false},
        {"a negative count holds nothing", "ACTION_TEST_BUY", "OBJECT_TEST_SEED", true, -1, 5, 10, 10, true,
         PaymentOutcome::Ends, 5, 10, -1, {"money:-5"}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecorders();
        // All three stocks are set again because the row before has spent from them.
        m_Save->SetMoney(c.money);
        m_Save->SetLifestylePoints(c.points);
        Items().SetQuantity(Symbol("OBJECT_TEST_SEED"), c.held);
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_buy");
        zeb->m_Cost = c.cost;
        // For an inactive person the purchase goes through and is heard, but no value icon
        // appears.
        zeb->m_Active = c.active;
        // A new stake per row, so a seed stored by an earlier row cannot satisfy the check at the
        // end.
        const qf::Ref<MapObject> stake = MakeObject("OBJECT_GARDEN_STAKE", "stake");
        EXPECT_STREQ(PaymentOutcomeName(Begin(*zeb, c.action, c.withTarget ? stake.get() : nullptr, Symbol(c.item))),
                     PaymentOutcomeName(c.outcome));
        EXPECT_EQ(m_Save->GetMoney(), c.moneyAfter);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.pointsAfter);
        EXPECT_EQ(Items().GetQuantity(Symbol("OBJECT_TEST_SEED")), c.heldAfter);
        EXPECT_EQ(m_Icons->m_Shown, c.shown);
        const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxTitle ? 1u : 0u);
        // With 4 of 5 Zebcoins and 2 of 3 points it is the points box that opens, as points were
        // the last thing tried. For an action without the points way it is the Zebcoin box.
        if (c.boxTitle) {
            EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"), Symbol(c.boxTitle));
        }
        const std::vector<std::string> heard = Sounds();
        // The sound must be heard exactly once for a purchase and not for a seed taken from the
        // inventory. The row with no cost and no points way ends without it too, as nothing was
        // bought.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "sound/ui/generic/buyitem") == 1, c.buySound);
        // Storing the seed belongs to planting that succeeded; the other action leaves the
        // target's values alone.
        if (c.outcome == PaymentOutcome::Ends && std::string(c.action) == "ACTION_PLANT") {
            EXPECT_EQ(stake->GetPersistentValue("plant_seed", Symbol()), Symbol(c.item)) << "the stake keeps the seed";
        }
    }
}

TEST_F(PaymentPhase, ACookedMealIsKeptByItsTargetWithThePlatinumMood)
{
    AddAction("ACTION_MAKEMEAL", "PHASE_CHECKINVENTORY_OR_PURCHASE");
    Load();
    for (const bool platinum : {false, true}) {
        // One soup is put back for each pass because cooking takes it out of the inventory.
        Items().SetQuantity(Symbol("OBJECT_MEAL_TEST_SOUP"), 1);
        // Both cooks have a record, so the passes differ in the buff alone.
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_cook", MakeRecord(platinum ? "BUFF_PLATINUM" : nullptr));
        const qf::Ref<MapObject> stove = MakeObject("OBJECT_TEST_STOVE", "stove");
        EXPECT_EQ(Begin(*zeb, "ACTION_MAKEMEAL", stove.get(), Symbol("OBJECT_MEAL_TEST_SOUP")), PaymentOutcome::Ends);
        // The inventory no longer has the meal, so from now on the stove's stored value is what
        // says which meal is being cooked.
        EXPECT_EQ(stove->GetPersistentValue("meal_in_progress", Symbol()), Symbol("OBJECT_MEAL_TEST_SOUP"));
        // The fallback is the opposite of what is expected, so a value that was not stored at all
        // fails the check in both passes.
        EXPECT_EQ(stove->GetPersistentValue("was_platinum", !platinum), platinum);
    }
}

TEST_F(PaymentPhase, AMessageBoxShowsOncePerTutorialAndNeverOverAnotherOfItsType)
{
    serialization::Object phase = AddAction("ACTION_TEST_NOTICE", "PHASE_MSGBOX");
    phase.Set("anim", Symbol("ANIM_TEST_READ"));
    serialization::Object extra = PeopleTestActions::PhaseExtra(phase);
    // Title, text and tutorial sit in the phase's extra data, while the animation is a field of
    // the phase itself.
    extra.Set("title", Symbol("STRING_TEST_NOTICE_TITLE"));
    extra.Set("text", Symbol("STRING_TEST_NOTICE_TEXT"));
    extra.Set("tutorial", Symbol("TUTE_TEST_NOTICE"));
    Load();
    // The recording director lets the test put up a dialog of a given type without building a real
    // box.
    RecordingNotificationDirector& director = Recorded(m_App.GetNotificationDirector());

    // Another notice of the type showing: nothing at all happens.
    director.AddDialog(37, "other_notice");
    qf::Ref<PaymentZeb> waiting = MakeZeb("zeb_notice_waiting");
    const Symbol stateBefore = waiting->GetCurrentState();
    // The phase keeps running, so the notice is put off and not lost. The person's state must not
    // change, since there is nothing to read yet.
    EXPECT_EQ(Begin(*waiting, "ACTION_TEST_NOTICE"), PaymentOutcome::Runs);
    EXPECT_EQ(waiting->GetCurrentState(), stateBefore);
    EXPECT_TRUE(Boxes().empty());
    // Makes room for the type again; otherwise the next person would be held up in the same way.
    director.CloseNotificationOfType(37);

    // The box: the person reads it until it is dismissed.
    qf::Ref<PaymentZeb> reader = MakeZeb("zeb_notice_reader");
    EXPECT_EQ(Begin(*reader, "ACTION_TEST_NOTICE"), PaymentOutcome::Runs);
    ASSERT_EQ(Boxes().size(), 1u);
    MessageBoxDialog& box = *Boxes()[0];
    // The type is the same 37 as the other notice had, which is why the two exclude each other.
    EXPECT_EQ(box.GetNotificationType(), 37);
    EXPECT_EQ(MessageBoxTestApplication::TextID(box, "TITLE"), Symbol("STRING_TEST_NOTICE_TITLE"));
    EXPECT_EQ(reader->GetCurrentState(), Symbol(ZEB_STATE_FEEDBACK));
    // The reading animation is taken from the phase's anim field.
    EXPECT_EQ(reader->m_FeedbackAnim, Symbol("ANIM_TEST_READ"));
    // One click does two things: it marks the tutorial as seen in the save and ends the phase,
    // which takes the entry from index 0 to 1.
    ASSERT_TRUE(MessageBoxTestApplication::Click(box, "BTN_DISMISS"));
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("TUTE_TEST_NOTICE")));
    EXPECT_EQ(m_Entry->m_PhaseIndex, 1);

    // Once read, the tutorial's box never shows again.
    ClearRecorders();
    qf::Ref<PaymentZeb> again = MakeZeb("zeb_notice_again");
    // The recorders were cleared but the save was not, so the tutorial is still disabled. The
    // phase then ends at once and the person does not wait for a box that will not come.
    EXPECT_EQ(Begin(*again, "ACTION_TEST_NOTICE"), PaymentOutcome::Ends);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PaymentPhase, AMessageBoxDismissedAfterItsPersonMovedOnEndsNothingElse)
{
    serialization::Object phase = AddAction("ACTION_TEST_NOTICE", "PHASE_MSGBOX");
    PeopleTestActions::PhaseExtra(phase).Set("tutorial", Symbol("TUTE_TEST_LATE"));
    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_OTHER"), "PHASE_COMPETE");
    Load();
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the person left" : "the person moved on");
        ClearRecorders();
        // The click at the end of the first pass disables the tutorial. Without enabling it again
        // the second pass would open no box and fail at the first assertion.
        m_Save->EnableTutorial_DEBUG(Symbol("TUTE_TEST_LATE"));
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_late");
        ASSERT_EQ(Begin(*zeb, "ACTION_TEST_NOTICE"), PaymentOutcome::Runs);
        ASSERT_EQ(Boxes().size(), 1u);
        const std::shared_ptr<MessageBoxDialog> box = Boxes()[0];
        // The other action goes to the front of the queue while the notice's box is still open, so
        // the box now belongs to an action that is not the current one.
        Begin(*zeb, "ACTION_TEST_OTHER");
        // Kept apart from m_Entry, which one of the passes resets.
        const std::shared_ptr<ActionData> other = m_Entry;
        if (gone) {
            m_Entry.reset();
            zeb = nullptr;
        }
        ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_DISMISS"));
        // Reading the notice counts in both passes, whatever became of the person who opened it.
        EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("TUTE_TEST_LATE")));
        if (zeb) {
            EXPECT_EQ(zeb->GetCurrentActionData(), other.get());
            // Index 0 means the click did not end the wrong phase. The other action has just one
            // phase, so ending that would have finished the whole action.
            EXPECT_EQ(other->m_PhaseIndex, 0) << "the other action's phase goes on";
        }
    }
}

TEST_F(PaymentPhase, ASubActionReplacesTheRunningActionWithoutEndingIt)
{
    AddAction("ACTION_TEST_ORDER", "PHASE_INVOKESUBACTION").Set("inject_action", Symbol("ACTION_TEST_SERVED"));
    // ACTION_TEST_NONE is not added anywhere, so the lookup of the sub-action finds nothing.
    AddAction("ACTION_TEST_ORDER_NOTHING", "PHASE_INVOKESUBACTION").Set("inject_action", Symbol("ACTION_TEST_NONE"));
    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_SERVED"), "PHASE_COMPETE");
    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_NEXT"), "PHASE_COMPETE");
    Load();
    const qf::Ref<MapObject> customer = MakeObject("OBJECT_TEST_CUSTOMER", "customer");
    struct Case {
        const char* action;
        MapObject* object;  // given directly when not null
        bool replaced;
    };
    const Case cases[] = {
        {"ACTION_TEST_ORDER", nullptr, true},
        {"ACTION_TEST_ORDER", customer.get(), true},
        {"ACTION_TEST_ORDER_NOTHING", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.object ? " with a customer" : ""));
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_order");
        const Action* next = m_Factory.GetAction(Symbol("ACTION_TEST_NEXT"));
        // Queued before Begin, which puts its action in front, so this one waits in second place.
        zeb->m_ActionQueue.push_back(std::make_shared<ActionData>(next));
        if (c.object) {
            // The bartender's order phase names the sub-action and the
            // customer itself.
            ASSERT_EQ(Begin(*zeb, "ACTION_TEST_NEXT"), PaymentOutcome::Runs);
            // Called directly with both arguments, the way a phase does that has worked them out
            // itself. The current action here is ACTION_TEST_NEXT, which the sub-action has to
            // replace just the same.
            zeb->PerformPhaseInvokeSubAction(Symbol("ACTION_TEST_SERVED"), c.object);
        } else {
            Begin(*zeb, c.action);
        }
        if (!c.replaced) {
            // An unknown sub-action must not take over the front of the queue; what else becomes
            // of the order is left open.
            EXPECT_NE(zeb->GetZebActionID(), Symbol("ACTION_TEST_SERVED"));
            continue;
        }
        // One action running and one waiting before, and the same after: the sub-action takes the
        // place of the running one and is not added to it.
        ASSERT_EQ(zeb->GetActionQueue().size(), 2u) << "the queue keeps its length";
        EXPECT_EQ(zeb->GetZebActionID(), Symbol("ACTION_TEST_SERVED"));
        // Null in the row without a customer, so a target from elsewhere would be noticed.
        EXPECT_EQ(zeb->GetZebActionArg1(), c.object);
        EXPECT_EQ(zeb->GetCurrentActionData()->m_PhaseIndex, 0);
        // Compared by the factory's action pointer, so this is the same action and not one with an
        // equal name.
        EXPECT_EQ(zeb->GetActionQueue()[1]->m_Action, next) << "the waiting action stays behind it";
        // The overridden EndZebAction counts the calls. Zero shows that the swap bypasses the
        // normal end of an action and what comes with it.
        EXPECT_EQ(zeb->m_EndedActions, 0) << "the replaced action is not ended";
        // The times belong to the replaced action. Left as they were, they would count towards the
        // sub-action that starts now.
        EXPECT_EQ(zeb->m_ActionLength, 0);
        EXPECT_EQ(zeb->m_CompletedPhaseTime, 0);
    }
}

TEST_F(PaymentPhase, ABladderFailureWetsThePersonAndLeavesOnePuddlePerTile)
{
    // Needs are looked up through the installed factory, so it has to be in place and filled
    // before a person's levels are read or changed.
    test::InstalledMotiveFactory motives;
    serialization::Database table;
    test::FillMotiveTable(table, 2.0f, {{"MOTIVE_HYGIENE", {{"OBJECT_ADULT", 0.0f}}},
                                        {"MOTIVE_BLADDER", {{"OBJECT_ADULT", 0.0f}}}});
    const std::string path = zt::MakeTempDir("payment-motives") + "/motives.sb";
    ASSERT_TRUE(zt::WriteFile(path, test::DatabaseImage(table)));
    motives->ApplyDatabaseUpdate(CString(("@" + path).c_str()));
    AddAction("ACTION_BLADDERFAILURE", "PHASE_SINGLEANIM");
    AddAction("ACTION_TODDLER_BLADDERFAILURE", "PHASE_SINGLEANIM");
    AddAction("ACTION_INFANT_PEE", "PHASE_SINGLEANIM");
    Load();
    struct Case {
        const char* action;
        const char* type;
        bool puddleThere;
        float hygiene;
        float bladder;
        bool puddleMade;
        bool advertised;
    };
    // Both needs start at 0.5, and hygiene drops to 0 in each row. Bladder rises to 1.5 for the
    // adult, to 1.0 for the toddler and to 2.0 for the infant action, which leaves no puddle and
    // tells nobody. On an existing puddle the needs change and the event goes out, but no second
    // puddle is made.
    const Case cases[] = {
        {"ACTION_BLADDERFAILURE", "OBJECT_ADULT", false, 0.0f, 1.5f, true, true},
        {"ACTION_TODDLER_BLADDERFAILURE", "OBJECT_TODDLER", false, 0.0f, 1.0f, true, true},
        {"ACTION_BLADDERFAILURE", "OBJECT_ADULT", true, 0.0f, 1.5f, false, true},
        {"ACTION_INFANT_PEE", "OBJECT_ADULT", false, 0.0f, 2.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.puddleThere ? " on a puddle" : ""));
        ClearRecorders();
        // A puddle made in one row is remembered by the scene and would keep the next row from
        // making its own.
        m_Scene.m_Puddles.clear();
        if (c.puddleThere)
            m_Scene.m_Puddles.push_back(Tile(4, 4, 0));
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_wet", MakeRecord(nullptr, 0.5f), c.type);
        // A facing other than the default 0, so that the puddle's facing is seen to come from the
        // person.
        zeb->SetFacing(3);
        EXPECT_EQ(Begin(*zeb, c.action), PaymentOutcome::Runs);
        EXPECT_NEAR(zeb->GetZebRecord()->GetMotiveLevel(Symbol(MOTIVE_HYGIENE)), c.hygiene, 1e-6f);
        EXPECT_NEAR(zeb->GetZebRecord()->GetMotiveLevel(Symbol(MOTIVE_BLADDER)), c.bladder, 1e-6f);
        // The scene receives a direction converted from the person's full facing, so the expected
        // text uses the same conversion instead of a fixed number.
        const std::string puddle = "create:OBJECT_EFFECT_PEEPUDDLE:" + std::to_string(Facing::GetFacingDirFromFacingFull(3));
        // Counted rather than searched for, so that two puddles from one failure would be caught.
        EXPECT_EQ(std::count(m_Scene.m_Told.begin(), m_Scene.m_Told.end(), puddle), c.puddleMade ? 1 : 0);
        // The toddler's failure is advertised under the same event id as the adult's. The event
        // has no target and radius 0.
        EXPECT_EQ(m_Scene.HasTold("advertise:ACTION_BLADDERFAILURE:zeb_wet:none:0"), c.advertised);
    }
}

TEST_F(PaymentPhase, AKickOverKicksItsTargetAndCompletesTheGoal)
{
    AddAction("ACTION_KICKOVER", "PHASE_SINGLEANIM");
    Load();
    for (const bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "a bin" : "no bin");
        ClearRecorders();
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_kick");
        const qf::Ref<MapObject> bin = MakeObject("OBJECT_TEST_BIN", "bin");
        EXPECT_EQ(Begin(*zeb, "ACTION_KICKOVER", withTarget ? bin.get() : nullptr), PaymentOutcome::Runs);
        // The goal is completed in both passes, with or without a bin.
        EXPECT_TRUE(m_Scene.HasTold("complete:GOAL_KICKTRASHCAN:zeb_kick"));
        // Without a bin there is nothing that was kicked, so the event must not be sent.
        EXPECT_EQ(m_Scene.HasTold("advertise:ACTION_EVENT_KICKED_TRASHCAN:zeb_kick:bin:0"), withTarget);
    }
}

TEST_F(PaymentPhase, TheClubToiletsExitStartsOneTileBehindThePerson)
{
    // It is the super type, not the id, that marks this as a club toilet. The second action plays
    // the same exit animation without that super type and must leave the person in place.
    AddAction("ACTION_TEST_CLUB_TOILET", "PHASE_SINGLEANIM", "ACTION_CLUB_USE_TOILET")
        .Set("anim", Symbol(ANIM_EXIT_SHOWER));
    AddAction("ACTION_TEST_SHOWER", "PHASE_SINGLEANIM").Set("anim", Symbol(ANIM_EXIT_SHOWER));
    Load();
    for (const char* action : {"ACTION_TEST_CLUB_TOILET", "ACTION_TEST_SHOWER"}) {
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_toilet");
        zeb->SetFacing(2);
        // Taken before the action begins, so the difference below is just the shift the phase
        // makes.
        const ZebObject::Point3 before = zeb->GetPos();
        EXPECT_EQ(Begin(*zeb, action), PaymentOutcome::Runs);
        const bool club = std::string(action) == "ACTION_TEST_CLUB_TOILET";
        const ZebObject::Vector3 moved = zeb->GetPos() - before;
        // One tile is 32 units. The offset is given for the unturned person and turned to facing 2
        // by the same helper the expectation relies on; for the shower it is zero.
        const ZebObject::Vector3 expected =
            club ? Facing::GetFacingOffsetWrong(ZebObject::Vector3(-32.0f, 0.0f, 0.0f), 2) : ZebObject::Vector3(0.0f);
        EXPECT_NEAR(moved.getX(), expected.getX(), 1e-3f) << action;
        EXPECT_NEAR(moved.getZ(), expected.getZ(), 1e-3f) << action;
        // The person is shifted but not turned.
        EXPECT_EQ(zeb->GetFacing(), 2) << action;
    }
}

// Two people at a net: the one who checks finds the one who waits.
class PaymentPartners : public PaymentPhase {
protected:
    void SetUp() override
    {
        PaymentPhase::SetUp();
        // Three points: the near two in one group, the far one alone.
        for (const int32_t x : {0, 1, 3})
            m_Net.m_InterestPoints.push_back({x, 1, 0, Symbol(), 180});
        // The specs name interest points by their index in the list above, so this group holds the
        // points at x = 0 and x = 1.
        ObjectType::InterestPointGroup group;
        group.m_Specs.emplace_back(0, Symbol());
        group.m_Specs.emplace_back(1, Symbol());
        m_Net.m_InterestPointGroups.push_back(group);
        // Index 2 is the point at x = 3. Someone standing there is at the same net but in another
        // group, and so is no partner.
        ObjectType::InterestPointGroup far;
        far.m_Specs.emplace_back(2, Symbol());
        m_Net.m_InterestPointGroups.push_back(far);
        // Matches the number of interest points, so each of the three can be taken by a person.
        m_Net.m_OccupiedCount = 3;

        AddGame("ACTION_TEST_VOLLEY", "LABEL_TEST_SUPPORT");
        // Asks for a label that no phase of the support action has, for the case where the
        // partner's jump fails.
        AddGame("ACTION_TEST_VOLLEY_UNLABELLED", "LABEL_TEST_MISSING");
        serialization::Object wait = m_Actions.Add("ACTION_TEST_VOLLEY_WAIT");
        // The flag in the phase's extra data is what makes a person found at the net count as
        // waiting for a partner.
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(wait, "PHASE_COMPETE"))
            .Set("is_multiplayer_wait", true);
        // The label is on the second phase, so a jump shows as index 1, while a plain start of the
        // action would show 0.
        serialization::Object support = m_Actions.Add("ACTION_TEST_VOLLEY_SUPPORT");
        PeopleTestActions::AddPhase(support, "PHASE_COMPETE");
        PeopleTestActions::AddPhase(support, "PHASE_COMPETE").Set("label", Symbol("LABEL_TEST_SUPPORT"));
        // Comes last, after the three helper actions and both games have been added.
        Load();
    }
    void AddGame(const char* id, const char* supportLabel)
    {
        // Three phases: the check at index 0, playing alone at 1, and playing together at 2 under
        // the master label. An ended check therefore leads to 1, and a found partner to 2.
        serialization::Object game = m_Actions.Add(id);
        serialization::Object extra =
            PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(game, "PHASE_CHECKFORMULTIPLAYER"));
        extra.Set("master_label", Symbol("LABEL_TEST_MASTER"));
        extra.Set("support_action", Symbol("ACTION_TEST_VOLLEY_SUPPORT"));
        extra.Set("support_label", Symbol(supportLabel));
        PeopleTestActions::AddPhase(game, "PHASE_COMPETE");
        PeopleTestActions::AddPhase(game, "PHASE_COMPETE").Set("label", Symbol("LABEL_TEST_MASTER"));
    }
    qf::Ref<MapObject> MakeNet()
    {
        // The save id 41 is what a person's entry keeps in m_Arg6 once its target has become the
        // other person.
        qf::Ref<MapObject> net = MakeObject("OBJECT_TEST_NET", "net", 41);
        net->SetObjectType(&m_Net);
        // Lets several people occupy the net at once, each at a point of its own.
        net->SetObjectFlags(MapObject::OccupiedMulti);
        return net;
    }
    // The partner, at the point, waiting in its own action aimed at the
    // object.
    qf::Ref<PaymentZeb> MakeWaiting(MapObject& net, int point, MapObject* ownTarget)
    {
        qf::Ref<PaymentZeb> partner = MakeZeb("zeb_waiting");
        OccupiedLock lock;
        // The partner is found through the point it occupies, so the capture has to succeed before
        // the other person checks.
        EXPECT_TRUE(net.OccupiedCapture(point, partner.get(), lock));
        const Action* wait = m_Factory.GetAction(Symbol("ACTION_TEST_VOLLEY_WAIT"));
        auto data = std::make_shared<ActionData>(wait);
        data->m_Arg1 = ownTarget;
        // Starts at -1 so that a target id written by the pairing can be told from one that was
        // there before.
        data->m_Arg6 = -1;
        data->m_PhaseIndex = 0;
        // The entry is queued without being begun, so the index and the current phase are set by
        // hand; the two have to agree.
        data->m_CurrentPhase = wait->GetPhase(0);
        partner->m_ActionQueue.push_back(data);
        return partner;
    }

    ObjectType m_Net;
};

TEST_F(PaymentPartners, WithoutAWaitingPartnerInItsGroupThePersonPlaysAlone)
{
    struct Case {
        const char* what;
        int partnerPoint;  // -1: nobody else
        bool withTarget;
        PaymentOutcome outcome;
    };
    // A missing partner is not an error: the check ends and the person goes on to the phase for
    // playing alone. A missing target is one, and it fails without a message.
    const Case cases[] = {
        {"alone", -1, true, PaymentOutcome::Ends},
        {"a partner across the net", 2, true, PaymentOutcome::Ends},
        {"no target", -1, false, PaymentOutcome::Fails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecorders();
        const qf::Ref<MapObject> net = MakeNet();
        qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_player");
        OccupiedLock lock;
        // The person has to stand at point 0 of the net itself, as its own point decides in which
        // group a partner is looked for.
        ASSERT_TRUE(net->OccupiedCapture(0, zeb.get(), lock));
        qf::Ref<PaymentZeb> partner = c.partnerPoint >= 0 ? MakeWaiting(*net, c.partnerPoint, net.get()) : nullptr;
        EXPECT_STREQ(PaymentOutcomeName(Begin(*zeb, "ACTION_TEST_VOLLEY", c.withTarget ? net.get() : nullptr)),
                     PaymentOutcomeName(c.outcome));
        const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = Boxes();
        // The notice that more people are needed also opens when somebody is there but in the
        // other group.
        ASSERT_EQ(boxes.size(), c.withTarget ? 1u : 0u);
        if (c.withTarget) {
            // This string is not in the table the test loads, so the prompt shows the form used
            // for a missing text, which still names the id.
            EXPECT_EQ(MessageBoxTestApplication::Text(*boxes[0], "PROMPT"),
                      MessageBoxTestApplication::Missing("STRING_VOLLEYBALL_MOREZEBS_MSG"));
            EXPECT_EQ(boxes[0]->GetNotificationType(), 37);
        }
        if (partner) {
            EXPECT_EQ(partner->GetZebActionID(), Symbol("ACTION_TEST_VOLLEY_WAIT")) << "the partner is not taken";
        }
    }
}

TEST_F(PaymentPartners, PartnersSwapTargetsAndJumpToTheirLabels)
{
    const qf::Ref<MapObject> net = MakeNet();
    // Not the net, and with a save id of its own, so that the two people's former targets cannot
    // be mixed up unnoticed.
    const qf::Ref<MapObject> ball = MakeObject("OBJECT_TEST_BALL", "ball", 77);
    qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_player");
    OccupiedLock lock;
    ASSERT_TRUE(net->OccupiedCapture(0, zeb.get(), lock));
    qf::Ref<PaymentZeb> partner = MakeWaiting(*net, 1, ball.get());
    // The entry is held from before the pairing. The checks further down read the same entry, so
    // they prove that it was changed in place and not exchanged for a new one.
    const std::shared_ptr<ActionData> partnerEntry = partner->GetActionQueue().front();
    const ActionData& partnerData = *partnerEntry;

    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_VOLLEY", net.get()), PaymentOutcome::Runs);
    // From the check at 0 straight to 2, passing over the phase for playing alone.
    EXPECT_EQ(m_Entry->m_PhaseIndex, 2) << "this person jumped to its label";
    EXPECT_EQ(zeb->GetZebActionArg1(), partner.get());
    // The person's target is now its partner, and the net it came from is remembered by its save
    // id.
    EXPECT_EQ(m_Entry->m_Arg6, 41);
    EXPECT_EQ(partner->GetZebActionID(), Symbol("ACTION_TEST_VOLLEY_SUPPORT"));
    EXPECT_EQ(partnerData.m_PhaseIndex, 1) << "the partner jumped to the support label";
    EXPECT_EQ(partnerData.m_Arg1.get(), zeb.get());
    // The ball's 77 and not the net's 41: the partner keeps what it was aimed at itself, even
    // though the two met at the net.
    EXPECT_EQ(partnerData.m_Arg6, 77) << "the partner's own target, to be found again";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PaymentPartners, AMissingSupportLabelFailsThePersonAfterItsJumpAndLeavesThePartnerSwitched)
{
    const qf::Ref<MapObject> net = MakeNet();
    qf::Ref<PaymentZeb> zeb = MakeZeb("zeb_player");
    OccupiedLock lock;
    ASSERT_TRUE(net->OccupiedCapture(0, zeb.get(), lock));
    qf::Ref<PaymentZeb> partner = MakeWaiting(*net, 1, net.get());
    // Held here because the failure can take the entry out of the partner's queue.
    const std::shared_ptr<ActionData> partnerData = partner->GetActionQueue().front();

    // By now the person has already jumped to its own label; the missing one is on the partner's
    // side, and nothing that was done before is undone.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_VOLLEY_UNLABELLED", net.get()), PaymentOutcome::Fails);
    // The failure reaches the partner as the phase machine's partner; its
    // entry has been switched all the same.
    EXPECT_EQ(partnerData->m_Action, m_Factory.GetAction(Symbol("ACTION_TEST_VOLLEY_SUPPORT")));
    EXPECT_EQ(partnerData->m_Arg1.get(), zeb.get());
    // This partner was aimed at the net, so its former target is remembered as 41.
    EXPECT_EQ(partnerData->m_Arg6, 41);
}

} // namespace
} // namespace qf::app
