// A list item's looks: the unselected and selected clip pairs by button state.
#include "toolkit/UIListItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

// Reads the state clips that the item assigned.
class ListItemClipsProbe : public UIListItem {
public:
    using UIListItem::UIListItem;
    // Joins the clip names in a fixed order: idle, pressing, not inside, released, disabled. A
    // space follows each name, which is why the expected strings end in one.
    std::string Clips()
    {
        std::string clips;
        for (int state : {ButtonStateIdle, ButtonStatePressing, ButtonStateNotInside, ButtonStateReleased,
                          ButtonStateDisabled})
            clips += std::string(m_StateAnimations[state].c_str()) + " ";
        return clips;
    }
};

TEST(UIListItem, SelectionSwapsTheClipPairs)
{
    struct Case {
        const char* m_Name;
        void (*m_Setup)(ListItemClipsProbe&);
        std::string m_Unselected;
        std::string m_Selected;
    };
    // With a pressing pair, the pressing and released states show the pressing clip, while idle
    // and not inside show the idle clip, hence "I P I P". The disabled clip comes from the button
    // and stays the same for both looks.
    const Case cases[] = {
        {"defaults", [](ListItemClipsProbe&) {}, "IDLE IDLE IDLE IDLE DISABLED ",
         "ACTIVATED ACTIVATED ACTIVATED ACTIVATED DISABLED "},
        {"pressing", [](ListItemClipsProbe& item) {
             item.SetPressingAnimations(Symbol("I"), Symbol("SI"), Symbol("P"), Symbol("SP"));
         },
         "I P I P DISABLED ", "SI SP SI SP DISABLED "},
        {"solid", [](ListItemClipsProbe& item) { item.SetSolidAnimations(Symbol("I"), Symbol("SI")); },
         "I I I I DISABLED ", "SI SI SI SI DISABLED "},
        {"single", [](ListItemClipsProbe& item) { item.SetSingleAnimation(Symbol("ONE")); },
         "ONE ONE ONE ONE DISABLED ", "ONE ONE ONE ONE DISABLED "},
    };
    for (const Case& c : cases) {
        auto item = std::make_shared<ListItemClipsProbe>(Symbol("ITEM"), nullptr);
        // Must run before the setup: it assigns the default clips and would overwrite those the
        // setup has chosen.
        item->Init();
        c.m_Setup(*item);
        EXPECT_FALSE(item->IsSelected());
        EXPECT_EQ(item->Clips(), c.m_Unselected) << c.m_Name;
        item->SetSelected(true);
        EXPECT_EQ(item->Clips(), c.m_Selected) << c.m_Name;
        // Going back shows that selecting swaps between the pairs and does not overwrite the
        // unselected one.
        item->SetSelected(false);
        EXPECT_EQ(item->Clips(), c.m_Unselected) << c.m_Name;
    }
}

} // namespace
} // namespace qf::app
