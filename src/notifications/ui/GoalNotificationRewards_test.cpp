// The goal notice's reward lists: entries spread with equal gaps over the
// list's box, or the plain centred row when they are wider together, and
// entries only for positive amounts.
#include "notifications/ui/GoalNotification.h"
#include "notifications/ui/GoalRewardWidget.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"

#include "RewardTestLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

// Calls the packing function directly on a list 300 wide and compares the resulting left edges,
// widths and reported size with values worked out by hand.
TEST(GoalNotificationRewards, EntriesSpreadWithEqualGapsUnlessTheyAreWiderThanTheList)
{
    // xs holds the expected left edges in entry order, and packedWidth the width the function
    // should report.
    struct Case {
        const char* name;
        float left;
        int entries;
        float entryWidth;
        std::vector<float> xs;
        float packedWidth;
    };
    // With a left edge of 20, two entries of 100 leave 100 for three gaps of 33.33, so they start
    // at 53.33 and 186.67. The equal-width case pins the boundary: it must still count as spread.
    const Case cases[] = {
        { "three 50 wide in 300", 0.0f, 3, 50.0f, { 37.5f, 125.0f, 212.5f }, 300.0f },
        { "one 100 wide in 300", 0.0f, 1, 100.0f, { 100.0f }, 300.0f },
        { "from a left edge of 20", 20.0f, 2, 100.0f, { 53.333332f, 186.66667f }, 300.0f },
        { "exactly as wide as the list", 0.0f, 3, 100.0f, { 0.0f, 100.0f, 200.0f }, 300.0f },
        // Wider together than the list: the plain row, side by side.
        { "four 100 wide in 300", 0.0f, 4, 100.0f, { 0.0f, 100.0f, 200.0f, 300.0f }, 400.0f },
    };
    for (const Case& c : cases) {
        UIList list{ Symbol() };
        list.SetBox(c.left, 10.0f, 300.0f, 40.0f, true);
        std::vector<std::shared_ptr<UIListItem>> items;
        for (int i = 0; i < c.entries; ++i) {
            items.push_back(std::make_shared<UIListItem>(Symbol(), nullptr));
            items.back()->SetBox(0.0f, 0.0f, c.entryWidth, 20.0f, true);
            list.AppendChild(items.back());
        }
        // Values the function must overwrite, so an output it left untouched would show up.
        float width = -1.0f;
        float height = -1.0f;
        GoalNotification::SpaceItemsHorizontally(list, width, height);
        EXPECT_FLOAT_EQ(width, c.packedWidth) << c.name;
        for (size_t i = 0; i < items.size(); ++i) {
            // Spread positions already include the list's left edge; those of the plain row are
            // written relative to it, so it is added here.
            EXPECT_FLOAT_EQ(items[i]->GetLeft(), c.xs[i] + (c.packedWidth > 300.0f ? c.left : 0.0f))
                << c.name << ", entry " << i;
            EXPECT_FLOAT_EQ(items[i]->GetRight() - items[i]->GetLeft(), c.entryWidth) << c.name << ", entry " << i;
        }
        // A spread reports the list's own height and top, not the entries' 20 and 0. The plain
        // row's vertical layout is not checked.
        if (c.packedWidth <= 300.0f) {
            EXPECT_FLOAT_EQ(height, 40.0f) << c.name;
            EXPECT_FLOAT_EQ(items[0]->GetTop(), 10.0f) << c.name;
        }
    }
}

TEST(GoalNotificationRewards, OnlyPositiveAmountsGetAnEntryAndNoListTakesNone)
{
    test::RewardTestApplication application;
    // The published reward entry.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(ZT_PUBLISHED_CONTENT_DIR "/layouts"),
                         "/published/layouts");
    // AddRewardItem builds its entries from a layout and adds nothing when that fails, so the
    // layouts have to be loaded before the first call.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    const auto list = std::make_shared<UIList>(Symbol());
    GoalNotification::AddRewardItem(list, 0, 0);
    GoalNotification::AddRewardItem(list, 100, 1);
    GoalNotification::AddRewardItem(list, -5, 2);
    GoalNotification::AddRewardItem(list, 20, 0);
    GoalNotification::AddRewardItem(nullptr, 20, 0);
    // Only the amounts 100 and 20 count; 0, -5 and the call without a list add nothing.
    EXPECT_EQ(list->GetItemCount(), 2u);
}

} // namespace
} // namespace qf::app
