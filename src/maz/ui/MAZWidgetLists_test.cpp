// The character-creation lists' rules over the lists' own small set: which
// parts a list shows and with what price look, by ownership, price, lock
// level and unlock event, for a grown-up and a toddler; and which outfit is
// matched to what the Zeb wears.
#include "maz/ui/MAZWidget.h"

#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace qf::app {
namespace {

class MAZWidgetLists : public testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_MAZ_CC_DIR, "/maz-cc");
        for (const char* table : {"maz_adult_female", "maz_toddler_male", "maz_female_outfits"})
            m_Factory.AddDatabase(CString((std::string("/maz-cc/data/") + table + ".sb").c_str()));
        ASSERT_TRUE(m_Factory.HasDatabases());
        // The lists are built from the databases by an update; the set has
        // no price modifications.
        m_Factory.ApplyDatabaseUpdate(CString("/maz-cc/data/maz_modifications.sb"));
    }
    void TearDown() override { VFS::GetVFS()->Clear(); }

    const MAZItem* Find(const char* baseModel, const std::string& name) const
    {
        const vnstl::vector<MAZItem>* items = m_Factory.GetItems(Symbol(baseModel), MAZDescription::TorsoType);
        if (items == nullptr)
            return nullptr;
        for (const MAZItem& item : *items) {
            if (item.m_Name == Symbol(name.c_str()))
                return &item;
        }
        return nullptr;
    }

    MAZModelFactory m_Factory;
};

std::string LookName(MAZWidget::ItemLook look)
{
    switch (look) {
    case MAZWidget::ItemLook::Free:
        return "free";
    case MAZWidget::ItemLook::Owned:
        return "owned";
    case MAZWidget::ItemLook::ZebcoinCost:
        return "Zebcoins";
    case MAZWidget::ItemLook::LifestyleCost:
        return "lifestyle points";
    }
    return "?";
}

TEST_F(MAZWidgetLists, EachTopIsListedAndPricedByOwnershipPriceLockAndEvent)
{
    struct Row {
        const char* m_Kind;
        bool m_Owned;
        bool m_Listed;
        bool m_ListedOnceTriggered;
        const char* m_Look;
        // Whether the level filter passes it at levels 2 and 3.
        bool m_AtLevel2;
        bool m_AtLevel3;
    };
    const Row rows[] = {
        {"free", false, true, true, "free", true, true},
        // Owned with a price: shown owned, not free.
        {"owned", true, true, true, "owned", true, true},
        {"zebcoins", false, true, true, "Zebcoins", true, true},
        {"lifestyle", false, true, true, "lifestyle points", true, true},
        // Locked items are listed (a tap tries them on); the lock shows from level 3.
        {"locked", false, true, true, "free", false, true},
        {"event", false, false, true, "free", false, false},
    };
    const Symbol shop(SHOP_MAZ);
    const MAZWidget::ItemFilter fromShop = [shop](const MAZItem& item) { return MAZWidget::IsFromShop(item, shop); };
    const MAZItemHelpers::TriggerQuery nothingTriggered = [](const Symbol&) { return false; };
    const MAZItemHelpers::TriggerQuery triggered = [](const Symbol& event) {
        return event == Symbol("EVENT_MAZ_CC_TEE");
    };
    // Each table's base model with the prefix of its item names.
    const std::pair<std::string, std::string> tables[] = {{"adult_female", "cc_"}, {"toddler_male", "cc_toddler_"}};
    for (const auto& [baseModel, names] : tables) {
        for (const Row& row : rows) {
            const std::string name = names + "tee_" + row.m_Kind;
            SCOPED_TRACE(baseModel + " " + name);
            const MAZItem* item = Find(baseModel.c_str(), name);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(MAZWidget::IsListed(*item, nothingTriggered, fromShop), row.m_Listed);
            EXPECT_EQ(MAZWidget::IsListed(*item, triggered, fromShop), row.m_ListedOnceTriggered);
            EXPECT_EQ(LookName(MAZWidget::GetItemLook(*item, row.m_Owned)), row.m_Look);
            EXPECT_EQ(MAZWidget::CreateButtonID(item->m_Name, item->m_Color), Symbol(name.c_str()));
            const int levelFilter = MAZItemHelpers::kUserSelectable | MAZItemHelpers::kCheckLevel;
            EXPECT_EQ(MAZItemHelpers::MatchesFlags(*item, levelFilter, 2, nothingTriggered), row.m_AtLevel2);
            EXPECT_EQ(MAZItemHelpers::MatchesFlags(*item, levelFilter, 3, nothingTriggered), row.m_AtLevel3);
            // With the inventory, an owned top with a Zebcoin price is not
            // offered again (at the lock's level, the event triggered).
            const MAZItemHelpers::ClothingQuery inventory = [&row](const Symbol&, const Symbol&, const Symbol&) {
                return row.m_Owned;
            };
            EXPECT_EQ(MAZItemHelpers::MatchesFlags(MAZDescription::TorsoType, *item, inventory, 3, levelFilter,
                                                   triggered),
                      !(row.m_Owned && item->m_ZebcoinPrice > 0));
        }
    }
}

TEST_F(MAZWidgetLists, TheWornOutfitIsTheBestCompleteMatchInListOrder)
{
    vnstl::vector<MAZDescription> outfits;
    m_Factory.GetOutfits(Symbol("adult_female"), outfits, Symbol(SHOP_MAZ), MAZDescription::Default, nullptr);
    std::stable_sort(outfits.begin(), outfits.end(), [](const MAZDescription& a, const MAZDescription& b) {
        return a.m_ListIndex < b.m_ListIndex;
    });
    ASSERT_EQ(outfits.size(), 3u);

    struct Row {
        const char* m_Name;
        const char* m_Torso;
        const char* m_Legs;
        const char* m_LegsColor;
        const char* m_Outfit;
        bool m_Complete;
    };
    const Row rows[] = {
        {"both parts and colours", "cc_tee_free", "cc_jeans", "legs_blue", "cc_tee_jeans_blue", true},
        {"the first of two that share the top", "cc_tee_free", "cc_jeans", "legs_black", "cc_tee_jeans_black", true},
        {"a tie keeps the earlier, incomplete", "cc_tee_free", "", "", "cc_tee_jeans_black", false},
        {"an equal sum later does not win", "cc_tee_zebcoins", "cc_jeans", "legs_blue", "cc_tee_jeans_blue", false},
        {"one slot outfit worn whole", "cc_tee_zebcoins", "", "", "cc_tee_zebcoins", true},
        {"a part in another colour alone is no match", "cc_tee_lifestyle", "cc_jeans", "legs_red", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        const Symbol worn[4] = {Symbol(), Symbol(row.m_Torso), Symbol(row.m_Legs), Symbol()};
        const Symbol wornColor[4] = {Symbol(), Symbol(), Symbol(row.m_LegsColor), Symbol()};
        bool complete = true;
        const MAZDescription* match = MAZWidget::MatchOutfit(outfits, worn, wornColor, complete);
        EXPECT_EQ(match != nullptr ? std::string(match->m_DescId.c_str()) : std::string(), row.m_Outfit);
        EXPECT_EQ(complete, row.m_Complete);
    }
}

} // namespace
} // namespace qf::app
