// The Zeb selection list over a household made in the save: which Zebs it
// offers, in which order, and what picking or closing it tells its owner.
#include "store/ui/ZebSelectList.h"

#include "savegame/SaveGameZebsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Keeps the adults, makes no item for one Zeb, and counts the closes.
class AdultsStrategy final : public ZebSelectListStrategy {
public:
    bool ZebShouldBeInList(const ZebRecord& zeb) override { return zeb.IsAdult(); }
    void OnDeselectZebList() override { ++m_Closed; }
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override
    {
        if (zeb.GetID() == Symbol(m_NoItemFor))
            return nullptr;
        auto item = std::make_shared<ZebSelectItem>(zeb.GetID(), "hud_caryard_zeb_details");
        item->Setup(zeb, L"subtitle of " + Wide(zeb.GetID().c_str()));
        item->SetOnSelected([this, id = zeb.GetID()] { m_Picked.push_back(std::string("item ") + id.c_str()); },
                            Symbol());
        return item;
    }
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    const char* m_NoItemFor = "";
    int m_Closed = 0;
    std::vector<std::string> m_Picked;
};

class ZebSelectListTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        SaveGame& game = Game();
        test::SaveGameZebsTest::RemoveAllZebs(game);
        AddHouse(game, "HOUSE_LOCKED", "OBJECT_TEST_LOCKED", kVacant);
        game.CacheBuildingUnlocks();
        const char* const home = "HOUSE_PLAYER_HOME";
        const struct {
            const char* m_Id;
            const char* m_Name;
            const char* m_Home;
            const Symbol& m_Age;
        } zebs[] = {
            { "ZEB_1", "bob", home, MAZDescription::AgeAdult },  { "ZEB_2", "Anna", home, MAZDescription::AgeAdult },
            { "ZEB_3", "Bob", home, MAZDescription::AgeAdult },  { "ZEB_4", "Ann", home, MAZDescription::AgeAdult },
            { "ZEB_5", "Al", home, MAZDescription::AgeTween },  { "ZEB_6", "Abe", "HOUSE_LOCKED", MAZDescription::AgeAdult },
            { "ZEB_7", "Ada", home, MAZDescription::AgeAdult },
        };
        for (const auto& zeb : zebs) {
            const char* type = zeb.m_Age == MAZDescription::AgeAdult ? "OBJECT_ADULT" : "OBJECT_TWEEN";
            AddZeb(game, zeb.m_Id, type, zeb.m_Home, zeb.m_Age)
                ->SetFirstName(StringFromCString(zeb.m_Name));
        }
        // The fixture owns the save; the engine only points at it.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game));
    }
    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }
    static std::vector<std::string> Ids(const ZebSelectList& list)
    {
        std::vector<std::string> ids;
        for (int index = 0; index < list.GetItemCount(); ++index)
            ids.push_back(list.GetItem(index)->GetZebID().c_str());
        return ids;
    }

    TestAppEngine m_Engine;
    AdultsStrategy m_Strategy;
};

TEST_F(ZebSelectListTest, DisplayOffersTheHouseholdsZebsTheStrategyKeepsInTheOrderAsked)
{
    ZebSelectList list(nullptr);
    EXPECT_FALSE(list.IsShown());
    m_Strategy.m_NoItemFor = "ZEB_7";
    list.Display(&m_Strategy, {}, {});
    // Not the tween, nor the Zeb whose home is locked, nor the one without
    // an item; by name, character code by character code.
    EXPECT_EQ(Ids(list), (std::vector<std::string> { "ZEB_4", "ZEB_2", "ZEB_3", "ZEB_1" }));
    EXPECT_TRUE(list.IsShown());
    EXPECT_EQ(list.GetItem(0)->GetSubtitle(), L"subtitle of ZEB_4");
    EXPECT_FALSE(list.GetPackFunction());
    // An item that shows no Zeb goes first.
    const ZebSelectItem adopt(Symbol("ADOPT"), "hud_caryard_zeb_details");
    EXPECT_LT(ZebSelectList::ZebCompare(adopt, *list.GetItem(0)), 0);
    EXPECT_GT(ZebSelectList::ZebCompare(*list.GetItem(0), adopt), 0);
    EXPECT_EQ(ZebSelectList::ZebCompare(adopt, adopt), 0);

    // A caller's order and pack function; filling again starts afresh.
    bool packed = false;
    list.Display(
        &m_Strategy, [&packed](UIList&, float&, float&) { packed = true; },
        [](const ZebSelectItem& a, const ZebSelectItem& b) { return -ZebSelectList::ZebCompare(a, b); });
    EXPECT_EQ(Ids(list), (std::vector<std::string> { "ZEB_1", "ZEB_3", "ZEB_2", "ZEB_4" }));
    ASSERT_TRUE(list.GetPackFunction());
    m_Engine.SetSaveGame(nullptr);
    list.Display(&m_Strategy, {}, {});
    EXPECT_EQ(list.GetItemCount(), 0) << "no save, no Zebs";
    EXPECT_TRUE(list.GetPackFunction()) << "an empty pack function keeps the list's own";
}

TEST_F(ZebSelectListTest, PickingRunsTheItemThenTheSelectHandlerAndClosingTellsTheStrategy)
{
    ZebSelectList list(nullptr);
    list.Display(&m_Strategy, {}, {});
    list.SetSelectHandler([this](const Symbol& id, const std::shared_ptr<ZebSelectItem>& item) {
        m_Strategy.m_Picked.push_back(std::string("list ") + id.c_str() + " " + item->GetZebID().c_str());
    });
    EXPECT_TRUE(list.SelectItem(2));
    EXPECT_FALSE(list.SelectItem(5));
    EXPECT_FALSE(list.SelectItem(-1));
    EXPECT_EQ(m_Strategy.m_Picked, (std::vector<std::string> { "item ZEB_2", "list ZEB_2 ZEB_2" }));
    list.Deselect();
    list.Deselect();
    EXPECT_EQ(m_Strategy.m_Closed, 2);
}

} // namespace
} // namespace qf::app
