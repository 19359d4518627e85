// Views from layouts by name: the layout's size, its named nodes as
// outlets, and the outlets following the view when it moves.
#include "viewkit/LayoutView.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/Widget.h"

#include <gtest/gtest.h>

namespace {

using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;
using qf::ui::LayoutView;
using qf::ui::MakeRect;
using qf::ui::Size;

TEST(ViewKitLayout, ALayoutByNameGivesItsOutlets)
{
    LayoutTestLayouts db;
    auto panel = db.AddLayout("panel");
    panel.Set("default_size", db.MakeSize(200, 100));
    auto body = db.AddEntity(panel, "body");
    db.AddEntity(panel, "title", db.MakeText("Arial", "title_text"));
    (void)body;
    LayoutCache cache;
    cache.LoadLayouts(LayoutTestSave(db.GetDatabase(), "viewkit-panel.sb"), false);

    auto view = LayoutView::loadLayoutNamed("panel", Size{-1, -1}, &cache);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), MakeRect(0, 0, 200, 100));
    EXPECT_EQ(view->layoutName(), qf::CString("panel"));
    struct Case {
        const char* m_Outlet;
        bool m_Found;
    };
    const Case cases[] = {{"body", true}, {"title", true}, {"missing", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(view->outlet(c.m_Outlet) != nullptr, c.m_Found) << c.m_Outlet;

    // An outlet that fills the layout follows the view into a superview.
    auto outer = std::make_shared<qf::ui::View>(MakeRect(10, 20, 320, 480));
    outer->addSubview(view);
    view->setFrame(MakeRect(5, 5, 100, 50));
    const auto outlet = view->outlet("body");
    EXPECT_FLOAT_EQ(outlet->GetLeft(), 15.0f);
    EXPECT_FLOAT_EQ(outlet->GetTop(), 25.0f);
    EXPECT_FLOAT_EQ(outlet->GetRight(), 115.0f);
    EXPECT_FLOAT_EQ(outlet->GetBottom(), 75.0f);

    // A name the cache lacks gives an empty view of the size asked for.
    auto unknown = LayoutView::loadLayoutNamed("unknown", Size{30, 40}, &cache);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->frame(), MakeRect(0, 0, 30, 40));
    EXPECT_EQ(unknown->outlet("body"), nullptr);
}

} // namespace
