// The arc tool on a lot with the shipped object types and the new game's
// save: the ring's layout and nodes by target, the rotation drag, cancel,
// and the commerce of confirm, sell and store (balances, experience, town
// value, free tokens, friend-count unlocks, dialogs, goals and events).
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeState.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "ConstructionCoinsTestEvent.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "goals/Watcher.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "RecordingSoundManager.h"
#include "buildmode/live/actions/ActionAddRemoveObject.h"
#include "buildmode/live/actions/ActionMoveToInventory.h"
#include "house/live/Room.h"
#include "savegame/GoalList.h"
#include "savegame/RoomRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "social/ui/PartyBoatLayer.h"
#include "store/CurrencyValue.h"
#include "store/Price.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/MapObjectFootprintTestSupport.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutTestLayouts;
using serialization::Object;

// The four ring layouts as the content draws them: each node named as the
// tool looks for it, the sell button's looks and the markers' clips.
void RegisterArcToolLayouts()
{
    // A function-local static runs its initialiser once per process. The layout cache is shared by
    // the tests, so later fixtures find the rings already loaded and this call costs nothing; the
    // returned true exists just to give the static a value.
    static const bool s_Registered = [] {
        LayoutTestLayouts db;
        Object marker = db.AddLayout("arc_test_marker");
        db.AddClip(marker, "ACTIVE", 20.0f, 0, 1);
        db.AddClip(marker, "MOVE", 20.0f, 2, 3);
        // The widget class turns the node made from this layout into a UIButton. Without it the
        // cast in the fixture's Button helper yields null and a click fails on its assertion.
        Object button = db.AddLayout("arc_test_button");
        button.Set("widget_class", "UIButton");
        // COST sits inside a group layout that both the purchase and the sale rings embed, under
        // the names COST_GROUP and SELL_GROUP. That is why CostText looks for the group first and
        // for COST inside it afterwards.
        Object group = db.AddLayout("arc_test_cost_group");
        db.AddEntity(group, "COST", db.MakeText("", "")).Set("visible", true);
        // The clip names must match the two looks the tool gives its sell button, "IDLE" and
        // "CANT_SELL".
        Object sell = db.AddLayout("arc_test_sell");
        sell.Set("widget_class", "UIButton");
        db.AddClip(sell, "IDLE", 20.0f, 0, 1);
        db.AddClip(sell, "CANT_SELL", 20.0f, 2, 3);
        // The four numbers in rect are left, top, right and bottom in the ring's own 120 by 120
        // space. BTN_ROTATE's {40, 80, 80, 120} therefore has its middle at (60, 100), the point
        // the drag test presses.
        const auto add = [&db](Object layout, const char* name, const Object& content, std::vector<float> rect) {
            Object entity = db.AddEntity(layout, name, content);
            entity.Set("visible", true);
            entity.Set("rect", db.MakeRect({rect[0], rect[1], 0, 0, rect[2], rect[3], 0, 0}));
            return entity;
        };
        struct Ring {
            const char* name;
            bool furniture;
            bool sale;
        };
        // Each name is the tool's layout prefix, then "purchase_" or "sell_", then "furniture" or
        // "house". The names have to equal what GetLayoutName builds, and the two flags beside
        // them decide which nodes the ring gets.
        for (const Ring ring : {Ring {"btn_hud_store_arc_purchase_furniture", true, false},
                                Ring {"btn_hud_store_arc_sell_furniture", true, true},
                                Ring {"btn_hud_store_arc_purchase_house", false, false},
                                Ring {"btn_hud_store_arc_sell_house", false, true}}) {
            Object layout = db.AddLayout(ring.name);
            layout.Set("default_size", db.MakeSize(120, 120));
            add(layout, "BTN_ACCEPT", db.MakeSubLayout("arc_test_button"), {0, 0, 40, 40});
            add(layout, "BTN_DECLINE", db.MakeSubLayout("arc_test_button"), {80, 0, 120, 40});
            // Only furniture rings carry the rotate button and the four direction markers. The
            // markers may share one rectangle because the tests ask which of them is visible and
            // not where it is.
            if (ring.furniture) {
                add(layout, "BTN_ROTATE", db.MakeSubLayout("arc_test_button"), {40, 80, 80, 120});
                for (const char* name : {"ORIENTATION_NORTH", "ORIENTATION_SOUTH", "ORIENTATION_EAST", "ORIENTATION_WEST"})
                    add(layout, name, db.MakeSubLayout("arc_test_marker"), {90, 50, 100, 60});
                add(layout, "ICON_ZEBCOINS", db.MakeImage("icon_zebcoins"), {0, 40, 10, 50});
                add(layout, "ICON_LIFEPOINTS", db.MakeImage("icon_lifepoints"), {0, 40, 10, 50});
            }
            // Sale rings have the sell button and SELL_GROUP, and purchase rings have COST_GROUP
            // instead. Storing in the inventory is offered for furniture alone, so a house sale
            // ring gets no BTN_INVENTORY.
            if (ring.sale) {
                add(layout, "BTN_SELL", db.MakeSubLayout("arc_test_sell"), {0, 80, 40, 120});
                if (ring.furniture)
                    add(layout, "BTN_INVENTORY", db.MakeSubLayout("arc_test_button"), {80, 80, 120, 120});
                else {
                    add(layout, "ICON_ZEBCOINS", db.MakeImage("icon_zebcoins"), {0, 40, 10, 50});
                    add(layout, "ICON_LIFEPOINTS", db.MakeImage("icon_lifepoints"), {0, 40, 10, 50});
                }
                add(layout, "SELL_GROUP", db.MakeSubLayout("arc_test_cost_group"), {40, 40, 80, 60});
            } else {
                // The house purchase ring names its currency icons without the ICON_ prefix,
                // unlike the other three rings. Renaming them here would hide a mismatch between
                // the tool's lookups and these names.
                if (!ring.furniture) {
                    add(layout, "ZEBCOINS", db.MakeImage("icon_zebcoins"), {0, 40, 10, 50});
                    add(layout, "LIFEPOINTS", db.MakeImage("icon_lifepoints"), {0, 40, 10, 50});
                }
                add(layout, "COST_GROUP", db.MakeSubLayout("arc_test_cost_group"), {40, 40, 80, 60});
            }
        }
        // The database is written out as a layout save and loaded into the one layout cache, where
        // the tool finds the rings by name.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "arc_tool_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// The goal keeper: what build mode tells it, and the goals it holds.
class ArcToolGoals final : public IGoalKeeper {
public:
    // This call leaves no trace in m_Log, so a test cannot tell from the log whether a goal was
    // checked by name. The three queries below it give fixed answers as well.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // The goal type is logged as its number, so "auto:19" stands for the enumerator with value 19.
    // Renumbering GoalType changes the strings the goal-check test expects.
    void CheckGoalTypeAutoComplete(GoalType type) override { m_Log.push_back("auto:" + std::to_string(int(type))); }
    bool HasGoal(const Symbol& goal) const override { return m_Goals.count(goal.c_str()) != 0; }
    bool HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const override
    {
        // Both parts must match: the goal type has to be PlaceObject and the object type has to be
        // the one in m_PlaceFocus. The selling test sets that field to make a couch the object a
        // goal wants placed.
        return type == GoalType::PlaceObject && m_PlaceFocus == objectType;
    }
    // The three triggers share one log under different prefixes, so comparing the whole log shows
    // which trigger ran, for which type, how often and in what order.
    void BuyObjectTriggers(const Symbol& type) override { m_Log.push_back(std::string("buy:") + type.c_str()); }
    void PlaceObjectTriggers(const Symbol& type) override { m_Log.push_back(std::string("place:") + type.c_str()); }
    void SellObjectTriggers(const Symbol& type) override { m_Log.push_back(std::string("sell:") + type.c_str()); }

    std::vector<std::string> m_Log;
    std::set<std::string> m_Goals;
    Symbol m_PlaceFocus;
};

// The scene: its lot's objects (found by flags at tiles), its goal keeper
// and the events completed.
class ArcToolScene final : public test::BuildModeSceneBase {
public:
    ZebWorld* GetZebWorld() const override { return m_World; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    // Events are kept by name in the order they complete; the object passed with them is dropped.
    void CompleteEvent(const Symbol& event, ZebObject*) override { m_Events.push_back(event.c_str()); }
    MapObject* FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const override
    {
        // An object must both carry the flag and cover the tile, and the first one added wins. A
        // counter and the item on it share a tile, so the flag is what tells them apart.
        for (MapObject* object : m_Objects) {
            if (object->HasObjectFlag(flags) && object->ContainsTile(tile))
                return object;
        }
        return nullptr;
    }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        // The loop runs over a copy because a visitor may take an object off the lot. RemoveObject
        // erases from m_Objects, which would invalidate the iterators of a loop running over the
        // member itself.
        const std::vector<MapObject*> objects = m_Objects;
        for (MapObject* object : objects)
            visit(*object);
    }
    // An object leaving the game (sold, or landed in the inventory).
    void RemoveObject(MapObject* object) override
    {
        // Removal takes the pointer off the lot's list and destroys nothing. The fixture's m_Held
        // still holds a reference to objects made by Add, so a test can read an object's type
        // after it was sold.
        m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
        m_Removed.push_back(object);
    }

    ZebWorld* m_World = nullptr;
    BuildMode* m_BuildMode = nullptr;
    IZebObject* m_Player = nullptr;
    ArcToolGoals m_Goals;
    std::vector<std::string> m_Events;
    std::vector<MapObject*> m_Objects;
    std::vector<MapObject*> m_Removed;
};

// The state that owns the tool: what the tool tells it.
class ArcToolState final : public BuildModeState {
public:
    // The log is the fixture's own, held by reference. Calls to the state, party-boat requests and
    // the steps that write to it thus end up in one list, which lets a test check their order.
    ArcToolState(BuildMode* buildMode, std::vector<std::string>& log) : BuildModeState(buildMode, "arc"), m_Log(log) {}
    void OnArcToolCancel() override { m_Log.push_back("state:cancel"); }
    void OnArcToolConfirm() override { m_Log.push_back("state:confirm"); }
    void OnArcToolDragStart(int x, int y) override
    {
        m_Log.push_back("state:drag " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnArcToolInventory() override { m_Log.push_back("state:inventory"); }
    void OnArcToolRotate() override { m_Log.push_back("state:rotate"); }
    void OnArcToolSell() override { m_Log.push_back("state:sell"); }
    // The target is given before the tool's layer goes in, as the states do.
    void OnCreateArcTool() override
    {
        // A tool opened without a callback gets no target from here. The callback relies on
        // m_ArcTool being set already when the base class calls this method.
        if (m_OnCreate)
            m_OnCreate(*m_ArcTool);
    }
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return true; }
    bool CategoriesControlFloorSelect() const override { return false; }

    std::vector<std::string>& m_Log;
    // OpenOn replaces this before each opening. It holds copies of the target and the flags, so it
    // does not depend on OpenOn's arguments staying alive.
    std::function<void(BuildModeArcTool&)> m_OnCreate;
};

// The player's Zeb: every experience award and its telemetry name.
class ArcToolZeb final : public test::FakeZebObject {
public:
    void AdjustXP(int amount, const std::wstring* reason) override
    {
        // An award is stored as amount, colon, reason: 5 for "BM Repaint" becomes "5:BM Repaint",
        // and a null reason becomes "5:-". Each wide character is narrowed by itself, which keeps
        // plain ASCII names intact.
        m_Awards.push_back(std::to_string(amount) + ":" + (reason ? std::string(reason->begin(), reason->end()) : "-"));
    }
    std::vector<std::string> m_Awards;
};

// The floating values and effects over the lot.
class ArcToolIcons final : public IconLayer {
public:
    // Position and object are dropped from the record, so these logs can tell that an effect was
    // shown and with what amount, but not where.
    void AddMoneyEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Log.push_back("money:" + std::to_string(amount));
    }
    void AddLifeStylePointEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Log.push_back("lsp:" + std::to_string(amount));
    }
    void AddSpookyEffect(const MapObject*, const Vectormath::Aos::Point3&) override { m_Log.push_back("spooky"); }
    std::vector<std::string> m_Log;
};

class BuildModeArcToolTest : public test::PlacedObjectGridTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it supplies the world and the Place helper used
        // below.
        test::PlacedObjectGridTest::SetUp();
        // The save is read afresh for each test, so money, tokens, inventory and watchers changed
        // by one test do not reach the next.
        m_Save = std::make_shared<SaveGame>(
            VFS::GetVFS()->OpenInputStream(CString("/content_footprint/savegames/default.sb")));
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // save that did not load. TearDown still runs.
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_GameScene);
        RegisterArcToolLayouts();
        auto icons = std::make_unique<ArcToolIcons>();
        // The plain pointer is taken before the move, since afterwards the game layer owns the
        // icon layer. It stays usable while m_GameLayer keeps that layer.
        m_Icons = icons.get();
        m_GameLayer.SetIconLayer(std::move(icons));
        m_Stack.SetSize(480, 320);
        m_Stack.Push(m_GameLayerPointer);
        // The scene gets its world, mode and player before build mode is initialised with it,
        // because its getters hand out these pointers and would return null until then.
        m_GameScene.m_World = &m_World;
        m_GameScene.m_BuildMode = &m_Mode;
        m_GameScene.m_Player = &m_Zeb;
        IPlacedObjectScene::SetCurrent(&m_GameScene);
        m_Mode.Init(&m_GameScene, &m_World);
        m_Mode.Activate();
        // The fixture keeps a plain pointer to the state and does not delete it. The state goes
        // onto a mode that is already initialised and active.
        m_State = new ArcToolState(&m_Mode, m_Log);
        m_Mode.PushState(m_State);
        // These balances are the base of the expected numbers: 4880 is 5000 less a chair of 120,
        // and 40 is 50 lifestyle points less the fountain's 10.
        m_Save->SetMoney(5000);
        m_Save->SetLifestylePoints(50);
        m_Save->GetProgress().SetCurrency3(0);
        // The running event and the friend count are kept outside the fixture, so both are set to
        // a known value here instead of being taken over from an earlier test.
        test::SetConstructionCoinsEventRunning(false);
        OnlineManagerUtils::SetLatestFriendCount(0);
        // The handler captures this fixture and is stored outside it. TearDown has to clear it, or
        // a later party-boat request would call into a destroyed object.
        PartyBoatLayer::SetShowHandler([this](const std::string& source) { m_Log.push_back("party-boat:" + source); });
        m_TownValue = m_Save->GetTownmapValue();
    }
    void TearDown() override
    {
        PartyBoatLayer::SetShowHandler(nullptr);
        OnlineManagerUtils::SetLatestFriendCount(0);
        CurrencyValue::SetConstructionCoinsQuery(nullptr);
        // Open dialogs go before build mode is shut down, and the layer leaves the stack before
        // the engine loses its scene and save. The base fixture, which was set up first, is torn
        // down last.
        m_App.ClearBoxes();
        m_Mode.Deactivate();
        m_Stack.Remove(*m_GameLayerPointer);
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        test::PlacedObjectGridTest::TearDown();
    }

    // A placed object of a shipped type, or of `definition`, on the lot.
    MapObject* Add(const char* type, const ObjectType* definition = nullptr, const Tile& tile = Tile(4, 4, 0))
    {
        // m_Held keeps the reference while the scene gets a plain pointer, so an object lives to
        // the end of the test even when the scene drops it. Calls that rely on the default tile
        // put their objects on the same spot.
        m_Held.push_back(Place(type, tile, 1, definition));
        m_GameScene.m_Objects.push_back(m_Held.back().get());
        return m_Held.back().get();
    }
    // A type of that price (and catalogue bits), not from the shipped data.
    const ObjectType* PricedType(const CurrencyValue& price, const char* token = "", uint32_t flags = 0)
    {
        // Each type is allocated on its own, so its address stays put when m_Types grows. Placed
        // objects can go on pointing at it. The last argument of Price is the number of friends
        // needed, zero here.
        auto type = std::make_unique<ObjectType>();
        type->m_Price = Price(price, Symbol(token), 0);
        type->m_Flags = flags;
        m_Types.push_back(std::move(type));
        return m_Types.back().get();
    }
    // Opens the tool on the object, as the placement state does; the
    // layer's insertion builds the ring.
    BuildModeArcTool& OpenOn(MapObject* object, bool isNew, bool fromInventory)
    {
        // The callback is set first because TriggerArcTool runs it while creating the tool. Set
        // afterwards, it would come too late and the ring would be laid out for no target.
        m_State->m_OnCreate = [=](BuildModeArcTool& tool) { tool.SetTargetObject(object, isNew, fromInventory); };
        m_State->TriggerArcTool();
        return *m_State->GetArcTool();
    }
    BuildModeArcTool& OpenOn(const BuildModeArcTool::HouseTarget& target, bool isNew, bool costFromLastStep)
    {
        // The target is captured by value, functions included, but whatever those functions
        // captured by reference must still outlive the tool.
        m_State->m_OnCreate = [=](BuildModeArcTool& tool) { tool.SetHouseTarget(target, isNew, costFromLastStep); };
        m_State->TriggerArcTool();
        return *m_State->GetArcTool();
    }
    // Nothing is displayed here; it checks that inserting the layer built the ring. A failed
    // assertion returns from this helper alone, so the calling test goes on to its next line.
    void Show(const BuildModeArcTool& tool) { ASSERT_NE(tool.GetRing(), nullptr) << "built on insertion"; }
    bool Visible(const BuildModeArcTool& tool, const char* name) const
    {
        // A node the ring lacks counts as not visible. Expecting false therefore covers both a
        // hidden node and a layout without that node. The ring itself must exist, since it is
        // dereferenced.
        const scene2d_new::NodePtr node = tool.GetRing()->Find(
            [name](const scene2d_new::NodePtr& n) { return LayoutLayer::IsNodeCorrectID(CString(name), n); });
        return node && node->GetVisible();
    }
    std::shared_ptr<UIButton> Button(const BuildModeArcTool& tool, const char* name) const
    {
        // The result is null when the node is missing and also when it is not a UIButton, because
        // the cast passes a null pointer through.
        return std::dynamic_pointer_cast<UIButton>(tool.GetRing()->Find(
            [name](const scene2d_new::NodePtr& n) { return LayoutLayer::IsNodeCorrectID(CString(name), n); }));
    }
    std::string CostText(const BuildModeArcTool& tool, const char* group) const
    {
        const scene2d_new::NodePtr node = tool.GetRing()->Find(
            [group](const scene2d_new::NodePtr& n) { return LayoutLayer::IsNodeCorrectID(CString(group), n); });
        const auto text = node ? std::dynamic_pointer_cast<scene2d_new::Text>(node->Find([](const scene2d_new::NodePtr& n) {
            return LayoutLayer::IsNodeCorrectID(CString("COST"), n);
        }))
                               : nullptr;
        // The marker text keeps a missing group or label apart from a label that exists but is
        // empty.
        if (!text)
            return "<none>";
        const String value = text->GetText();
        return std::string(value.begin(), value.end());
    }
    void Click(BuildModeArcTool& tool, const char* name)
    {
        // The button's click handler is called directly, without press and release events. Tests
        // about pointer handling send the events themselves.
        const std::shared_ptr<UIButton> button = Button(tool, name);
        ASSERT_NE(button, nullptr) << name;
        button->OnClick();
    }
    std::string DialogTitle() const
    {
        const auto boxes = m_App.Boxes();
        // No open dialog gives an empty title, which is how the case tables write "no dialog
        // expected". With several boxes open the last one is read.
        if (boxes.empty())
            return "";
        return MessageBoxTestApplication::TextID(*boxes.back(), "TITLE").c_str();
    }
    void GiveToken(const char* token)
    {
        // Held (one in use) and, for the prices, still free (below the
        // maximum).
        m_Save->RegisterToken(Symbol(token), 2, Symbol("TOKEN_CONTEXT_FREE"));
        // A refused adjustment fails here, close to its cause, and not later as an unexpected
        // charge.
        ASSERT_TRUE(m_Save->AdjustTokenCount(Symbol(token), 1));
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    MessageBoxTestApplication m_App {true, true};
    GameLayer m_GameLayer;
    // The game layer is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing. With the default one, the last owner to let go would delete an object that was not
    // allocated on its own.
    std::shared_ptr<GameLayer> m_GameLayerPointer {&m_GameLayer, [](GameLayer*) {}};
    LayerStack m_Stack;
    ArcToolIcons* m_Icons = nullptr;
    ArcToolScene m_GameScene;
    ArcToolZeb m_Zeb;
    BuildMode m_Mode;
    ArcToolState* m_State = nullptr;
    std::vector<std::string> m_Log;
    // These references keep the objects alive for the plain pointers in the scene, in the
    // callbacks and in the tests.
    std::vector<qf::Ref<MapObject>> m_Held;
    std::vector<std::unique_ptr<ObjectType>> m_Types;
    int m_TownValue = 0;
};

// Each row opens a fresh ring and checks the layout name first, then the nodes that must show and
// those that must not. An empty list means that side is not checked for the row.
TEST_F(BuildModeArcToolTest, TheLayoutAndTheButtonsFollowTheTargetAndItsState)
{
    struct Case {
        const char* what;
        const char* type;
        bool isNew;
        bool fromInventory;
        bool invalid;
        bool guided;
        const char* layout;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    // A new object gets the purchase ring unless it came from the inventory. An inventory object
    // is new to the lot but already owned, so it gets the sale ring, just like an object being
    // moved.
    const Case cases[] = {
        {"bought from the catalogue", "OBJECT_CHAIR_WOOD", true, false, false, false,
         "btn_hud_store_arc_purchase_furniture", {"COST_GROUP", "BTN_ACCEPT", "BTN_ROTATE", "ICON_ZEBCOINS"},
         {"ICON_LIFEPOINTS"}},
        {"bought, standing invalidly", "OBJECT_CHAIR_WOOD", true, false, true, false,
         "btn_hud_store_arc_purchase_furniture", {"BTN_ROTATE"}, {"COST_GROUP", "BTN_ACCEPT"}},
        {"bought for lifestyle points", "OBJECT_CHAIR_ARMCHAIR", true, false, false, false,
         "btn_hud_store_arc_purchase_furniture", {"ICON_LIFEPOINTS"}, {"ICON_ZEBCOINS"}},
        {"a social item shows no currency", "OBJECT_FOUNTAIN_SOCIAL", true, false, false, false,
         "btn_hud_store_arc_purchase_furniture", {"COST_GROUP"}, {"ICON_ZEBCOINS", "ICON_LIFEPOINTS"}},
        {"taken from the inventory", "OBJECT_CHAIR_WOOD", true, true, false, false,
         "btn_hud_store_arc_sell_furniture", {"SELL_GROUP", "BTN_INVENTORY", "BTN_SELL", "ICON_ZEBCOINS"}, {}},
        {"moved", "OBJECT_CHAIR_WOOD", false, false, false, false, "btn_hud_store_arc_sell_furniture",
         {"SELL_GROUP", "BTN_INVENTORY", "BTN_ACCEPT"}, {}},
        {"moved while a tutorial guides", "OBJECT_CHAIR_WOOD", false, false, false, true,
         "btn_hud_store_arc_sell_furniture", {"BTN_INVENTORY"}, {"SELL_GROUP"}},
        {"a pool-side object does not turn", "OBJECT_TEST_LADDER", false, false, false, false,
         "btn_hud_store_arc_sell_furniture", {"BTN_ACCEPT"}, {"BTN_ROTATE"}},
    };
    test::ScriptedBuildModeScreen layer(&m_Mode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ladder is no shipped type, so it brings its own definition: 40 Zebcoins and the
        // pool-side flag, which is what takes its rotate button away. The other rows pass no
        // definition and use the shipped one.
        MapObject* object = std::string(c.type) == "OBJECT_TEST_LADDER"
                                ? Add(c.type, PricedType({40, 0, 0}, "", BuildModeArcTool::kFlagBuildPoolside))
                                : Add(c.type);
        // The placement flag and the guide are set before the tool opens, because giving the tool
        // its target already sets up the buttons from them.
        object->SetRuntimeFlag(BuildMode::kFlagInvalidPlacement, c.invalid);
        // A new guide widget per row drops the guide of the row before. An empty one means that no
        // tutorial is guiding.
        auto guide = std::make_shared<HelpGuideWidget>();
        if (c.guided)
            guide->AddGuide(Symbol("GUIDE_BUILDMODE_OBJECT_TYPE"), Symbol("OBJECT_CHAIR_WOOD"));
        layer.SetHelperGuide(guide);
        BuildModeArcTool& tool = OpenOn(object, c.isNew, c.fromInventory);
        Show(tool);
        EXPECT_EQ(tool.GetLayoutName(), c.layout);
        for (const char* name : c.shown)
            EXPECT_TRUE(Visible(tool, name)) << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(Visible(tool, name)) << name;
        // Purchase rings have no sell button, so the check is skipped for them. On a sale ring the
        // button is disabled exactly in the guided row.
        if (const auto sell = Button(tool, "BTN_SELL")) {
            EXPECT_EQ(sell->IsEnabled(), !c.guided);
        }
        m_State->KillArcTool();
    }
}

TEST_F(BuildModeArcToolTest, CostTextsFollowTheCurrencies)
{
    struct Case {
        const char* what;
        CurrencyValue cost;
        bool currency3Allowed;
        std::string text;
    };
    // Text ids come back between marks in place of real wording, so the test sees which string was
    // picked and not the amounts. An allowed third currency wins over the others: {120, 5, 7}
    // gives its string while the event runs and falls back to Zebcoins with lifestyle points
    // otherwise. A cost of nothing still uses the Zebcoin string.
    const Case cases[] = {
        {"nothing", {0, 0, 0}, false, "XXXXX[STRING_HUD_ZEBCOINS]XXXXX"},
        {"Zebcoins", {120, 0, 0}, false, "XXXXX[STRING_HUD_ZEBCOINS]XXXXX"},
        {"both", {120, 5, 0}, false, "XXXXX[STRING_HUD_ZEBCOINS_AND_LIFEPOINTS]XXXXX"},
        {"lifestyle points", {0, 5, 0}, false, "XXXXX[STRING_HUD_LIFEPOINTS]XXXXX"},
        {"the third currency, allowed", {120, 5, 7}, true, "XXXXX[STRING_HUD_THIRD_CURRENCY]XXXXX"},
        {"the third currency, not allowed", {120, 5, 7}, false, "XXXXX[STRING_HUD_ZEBCOINS_AND_LIFEPOINTS]XXXXX"},
    };
    // An empty house target is enough, as the formatting works from the value passed in.
    BuildModeArcTool& tool = OpenOn(BuildModeArcTool::HouseTarget(), true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SetConstructionCoinsEventRunning(c.currency3Allowed);
        const String text = tool.FormatCurrency(c.cost);
        EXPECT_EQ(std::string(text.begin(), text.end()), c.text);
    }
    test::SetConstructionCoinsEventRunning(false);
    // A social item's cost is the friends it needs.
    const String friends = tool.FormatCost(Price(CurrencyValue {0, 10, 0}, Symbol(), 3));
    EXPECT_EQ(std::string(friends.begin(), friends.end()), "XXXXX[STRING_HUD_FRIENDS]XXXXX");
    // The same 10 lifestyle points are shown as a currency once the price needs no friends. The
    // friend number alone switches between the two strings.
    const String lifestylePoints = tool.FormatCost(Price(CurrencyValue {0, 10, 0}, Symbol(), 0));
    EXPECT_EQ(std::string(lifestylePoints.begin(), lifestylePoints.end()), "XXXXX[STRING_HUD_LIFEPOINTS]XXXXX");
}

// Confirming a bought object: what is charged, shown, awarded and asked.
TEST_F(BuildModeArcToolTest, ConfirmingAPurchaseChargesOnceOrExplainsWhyNot)
{
    struct Case {
        const char* what;
        const char* type;
        int money;
        int lifestylePoints;
        // The friend count at the moment of the click. The fountain needs 3, so 3 unlocks it and 2
        // does not.
        int friends;
        bool token;
        bool forceQuit;
        int moneyAfter;
        int lifestylePointsAfter;
        int townValueDelta;
        std::string dialog;
        // An empty list means the purchase was refused; the checks below derive "placed" from it.
        std::vector<std::string> log;
    };
    // Buying raises the town value by a tenth of the Zebcoins, so the chair of 120 adds 12. The
    // fountain's 10 lifestyle points add 500. A token or enough friends remove the charge but not
    // this gain: the token row pays 0 and still gets 12. A refused row changes neither balance nor
    // town value.
    const Case cases[] = {
        {"a chair", "OBJECT_CHAIR_WOOD", 5000, 50, 0, false, false, 4880, 50, 12, "",
         {"state:confirm"}},
        {"a chair without the Zebcoins", "OBJECT_CHAIR_WOOD", 100, 50, 0, false, false, 100, 50, 0,
         "STRING_NOT_ENOUGH_ZEBCOINS_TITLE", {}},
        {"an armchair without the lifestyle points", "OBJECT_CHAIR_ARMCHAIR", 5000, 4, 0, false, false, 5000, 4, 0,
         "STRING_NOT_ENOUGH_LSP_TITLE", {}},
        {"a chair with a free token", "OBJECT_CHAIR_WOOD", 0, 0, 0, true, false, 0, 0, 12, "", {"state:confirm"}},
        {"a social item with enough friends", "OBJECT_FOUNTAIN_SOCIAL", 5000, 50, 3, false, false, 5000, 50, 500, "",
         {"state:confirm"}},
        {"a social item without enough friends", "OBJECT_FOUNTAIN_SOCIAL", 5000, 50, 2, false, false, 5000, 50, 0,
         "STRING_ONLINE_HEADER_PARTYBOAT", {}},
        {"a chair while the guide ends build mode", "OBJECT_CHAIR_WOOD", 5000, 50, 0, false, true, 4880, 50, 12, "",
         {"layer:close"}},
    };
    test::ScriptedBuildModeScreen layer(&m_Mode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both balances are set per row because the rows share one save and the row before may
        // have spent from it.
        m_Save->SetMoney(c.money);
        m_Save->SetLifestylePoints(c.lifestylePoints);
        OnlineManagerUtils::SetLatestFriendCount(c.friends);
        // The token has the object type's own name, the same id that PricedType receives below.
        // That match is what makes the chair free.
        if (c.token)
            GiveToken(c.type);
        auto guide = std::make_shared<HelpGuideWidget>();
        if (c.forceQuit)
            guide->AddGuide(Symbol("GUIDE_BUILDMODE_FORCE_QUIT"), Symbol());
        layer.SetHelperGuide(guide);
        // The screen is shared by the rows and its list of closes only grows, so a new close is
        // recognised by comparing sizes.
        const size_t closes = layer.GetCloses().size();
        const int townValue = m_Save->GetTownmapValue();
        m_Log.clear();
        m_App.ClearBoxes();
        m_GameScene.m_Goals.m_Log.clear();
        m_Zeb.m_Awards.clear();

        // The chairs are priced here (the shipped ones are discounted);
        // the social item is the shipped one, 10 lifestyle points for 3
        // friends.
        const std::string type(c.type);
        const ObjectType* definition = nullptr;
        if (type == "OBJECT_CHAIR_WOOD")
            definition = PricedType({120, 0, 0}, c.type);
        else if (type == "OBJECT_CHAIR_ARMCHAIR")
            definition = PricedType({0, 5, 0}, c.type);
        MapObject* object = Add(c.type, definition);
        BuildModeArcTool& tool = OpenOn(object, true, false);
        Show(tool);
        Click(tool, "BTN_ACCEPT");

        EXPECT_EQ(m_Save->GetMoney(), c.moneyAfter);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.lifestylePointsAfter);
        EXPECT_EQ(m_Save->GetTownmapValue() - townValue, c.townValueDelta);
        EXPECT_EQ(DialogTitle(), c.dialog);
        // The close is added to a copy of the log, so one expected list covers both endings. With
        // the force-quit guide the list holds the close alone, which also proves that the state
        // was not told to confirm.
        std::vector<std::string> log = m_Log;
        if (layer.GetCloses().size() > closes) {
            EXPECT_TRUE(layer.GetCloses().back()) << "closed with force";
            log.push_back("layer:close");
        }
        EXPECT_EQ(log, c.log);
        const bool placed = !c.log.empty();
        // A refused purchase leaves the ring open and active, so the player can try again or
        // cancel. A completed one marks the tool as closing, and build mode then counts it as
        // gone.
        EXPECT_EQ(tool.IsClosing(), placed);
        EXPECT_EQ(m_Mode.IsArcToolActive(), !placed);
        if (placed) {
            EXPECT_EQ(m_GameScene.m_Goals.m_Log, std::vector<std::string>({std::string("buy:") + c.type}));
            EXPECT_FALSE(object->GetRuntimeFlag(BuildMode::kFlagValidPlacement));
            // A purchase can go through without a charge, by token or by friends. Such a row
            // expects no experience award.
            const bool charged = c.money != c.moneyAfter || c.lifestylePoints != c.lifestylePointsAfter;
            // Experience comes with a charge only, named after the type.
            EXPECT_EQ(m_Zeb.m_Awards.empty(), !charged);
            // Awards carry at most the last 20 characters of the type. OBJECT_CHAIR_WOOD has 17
            // and stays whole. The comparison also keeps the unsigned subtraction from wrapping
            // around for short names.
            for (const std::string& award : m_Zeb.m_Awards)
                EXPECT_NE(award.find(type.substr(type.size() > 20 ? type.size() - 20 : 0)), std::string::npos);
        } else {
            EXPECT_TRUE(m_GameScene.m_Goals.m_Log.empty());
        }
        if (c.token) {
            EXPECT_EQ(m_Save->GetTokenCount(Symbol(c.type), Symbol("TOKEN_CONTEXT_FREE")), 0) << "one token used";
            // The prices' own test (a free slot below the maximum) would
            // still call it free: the token goes.
            m_Save->GetTokens().AdjustTokenMaxCount(Symbol(c.type), -2);
        }
        m_State->KillArcTool();
    }
}

TEST_F(BuildModeArcToolTest, TheThirdCurrencyIsCheckedOnlyWhileItIsAllowed)
{
    const ObjectType* type = PricedType({0, 0, 30});
    MapObject* object = Add("OBJECT_TEST_C3", type);
    // The ring is opened before the event starts, so the refusal below shows that the balance is
    // checked at the click and not fixed at opening.
    BuildModeArcTool& tool = OpenOn(object, true, false);
    Show(tool);
    test::SetConstructionCoinsEventRunning(true);
    Click(tool, "BTN_ACCEPT");
    // The balance is 0 against a price of 30, so the tool explains the shortage and stays open for
    // the second try.
    EXPECT_EQ(DialogTitle(), "STRING_NOT_ENOUGH_THIRD_CURRENCY_TITLE");
    EXPECT_FALSE(tool.IsClosing());
    m_App.ClearBoxes();
    // Exactly the price is enough: 30 less 30 leaves 0.
    m_Save->GetProgress().SetCurrency3(30);
    Click(tool, "BTN_ACCEPT");
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_EQ(m_Save->GetCurrency3(), 0);
    EXPECT_TRUE(tool.IsClosing());
}

TEST_F(BuildModeArcToolTest, ThePartyBoatOfferOpensTheBoatOrBuysWhileTheToolLives)
{
    // One friend is below the fountain's three, so accepting brings up the offer and not a
    // purchase.
    OnlineManagerUtils::SetLatestFriendCount(1);
    MapObject* object = Add("OBJECT_FOUNTAIN_SOCIAL");
    BuildModeArcTool& tool = OpenOn(object, true, false);
    Show(tool);
    Click(tool, "BTN_ACCEPT");
    auto boxes = m_App.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::LayoutOf(*boxes[0]), MessageBox::kSocialUnlockLayout);
    // Choosing the boat opens it with "Build Mode" as its source and leaves the ring alive, which
    // the next click on the same tool relies on.
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_YES"));
    EXPECT_EQ(m_Log, std::vector<std::string>({"party-boat:Build Mode"}));
    // Bought for its price instead: 10 lifestyle points.
    m_App.ClearBoxes();
    Click(tool, "BTN_ACCEPT");
    boxes = m_App.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The offer stays while the tool is active.
    boxes[0]->OnEvent(RefreshEvent(0));
    EXPECT_FALSE(boxes[0]->IsClosing());
    // A second offer to be left open when the first one buys.
    Click(tool, "BTN_ACCEPT");
    boxes = m_App.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Buying charges the fountain's price in lifestyle points, 50 less 10, and closes the tool
    // without the missing friends.
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_BUY_LIFEPOINTS"));
    EXPECT_EQ(m_Save->GetLifestylePoints(), 40);
    EXPECT_TRUE(tool.IsClosing());
    boxes[1]->NotificationDisplaying();
    // The refresh makes the box test its keep-open condition. The first box stayed open on the
    // same event while the tool was active; now that none is, this one closes.
    boxes[1]->OnEvent(RefreshEvent(0));
    EXPECT_TRUE(boxes[1]->IsClosing()) << "the dialog closes with the tool";
    // An answer after the tool has gone does nothing.
    BuildMode::WithCurrentArcTool(&BuildModeArcTool::TryUnlockSocialItem);
    // With no active tool the call is dropped. Had it run a second time, the balance would be 30.
    EXPECT_EQ(m_Save->GetLifestylePoints(), 40);
}

// The tool is given a target without a cost and has to take cost and token from the last history
// step. The category set on the screen then decides which event completes.
TEST_F(BuildModeArcToolTest, AHousePurchaseChargesTheLastStepAndTellsGoalsByCategory)
{
    struct Case {
        const char* what;
        BuyCategory category;
        int cost;
        bool token;
        int moneyAfter;
        int townValueDelta;
        std::vector<std::string> events;
    };
    // The town value rises by half the cost, rounded down: 1001 gives 500. The token row keeps its
    // 5000 and still gains 150 from a cost of 300. An event completes when the category is exactly
    // one surface; inner walls combined with the kitchen bit complete none.
    const Case cases[] = {
        {"a floor repaint", BuyCategory(BuyCategory::Floors), 1001, false, 3999, 500, {"GOAL_CHANGEFLOORING"}},
        {"a roof", BuyCategory(BuyCategory::Roof), 200, false, 4800, 100, {"GOAL_CHANGEROOF"}},
        {"an inner wall", BuyCategory(BuyCategory::WallsInterior), 200, false, 4800, 100, {"GOAL_CHANGEINTWALL"}},
        {"an inner wall with other bits", BuyCategory(BuyCategory::WallsInterior) | BuyCategory(BuyCategory::Kitchen),
         200, false, 4800, 100, {}},
        {"an outer wall, free by token", BuyCategory(BuyCategory::WallsExterior), 300, true, 5000, 150,
         {"GOAL_CHANGEEXTWALL"}},
    };
    // A step whose cost and token the tool takes.
    class PricedStep final : public BuildModeHistory::Action {
    public:
        PricedStep(BuildMode* buildMode, int cost, const char* token) : Action(buildMode), m_Token(token)
        {
            m_Cost = CurrencyValue {cost, 0, 0};
        }
        // Performing and rolling back do nothing, as only the step's cost, token and telemetry
        // name matter here.
        void Perform() override {}
        void Rollback() override {}
        Symbol GetFreeTokenID() const override { return m_Token; }
        // The pointer leads into the step itself, so it is valid as long as the step exists.
        const std::wstring* GetTelemetryID() const override { return &m_Telemetry; }
        Symbol m_Token;
        std::wstring m_Telemetry = L"BM Repaint";
    };
    test::ScriptedBuildModeScreen layer(&m_Mode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Save->SetMoney(5000);
        m_GameScene.m_Events.clear();
        m_Zeb.m_Awards.clear();
        layer.SetMode(c.category);
        if (c.token)
            GiveToken("TOKEN_TEST_WALLPAPER");
        // The step must be in the history before the tool opens, because SetHouseTarget reads cost
        // and token from it. Each row's step names the same token, but only the last row holds
        // one.
        m_Mode.GetHistory()->PushAction(new PricedStep(&m_Mode, c.cost, "TOKEN_TEST_WALLPAPER"));
        const int townValue = m_Save->GetTownmapValue();
        int checks = 0;
        BuildModeArcTool::HouseTarget target;
        // The counter is captured by reference and the tool copies the function. This works
        // because the tool is killed before the counter's scope ends.
        target.m_CheckGoals = [&checks](const BuildModeArcTool::HouseTarget& checked) {
            ++checks;
            // The target above was made without a cost, so a cost above zero shows that the check
            // receives the tool's own target, filled from the step. It holds for the row paid by
            // token too.
            EXPECT_EQ(checked.m_Cost.m_Zebcoins > 0, true);
        };
        BuildModeArcTool& tool = OpenOn(target, true, true);
        Show(tool);
        EXPECT_EQ(tool.GetLayoutName(), "btn_hud_store_arc_purchase_house");
        EXPECT_EQ(tool.GetHouseTarget().m_Cost.m_Zebcoins, c.cost) << "the last step's cost";
        EXPECT_EQ(CostText(tool, "COST_GROUP"), "XXXXX[STRING_HUD_ZEBCOINS]XXXXX");
        Click(tool, "BTN_ACCEPT");
        EXPECT_EQ(m_Save->GetMoney(), c.moneyAfter);
        EXPECT_EQ(m_Save->GetTownmapValue() - townValue, c.townValueDelta) << "half the cost, charged or not";
        EXPECT_EQ(m_GameScene.m_Events, c.events);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(m_Zeb.m_Awards.empty(), c.token);
        for (const std::string& award : m_Zeb.m_Awards)
            EXPECT_NE(award.find("BM Repaint"), std::string::npos);
        EXPECT_TRUE(tool.IsClosing());
        m_State->KillArcTool();
    }
}

// The force-quit guide alone closes build mode after the purchase. While the player still holds
// the unmet spending goal, build mode stays and the state confirms as usual.
TEST_F(BuildModeArcToolTest, TheForceQuitGuideClosesBuildModeAfterAHousePurchaseOnceItsGoalIsMet)
{
    class Step final : public BuildModeHistory::Action {
    public:
        explicit Step(BuildMode* buildMode) : Action(buildMode) { m_Cost = CurrencyValue {100, 0, 0}; }
        void Perform() override {}
        void Rollback() override {}
    };
    test::ScriptedBuildModeScreen layer(&m_Mode);
    auto guide = std::make_shared<HelpGuideWidget>();
    guide->AddGuide(Symbol("GUIDE_BUILDMODE_FORCE_QUIT"), Symbol());
    layer.SetHelperGuide(guide);
    struct Case {
        const char* what;
        bool hasGoal;
        bool closes;
    } cases[] = {{"without the spending goal", false, true}, {"with the goal not yet met", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The goal stays in the set from here on, so the row that needs it absent has to come
        // first.
        if (c.hasGoal)
            m_GameScene.m_Goals.m_Goals.insert("GOAL_SPEND_X_ZEBCOINS");
        m_Log.clear();
        const size_t closes = layer.GetCloses().size();
        m_Mode.GetHistory()->PushAction(new Step(&m_Mode));
        BuildModeArcTool& tool = OpenOn(BuildModeArcTool::HouseTarget(), true, true);
        Show(tool);
        Click(tool, "BTN_ACCEPT");
        EXPECT_EQ(layer.GetCloses().size() > closes, c.closes);
        EXPECT_EQ(m_Log.empty(), c.closes) << "the state confirms when build mode stays";
        m_State->KillArcTool();
    }
}

TEST_F(BuildModeArcToolTest, AnExistingHousePartSellsBehindAConfirmationOrExplainsWhyNot)
{
    struct Case {
        const char* what;
        bool canSell;
        const char* reason;
        bool sellShown;
        bool groupShown;
        const char* dialog;
    };
    // A part that may be removed shows both button and refund. One that is blocked with a reason
    // keeps its button, so that pressing it can explain, and hides the refund. One that is blocked
    // without a reason shows neither, and selling opens no dialog.
    const Case cases[] = {
        {"removable", true, nullptr, true, true, "STRING_TEST_REMOVE_ROOM"},
        {"blocked with a reason", false, "STRING_TEST_ROOM_IN_USE", true, false, "STRING_TEST_REMOVE_ROOM"},
        {"blocked without a reason", false, nullptr, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_App.ClearBoxes();
        m_Log.clear();
        m_Save->SetMoney(5000);
        BuildModeArcTool::HouseTarget target;
        // For an existing part the cost is what removal pays back, so 5000 becomes 5300 after the
        // confirmation.
        target.m_Cost = CurrencyValue {300, 0, 0};
        target.m_CanSell = [&c] { return c.canSell; };
        target.m_SellTitle = Symbol("STRING_TEST_REMOVE_ROOM");
        target.m_SellText = Symbol("STRING_TEST_REMOVE_ROOM_TEXT");
        if (c.reason)
            target.m_CantSellReason = [&c] { return Symbol(c.reason); };
        BuildModeArcTool& tool = OpenOn(target, false, false);
        Show(tool);
        EXPECT_EQ(tool.GetLayoutName(), "btn_hud_store_arc_sell_house");
        EXPECT_EQ(Visible(tool, "BTN_SELL"), c.sellShown);
        EXPECT_EQ(Visible(tool, "SELL_GROUP"), c.groupShown);
        // The refund text is filled in even in the rows where its group is hidden.
        EXPECT_EQ(CostText(tool, "SELL_GROUP"), "XXXXX[STRING_HUD_ZEBCOINS]XXXXX");
        // The handler is called directly because the last row hides the button but must still be
        // shown to do nothing.
        tool.OnSell();
        // The confirmation and the explanation share the target's title, so the title alone does
        // not tell them apart. The money and the closing state below do.
        EXPECT_EQ(DialogTitle(), c.dialog);
        if (c.canSell) {
            const auto boxes = m_App.Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_YES"));
            EXPECT_EQ(m_Save->GetMoney(), 5300) << "the refund the state put there";
            EXPECT_EQ(m_Log, std::vector<std::string>({"state:sell"}));
            EXPECT_TRUE(tool.IsClosing());
        } else {
            EXPECT_EQ(m_Save->GetMoney(), 5000);
            EXPECT_FALSE(tool.IsClosing());
        }
        m_State->KillArcTool();
    }
}

TEST_F(BuildModeArcToolTest, APendingHousePurchaseNeverTouchesTheSaleNodesAndCancelUndoesIt)
{
    class Step final : public BuildModeHistory::Action {
    public:
        Step(BuildMode* buildMode, std::vector<std::string>& log) : Action(buildMode), m_Log(log)
        {
            m_Cost = CurrencyValue {100, 0, 0};
        }
        void Perform() override { m_Log.push_back("step:perform"); }
        void Rollback() override { m_Log.push_back("step:rollback"); }
        std::vector<std::string>& m_Log;
    };
    // The pending purchase is already in the history when the ring opens. Cancelling has to take
    // back this step.
    m_Mode.GetHistory()->PushAction(new Step(&m_Mode, m_Log));
    BuildModeArcTool::HouseTarget target;
    // Selling is allowed on purpose, to show that a pending purchase still offers no sale.
    target.m_CanSell = [] { return true; };
    BuildModeArcTool& tool = OpenOn(target, true, true);
    Show(tool);
    // The purchase ring has no sale nodes; the house sale ring's stay as
    // they are, whatever m_CanSell says.
    tool.UpdateSellNodes();
    EXPECT_FALSE(Visible(tool, "SELL_GROUP"));
    // Whatever the step logged while being pushed is dropped, so that just the cancel's effects
    // remain.
    m_Log.clear();
    Click(tool, "BTN_DECLINE");
    // The step is rolled back before the state hears of the cancel, so the state sees the house as
    // it was before the edit. The balance is unchanged because a charge comes with confirming and
    // not with the pending step.
    EXPECT_EQ(m_Log, std::vector<std::string>({"step:rollback", "state:cancel"}));
    EXPECT_TRUE(tool.IsClosing());
    EXPECT_FALSE(m_Mode.IsArcToolActive());
    EXPECT_EQ(m_Save->GetMoney(), 5000);
}

// One press on the rotate button can become a click, which turns the object, or a drag, which the
// state takes over. The test follows a drag from press to release and then a plain click, using
// the log to show that the two never mix.
TEST_F(BuildModeArcToolTest, DraggingFromTheRotateButtonHandsTheDragToTheStateAndDoesNotRotate)
{
    MapObject* object = Add("OBJECT_CHAIR_WOOD");
    object->SetFacing(2);
    BuildModeArcTool& tool = OpenOn(object, false, false);
    Show(tool);
    // The ring is centred on its target, so positions are taken from its actual bounds.
    const BaseRectangle<int> ring = tool.GetRing()->GetBounds();
    // The rotate button's middle.
    const float x = float(ring.x + 60);
    const float y = float(ring.y + 100);
    EXPECT_TRUE(Visible(tool, "ORIENTATION_NORTH")) << "facing 2";
    EXPECT_FALSE(Visible(tool, "ORIENTATION_SOUTH"));

    // Another pointer's move starts nothing.
    tool.OnEvent(PointerPressEvent(x, y, 0));
    EXPECT_TRUE(tool.IsRotatePressed());
    // The tool remembers which pointer pressed, so a second finger moving over the ring does not
    // turn the press into a drag.
    tool.OnEvent(PointerMoveEvent(x + 5.4f, y, 1));
    EXPECT_FALSE(tool.IsRotateDragging());
    const std::shared_ptr<UIButton> rotate = Button(tool, "BTN_ROTATE");
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->GetTrackedPointer(), 0) << "the button took the press";
    // The state receives whole pixels, rounded to the nearest: 5.4 becomes 5 and 0.5 becomes 1,
    // where cutting off the fraction would give 0. The button loses its press at this point, or
    // the release would also count as a click.
    tool.OnEvent(PointerMoveEvent(x + 5.4f, y + 0.5f, 0));
    EXPECT_TRUE(tool.IsRotateDragging());
    EXPECT_EQ(rotate->GetTrackedPointer(), -1) << "the drag cancelled the button's press";
    EXPECT_EQ(m_Log, std::vector<std::string>({"state:drag " + std::to_string(int(x) + 5) + "," +
                                               std::to_string(int(y) + 1)}));
    // While dragging every marker shows; the button does nothing.
    tool.OnUpdate(Timestep(16));
    for (const char* marker : {"ORIENTATION_NORTH", "ORIENTATION_SOUTH", "ORIENTATION_EAST", "ORIENTATION_WEST"})
        EXPECT_TRUE(Visible(tool, marker)) << marker;
    // Rotating is ignored during a drag, so the log keeps its single drag entry.
    tool.OnRotate();
    EXPECT_EQ(m_Log.size(), 1u);
    // The release is consumed by the tool and ends the drag. The markers go back to the one for
    // the object's facing at once, without waiting for another update.
    EXPECT_TRUE(tool.OnEvent(PointerReleaseEvent(x + 5.0f, y, 0)));
    EXPECT_FALSE(tool.IsRotateDragging());
    EXPECT_EQ(m_Log.size(), 1u) << "the release did not rotate";
    EXPECT_FALSE(Visible(tool, "ORIENTATION_SOUTH"));

    // The button's click rotates.
    object->SetFacing(3);
    Click(tool, "BTN_ROTATE");
    EXPECT_EQ(m_Log.back(), "state:rotate");
    EXPECT_TRUE(Visible(tool, "ORIENTATION_EAST")) << "facing 3";
    // A press outside the button starts no drag.
    tool.OnEvent(PointerPressEvent(float(ring.x + 5), float(ring.y + 5), 0));
    EXPECT_FALSE(tool.IsRotatePressed());
}

TEST_F(BuildModeArcToolTest, CancelTakesTheEditBackAsTheObjectCameToTheLot)
{
    struct Case {
        const char* what;
        bool isNew;
        bool fromInventory;
        bool validFlag;
        // What the tool pushed: "removal", "inventory" or "".
        const char* step;
        int inventoryDelta;
        bool staysOnTheLot;
    };
    // Cancel depends on how the object came. A bought one is removed and an inventory one goes
    // back, raising the quantity by 1. A moved one stays where it stands validly, with no step
    // pushed, but goes to the inventory when it stands invalidly, so it is not left in a blocked
    // spot.
    const Case cases[] = {
        {"bought, unconfirmed", true, false, true, "removal", 0, false},
        {"taken from the inventory", true, true, true, "inventory", 1, false},
        {"moved, standing validly", false, false, true, "", 0, true},
        {"moved, standing invalidly", false, false, false, "inventory", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int held = m_Save->GetInventory().GetQuantity(Symbol("OBJECT_CHAIR_WOOD"));
        MapObject* object = Add("OBJECT_CHAIR_WOOD");
        // The two placement flags are set as opposites, so that an object is not marked valid and
        // invalid at once.
        object->SetRuntimeFlag(BuildMode::kFlagValidPlacement, c.validFlag);
        object->SetRuntimeFlag(BuildMode::kFlagInvalidPlacement, !c.validFlag);
        // With an empty history the last step can only come from this cancel, and no step at all
        // reads as "".
        m_Mode.GetHistory()->Clear();
        m_Log.clear();
        BuildModeArcTool& tool = OpenOn(object, c.isNew, c.fromInventory);
        {
            // The recorder is limited to this block, so the last sound in it belongs to the cancel
            // click.
            sound::RecordingSoundManager sounds;
            Click(tool, "BTN_DECLINE");
            ASSERT_FALSE(sounds.m_Played.empty());
            EXPECT_EQ(std::string(sounds.m_Played.back().m_Event.c_str()), "sound/ui/buildbuy/itemcancel");
        }
        const BuildModeHistory::Action* step = m_Mode.GetHistory()->GetLastStep();
        const std::string pushed = !step                                                 ? ""
                                   : dynamic_cast<const ActionMoveToInventory*>(step) ? "inventory"
                                   : dynamic_cast<const ActionAddRemoveObject*>(step) ? "removal"
                                                                                       : "other";
        EXPECT_EQ(pushed, c.step);
        // Running interpolations are ended first, so an object on its way to the inventory has
        // landed before the lot and the quantity are counted.
        m_Mode.ClearInterpolators();
        const bool onLot = std::count(m_GameScene.m_Objects.begin(), m_GameScene.m_Objects.end(), object) == 1;
        EXPECT_EQ(onLot, c.staysOnTheLot);
        if (onLot) {
            EXPECT_FALSE(object->GetRuntimeFlag(BuildMode::kFlagValidPlacement)) << "no longer held by build mode";
        }
        EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_CHAIR_WOOD")) - held, c.inventoryDelta);
        EXPECT_EQ(m_Log, std::vector<std::string>({"state:cancel"}));
        EXPECT_EQ(m_Save->GetMoney(), 5000);
        EXPECT_TRUE(tool.IsClosing());
        m_State->KillArcTool();
    }
}

TEST_F(BuildModeArcToolTest, SellingPaysTheRefundAndAlwaysLowersTheTownValue)
{
    struct Case {
        const char* what;
        CurrencyValue price;
        int friends;
        int paid;
    };
    // A sale pays a tenth of the Zebcoins, 100 for 1,000, and 50 Zebcoins for each lifestyle
    // point, 500 for 10. The fountain pays nothing while 3 friends still unlock it, and 500 once
    // there are just 2.
    const Case cases[] = {
        {"1,000 Zebcoins", {1000, 0, 0}, 0, 100},
        {"10 lifestyle points", {0, 10, 0}, 0, 500},
        {"a social item while the friends still count", {}, 3, 0},
        {"a social item without the friends", {}, 2, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineManagerUtils::SetLatestFriendCount(c.friends);
        // An empty price in the table marks the fountain, which brings its shipped price. The
        // other rows get a type made for the row.
        const bool social = c.price == CurrencyValue::Free;
        MapObject* object = social ? Add("OBJECT_FOUNTAIN_SOCIAL") : Add("OBJECT_TEST_SOLD", PricedType(c.price));
        // Money and town value add up over the rows, so each row measures its change from its own
        // start.
        const int money = m_Save->GetMoney();
        const int townValue = m_Save->GetTownmapValue();
        m_Log.clear();
        m_App.ClearBoxes();
        m_GameScene.m_Goals.m_Log.clear();
        BuildModeArcTool& tool = OpenOn(object, false, false);
        Click(tool, "BTN_SELL");
        auto boxes = m_App.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(DialogTitle(), "STRING_SELL");
        // The click opens the question alone; payment, history step and closing all wait for the
        // answer.
        EXPECT_EQ(m_Save->GetMoney(), money) << "nothing before the answer";
        EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_YES"));
        EXPECT_EQ(m_Save->GetMoney() - money, c.paid);
        // The fountain lowers the town value by 500 even in the row that pays 0, because the loss
        // does not depend on the friends. For the other rows it equals the payment.
        EXPECT_EQ(m_Save->GetTownmapValue() - townValue, social ? -500 : -c.paid);
        EXPECT_EQ(m_Log, std::vector<std::string>({"state:sell"}));
        EXPECT_EQ(m_GameScene.m_Goals.m_Log,
                  std::vector<std::string>({std::string("sell:") + object->GetType().c_str()}));
        // The sale goes into the history as a removal, the same kind of step that adds objects but
        // with IsAdd false.
        const auto* removal = dynamic_cast<const ActionAddRemoveObject*>(m_Mode.GetHistory()->GetLastStep());
        ASSERT_NE(removal, nullptr);
        EXPECT_FALSE(removal->IsAdd());
        EXPECT_TRUE(tool.IsClosing());
        m_State->KillArcTool();
    }
}

// Storing changes the inventory and completes the tutorial event, asks for one save and leaves the
// balance alone. No dialog has to be answered in between.
TEST_F(BuildModeArcToolTest, StoringPaysNothingAndTellsTheTutorial)
{
    MapObject* object = Add("OBJECT_CHAIR_WOOD");
    const int held = m_Save->GetInventory().GetQuantity(Symbol("OBJECT_CHAIR_WOOD"));
    const int saves = m_Engine.GetSaveRequests();
    BuildModeArcTool& tool = OpenOn(object, false, false);
    Click(tool, "BTN_INVENTORY");
    m_Mode.ClearInterpolators();
    EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_CHAIR_WOOD")), held + 1);
    EXPECT_EQ(m_Save->GetMoney(), 5000);
    EXPECT_EQ(m_Log, std::vector<std::string>({"state:inventory"}));
    EXPECT_EQ(m_GameScene.m_Events, std::vector<std::string>({"GOAL_TUTE_PUT_IN_INVENTORY"}));
    EXPECT_EQ(m_Engine.GetSaveRequests(), saves + 1);
    EXPECT_TRUE(tool.IsClosing());
}

TEST_F(BuildModeArcToolTest, TheHousePartsGoalChecksTellTheirGoalTypes)
{
    // The database is declared before the room record created from it, so it is destroyed after
    // it.
    serialization::Database records;
    const auto upstairs = std::make_shared<RoomRecord>(records.CreateObject());
    upstairs->SetFootprint(Footprint(1, 2, 2, 3, 3));
    // A room without a record takes the ground-floor path, while the one with the record below
    // counts as upstairs.
    const Room ground(nullptr, nullptr);
    const Room upper(nullptr, upstairs);
    BuildModeArcTool::HouseTarget paid;
    paid.m_Cost = CurrencyValue {250, 0, 0};
    // A goal that counts the Zebcoins spent on wallpaper.
    WatcherList& watchers = m_Save->GetGoalList().GetWatcherList();
    Watcher wallpaper;
    wallpaper.m_GoalID = Symbol("GOAL_TEST_WALLPAPER");
    wallpaper.m_WatcherType = Symbol("WATCHERTYPE_MONEYSPENT");
    // The target of 1000 lies well above the 250 spent here, so the watcher does not reach its
    // goal and its count can still be read.
    wallpaper.m_Count = 1000;
    wallpaper.m_CurrentCount = 0;
    wallpaper.m_Conditional = Symbol("WALLPAPER");
    watchers.AddWatcher(wallpaper);
    const BuildModeArcTool::HouseTarget free;
    struct Case {
        const char* what;
        std::function<void()> check;
        std::vector<std::string> goals;
    };
    // Adding a room upstairs checks two goal types, 19 and then 35, while one on the ground checks
    // 19 alone. The pool check is given no pool and still reports type 20. Just one row has a
    // cost, so the wallpaper count below comes from that row.
    const Case cases[] = {
        {"a room added below", [&] { BuildModeArcTool::CheckGoalsAddRoomTarget(free, &ground); }, {"auto:19"}},
        {"a room added upstairs", [&] { BuildModeArcTool::CheckGoalsAddRoomTarget(free, &upper); },
         {"auto:19", "auto:35"}},
        {"a room changed", [&] { BuildModeArcTool::CheckGoalsRoomTarget(paid, &ground); }, {"auto:19"}},
        {"a pool", [&] { BuildModeArcTool::CheckGoalsPoolTarget(free, nullptr); }, {"auto:20"}},
        {"a storey", [&] { BuildModeArcTool::CheckGoalsFloorTarget(free, 1); }, {"auto:34"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_GameScene.m_Goals.m_Log.clear();
        c.check();
        EXPECT_EQ(m_GameScene.m_Goals.m_Log, c.goals);
    }
    // This is a lasting effect on the save left by the checks above, which the goal log does not
    // show.
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("GOAL_ADD_FLOOR")));
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_WALLPAPER")), 250) << "a paid room change counts as wallpaper";
    BuildModeArcTool::CheckGoalsRoomTarget(free, &ground);
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_WALLPAPER")), 250) << "a free one does not";
}

TEST_F(BuildModeArcToolTest, AHauntedPieceIsAnnouncedOnceAndSpooksWhereItStands)
{
    struct Case {
        const char* what;
        bool fromInventory;
        bool message;
    };
    // The order of the rows matters, as they share one save: the first purchase shows the message
    // and the second must not repeat it. The effect and the sound come in all three rows.
    const Case cases[] = {
        {"the first bought", false, true},
        {"the second bought", false, false},
        {"one taken from the inventory", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_App.ClearBoxes();
        m_Icons->m_Log.clear();
        MapObject* mirror = Add("OBJECT_HAUNTED_MIRROR");
        BuildModeArcTool& tool = OpenOn(mirror, true, c.fromInventory);
        // The recorder is made after the ring opened, so it holds the click's sounds and not those
        // of opening.
        sound::RecordingSoundManager sounds;
        Click(tool, "BTN_ACCEPT");
        EXPECT_EQ(DialogTitle(), c.message ? "STRING_FIRST_FIRST_SPOOKY_FURNITURE_PLACED_TITLE" : "");
        // Other floating values may stand in the same log, so the spooky entries are counted and
        // the log is not compared as a whole.
        EXPECT_EQ(std::count(m_Icons->m_Log.begin(), m_Icons->m_Log.end(), "spooky"), 1);
        ASSERT_FALSE(sounds.m_Played.empty());
        EXPECT_EQ(std::string(sounds.m_Played.back().m_Event.c_str()), "sound/ghosts/spookyobjectplaced");
        m_State->KillArcTool();
    }
}

TEST_F(BuildModeArcToolTest, TheRingsGuideIsShownAtTheNodeItNames)
{
    auto help = std::make_shared<HelpLayer>();
    HelpGuideWidget* guides = help->GetOrCreateGuideWidget();
    guides->AddGuide(Symbol("GUIDE_BUILDMODE_ARCTOOL_BUTTON"), Symbol("BTN_ACCEPT"));
    // The help layer with its guide is in place before the ring opens, because the guide is
    // attached to its node while the tool is being set up.
    m_GameLayer.SetHelpLayer(help);
    BuildModeArcTool& tool = OpenOn(Add("OBJECT_CHAIR_WOOD"), true, false);
    const HelpGuideWidget::GuideWidget* guide = guides->GetGuide(Symbol("GUIDE_BUILDMODE_ARCTOOL_BUTTON"));
    ASSERT_NE(guide, nullptr);
    // The guide names the node as text. Comparing pointers shows that it was tied to this ring's
    // own button.
    EXPECT_EQ(guide->m_TargetNode, Button(tool, "BTN_ACCEPT"));
    m_GameLayer.SetHelpLayer(nullptr);
}

// A counter with one benchtop slot over its own tile.
class ArcToolCounter final : public MapObject {
public:
    ArcToolCounter() : MapObject(Symbol("OBJECT_TEST_COUNTER"), Symbol()) {}
    int GetBenchtopCount() const override { return 1; }
    // The slot lies at the counter's own position, so an item on the same tile counts as standing
    // on it.
    Point3 GetBenchtopPosition(int) const override { return GetPos(); }
};

// For each object the three rules are checked against the tool's answers and against the nodes the
// ring shows, which catches a rule and its button drifting apart.
TEST_F(BuildModeArcToolTest, WhatMayBeSoldStoredAndTurned)
{
    serialization::Database records;
    struct Case {
        const char* what;
        bool sell;
        bool store;
        bool rotate;
    };
    // An object from the inventory is also opened as new, hence one argument for both flags. Each
    // call thus gets the furniture sale ring, where the sell and inventory nodes exist.
    const auto check = [this](const Case& c, MapObject* object, bool fromInventory) {
        SCOPED_TRACE(c.what);
        BuildModeArcTool& tool = OpenOn(object, fromInventory, fromInventory);
        EXPECT_EQ(tool.CanSellObject(), c.sell);
        EXPECT_EQ(tool.CanRotateObject(), c.rotate);
        EXPECT_EQ(Visible(tool, "BTN_INVENTORY"), c.store);
        EXPECT_EQ(Visible(tool, "SELL_GROUP"), c.sell);
        // The sell button follows at the next frame.
        tool.OnUpdate(Timestep(16));
        EXPECT_EQ(Visible(tool, "BTN_SELL"), c.sell) << "no house reason to explain";
        m_State->KillArcTool();
    };

    check({"a chair", true, true, true}, Add("OBJECT_CHAIR_WOOD"), false);

    qf::Ref<MapObject> counter(new ArcToolCounter());
    counter->SetObjectFlags(BuildModeArcTool::kFlagBuildBenchtopCreate);
    counter->SetPos(TileToWorld(Tile(6, 6, 0)));
    // The counter is a subclass that Add cannot make, so it is held and registered by hand.
    // Without the registration the scene's search by flag and tile would not find it.
    m_Held.push_back(counter);
    m_GameScene.m_Objects.push_back(counter.get());
    check({"an empty counter", true, true, true}, counter.get(), false);
    // A chair serves as the item: the flag given here makes it a benchtop object, and the tile
    // puts it on the counter. Selling the counter is then blocked, while storing and turning it
    // stay allowed.
    MapObject* kettle = Add("OBJECT_CHAIR_WOOD", nullptr, Tile(6, 6, 0));
    kettle->SetObjectFlags(BuildModeArcTool::kFlagBuildBenchtop);
    check({"a counter carrying an item", false, true, true}, counter.get(), false);

    qf::Ref<MapObject> cot(new MapObject(Symbol("OBJECT_ABSTRACT_COT"), Symbol()));
    // The cot needs a record to keep the persistent value set below. The record comes from the
    // database declared at the top, which outlives the cot.
    cot->SetRecord(ObjectRecord(records.CreateObject()));
    cot->SetPos(TileToWorld(Tile(2, 2, 0)));
    check({"an empty cot", true, true, true}, cot.get(), false);
    // This value alone blocks both selling and storing the cot. It may still be turned.
    cot->SetPersistentValue("infant_ready_for_maz", 1);
    check({"a cot preparing a baby", false, false, true}, cot.get(), false);

    qf::Ref<MapObject> infant(new MapObject(Symbol("OBJECT_INFANT"), Symbol()));
    check({"a baby", false, false, false}, infant.get(), false);

    MapObject* goal = Add("OBJECT_COUCH_BASIC");
    // The same couch is checked twice under this goal. Taken from the inventory it cannot be sold,
    // since the goal wants it placed; already on the lot and merely moved, it can.
    m_GameScene.m_Goals.m_PlaceFocus = Symbol("OBJECT_COUCH_BASIC");
    check({"taken from the inventory for a placing goal", false, true, true}, goal, true);
    check({"moved while a placing goal waits", true, true, true}, goal, false);
}

TEST_F(BuildModeArcToolTest, ACotsMarkersAreTurnedByThree)
{
    qf::Ref<MapObject> cot(new MapObject(Symbol("OBJECT_ABSTRACT_COT"), Symbol()));
    // The cot's facing counts three further, modulo four, than that of an ordinary object. Facing
    // 3 gives 3 + 3 = 6, that is 2, which shows north just as a chair does at 2. Facing 0 gives 3
    // and shows east.
    for (const auto& [facing, marker] : {std::pair {0, "ORIENTATION_EAST"}, std::pair {1, "ORIENTATION_SOUTH"},
                                         std::pair {2, "ORIENTATION_WEST"}, std::pair {3, "ORIENTATION_NORTH"}}) {
        cot->SetFacing(facing);
        BuildModeArcTool& tool = OpenOn(cot.get(), false, false);
        // Counting the visible markers makes sure the three wrong ones are hidden, which the check
        // of the right one would not reveal.
        int shown = 0;
        for (const char* name : {"ORIENTATION_NORTH", "ORIENTATION_SOUTH", "ORIENTATION_EAST", "ORIENTATION_WEST"})
            shown += Visible(tool, name) ? 1 : 0;
        EXPECT_TRUE(Visible(tool, marker)) << facing;
        EXPECT_EQ(shown, 1) << facing;
        m_State->KillArcTool();
    }
}

// Every node is optional: a tool whose ring was never built (so it has no
// node at all) answers and acts without them.
TEST_F(BuildModeArcToolTest, ARingWithoutNodesStillWorks)
{
    // The tool is built directly and not put on a layer stack, so the insert event that builds the
    // ring does not come. The fixture's node helpers cannot be used here, as they dereference the
    // ring.
    BuildModeArcTool tool(&m_Mode, m_State);
    // Without a target and with its flags at their defaults the tool names the house sale ring; an
    // object target switches the last part to furniture.
    EXPECT_EQ(tool.GetLayoutName(), "btn_hud_store_arc_sell_house");
    MapObject* object = Add("OBJECT_CHAIR_WOOD");
    tool.SetTargetObject(object, false, false);
    EXPECT_EQ(tool.GetLayoutName(), "btn_hud_store_arc_sell_furniture");
    EXPECT_TRUE(tool.CanSellObject());
    EXPECT_TRUE(tool.CanRotateObject());
    tool.OnNotificationEvent(true);
    tool.OnEvent(PointerPressEvent(1.0f, 1.0f, 0));
    tool.OnUpdate(Timestep(16));
    tool.CentreOnTarget();
    tool.UpdateRotationButtons();
    tool.OnRotate();
    // Just the rotate call reaches the state. The press, the update and the notification before it
    // find no nodes and send nothing.
    EXPECT_EQ(m_Log, std::vector<std::string>({"state:rotate"}));
}

} // namespace
} // namespace qf::app
