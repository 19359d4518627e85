// The paged list: pages and positions from the item width, one centred page,
// the drag threshold, releases by velocity and by the half page, the settle
// curve, swipe sounds, arrows, the page-changed handler, sorted insertion,
// the list interface and both mended edges (an item wider than the content,
// a name no item bears). Pointer sequences go through a real screen layer.
#include "toolkit/PagedScrollList.h"

#include "RecordingSoundManager.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UIListItem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Each test builds its own PagedScreen, feeds it pointer events and time, and reads back the
// content's translation, the drag state, the thumb and arrows, or the recorded handler calls.
// Added items only mark the packing as pending, so the screen draws once before a test looks at
// its pages. With more than one page, page n rests with the content at -350 * n, which is where
// the expected targets come from. Time passes through Frame alone, so a settle stands still until
// a test lets its 400 milliseconds go by.
constexpr float kPagedWidth = 350.0f;

// A screen 350 x 100 whose list holds `count` items "I0", "I1", ... of the
// given width, with a thumb, a track and two arrows at the list's ends.
struct PagedScreen {
    // Layer and list share origin and size, so a pointer position on the layer is also one in the
    // list. The page handler captures this, so a screen must stay where it was built.
    explicit PagedScreen(int count, float itemWidth = 100.0f)
    {
        layer.SetSize(350, 100);
        list = std::make_shared<PagedScrollList>(nullptr);
        list->SetBox(0.0f, 0.0f, kPagedWidth, 100.0f, false);
        layer.AddLayoutChild(list);
        // The list gets these parts through AppendChild alone, with nothing but the identifier to
        // tell them apart, so the names must match those it looks for.
        const auto named = [this](const char* name, float x, float y, float width, float height) {
            auto node = std::make_shared<scene2d_new::Group>();
            node->SetIdentifier(qf::Symbol(name));
            node->SetBox(x, y, width, height, false);
            list->AppendChild(node);
            return node;
        };
        bounds = named("SCROLL_BAR_BOUNDS", 25.0f, 90.0f, 300.0f, 10.0f);
        bar = named("SCROLL_BAR", 0.0f, 90.0f, 10.0f, 10.0f);
        left = named("ARROW_LEFT", 0.0f, 40.0f, 10.0f, 20.0f);
        right = std::make_shared<scene2d_new::Group>();
        right->SetIdentifier(qf::Symbol("ARROW_RIGHT"));
        right->SetBox(340.0f, 40.0f, 10.0f, 20.0f, false);
        // The right arrow's taps count in a wider region around it.
        auto region = std::make_shared<scene2d_new::Group>();
        region->SetIdentifier(qf::Symbol("TOUCHREGION"));
        region->SetBox(330.0f, 30.0f, 20.0f, 40.0f, false);
        right->AppendChild(region);
        list->AppendChild(right);
        // Set before the first draw, because that draw turns the page count from 0 to 3 for seven
        // items and so makes the first entry, {0, 3}.
        list->SetPageChangedHandler([this](int page, int pages) { changes.emplace_back(page, pages); });
        for (int i = 0; i < count; ++i)
            list->AddListItem(MakeItem(("I" + std::to_string(i)).c_str(), itemWidth));
        // Packs the items just added; without it the page count would still be 0 when a test
        // begins.
        Draw();
    }

    static std::shared_ptr<UIListItem> MakeItem(const char* name, float width)
    {
        auto item = std::make_shared<UIListItem>(Symbol(name), nullptr);
        item->SetBox(0.0f, 0.0f, width, 50.0f, false);
        return item;
    }
    float ContentX() const
    {
        float x = 0.0f;
        float y = 0.0f;
        list->GetContent()->GetTranslation(x, y);
        return x;
    }
    void Draw() { list->OnDraw(graphics); }
    void Frame(int milliseconds) { layer.OnUpdate(Timestep(milliseconds)); }
    // The frame lasts as long as kSettleMilliseconds, so it completes a settle that has just
    // begun. If that constant grows, this must grow with it.
    void Settle() { Frame(400); }

    SpriteGraphics graphics;
    LayoutLayer layer{"paged"};
    std::shared_ptr<PagedScrollList> list;
    scene2d_new::NodePtr bounds, bar, left;
    std::shared_ptr<scene2d_new::Group> right;
    std::vector<std::pair<int, int>> changes;
};

// Three items of 100 fit in 350, so seven make three pages. Each page repeats the first one's
// positions 350 further on: 12, 362 and 712 are the first items of the three pages. An item of 400
// is centred on its page, at (350 - 400) / 2 = -25, and the next ones follow at 325 and 675.
TEST(PagedScrollList, PagesAndPositionsFollowTheItemWidth)
{
    struct Case {
        const char* m_Name;
        int m_Count;
        float m_ItemWidth;
        int m_PerPage;
        int m_Pages;
        std::vector<float> m_Lefts; // of the first items
        float m_ContentX;
    };
    const Case cases[] = {
        {"seven items of 100", 7, 100.0f, 3, 3, {12, 124, 237, 362, 474, 587, 712}, 0.0f},
        {"two items: one page centred", 2, 100.0f, 3, 1, {12, 124}, 62.5f},
        // Mended: an item wider than the content takes a page of its own.
        {"items wider than the content", 3, 400.0f, 1, 3, {-25, 325, 675}, 0.0f},
    };
    for (const Case& c : cases) {
        PagedScreen screen(c.m_Count, c.m_ItemWidth);
        EXPECT_EQ(screen.list->GetItemsPerPage(), c.m_PerPage) << c.m_Name;
        EXPECT_EQ(screen.list->GetPageCount(), c.m_Pages) << c.m_Name;
        for (size_t i = 0; i < c.m_Lefts.size(); ++i) {
            auto item = screen.list->GetSelector().FindListItem(Symbol(("I" + std::to_string(i)).c_str()));
            EXPECT_FLOAT_EQ(item->GetLeft(), c.m_Lefts[i]) << c.m_Name << " item " << i;
            // Items are centred vertically: (100 - 50) / 2 = 25.
            EXPECT_FLOAT_EQ(item->GetTop(), 25.0f) << c.m_Name;
        }
        EXPECT_FLOAT_EQ(screen.ContentX(), c.m_ContentX) << c.m_Name;
    }
}

TEST(PagedScrollList, OnePageHidesItsIndicatorAndIgnoresDrags)
{
    PagedScreen screen(2);
    EXPECT_FALSE(screen.bar->GetVisible());
    EXPECT_FALSE(screen.left->GetVisible());
    EXPECT_FALSE(screen.right->GetVisible());
    // The press lands on the second item, which spans 186.5 to 286.5 with the content at 62.5. The
    // move of 100 is far over the threshold, so it is the single page that keeps the drag from
    // starting.
    screen.layer.OnEvent(PointerPressEvent(200, 50, 0));
    screen.layer.OnEvent(PointerMoveEvent(100, 50, 0));
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragIdle);
    EXPECT_FLOAT_EQ(screen.ContentX(), 62.5f);
}

// The threshold is strict and works both ways: a move of exactly 5 is still a press, and 6 is a
// drag. Once the drag begins, the item under the pointer goes back to idle, so that its release is
// no tap.
TEST(PagedScrollList, ADragStartsBeyondFiveUnitsAndCancelsThePressedItem)
{
    struct Case {
        float m_Move;
        int m_State;
        int m_ItemState;
    };
    const Case cases[] = {
        {5.0f, PagedScrollList::DragPressed, UIButton::ButtonStatePressing},
        {-5.0f, PagedScrollList::DragPressed, UIButton::ButtonStatePressing},
        {6.0f, PagedScrollList::DragDragging, UIButton::ButtonStateIdle},
        {-6.0f, PagedScrollList::DragDragging, UIButton::ButtonStateIdle},
    };
    for (const Case& c : cases) {
        PagedScreen screen(7);
        auto item = screen.list->GetFirstListItem();
        screen.layer.OnEvent(PointerPressEvent(50, 50, 0));
        ASSERT_EQ(item->GetState(), UIButton::ButtonStatePressing);
        screen.layer.OnEvent(PointerMoveEvent(50 + c.m_Move, 50, 0));
        EXPECT_EQ(screen.list->GetDragState(), c.m_State) << c.m_Move;
        EXPECT_EQ(item->GetState(), c.m_ItemState) << c.m_Move;
        // The move that starts the drag does not move the content.
        EXPECT_FLOAT_EQ(screen.ContentX(), 0.0f);
    }
}

// After a hold of a second the content goes to the nearer page: 140 of 350 returns, 210 goes on.
// Without the hold, 20 units are enough to change the page. The sound follows the way the content
// travels to its target, not the way of the drag: after a flick left on the last page it stands at
// -720 and moves right to -700, so swiperight plays.
TEST(PagedScrollList, ReleasesChooseTheirPageBySpeedOrByTheHalfPage)
{
    struct Case {
        const char* m_Name;
        int m_StartPage;
        float m_Drag; // horizontal distance after the threshold move
        int m_HoldMs; // still before the release
        float m_Target;
        const char* m_Sound;
    };
    const Case cases[] = {
        {"40 % held still returns", 0, -140.0f, 1000, 0.0f, "sound/ui/maz/swiperight"},
        {"60 % held still goes on", 0, -210.0f, 1000, -350.0f, "sound/ui/maz/swipeleft"},
        {"a flick left goes on", 0, -20.0f, 0, -350.0f, "sound/ui/maz/swipeleft"},
        {"a flick right goes back", 1, 20.0f, 0, 0.0f, "sound/ui/maz/swiperight"},
        {"a flick left on the last page stays", 2, -20.0f, 0, -700.0f, "sound/ui/maz/swiperight"},
        {"released on the resting position: no sound", 1, 0.0f, 1000, -350.0f, ""},
        {"dragged past the start comes back", 0, 80.0f, 1000, 0.0f, "sound/ui/maz/swipeleft"},
    };
    for (const Case& c : cases) {
        PagedScreen screen(7);
        if (c.m_StartPage > 0) {
            // Item 3 * page is the first of its page, with three items to a page.
            screen.list->ScrollToItem(Symbol(("I" + std::to_string(3 * c.m_StartPage)).c_str()));
            screen.Settle();
        }
        ASSERT_FLOAT_EQ(screen.ContentX(), -kPagedWidth * static_cast<float>(c.m_StartPage)) << c.m_Name;
        // Made after the start page is reached, so that the first recorded sound belongs to the
        // release.
        sound::RecordingSoundManager sounds;
        // At y 20 the press is above the items, whose tops are at 25, and clear of the arrows, so
        // it starts a plain drag.
        screen.layer.OnEvent(PointerPressEvent(175, 20, 0));
        // Six units in the drag's direction, just over the threshold. The zero drag also starts
        // this way and then returns to 175, so it is a real drag that ends on its resting
        // position.
        screen.layer.OnEvent(PointerMoveEvent(c.m_Drag < 0.0f ? 169.0f : 181.0f, 20, 0));
        screen.layer.OnEvent(PointerMoveEvent(175 + c.m_Drag, 20, 0));
        // Time without a move takes the speed out of the release, which leaves the choice to the
        // half page.
        if (c.m_HoldMs > 0)
            screen.Frame(c.m_HoldMs);
        screen.layer.OnEvent(PointerReleaseEvent(175 + c.m_Drag, 20, 0));
        EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragSettling) << c.m_Name;
        EXPECT_FLOAT_EQ(screen.list->GetScrollTargetX(), c.m_Target) << c.m_Name;
        const std::string played = sounds.m_Played.empty() ? "" : sounds.m_Played[0].m_Event.c_str();
        EXPECT_EQ(played, c.m_Sound) << c.m_Name;
        EXPECT_LE(sounds.m_Played.size(), 1u);
        screen.Settle();
        EXPECT_FLOAT_EQ(screen.ContentX(), c.m_Target) << c.m_Name;
        EXPECT_EQ(screen.list->GetPointerId(), -1);
    }
}

// The curve is 1 - (1 - t) squared. At 200 of 400 milliseconds t is 0.5, so the content has
// covered 0.75 of the way, -262.5 of -350. At 399 it is still settling; the last millisecond lands
// it exactly on the page and makes the list idle.
TEST(PagedScrollList, SettlingEasesOutOver400Milliseconds)
{
    PagedScreen screen(7);
    screen.list->ScrollToItem(Symbol("I4"));
    screen.Frame(200);
    EXPECT_FLOAT_EQ(screen.ContentX(), -0.75f * kPagedWidth);
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragSettling);
    screen.Frame(199);
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragSettling);
    screen.Frame(1);
    EXPECT_FLOAT_EQ(screen.ContentX(), -kPagedWidth);
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragIdle);
    EXPECT_EQ(screen.list->GetCurentPage(), 1);
}

TEST(PagedScrollList, ACancelledDragSnapsToTheNearestPageAtOnce)
{
    PagedScreen screen(7);
    screen.layer.OnEvent(PointerPressEvent(175, 20, 0));
    screen.layer.OnEvent(PointerMoveEvent(169, 20, 0));
    screen.layer.OnEvent(PointerMoveEvent(-35, 20, 0));
    // The distance counts from the press at 175, not from the move that crossed the threshold: -35
    // - 175 = -210.
    EXPECT_FLOAT_EQ(screen.ContentX(), -210.0f);
    // No frame follows the cancel, so the page must be reached inside the event. As 210 is more
    // than half of 350, the nearest page is the second.
    screen.list->OnEvent(PointerCancelEvent(-35, 20, 0));
    EXPECT_FLOAT_EQ(screen.ContentX(), -kPagedWidth);
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragIdle);
}

TEST(PagedScrollList, ArrowsPageAndShowOnlyWhereThereIsMore)
{
    PagedScreen screen(7);
    EXPECT_FALSE(screen.left->GetVisible());
    EXPECT_TRUE(screen.right->GetVisible());
    EXPECT_TRUE(screen.bar->GetVisible());
    // The thumb takes the track's width divided by the pages, 300 / 3 = 100, and starts at the
    // track's left end, 25. On the last page it spans 225 to 325 and so ends with the track.
    EXPECT_FLOAT_EQ(screen.bar->GetLeft(), 25.0f);
    EXPECT_FLOAT_EQ(screen.bar->GetRight(), 125.0f);
    sound::RecordingSoundManager sounds;
    // The point (333, 35) is outside the arrow's own box, which starts at (340, 40), but inside
    // its touch region.
    EXPECT_TRUE(screen.layer.OnEvent(PointerPressEvent(333, 35, 0)));
    screen.layer.OnEvent(PointerReleaseEvent(333, 35, 0));
    EXPECT_FLOAT_EQ(screen.list->GetScrollTargetX(), -kPagedWidth);
    // Half-way the content is 0.75 of a page along: the left arrow shows,
    // the right one too (more than half a page from the end).
    screen.Frame(200);
    EXPECT_TRUE(screen.left->GetVisible());
    EXPECT_TRUE(screen.right->GetVisible());
    screen.Frame(200);
    // The press alone turns the page; no release is sent before the content settles.
    screen.layer.OnEvent(PointerPressEvent(345, 50, 0));
    screen.Settle();
    EXPECT_FLOAT_EQ(screen.ContentX(), -700.0f);
    EXPECT_TRUE(screen.left->GetVisible());
    EXPECT_FALSE(screen.right->GetVisible());
    EXPECT_FLOAT_EQ(screen.bar->GetLeft(), 225.0f);
    EXPECT_FLOAT_EQ(screen.bar->GetRight(), 325.0f);
    // The hidden right arrow is no arrow: a press there is a press.
    screen.layer.OnEvent(PointerPressEvent(345, 50, 0));
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragPressed);
    screen.layer.OnEvent(PointerReleaseEvent(345, 50, 0));
    // The left arrow has no touch region of its own, so its box is what takes the tap.
    EXPECT_TRUE(screen.layer.OnEvent(PointerPressEvent(5, 50, 0)));
    screen.Settle();
    EXPECT_FLOAT_EQ(screen.ContentX(), -kPagedWidth);
    // Pages turned by arrows are silent, unlike those turned by a drag.
    EXPECT_TRUE(sounds.m_Played.empty());
    // One entry per real change: the first packing, two pages forward and one back. The press on
    // the hidden arrow adds none.
    EXPECT_EQ(screen.changes, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {1, 3}}));
}

// The page is the item's index divided by the items per page: I5 gives 5 / 3 = 1, so the target is
// -350. For the unknown name the last of two pages is also page 1; taking the count itself as an
// index would give 6 / 3 = 2 and a target of -700, past the end.
TEST(PagedScrollList, ScrollToItemGoesToItsPageAndAnUnknownNameToTheLast)
{
    struct Case {
        const char* m_Name;
        int m_Count;
        const char* m_Item;
        float m_Target;
        bool m_Settles;
    };
    const Case cases[] = {
        {"an item of the second page", 7, "I5", -350.0f, true},
        // Mended: with 6 items the count is a multiple of the page size.
        {"an unknown name", 6, "NOPE", -350.0f, true},
        {"the empty symbol", 7, "", 0.0f, false},
        {"no pages", 0, "I0", 0.0f, false},
    };
    for (const Case& c : cases) {
        PagedScreen screen(c.m_Count);
        screen.list->ScrollToItem(Symbol(c.m_Item));
        EXPECT_EQ(screen.list->GetDragState() == PagedScrollList::DragSettling, c.m_Settles) << c.m_Name;
        // Run for the rows that do not settle as well, to show that their content stays at 0.
        screen.Settle();
        EXPECT_FLOAT_EQ(screen.ContentX(), c.m_Target) << c.m_Name;
    }
}

TEST(PagedScrollList, TheListInterfaceFillsAndSelects)
{
    PagedScreen screen(0);
    IUIList& list = *screen.list;
    bool packed = false;
    list.SetPackFunction([&packed](UIList&, float&, float&) { packed = true; });
    // Sorted by the number after the letter; equal keys go after the one found.
    list.SetSortFunction([](const scene2d_new::NodePtr& a, const scene2d_new::NodePtr& b) {
        return a->GetIdentifier().c_str()[1] - b->GetIdentifier().c_str()[1];
    });
    std::string selected;
    list.SetSelectHandler([&selected](const Symbol&, const std::shared_ptr<UIListItem>& item) {
        selected += item->GetIdentifier().c_str();
    });
    for (const char* name : {"A5", "B1", "C9", "D5", "E0"})
        list.AddListItem(PagedScreen::MakeItem(name, 100.0f));
    std::string order;
    for (const auto& child : screen.list->GetChildren()) {
        // The list's other children, such as the thumb and the arrows, are no list items and are
        // passed over.
        if (dynamic_cast<UIListItem*>(child.get()) != nullptr)
            order += std::string(child->GetIdentifier().c_str()) + " ";
    }
    EXPECT_EQ(order, "E0 B1 A5 D5 C9 ");
    EXPECT_EQ(list.GetFirstListItem()->GetIdentifier(), qf::Symbol("E0"));
    EXPECT_TRUE(screen.list->IsRepackPending());
    list.SelectItem(Symbol("C9"));
    // The handler appends, so a second call for the same selection would show up as a longer
    // string.
    EXPECT_EQ(selected, "C9");
    // Nothing has been drawn since the items were added, so SelectItem itself must have done the
    // pending packing. C9 is at index 4, and 4 / 3 = 1 gives the second page.
    EXPECT_EQ(screen.list->GetPageCount(), 2);
    EXPECT_FLOAT_EQ(screen.list->GetScrollTargetX(), -kPagedWidth);
    // The list places its items itself and leaves the pack function uncalled.
    EXPECT_FALSE(packed);
    list.Clear();
    EXPECT_EQ(list.GetFirstListItem(), nullptr);
    // Clear empties the list at once, but the page count follows with the next packing.
    screen.Draw();
    EXPECT_EQ(screen.list->GetPageCount(), 0);
}

// When another list takes over the drag, this one lets go and stays at 100 - 175 = -75, where a
// cancel would have snapped to a page. The frame of 400 milliseconds shows that no settle was
// started either.
TEST(PagedScrollList, AnotherListsDragEndsThePressWithoutASnap)
{
    PagedScreen screen(7);
    screen.layer.OnEvent(PointerPressEvent(175, 20, 0));
    screen.layer.OnEvent(PointerMoveEvent(160, 20, 0));
    screen.layer.OnEvent(PointerMoveEvent(100, 20, 0));
    EXPECT_FLOAT_EQ(screen.ContentX(), -75.0f);
    screen.list->OnEvent(ScrollDraggingEvent());
    EXPECT_EQ(screen.list->GetDragState(), PagedScrollList::DragIdle);
    screen.Frame(400);
    EXPECT_FLOAT_EQ(screen.ContentX(), -75.0f);
}

} // namespace
} // namespace qf::app
