// The person's context menu: the early outs that take a tap, the entries for
// one's own person and for another, and the filter of person-to-person
// interactions with their refusals, colours, locks and the tutorial limit.
#include "people/live/ContextMenuTestSupport.h"

#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "people/live/FishyComponent.h"
#include "people/live/ZebContextMenu.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Labels = std::vector<std::string>;

class ContextMenuLot : public MenuTestLot {
protected:
    // The player's person taps the other: the result and the prepared
    // entries' labels.
    int Tap(ZebObject& tapped, ZebObject* actor)
    {
        // Drops the menu of an earlier tap. Without this a tap that opens nothing would leave the
        // old menu in place, and checks for a null menu or for labels would read stale entries.
        m_Scene.m_Layer.CloseContextMenu();
        return int(tapped.CreateContextMenu(actor, false));
    }
    const ContextMenuItem* Item(int index) const
    {
        // Null only when no menu is prepared. The index is not checked here, so tests compare the
        // labels first and then use the positions they have just confirmed.
        const auto& menu = m_Scene.m_Layer.GetPreparedMenu();
        return menu ? menu->GetItem(index) : nullptr;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        // Each box becomes "title: prompt". The title is read as a string id and the prompt as
        // shown text, so a prompt appears with its id between the XXXXX[ and ]XXXXX marks.
        for (const auto& box : m_App.Boxes())
            texts.push_back(std::string(MessageBoxTestApplication::TextID(*box, "TITLE").c_str()) + ": " +
                            StringToCString(MessageBoxTestApplication::Text(*box, "PROMPT")).c_str());
        return texts;
    }
};

TEST_F(ContextMenuLot, TapsThatAreTakenAtOnceOpenNoMenu)
{
    // Queue looks actions up in the factory, so the two that the cases put into a queue must exist
    // before Load.
    AddAction("ACTION_LEAVEAREA", {"Zeb"});
    AddAction("ACTION_MAKE_CLOTHING_SLOT_MACHINE", {"Zeb"});
    Load();
    struct Case {
        const char* name;
        std::function<void(MenuTestZeb& tapped)> setUp;
        // Compared with the whole queue after the tap, so a case also fails when the tap adds or
        // removes an entry it should have left alone.
        Labels queueAfter;
        std::vector<std::string> boxes;
    } cases[] = {
        {"on the town map", [this](MenuTestZeb&) { m_Scene.m_MapMode = true; }, {}, {}},
        {"a mini-game creature",
         [](MenuTestZeb& tapped) { tapped.m_CreatureComponent = std::make_unique<FishyComponent>(); }, {}, {}},
        {"leaving while housebound",
         [this](MenuTestZeb& tapped) {
             // Busy with its action, which the tap therefore does not
             // interrupt.
             tapped.m_Busy = true;
             // The action being left with and the fun motive at -1 work together here: the tap is
             // answered with the housebound box, and the action stays queued.
             Queue(tapped, "ACTION_LEAVEAREA");
             tapped.GetZebRecord()->SetMotiveLevel(Symbol("MOTIVE_FUN"), -1.0f);
         },
         {"ACTION_LEAVEAREA"},
         {"STRING_HOUSEBOUND_HEADER: XXXXX[STRING_HELP_POPUP_HOUSEBOUND_LEAVING_SCENE]XXXXX"}},
        {"at the slot machine",
         [this](MenuTestZeb& tapped) {
             // A busy person tapped by the player is normally taken over with a switch. The empty
             // log checked below shows that the slot machine takes the tap before that rule.
             tapped.m_Busy = true;
             Queue(tapped, "ACTION_MAKE_CLOTHING_SLOT_MACHINE");
         },
         {"ACTION_MAKE_CLOTHING_SLOT_MACHINE"},
         {}},
        {"up high", [](MenuTestZeb& tapped) { tapped.m_Posture = Symbol(POSTURE_UP_HIGH); }, {"ACTION_IDLE_STAND"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case turns map mode on. Left on, it would take the tap in each later case
        // before the rule under test was reached.
        m_Scene.m_MapMode = false;
        m_Scene.m_Log.clear();
        m_App.ClearBoxes();
        // Both people are made anew for each case, so a posture, creature component, motive or
        // queue set by one case cannot affect the next.
        const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor");
        const qf::Ref<MenuTestZeb> tapped = MakeZeb("zeb_tapped");
        m_Scene.m_Player = actor.get();
        c.setUp(*tapped);
        // "Prepared" here means that the tap has been dealt with, not that a menu exists, which is
        // why the next check expects a null menu.
        EXPECT_EQ(Tap(*tapped, actor.get()), MapObject::kContextMenuPrepared);
        EXPECT_EQ(m_Scene.m_Layer.GetPreparedMenu(), nullptr);
        EXPECT_EQ(QueueIds(*tapped), c.queueAfter);
        EXPECT_EQ(Boxes(), c.boxes);
        // None of these taps may switch the player, name a person, move the camera or do anything
        // else the scene logs.
        EXPECT_TRUE(m_Scene.m_Log.empty());
    }
}

TEST_F(ContextMenuLot, OwnPersonOffersItsKindsActionsItsSoloActionsAndTaiChiAtTheLake)
{
    AddAction("ACTION_TEST_STRETCH", {"Zeb"});
    AddAction("ACTION_TEST_HUM", {"Solo"}, {"Adult"}, {"PHASE_TALK"});
    // The motive goes on the first phase, through the entry AddAction returns. It is the one thing
    // that sets this action apart from ACTION_TEST_HUM, and it is what turns the entry green.
    AddAction("ACTION_TEST_NAP", {"Solo"}, {"Adult"}, {"PHASE_TALK"})
        .GetArray("phases")
        .GetObject(0)
        .Set("motive", Symbol("MOTIVE_ENERGY"));
    // Offered by the adult type but not flagged Solo, so it must be missing from one's own menu.
    // ACTION_TEST_STRETCH has the same flag but comes from the parent type, and is expected.
    AddAction("ACTION_TEST_CHAT", {"Zeb"});
    // In neither list given to Load, so the entry can only come from the house being LAKE.
    AddAction("ACTION_TAICHI", {"Solo"}).Set<int32_t>("unlocked_at_level", 5);
    Load({"ACTION_TEST_HUM", "ACTION_TEST_NAP", "ACTION_TEST_CHAT"}, {"ACTION_TEST_STRETCH"});
    const qf::Ref<MenuTestZeb> zeb = MakeZeb("zeb_self");
    m_Scene.m_Player = zeb.get();
    struct Case {
        const char* house;
        Labels labels;
    } cases[] = {
        {"HOUSE_TEST", {"STRING_ACTION_TEST_STRETCH", "STRING_ACTION_TEST_HUM", "STRING_ACTION_TEST_NAP"}},
        {"LAKE",
         {"STRING_ACTION_TEST_STRETCH", "STRING_ACTION_TAICHI", "STRING_ACTION_TEST_HUM", "STRING_ACTION_TEST_NAP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.house);
        // The same person is tapped in both passes and only the current house changes, so the
        // extra entry is due to the place alone.
        m_World.m_House = Symbol(c.house);
        m_Scene.m_Log.clear();
        EXPECT_EQ(Tap(*zeb, zeb.get()), MapObject::kContextMenuPrepared);
        EXPECT_EQ(m_Scene.Labels(), c.labels);
    }
    // The solo entries are green only when they touch a need; the tai chi
    // is locked below its level.
    EXPECT_EQ(Item(1)->IsLocked(), true);
    EXPECT_EQ(Item(1)->GetLockLevel(), 5);
    EXPECT_EQ(Item(2)->GetColour(), Symbol());
    EXPECT_EQ(Item(3)->GetColour(), Symbol(IDLE_GREEN));
    // Choosing an entry queues the action on the person itself.
    Item(0)->Choose();
    // The person taps itself, so the one who acts and the one tapped are the same, and the entry
    // lands in this queue.
    EXPECT_EQ(QueueIds(*zeb).back(), "ACTION_TEST_STRETCH");
}

TEST_F(ContextMenuLot, AnEmptyMenuOnOneselfLetsTheSceneSwitch)
{
    // With no lists the adult type offers nothing, and the idle actions added by SetUp do not
    // become entries either.
    Load();
    const qf::Ref<MenuTestZeb> zeb = MakeZeb("zeb_self");
    // Not the scene's player: the early out does not take the tap.
    EXPECT_EQ(Tap(*zeb, zeb.get()), MapObject::kContextMenuSwitchZeb);
    // Labels also reports the header's switch button, so an empty list shows that a person gets no
    // button for switching to itself.
    EXPECT_TRUE(m_Scene.Labels().empty());
}

TEST_F(ContextMenuLot, AnotherPersonOffersTheSwitchEntryUnlessBusyOrAnActor)
{
    // OBJECT_INFANT lists no actions, and the infant made below keeps the adult actor bits. The
    // entry therefore comes from neither the type's list nor the actor bits.
    AddAction("ACTION_INFANT_AGE", {"Solo"}, {"Infant"});
    Load();
    struct Case {
        const char* name;
        const char* tappedType;
        bool tappedBusy;
        bool actorBusy;
        // The infant case shows that this result does not always mean an empty menu: one entry is
        // prepared, and the answer is still the switch.
        int result;
        // Entries come first and "switch" last, as Labels builds them. The rename entry needs no
        // AddAction, so it does not depend on the action database of this test.
        Labels labels;
    } cases[] = {
        // The switch is the header's button, not an entry: with nothing else
        // the menu is empty and the scene switches at once.
        {"both free", "OBJECT_ADULT", false, false, MapObject::kContextMenuSwitchZeb, {"switch"}},
        {"the tapped busy", "OBJECT_ADULT", true, false, MapObject::kContextMenuSwitchZeb, {}},
        {"the actor busy", "OBJECT_ADULT", false, true, MapObject::kContextMenuSwitchZeb, {}},
        {"an autonomous actor", "OBJECT_TEST_ACTOR", false, false, MapObject::kContextMenuSwitchZeb, {}},
        {"a pet, busy", "OBJECT_DOG", true, false, MapObject::kContextMenuPrepared, {"STRING_ACTION_RENAMEPET"}},
        {"a free pet", "OBJECT_DOG", false, false, MapObject::kContextMenuPrepared,
         {"STRING_ACTION_RENAMEPET", "switch"}},
        {"an infant on the floor", "OBJECT_INFANT", false, false, MapObject::kContextMenuSwitchZeb,
         {"STRING_ACTION_INFANT_AGE", "switch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.m_Log.clear();
        const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor");
        const qf::Ref<MenuTestZeb> tapped = MakeZeb("zeb_tapped", c.tappedType);
        // The scene has no player in this test, so a busy person is not taken over at once, and
        // the tap gets as far as deciding on entries and button. The next test sets the player and
        // sees the takeover.
        actor->m_Busy = c.actorBusy;
        tapped->m_Busy = c.tappedBusy;
        EXPECT_EQ(Tap(*tapped, actor.get()), c.result);
        EXPECT_EQ(m_Scene.Labels(), c.labels);
    }
    // The switch button makes the tapped person the controlled one, with the
    // sound.
    const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor");
    const qf::Ref<MenuTestZeb> tapped = MakeZeb("zeb_tapped");
    Tap(*tapped, actor.get());
    // Cleared after the tap, so the log holds only what pressing the button does.
    m_Scene.m_Log.clear();
    ASSERT_NE(m_Scene.m_Layer.GetPreparedMenu(), nullptr);
    m_Scene.m_Layer.GetPreparedMenu()->OnPressSwitchZeb();
    EXPECT_EQ(m_Scene.m_Log, std::vector<std::string>{"switch zeb_tapped sound"});
}

TEST_F(ContextMenuLot, ThePlayerTappingABusyPersonTakesControlOfIt)
{
    Load();
    const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor");
    const qf::Ref<MenuTestZeb> tapped = MakeZeb("zeb_tapped");
    const qf::Ref<MenuTestZeb> pet = MakeZeb("zeb_pet", "OBJECT_DOG");
    m_Scene.m_Player = actor.get();
    tapped->m_Busy = true;
    pet->m_Busy = true;
    EXPECT_EQ(Tap(*tapped, actor.get()), MapObject::kContextMenuPrepared);
    // The takeover is silent, unlike the header's button, which logs the same switch with "
    // sound".
    EXPECT_EQ(m_Scene.m_Log, std::vector<std::string>{"switch zeb_tapped"});
    EXPECT_EQ(m_Scene.m_Layer.GetPreparedMenu(), nullptr);
    // A busy pet is not taken over: its menu keeps the rename entry.
    m_Scene.m_Log.clear();
    EXPECT_EQ(Tap(*pet, actor.get()), MapObject::kContextMenuPrepared);
    EXPECT_TRUE(m_Scene.m_Log.empty());
    // The header's button is missing as well, because the pet is busy; a free pet would show
    // "switch" after this entry.
    EXPECT_EQ(m_Scene.Labels(), Labels{"STRING_ACTION_RENAMEPET"});
}

TEST_F(ContextMenuLot, TheTutorialLetsOnlyItsConversationsThrough)
{
    // The order matters: the `hidden` lists below line up with it. The first is open from the
    // start, the second after one goal, and the last stands for ordinary actions and needs both
    // goals.
    const char* const actions[] = {"ACTION_CONVERSATION_BEFUNNY", "ACTION_CONVERSATION_BENICE", "ACTION_TEST_OTHER"};
    for (const char* id : actions)
        AddAction(id, {"Zeb"});
    Load();
    const qf::Ref<MenuTestZeb> zeb = MakeZeb("zeb_a");
    struct Case {
        std::set<std::string> completed;
        // True means the action is held back. With only GOAL_TUTE_INTERACTWITHZEB done, the list
        // is {false, false, true}: both conversations pass and the ordinary action does not.
        std::vector<bool> hidden;
    } cases[] = {
        {{}, {false, true, true}},
        {{"GOAL_TUTE_INTERACTWITHZEB"}, {false, false, true}},
        {{"GOAL_TUTE_INTERACTWITHZEB", "GOAL_MAKE_ACQUAINTANCE"}, {false, false, false}},
    };
    for (const Case& c : cases) {
        m_Scene.m_Goals.m_Completed = c.completed;
        std::vector<bool> hidden;
        for (const char* id : actions)
            hidden.push_back(zeb->GetContextMenu().RestrictActionsForTutorial(m_ActionFactory.GetAction(Symbol(id))));
        EXPECT_EQ(hidden, c.hidden) << c.completed.size() << " goals completed";
    }
}

// The filter of one person-to-person action, from the actor toward the
// tapped person, after the tutorial.
class ContextMenuFilter : public ContextMenuLot {
protected:
    void SetUp() override
    {
        ContextMenuLot::SetUp();
        // These are the goals of the last tutorial case, where nothing is held back. Without them
        // the ordinary ACTION_TEST_ actions would be hidden by the tutorial, and the rules tested
        // here would not show.
        m_Scene.m_Goals.m_Completed = {"GOAL_TUTE_INTERACTWITHZEB", "GOAL_MAKE_ACQUAINTANCE"};
    }
    // The entries the filter adds for the action: label and colour.
    Labels Filter(MenuTestZeb& tapped, MenuTestZeb& actor, const char* action)
    {
        m_Menu = ContextMenuFactory::CreateCircularMenu(&tapped, false);
        // Calls the filter for a single action, past the early outs of a tap, so the menu gets one
        // entry or none. An empty result means that a rule left the action out.
        tapped.GetContextMenu().AddZebInteractionItem(*m_Menu, &actor, m_ActionFactory.GetAction(Symbol(action)));
        Labels labels;
        for (int index = 0; index < m_Menu->GetItemCount(); ++index)
            labels.push_back(std::string(m_Menu->GetItem(index)->GetLabel().c_str()) + " " +
                             m_Menu->GetItem(index)->GetColour().c_str());
        return labels;
    }
    // Sign and kind decide the colour in the cases below: ROMANTIC with romance 2 is pink,
    // ROMANTIC with romance 0 is red even at friendship 3, FRIENDLY at -1 is red and FRIENDLY at 0
    // is still green.
    serialization::Object Effect(const char* commodity, float friendship, float romance, bool requiresCode = false)
    {
        serialization::Object effect = m_Records->CreateObject();
        effect.Set("affect_commodity", Symbol(commodity));
        effect.Set<float>("affect_friendship_amount", friendship);
        effect.Set<float>("affect_romance_amount", romance);
        effect.Set("condition_requirescodetrigger", requiresCode);
        return effect;
    }
    // Call before Load, like AddAction. The test then sets m_Effects on the tapped person, or
    // leaves it unset to have no effect apply.
    void WithEffects(const char* action)
    {
        // The definition only needs to have effects; which one applies is
        // the person's answer.
        serialization::Array effects = m_ActionsDb->CreateArray(
            serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
        effects.Set(0, m_ActionsDb->CreateObject());
        AddAction(action, {"Zeb"}).Set("relationship_effects", effects);
    }

    // Keeps the menu alive after Filter returns, so a test can inspect and choose its items. The
    // next Filter call replaces it, and item references taken before that must not be used again.
    std::shared_ptr<CircularContextMenu> m_Menu;
};

TEST_F(ContextMenuFilter, EachRuleLeavesTheActionOutOrColoursIt)
{
    AddAction("ACTION_TEST_PLAIN", {"Zeb"});
    AddAction("ACTION_TEST_NOT_SOCIAL", {});
    AddAction("ACTION_TEST_TODDLERS", {"Zeb"}, {"Toddler"});
    AddAction("ACTION_CALLOVER", {"Zeb"});
    AddAction("ACTION_PLAY_IN_SANDPIT_WITH_TODDLER", {"Zeb"});
    AddAction("ACTION_TEST_VISIT", {"Zeb", "Visitor"});
    AddAction("ACTION_TEST_HOSTED", {"Zeb", "AtHome"});
    AddAction("ACTION_TEST_GONE", {"Zeb", "Deactivated"});
    AddAction("ACTION_TEST_SWIM", {"Zeb", "Pool"});
    // The event is never completed in this test, so the action stays out of the menu.
    AddAction("ACTION_TEST_UNLOCKED_LATER", {"Zeb"}).GetOrCreateObject("extra").Set("unlock_event",
                                                                                  Symbol("EVENT_TEST_NEVER"));
    AddAction("ACTION_ASKTOMOVEIN", {"Zeb"});
    WithEffects("ACTION_TEST_FLIRT");
    WithEffects("ACTION_TEST_INSULT");
    WithEffects("ACTION_TEST_PRAISE");
    WithEffects("ACTION_TEST_SECRET");
    WithEffects("ACTION_TEST_NO_EFFECT");
    Load();
    RelationshipData noTriggers;
    RelationshipData* relationshipsBefore = RelationshipData::m_Instance;
    // Installs data that names no action, which the ACTION_TEST_SECRET case needs. It is a local
    // object, so the old pointer must be back before the test ends; the loop uses only EXPECT
    // checks, which do not return early.
    RelationshipData::m_Instance = &noTriggers;
    // Made once but not placed: the action stays out until a case puts the sandpit into the
    // scene's list.
    qf::Ref<MapObject> sandpit(new MapObject(Symbol("OBJECT_SANDPIT"), Symbol("sandpit")));

    struct Case {
        const char* action;
        // Empty for cases that use the default pair: two adults of HOUSE_TEST on neighbouring
        // tiles. The loop tests it first, since calling an empty std::function throws.
        std::function<void(MenuTestZeb& tapped, MenuTestZeb& actor)> setUp;
        Labels entries;
    } cases[] = {
        {"ACTION_TEST_PLAIN", {}, {"STRING_ACTION_TEST_PLAIN IDLE_GREEN"}},
        {"ACTION_TEST_NOT_SOCIAL", {}, {}},
        {"ACTION_TEST_TODDLERS", {}, {}},
        {"ACTION_CALLOVER", {}, {}},
        // 4 + 1 tiles apart: 160 units.
        {"ACTION_CALLOVER", [](MenuTestZeb& tapped, MenuTestZeb&) { tapped.SetPos(TileToWorld(Tile(8, 5, 0))); },
         {"STRING_ACTION_CALLOVER IDLE_GREEN"}},
        // Exactly 128 units is not far enough.
        {"ACTION_CALLOVER", [](MenuTestZeb& tapped, MenuTestZeb&) { tapped.SetPos(TileToWorld(Tile(8, 4, 0))); },
         {}},
        {"ACTION_PLAY_IN_SANDPIT_WITH_TODDLER", {}, {}},
        {"ACTION_PLAY_IN_SANDPIT_WITH_TODDLER",
         [this, &sandpit](MenuTestZeb&, MenuTestZeb&) { m_Scene.m_Placed.push_back(sandpit.get()); },
         {"STRING_ACTION_PLAY_IN_SANDPIT_WITH_TODDLER IDLE_GREEN"}},
        {"ACTION_TEST_VISIT", {}, {}},
        {"ACTION_TEST_VISIT",
         [](MenuTestZeb& tapped, MenuTestZeb&) { tapped.GetZebRecord()->SetHome(Symbol("HOUSE_OTHER")); },
         {"STRING_ACTION_TEST_VISIT IDLE_GREEN"}},
        {"ACTION_TEST_HOSTED", {}, {}},
        {"ACTION_TEST_HOSTED",
         [](MenuTestZeb&, MenuTestZeb& actor) { actor.GetZebRecord()->SetHome(Symbol("HOUSE_OTHER")); },
         {"STRING_ACTION_TEST_HOSTED IDLE_GREEN"}},
        {"ACTION_TEST_GONE", {}, {}},
        {"ACTION_TEST_SWIM", {}, {}},
        {"ACTION_TEST_UNLOCKED_LATER", {}, {}},
        // Two people of one home never ask each other to move in.
        {"ACTION_ASKTOMOVEIN", {}, {}},
        {"ACTION_TEST_FLIRT",
         [this](MenuTestZeb& tapped, MenuTestZeb&) { tapped.m_Effects["ACTION_TEST_FLIRT"] = Effect("ROMANTIC", 0, 2); },
         {"STRING_ACTION_TEST_FLIRT IDLE_PINK"}},
        {"ACTION_TEST_FLIRT",
         [this](MenuTestZeb& tapped, MenuTestZeb&) { tapped.m_Effects["ACTION_TEST_FLIRT"] = Effect("ROMANTIC", 3, 0); },
         {"STRING_ACTION_TEST_FLIRT IDLE_RED"}},
        {"ACTION_TEST_INSULT",
         [this](MenuTestZeb& tapped, MenuTestZeb&) {
             tapped.m_Effects["ACTION_TEST_INSULT"] = Effect("FRIENDLY", -1, 0);
         },
         {"STRING_ACTION_TEST_INSULT IDLE_RED"}},
        {"ACTION_TEST_PRAISE",
         [this](MenuTestZeb& tapped, MenuTestZeb&) { tapped.m_Effects["ACTION_TEST_PRAISE"] = Effect("FRIENDLY", 0, 0); },
         {"STRING_ACTION_TEST_PRAISE IDLE_GREEN"}},
        // An effect that needs the relationship data to name the action.
        {"ACTION_TEST_SECRET",
         [this](MenuTestZeb& tapped, MenuTestZeb&) {
             // The positive friendship would not make this entry red. It is missing because the
             // last argument asks for a trigger, and the installed relationship data has none for
             // the action.
             tapped.m_Effects["ACTION_TEST_SECRET"] = Effect("FRIENDLY", 1, 0, true);
         },
         {}},
        {"ACTION_TEST_NO_EFFECT", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The placed list outlives a case, so a sandpit left from an earlier one would satisfy
        // later cases too.
        m_Scene.m_Placed.clear();
        const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor", "OBJECT_ADULT", Tile(4, 4, 0));
        // One tile from the actor, 32 units, which is why the first ACTION_CALLOVER case gives
        // nothing. The entry needs more than 128 units: Tile(8, 4, 0) is exactly 4 x 32 = 128 and
        // fails, Tile(8, 5, 0) passes.
        const qf::Ref<MenuTestZeb> tapped = MakeZeb("zeb_tapped", "OBJECT_ADULT", Tile(5, 4, 0));
        if (c.setUp)
            c.setUp(*tapped, *actor);
        EXPECT_EQ(Filter(*tapped, *actor, c.action), c.entries);
    }
    RelationshipData::m_Instance = relationshipsBefore;
}

TEST_F(ContextMenuFilter, AnActionOnlyTheTappedPersonCanDoIsOfferedTheOtherWayRound)
{
    // Only a toddler may perform this action, so the adult actor cannot. The entry is then worded
    // with inv_description instead of the usual description.
    AddAction("ACTION_TEST_GIVE_TOY", {"Zeb"}, {"Toddler"}).Set("inv_description", Symbol("STRING_TEST_ASK_FOR_TOY"));
    Load();
    const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor");
    const qf::Ref<MenuTestZeb> toddler = MakeZeb("zeb_toddler", "OBJECT_TODDLER");
    // The type alone is not enough, because MenuTestZeb answers with this field, which starts as
    // adult. Left so, neither person could do the action and no entry would appear.
    toddler->m_ActorFlags = Action::ActorToddler;
    EXPECT_EQ(Filter(*toddler, *actor, "ACTION_TEST_GIVE_TOY"), Labels{"STRING_TEST_ASK_FOR_TOY IDLE_GREEN"});
    m_Menu->GetItem(0)->Choose();
    // The toddler performs it on the actor.
    EXPECT_EQ(QueueIds(*toddler), Labels{"ACTION_TEST_GIVE_TOY"});
    // The roles are swapped: the tapped toddler holds the queue entry and the person who tapped is
    // its target. The actor's own queue stays empty.
    EXPECT_EQ(toddler->GetZebActionArg1(), actor.get());
    EXPECT_TRUE(actor->GetActionQueue().empty());
}

TEST_F(ContextMenuFilter, AProposalToSomeoneMarriedExplainsTheRefusal)
{
    // The level serves both halves of the test: it must not lock the refusal, but it must lock the
    // entry for someone free to marry.
    AddAction("ACTION_PROPOSEMARRIAGE", {"Zeb"}).Set<int32_t>("unlocked_at_level", 9);
    Load();
    // The spouse must be a person of the save for the marriage to count.
    SaveGame save(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    const qf::Ref<MenuTestZeb> actor = MakeZeb("zeb_actor");
    // Built by hand because MakeZeb puts its record on m_Records, where the save would not find
    // it. The three lines after it clear whatever Init queued and make the person active, the
    // state MakeZeb otherwise provides.
    qf::Ref<MenuTestZeb> tapped = new MenuTestZeb(&m_Scene, save.CreateZebRecord(Symbol("zeb_tapped"), Symbol("OBJECT_ADULT")));
    tapped->Init(Symbol("zeb_tapped"), Symbol("OBJECT_ADULT"));
    tapped->m_ActionQueue.clear();
    tapped->m_Active = true;
    // The spouse exists only as a record in the save and is never placed in the scene.
    save.CreateZebRecord(Symbol("zeb_spouse"), Symbol("OBJECT_ADULT"));
    tapped->GetZebRecord()->ChangeRelationshipState(Symbol("zeb_spouse"), Symbol(RELATIONSHIP_SPOUSE));
    // An assertion and not a mere expectation, as the lines below take item 0 by reference and
    // need it to exist.
    ASSERT_EQ(Filter(*tapped, *actor, "ACTION_PROPOSEMARRIAGE"),
              Labels{"STRING_ACTION_PROPOSEMARRIAGE IDLE_GREEN"});
    const ContextMenuItem& refusal = *m_Menu->GetItem(0);
    // Level 9 would lock an ordinary proposal. The refusal stays open so that it can be chosen and
    // give its reason.
    EXPECT_FALSE(refusal.IsLocked());
    EXPECT_EQ(refusal.GetMotive(), Symbol(PROPOSE));
    EXPECT_EQ(refusal.GetSpecialAttentionState(), Symbol("MARRIAGE_ATTENTION"));
    refusal.Choose();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "STRING_ACTION_PROPOSEMARRIAGE: XXXXX[STRING_PROPOSE_ALREADYMARRIED_TEXT]XXXXX"});
    // Choosing the refusal only shows the box: no proposal is left waiting for the game thread.
    EXPECT_TRUE(m_Scene.m_GameThread.empty());

    // Free to marry, but below the entry's level: the entry is locked, and a
    // locked entry's new button carries none of the handlers it had.
    const qf::Ref<MenuTestZeb> single = MakeZeb("zeb_single");
    // This replaces m_Menu and so ends the life of `refusal`, which must not be used from here on.
    // Label and colour match the refusal's, so only the lock checks below tell the two entries
    // apart.
    ASSERT_EQ(Filter(*single, *actor, "ACTION_PROPOSEMARRIAGE"), Labels{"STRING_ACTION_PROPOSEMARRIAGE IDLE_GREEN"});
    EXPECT_TRUE(m_Menu->GetItem(0)->IsLocked());
    EXPECT_EQ(m_Menu->GetItem(0)->GetLockLevel(), 9);
    // Choosing the locked entry must do nothing, so both places where a proposal could show up,
    // the game-thread work and the person's queue, are checked for being empty.
    m_Menu->GetItem(0)->Choose();
    EXPECT_TRUE(m_Scene.m_GameThread.empty());
    EXPECT_TRUE(single->GetActionQueue().empty());
}

} // namespace
} // namespace qf::app::test
