// The social overlay's lists, over the published layouts and fonts. The
// Friends table of 200 friends scrolled by one screen (the rows that come
// into view reuse the rows that left it and take their names and last
// logins), against the same texts set on a name and a time label and
// measured, without the table. And 200 feed records read from the data layer's
// form with a collapsed row made for each, against reading the
// records alone.
#include "BenchSupport.h"
#include "OverlayBenchContent.h"
#include "DataManagerHarness.h"

#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_NewsFeedCell.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Label.h"
#include "viewkit/TableView.h"
#include "viewkit/Window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times four loops in two pairs and ties each pair together with a ratio at the end. ListsFriend
// makes numbered friends and ListsFriendsScreen hands them to the real screen through the data
// manager; one loop scrolls that table while its partner sets the same kind of texts on two bare
// labels. ListsFeedItems holds one set of values that both feed loops turn into records. The
// inputs are built before the timed loops start.
constexpr int kListsFriends = 200;
constexpr int kListsFeeds = 200;
constexpr float kListsWidth = 320.0f;
constexpr float kListsTableHeight = 360.0f;

std::string ListsFriendName(int number)
{
    return "Player " + std::to_string(number) + " of the lagoon";
}

// Everything follows from the number, so a row's expected name can be worked out again after
// scrolling. Number 5 gives the id "1005" and a last login of 1781000000 - 18000 = 1780982000, one
// hour before friend 4.
zorb::SocialUser ListsFriend(int number)
{
    zorb::SocialUser user;
    user.nodusId = std::to_string(1000 + number);
    user.vnmobileUserId = "m" + user.nodusId;
    user.username = ListsFriendName(number);
    user.is_app_user = 2;
    user.lastLogin = 1781000000.0 - 3600.0 * number;
    return user;
}

// The Friends screen showing 200 friends who have the game, in a window.
struct ListsFriendsScreen {
    zt::DataManagerHarness data;
    zorb::test::RecordingRootController::Installed host;
    std::shared_ptr<qf::ui::Window> window =
        std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kListsWidth, 480));
    std::shared_ptr<qf::ui::ViewController> root = std::make_shared<qf::ui::ViewController>();
    std::shared_ptr<zorb::KOTAN_FriendsViewController> screen = std::make_shared<zorb::KOTAN_FriendsViewController>();

    ListsFriendsScreen()
    {
        window->setRootViewController(root);
        screen->setRootControllerDelegate(&*host);
        root->view()->addSubview(screen->view());
        screen->view()->setFrame(qf::ui::MakeRect(0, 40, kListsWidth, 400));
        // The table's height must stay kListsTableHeight: the benchmarks use it as the scroll step
        // and to work out the last offset.
        screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 40, kListsWidth, kListsTableHeight));
        screen->viewWillAppear(false);
        screen->leftTabPressed(nullptr);
        zorb::Value has = zorb::Value::MakeArray();
        for (int i = 0; i < kListsFriends; ++i)
            has.Append(ListsFriend(i).encodeWithCoder());
        zorb::Value result = zorb::Value::MakeDictionary();
        result.Set("resultHas", has);
        result.Set("resultDontHave", zorb::Value::MakeArray());
        // The answers are passed in as completed calls, so no request has to be served. The 200
        // friends all go under "resultHas", and the benchmark expects them in section 1.
        data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", result);
        data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", zorb::Value::MakeArray());
    }
    // Runs before the members are destroyed, so the screen closes while its manager, host and
    // window still exist.
    ~ListsFriendsScreen() { screen->closingView(); }
    qf::ui::TableView& table() { return *screen->mMainTableView(); }
};

void BM_FriendsTableScrolledByOneScreen(benchmark::State& state)
{
    zt::bench::OverlayBenchContent();
    ListsFriendsScreen friends;
    qf::ui::TableView& table = friends.table();
    const float end = table.contentSize().height - kListsTableHeight;
    // With end above 360 the first step is in range, and a wrap to 0 also moves by at least a full
    // screen. With end below 360, y would be reset to 0 on every round and nothing would scroll.
    if (table.numberOfRowsInSection(1) != kListsFriends || end <= kListsTableHeight) {
        state.SkipWithError("the table does not list the 200 friends");
        return;
    }
    float y = 0.0f;
    for (auto _ : state) {
        y += kListsTableHeight;
        if (y > end)
            y = 0.0f;
        table.setContentOffset(qf::ui::Point{0, y}, false);
        benchmark::DoNotOptimize(table.contentOffset());
    }
    // The rows in view show the friends standing there.
    const float rowHeight = table.rectForRowAtIndexPath(qf::ui::IndexPath{1, 0}).size.height;
    const float top = table.rectForRowAtIndexPath(qf::ui::IndexPath{1, 0}).origin.y;
    // Truncation gives the row at the top edge, and 2 more lands inside the view. With rows of 60
    // starting at 40 and y at 720, (720 - 40) / 60 gives 11, so row 13 is checked; it stands at
    // 820, within 720 to 1080.
    const int row = static_cast<int>((y - top) / rowHeight) + 2;
    auto* cell = dynamic_cast<zorb::KOTAN_CommonUserCell*>(table.cellForRowAtIndexPath(qf::ui::IndexPath{1, row}).get());
    if (!cell || cell->mNameLblView()->text() != zorb::KOTAN_ShownText(ListsFriendName(row)))
        state.SkipWithError("the scrolled table does not show the friends in view");
}
BENCHMARK(BM_FriendsTableScrolledByOneScreen);

void BM_FriendsLabelsFilledAlone(benchmark::State& state)
{
    zt::bench::OverlayBenchContent();
    zt::DataManagerHarness data;
    // As many rows as one screen of the table brings into view.
    const float rowHeight = [] {
        ListsFriendsScreen friends;
        return friends.table().rectForRowAtIndexPath(qf::ui::IndexPath{1, 0}).size.height;
    }();
    if (rowHeight <= 0.0f) {
        state.SkipWithError("the friends' rows have no height");
        return;
    }
    // The extra row stands for one cut by the view's edge: rows of 60 give 360 / 60 + 1 = 7, rows
    // of 50 give 7 + 1 = 8.
    const int rows = static_cast<int>(kListsTableHeight / rowHeight) + 1;
    const std::string lastLogin = zorb::KOTAN_TextOf("KOTAN_FRIENDS_LAST_LOGIN_STR") + " ";
    std::vector<std::string> names;
    std::vector<std::string> times;
    for (int i = 0; i < kListsFriends; ++i) {
        names.push_back(ListsFriendName(i));
        times.push_back(lastLogin + data.manager().getLastLoginString(ListsFriend(i).lastLogin));
    }
    qf::ui::Label name(qf::ui::MakeRect(70, 8, 210, 20));
    qf::ui::Label time(qf::ui::MakeRect(70, 46, 210, 16));
    name.setFont(zorb::KOTAN_ArialFont(14.0f));
    time.setFont(zorb::KOTAN_ArialFont(11.0f));
    int next = 0;
    for (auto _ : state) {
        float width = 0.0f;
        for (int row = 0; row < rows; ++row) {
            name.setText(zorb::KOTAN_ShownText(names[next]));
            time.setText(zorb::KOTAN_ShownText(times[next]));
            width += name.sizeThatFits(name.frame().size).width + time.sizeThatFits(time.frame().size).width;
            // Carries on across rounds, so the name label gets a different text from the one it
            // holds. With 7 rows the rounds take friends 0 to 6, then 7 to 13, and the one
            // starting at 196 wraps and ends at 2.
            next = (next + 1) % kListsFriends;
        }
        if (width <= 0.0f)
            state.SkipWithError("the labels measured nothing");
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_FriendsLabelsFilledAlone);

// A friend's score story in the form the data layer hands the screens.
zorb::Value ListsFeedItem(int number)
{
    char id[32];
    // The 16 fixed characters and 8 padded digits make 24, or 25 with the terminator, which fits
    // the 32 bytes. The number keeps the ids distinct.
    std::snprintf(id, sizeof id, "5f1c0e2a9b3d4c7e%08d", number);
    zorb::Value item = zorb::Value::MakeDictionary();
    item.SetText("mNewsFeedId", id);
    // The 200 stories come from 37 players, and the fields made from the remainder agree: numbers
    // 3 and 40 both give player3, its picture and nodus id 2003.
    item.SetText("mUserName", "player" + std::to_string(number % 37));
    item.SetText("mPictureLink", "https://pictures.example.net/avatars/" + std::to_string(number % 37) + "/medium.jpg");
    item.SetText("mMessage", "scored " + std::to_string(1000 + number) + " points in the lagoon race and beat two friends");
    item.SetText("mCreatedTime", "Jun 15, 2026");
    item.Set("mFeedType", zorb::Value::MakeNumber(zorb::KOTAN_NewsFeed::kFeedTypeScore));
    item.SetText("mConfluoId", "confluo-" + std::to_string(number % 37));
    item.SetText("mNodusId", std::to_string(2000 + number % 37));
    item.SetText("mSellId", "31");
    item.SetText("mProductId", "41");
    return item;
}

const std::vector<zorb::Value>& ListsFeedItems()
{
    // Built once and kept until the process ends, so both feed benchmarks read the same values and
    // the returned reference stays valid.
    static const std::vector<zorb::Value> s_Items = [] {
        std::vector<zorb::Value> items;
        for (int i = 0; i < kListsFeeds; ++i)
            items.push_back(ListsFeedItem(i));
        return items;
    }();
    return s_Items;
}

void BM_FeedRecordsAndTheirCells(benchmark::State& state)
{
    zt::bench::OverlayBenchContent();
    const std::vector<zorb::Value>& items = ListsFeedItems();
    for (auto _ : state) {
        // Declared inside the loop, so freeing the records and cells is timed as well as making
        // them.
        std::vector<zorb::KOTAN_NewsFeed> records;
        std::vector<std::shared_ptr<zorb::KOTAN_NewsFeedCell>> cells;
        records.reserve(items.size());
        cells.reserve(items.size());
        for (const zorb::Value& item : items) {
            const zorb::KOTAN_NewsFeed& feed = records.emplace_back(zorb::KOTAN_NewsFeed::fromValue(item));
            auto cell = zorb::KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedCell>();
            cell->setName(feed.mUserName);
            cell->setDesc(feed.mMessage);
            cell->setTime(feed.mCreatedTime);
            cell->setIconDefault();
            cell->setMoreButton(true);
            cells.push_back(std::move(cell));
        }
        benchmark::DoNotOptimize(cells.back().get());
    }
}
BENCHMARK(BM_FeedRecordsAndTheirCells);

void BM_FeedRecordsAlone(benchmark::State& state)
{
    const std::vector<zorb::Value>& items = ListsFeedItems();
    // Records read without their message would make the loop cheap and the ratio meaningless, so
    // one is tried first.
    if (zorb::KOTAN_NewsFeed::fromValue(items.front()).mMessage.empty()) {
        state.SkipWithError("the items give no records");
        return;
    }
    for (auto _ : state) {
        std::vector<zorb::KOTAN_NewsFeed> records;
        records.reserve(items.size());
        for (const zorb::Value& item : items)
            records.emplace_back(zorb::KOTAN_NewsFeed::fromValue(item));
        benchmark::DoNotOptimize(records.back());
    }
}
BENCHMARK(BM_FeedRecordsAlone);

// The names must match the benchmark functions, as BENCHMARK registers them under those names.
// With 10 microseconds for the labels, a bound of 1.5 lets the scroll take 15.
const zt::bench::RegisterRatio s_ListsScrollRatio(
    "the Friends table of 200 scrolled by one screen / the same labels filled alone",
    "BM_FriendsTableScrolledByOneScreen", "BM_FriendsLabelsFilledAlone", zt::bench::AtMost(1.5));
// Reading the records is part of both sides, so a bound of 3.0 leaves the cells about twice the
// time of the reading.
const zt::bench::RegisterRatio s_ListsFeedRatio("200 feed records and their rows / the records alone",
                                                "BM_FeedRecordsAndTheirCells", "BM_FeedRecordsAlone",
                                                zt::bench::AtMost(3.0));

} // namespace
