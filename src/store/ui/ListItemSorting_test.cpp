// The catalogue's item order: tagged items first, the catalogue's own order,
// and the filtered types at the back rather than dropped.
#include "store/ui/ListItemSorting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

struct Item {
    Symbol m_ID;
    bool m_Tagged = false;
    bool m_Disabled = false;
    const Symbol& GetID() const { return m_ID; }
};

std::string Ids(const std::vector<const Item*>& items)
{
    std::string ids;
    for (const Item* item : items)
        ids += std::string(item ? item->GetID().c_str() : "-") + " ";
    return ids;
}

TEST(ListItemSorting, TypesFollowTheOrderTaggedFirstAndFilteredLast)
{
    const Item sofa {Symbol("SOFA")};
    const Item lamp {Symbol("LAMP"), true};
    const Item bed {Symbol("BED"), false, true};
    const Item rug {Symbol("RUG")};
    const Item desk {Symbol("DESK"), true, true};
    const std::function<bool(const Item*)> tagged = [](const Item* item) { return item->m_Tagged; };
    const std::function<bool(const Item*)> disabled = [](const Item* item) { return item->m_Disabled; };
    const std::vector<Symbol> ordering = {Symbol("BED"), Symbol("RUG"), Symbol("SOFA"), Symbol("LAMP")};
    struct Case {
        const char* what;
        std::function<bool(const Item*)> toBack;
        std::function<bool(const Item*)> tags;
        std::string order;
    };
    const Case cases[] = {
        {"the catalogue's order, unlisted last", {}, {}, "BED RUG SOFA LAMP DESK "},
        {"tagged first", {}, tagged, "LAMP DESK BED RUG SOFA "},
        {"disabled at the back, kept", disabled, {}, "RUG SOFA LAMP BED DESK "},
        {"both", disabled, tagged, "LAMP RUG SOFA DESK BED "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const Item*> items = {&desk, &sofa, &lamp, &bed, &rug};
        ListItemSorting::SortWithSpecificOrder(ordering, c.toBack, items, c.tags);
        EXPECT_EQ(Ids(items), c.order);
    }
}

TEST(ListItemSorting, TaggedSurfacesComeFirstInTheirOrder)
{
    const Item brick {Symbol("BRICK")};
    const Item stone {Symbol("STONE"), true};
    const Item wood {Symbol("WOOD")};
    const Item tile {Symbol("TILE"), true};
    std::vector<const Item*> surfaces = {&brick, &stone, &wood, &tile};
    ListItemSorting::SortSurfacesWithTagsInfront<Item>(surfaces, [](const Item* item) { return item->m_Tagged; });
    EXPECT_EQ(Ids(surfaces), "STONE TILE BRICK WOOD ");
    // Without a tag function nothing moves.
    ListItemSorting::SortSurfacesWithTagsInfront<Item>(surfaces, {});
    EXPECT_EQ(Ids(surfaces), "STONE TILE BRICK WOOD ");
}

} // namespace
} // namespace qf::app
