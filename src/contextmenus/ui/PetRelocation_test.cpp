// The pet's relocation menu over a town made in the save: who is listed, what
// each home's entry says, moving the pet, a home that already has one, the
// adoption entry with its question, and the factory opening the menu
// centred through the scene.
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/RelocatePetContextMenu.h"

#include "MessageBoxTestSupport.h"
#include "PickListTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "ui/StringHelper.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr const char* kLot = "HOUSE_PLAYER_HOME";

// The scene: what it was asked to do with people and menus.
class PetScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    void FlagZebForRemoval(ZebObject*) override { m_Told.push_back("flag"); }
    void KillZeb(ZebObject*) override { m_Told.push_back("kill"); }
    void InitContextMenuLayer(IMapObject* object) override
    {
        m_Told.push_back(std::string("open:") + (object ? object->GetID().c_str() : ""));
    }
    std::vector<std::string> m_Told;
};

class PetPlace final : public IMapObject {
public:
    explicit PetPlace(const Symbol& id) : m_ID(id) {}
    Symbol GetID() const override { return m_ID; }
    const IObjectType* GetObjectType() const override { return nullptr; }

private:
    Symbol m_ID;
};

// The live pet: whether it is in the scene, and its cancelled actions.
class LivePet final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    bool IsActive() const override { return m_Active; }
    void CancelCurrentActionForUI() override { ++m_Cancelled; }
    const IMapObject* GetPersonObject() const override { return &m_Place; }
    bool m_Active = true;
    int m_Cancelled = 0;
    PetPlace m_Place { Symbol("DOG_MINE") };
};

class PetRelocationTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        MountPickListTestLayouts();
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_TWEEN", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_DOG", "OBJECT_ABSTRACT_DOG").Set("description", Symbol("STRING_DOG"));
        types.AddType("OBJECT_DOG_SPOTTED", "OBJECT_ABSTRACT_DOG").Set("description", Symbol("STRING_SPOTTED"));
        types.AddType("OBJECT_CAT", "OBJECT_ABSTRACT_CAT").Set("description", Symbol("STRING_CAT"));
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/pet_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/pet_types.sb"));

        SaveGame& game = Game();
        RemoveAllZebs(game);
        // The list offers the Zebs whose homes' buildings are unlocked.
        const struct {
            const char* m_House;
            const char* m_Building;
        } houses[] = { { "HOUSE_SPOTTED", "OBJECT_TEST_BUILDING_1" }, { "HOUSE_FREE", "OBJECT_TEST_BUILDING_2" } };
        for (const auto& house : houses) {
            AddHouse(game, house.m_House, house.m_Building, kUnlocked);
            serialization::Array list = game.GetRoot().GetArray("houses");
            game.ModifyOrCreateHouseRecord(Symbol(house.m_House), list.GetObject(list.Size() - 1));
        }
        game.CacheBuildingUnlocks();
        const Symbol adult = MAZDescription::AgeAdult;
        AddZeb(game, "ZEB_HOME", "OBJECT_ADULT", kLot, adult);
        AddZeb(game, "ZEB_SPOTTED", "OBJECT_ADULT", "HOUSE_SPOTTED", adult);
        AddZeb(game, "ZEB_FREE", "OBJECT_ADULT", "HOUSE_FREE", adult);
        AddZeb(game, "ZEB_CHILD", "OBJECT_TWEEN", "HOUSE_FREE", MAZDescription::AgeTween);
        m_PetRecord = AddZeb(game, "DOG_MINE", "OBJECT_DOG", kLot, Symbol());
        AddZeb(game, "DOG_SPOTTED", "OBJECT_DOG_SPOTTED", "HOUSE_SPOTTED", Symbol());
        // A cat is another kind: it leaves a home free for a dog.
        AddZeb(game, "CAT", "OBJECT_CAT", "HOUSE_FREE", Symbol());
        m_Pet = std::make_unique<LivePet>(Symbol("DOG_MINE"), m_PetRecord.get());
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game));
        m_Engine.SetSceneGame(&m_Scene);
        StringHelper::GetInstance().m_ShowMissingStrings = true;
    }
    void TearDown() override
    {
        m_Pet.reset();
        StringHelper::GetInstance().m_ShowMissingStrings = false;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }
    std::shared_ptr<RelocatePetContextMenu> Open()
    {
        ContextMenuFactory::CreatePetRelocateMenu(m_Pet.get());
        auto menu = std::dynamic_pointer_cast<RelocatePetContextMenu>(m_Layer.GetPreparedData().m_Menu);
        if (menu)
            m_Layer.OpenPreparedMenu(BaseRectangle<int> { 0, 0, -1, -1 });
        return menu;
    }
    static std::vector<std::string> Items(const RelocatePetContextMenu& menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const ZebSelectItem* item = menu.GetItem(i);
            const std::wstring& subtitle = item->GetSubtitle();
            std::string line = item->GetIdentifier().c_str();
            if (!subtitle.empty())
                line += " " + std::string(subtitle.begin(), subtitle.end());
            if (int(item->GetSingleAnimation()) != 0)
                line += std::string(" ") + item->GetSingleAnimation().c_str();
            out.push_back(line);
        }
        return out;
    }
    // The text of the id: the table's, or its marked id when missing.
    static std::string Marked(const char* id)
    {
        const String text = StringHelper::GetInstance().GetLocalizedString(Symbol(id));
        return std::string(text.begin(), text.end());
    }

    MessageBoxTestApplication m_Application { { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> } },
                                              false };
    TestAppEngine m_Engine;
    PetScene m_Scene;
    ContextMenuLayer m_Layer;
    std::shared_ptr<ZebRecord> m_PetRecord;
    std::unique_ptr<LivePet> m_Pet;
};

TEST_F(PetRelocationTest, AdultsAreListedByTheirHomesPetAndAdoptionComesLast)
{
    const auto menu = Open();
    ASSERT_TRUE(menu);
    EXPECT_EQ(Items(*menu), (std::vector<std::string> { "ZEB_HOME " + Marked("STRING_DOG") + " DISABLED",
                                                         "ZEB_SPOTTED " + Marked("STRING_SPOTTED") + " DISABLED",
                                                         "ZEB_FREE " + Marked("STRING_PETSHOP_NOPET"), "ADOPT" }));
    EXPECT_FALSE(menu->IsEmpty());
    // Opened at once for the pet, centred in its own size.
    EXPECT_EQ(m_Scene.m_Told, (std::vector<std::string> { "open:DOG_MINE" }));
    EXPECT_EQ(m_Layer.GetOpenRectangle(),
              (BaseRectangle<int> { (MessageBoxTestApplication::kWidth - 240) / 2,
                                    (MessageBoxTestApplication::kHeight - 160) / 2, 240, 160 }));
}

// Picking the entries: a free home takes the pet (taken off the lot when it
// is in the scene), a home with such a pet explains and keeps the menu, the
// pet's own home does nothing.
TEST_F(PetRelocationTest, AFreeHomeTakesThePetAFullOneExplainsAndItsOwnDoesNothing)
{
    struct Case {
        const char* m_Name;
        int m_Item;
        bool m_Active;
        const char* m_Home;
        std::vector<std::string> m_Told;
        size_t m_Boxes;
        bool m_Open;
    };
    const Case cases[] = {
        { "the free home, in the scene", 2, true, "HOUSE_FREE", { "flag" }, 0, false },
        { "the free home, not in the scene", 2, false, "HOUSE_FREE", {}, 0, false },
        { "a home with a dog", 1, true, kLot, {}, 1, true },
        { "its own home", 0, true, kLot, {}, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_PetRecord->SetHome(Symbol(kLot));
        m_PetRecord->SetMapLocation(Symbol(kLot));
        m_Pet->m_Active = c.m_Active;
        m_Pet->m_Cancelled = 0;
        m_Application.ClearBoxes();
        const auto menu = Open();
        ASSERT_TRUE(menu);
        m_Scene.m_Told.clear();
        menu->SelectItem(c.m_Item);
        EXPECT_EQ(m_PetRecord->GetHome(), Symbol(c.m_Home));
        EXPECT_EQ(m_PetRecord->GetMapLocation(), Symbol(c.m_Home));
        EXPECT_EQ(m_Scene.m_Told, c.m_Told);
        EXPECT_EQ(m_Pet->m_Cancelled, c.m_Told.empty() ? 0 : 1);
        EXPECT_EQ(m_Application.Boxes().size(), c.m_Boxes);
        EXPECT_EQ(m_Layer.IsOpen(), c.m_Open);
        if (m_Layer.IsOpen())
            m_Layer.CloseContextMenu();
    }
}

// Adoption asks first: no keeps the pet and the menu; yes cancels what the
// pet does, takes it out of the game and closes the menu. The answer finds
// the pet by its id, so an answer after the pet has gone does nothing.
TEST_F(PetRelocationTest, AdoptionAsksAndYesTakesThePetOutOfTheGame)
{
    struct Case {
        const char* m_Name;
        const char* m_Button;
        bool m_PetGone;
        std::vector<std::string> m_Told;
        bool m_Open;
    };
    const Case cases[] = {
        { "no", "BTN_NO", false, {}, true },
        { "yes", "BTN_YES", false, { "kill" }, false },
        { "yes once the pet has gone", "BTN_YES", true, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Application.ClearBoxes();
        const auto menu = Open();
        ASSERT_TRUE(menu);
        m_Scene.m_Told.clear();
        m_Pet->m_Cancelled = 0;
        ASSERT_TRUE(menu->SelectItem(menu->GetItemCount() - 1));
        ASSERT_EQ(m_Application.Boxes().size(), 1u);
        EXPECT_TRUE(m_Layer.IsOpen());
        if (c.m_PetGone)
            m_Pet.reset();
        EXPECT_TRUE(m_Application.Click(*m_Application.Boxes().front(), c.m_Button));
        EXPECT_EQ(m_Scene.m_Told, c.m_Told);
        if (m_Pet) {
            EXPECT_EQ(m_Pet->m_Cancelled, c.m_Told.empty() ? 0 : 1);
        }
        EXPECT_EQ(m_Layer.IsOpen(), c.m_Open);
        if (m_Layer.IsOpen())
            m_Layer.CloseContextMenu();
        if (!m_Pet)
            m_Pet = std::make_unique<LivePet>(Symbol("DOG_MINE"), m_PetRecord.get());
    }
}

} // namespace
} // namespace qf::app
