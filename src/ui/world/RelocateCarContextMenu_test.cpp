// The car relocation list over a town of Zebs made in the save: who is
// offered the car, what each home shows, where the car goes, and which
// touches belong to the list.
#include "ui/world/RelocateCarContextMenu.h"

#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "qf/scene2dnew/Sprite.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The lot the world is prepared for, and so the home whose residents the list leaves out.
constexpr const char* kLot = "HOUSE_PLAYER_HOME";

// A scene reduced to what the menu reaches through GetCurrent: the world, the context menu layer
// and the removal of objects. It is the current scene for exactly as long as it lives, and its
// other overrides do nothing.
class CarScene : public IPlacedObjectScene {
public:
    CarScene() { SetCurrent(this); }
    ~CarScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    ContextMenuLayer* GetSceneContextMenuLayer() override { return &m_Layer; }
    // Only notes the pointer, so a test can compare which objects were removed and how often.
    void RemoveObject(MapObject* object) override { m_Removed.push_back(object); }

    ZebWorld* m_World = nullptr;
    std::vector<MapObject*> m_Removed;
    ContextMenuLayer m_Layer;
};

class RelocateCarContextMenuTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        // A car type the objects know, beside the Zebs' own.
        test::ObjectsDatabaseBuilder types;
        // The abstract type comes first and has no parent; the adult and tween types then name it
        // as theirs.
        for (const char* type : { "OBJECT_ABSTRACT_ZEB", "OBJECT_ADULT", "OBJECT_TWEEN" })
            types.AddType(type, std::string(type) == "OBJECT_ABSTRACT_ZEB" ? nullptr : "OBJECT_ABSTRACT_ZEB");
        // This description is the subtitle expected for a home that already has this car.
        types.AddType("OBJECT_TOWNCAR_TEST").Set("description", Symbol("STRING_CAR_TEST"));
        // The image is written below the fixture's root, then reloaded by the same path without
        // that root.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/car_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/car_types.sb"));

        SaveGame& game = Game();
        test::SaveGameZebsTest::RemoveAllZebs(game);
        const struct {
            const char* m_House;
            const char* m_Building;
        } houses[] = { { "HOUSE_EMPTY_GARAGE", "OBJECT_TEST_BUILDING_1" },
                       { "HOUSE_FULL_GARAGE", "OBJECT_TEST_BUILDING_2" },
                       { "HOUSE_OLD_CAR", "OBJECT_TEST_BUILDING_3" } };
        for (const auto& house : houses) {
            AddHouse(game, house.m_House, house.m_Building, kUnlocked);
            // The array is fetched again on each pass because AddHouse has just added to it, and
            // the new house is its last entry: with three entries, Size() - 1 gives index 2.
            serialization::Array list = game.GetRoot().GetArray("houses");
            game.ModifyOrCreateHouseRecord(Symbol(house.m_House), list.GetObject(list.Size() - 1));
        }
        // The list offers the household's Zebs: their homes' buildings are
        // unlocked.
        game.CacheBuildingUnlocks();
        game.GetHouseRecord(Symbol("HOUSE_FULL_GARAGE"))->SetHouseCar(Symbol("OBJECT_TOWNCAR_TEST"));
        // No type of this name was added above, so the house has a car id that the factory cannot
        // resolve.
        game.GetHouseRecord(Symbol("HOUSE_OLD_CAR"))->SetHouseCar(Symbol("OBJECT_TOWNCAR_GONE"));
        game.GetHouseRecord(Symbol(kLot))->SetHouseCar(Symbol("OBJECT_TOWNCAR_TEST"));
        // Each Zeb tests one rule. ZEB_HERE fails on the home and ZEB_CHILD on the age, although
        // that child's home would do. The other three are listed, for a free home, a full one and
        // one with an unknown car, so five Zebs give three items.
        AddZeb(game, "ZEB_HERE", "OBJECT_ADULT", kLot, MAZDescription::AgeAdult);
        AddZeb(game, "ZEB_CHILD", "OBJECT_TWEEN", "HOUSE_EMPTY_GARAGE", MAZDescription::AgeTween);
        AddZeb(game, "ZEB_EMPTY", "OBJECT_ADULT", "HOUSE_EMPTY_GARAGE", MAZDescription::AgeAdult);
        AddZeb(game, "ZEB_FULL", "OBJECT_ADULT", "HOUSE_FULL_GARAGE", MAZDescription::AgeAdult);
        AddZeb(game, "ZEB_OLD", "OBJECT_ADULT", "HOUSE_OLD_CAR", MAZDescription::AgeAdult);
        // The fixture owns the save; the engine only points at it.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game));

        // The subtitles are localised: missing strings show their ids.
        StringHelper::GetInstance().m_ShowMissingStrings = true;
        // Makes kLot the world's house, which the menu compares with each Zeb's home and whose
        // record loses the car.
        m_World.PrepareWorldHouse(Symbol(kLot));
        m_Scene.m_World = &m_World;
        m_Car = new MapObject();
        // The record comes from the fixture's own database, apart from the save, so these tests
        // follow the move through the house records and the scene's list of removals.
        m_Car->SetRecord(ObjectRecord(m_Database.CreateObject()));
        m_Car->Init(Symbol("OBJECT_TOWNCAR_TEST"), MapObject::Point3(80.0f, 0.0f, 112.0f), 0, Symbol("car_1"));
    }
    void TearDown() override
    {
        m_Car.reset();
        // The string helper is shared by the whole process, so the flag must not stay on for later
        // tests.
        StringHelper::GetInstance().m_ShowMissingStrings = false;
        // The engine's pointer does not keep the save alive, so it is dropped before the base
        // fixture is torn down.
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }
    // Writes each item as its Zeb's id, its subtitle and, if one is set, its animation, in list
    // order, for example "ZEB_FULL XXXXX[STRING_CAR_TEST]XXXXX DISABLED". Wide characters are
    // narrowed one by one, which suits only plain ASCII subtitles.
    static std::vector<std::string> Items(const RelocateCarContextMenu& menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const ZebSelectItem* item = menu.GetItem(i);
            const std::wstring& subtitle = item->GetSubtitle();
            out.push_back(std::string(item->GetZebID().c_str()) + " " + std::string(subtitle.begin(), subtitle.end()) +
                          (int(item->GetSingleAnimation()) != 0 ? std::string(" ") + item->GetSingleAnimation().c_str()
                                                               : std::string()));
        }
        return out;
    }
    // The house must have a record, as the result is used unchecked.
    Symbol CarOf(const char* house) { return Game().GetHouseRecord(Symbol(house))->GetHouseCar(); }

    TestAppEngine m_Engine;
    ZebWorld m_World;
    // Declared after the world it points at, so it is destroyed first.
    CarScene m_Scene;
    serialization::Database m_Database;
    // The fixture's own reference keeps the object valid after the menu destroys the car, so its
    // address can still be compared. Being the last member, it would also go before the database
    // behind its record.
    qf::Ref<MapObject> m_Car;
};

TEST_F(RelocateCarContextMenuTest, ListsAdultsOfOtherHomesWithTheirHomesCar)
{
    // Goes through the factory's hook rather than calling Open, to show that the two fit together.
    // The hook is emptied right after use so that it does not reach other tests.
    ContextMenuFactory::InstallCarRelocateMenu(&RelocateCarContextMenu::Open);
    ContextMenuFactory::CreateCarRelocateMenu(m_Car.get());
    ContextMenuFactory::InstallCarRelocateMenu({});
    const std::shared_ptr<RelocateCarContextMenu> menu = RelocateCarContextMenu::GetShown();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCar(), m_Car.get());
    EXPECT_FALSE(menu->IsEmpty());
    // Not the child, nor the adult who lives on this lot; a home whose car
    // names no type any more is offered as a new home.
    const String noCar = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_NO_CAR"));
    const std::string noCarText(noCar.begin(), noCar.end());
    // The expected order is that in which SetUp added the Zebs.
    EXPECT_EQ(Items(*menu), (std::vector<std::string> { "ZEB_EMPTY " + noCarText,
                                                          "ZEB_FULL XXXXX[STRING_CAR_TEST]XXXXX DISABLED",
                                                          "ZEB_OLD " + noCarText }));
    EXPECT_EQ(menu->GetItem(0)->GetLayout(), "hud_caryard_zeb_details");
    EXPECT_EQ(menu->GetItem(0)->GetClickSound(), Symbol("SOUND_UI_GENERIC_SELECTITEM"));
    // Without a "BASE" node the list takes every touch.
    EXPECT_TRUE(menu->BlockerHitTest(-500, 9000));
    // Deselecting reaches Close through the strategy and empties the slot, while the local pointer
    // keeps the menu alive until the test ends.
    menu->Deselect();
    EXPECT_EQ(RelocateCarContextMenu::GetShown(), nullptr);
}

TEST_F(RelocateCarContextMenuTest, PickingAHomeMovesTheCarOnlyWhenItsGarageIsFree)
{
    // The item to pick and the state expected afterwards; saves is the number of requests made by
    // that pick alone.
    struct Case {
        const char* name;
        int item;
        const char* lotCar;
        const char* emptyGarageCar;
        bool carLeft;
        int saves;
    };
    // Items count in list order, so 0 is ZEB_EMPTY and 1 is ZEB_FULL.
    const std::vector<Case> cases = {
        { "a home without a car takes it", 0, "", "OBJECT_TOWNCAR_TEST", true, 1 },
        { "a full home is explained, nothing moves", 1, "OBJECT_TOWNCAR_TEST", "", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case moves the car between these two records, so both are put back before each
        // case.
        Game().GetHouseRecord(Symbol(kLot))->SetHouseCar(Symbol("OBJECT_TOWNCAR_TEST"));
        Game().GetHouseRecord(Symbol("HOUSE_EMPTY_GARAGE"))->SetHouseCar(Symbol());
        // The engine's count runs on across the cases, so each compares the difference.
        const int savesBefore = m_Engine.GetSaveRequests();
        m_Scene.m_Removed.clear();
        RelocateCarContextMenu::Open(m_Car.get());
        // A copy of the pointer, because picking an item empties the slot while the menu is still
        // in use here.
        const std::shared_ptr<RelocateCarContextMenu> menu = RelocateCarContextMenu::GetShown();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->SelectItem(c.item));
        EXPECT_EQ(CarOf(kLot), Symbol(c.lotCar));
        EXPECT_EQ(CarOf("HOUSE_EMPTY_GARAGE"), Symbol(c.emptyGarageCar));
        // A move must reach the scene as exactly one removal, that of the car itself; a second
        // report would fail too.
        EXPECT_EQ(m_Scene.m_Removed, c.carLeft ? std::vector<MapObject*> { m_Car.get() } : std::vector<MapObject*> {});
        EXPECT_EQ(m_Engine.GetSaveRequests() - savesBefore, c.saves);
        EXPECT_EQ(RelocateCarContextMenu::GetShown(), nullptr) << "the list closes";
    }
}

TEST_F(RelocateCarContextMenuTest, TouchesBelongToTheMenuOnlyInsideItsBase)
{
    // The list's "BASE" node covers 100 x 50 from (20, 30) of the list.
    const auto menu = std::make_shared<RelocateCarContextMenu>();
    auto base = std::make_shared<scene2d_new::Sprite>();
    base->SetIdentifier(qf::Symbol("BASE"));
    base->SetBounds(BaseRectangle<int> { 20, 30, 100, 50 });
    // The node must be in place before Setup, which looks up "BASE" once and keeps the result.
    menu->AppendChild(base);
    menu->Setup(m_Car.get());
    struct Case {
        int x;
        int y;
        bool inside;
    };
    // The left and top edges belong to the base, the right and bottom ones do not: x runs from 20
    // to 119 and y from 30 to 79. So (119, 79) is the last point inside, while 120 = 20 + 100 and
    // 80 = 30 + 50 are already outside.
    const Case cases[] = {
        { 20, 30, true }, { 119, 79, true }, { 70, 55, true },
        { 19, 55, false }, { 120, 55, false }, { 70, 29, false }, { 70, 80, false }, { -500, 9000, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu->BlockerHitTest(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

} // namespace
} // namespace qf::app
