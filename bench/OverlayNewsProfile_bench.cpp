// The own profile laid out over the published layouts and fonts: the data
// layer's answer with 12 games taken by the screen (the rows' heights, a
// tile for each game with its button's title, the card's facts), against
// setting and measuring the same 12 tile titles on a label alone.
#include "BenchSupport.h"
#include "OverlayBenchContent.h"
#include "DataManagerHarness.h"

#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_ProfileGamesCell.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_ProfileViewController.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "qf/NotificationCenter.h"
#include "viewkit/Label.h"
#include "viewkit/TableView.h"
#include "viewkit/Window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProfileBenchGames = 12;

zorb::SocialUser ProfileBenchMe()
{
    zorb::SocialUser me;
    me.nodusId = "1";
    me.vnmobileUserId = "m1";
    me.username = "Ann";
    me.email = "ann@mail.example";
    me.gender = 1;
    me.lastLogin = 1781000000.0;
    return me;
}

// The data layer's answer: the own profile and 12 games, half of them on
// this device.
zorb::Value ProfileBenchAnswer()
{
    zorb::Value info = zorb::Value::MakeDictionary();
    zorb::KOTAN_MyProfile shown;
    static_cast<zorb::SocialUser&>(shown) = ProfileBenchMe();
    info.Set("fetchUserProfile", shown.toValue());
    zorb::Value games = zorb::Value::MakeArray();
    for (int i = 0; i < kProfileBenchGames; ++i) {
        zorb::GameInfo game;
        game.m_sellId = 20 + i;
        game.m_productId = 2;
        game.m_imageUrl = "https://pictures.example.net/games/" + std::to_string(20 + i) + ".png";
        games.Append(zorb::ArchiveGameInfo(game));
    }
    info.Set("fetchOwnedGames", games);
    return info;
}

struct ProfileBenchScreen {
    zt::DataManagerHarness data;
    zorb::test::RecordingRootController::Installed host;
    std::shared_ptr<zorb::test::ScriptedProfileSdk> sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    std::shared_ptr<qf::ui::Window> window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    std::shared_ptr<qf::ui::ViewController> root = std::make_shared<qf::ui::ViewController>();
    std::shared_ptr<zorb::KOTAN_ProfileViewController> screen;

    ProfileBenchScreen()
    {
        data.sdk.currentUser = ProfileBenchMe();
        sdk->m_CurrentUser = ProfileBenchMe();
        // The games here launch, the others are offered to get.
        for (int i = 0; i < kProfileBenchGames; ++i) {
            if (i % 2 == 0)
                sdk->m_Installed.insert(20 + i);
            sdk->m_ActionTypes[{20 + i, 0}] = i % 2 == 0 ? zorb::KOTAN_GameView::ActionLaunchOwned
                                                         : zorb::KOTAN_GameView::ActionBuy;
        }
        zorb::SetKOTANProfileSdk(sdk);
        window->setRootViewController(root);
        screen = std::make_shared<zorb::KOTAN_ProfileViewController>();
        screen->setRootControllerDelegate(&*host);
        root->view()->addSubview(screen->view());
        screen->view()->setFrame(qf::ui::MakeRect(0, 40, 320, 400));
        screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 40, 320, 360));
        screen->viewWillAppear(false);
    }
    ~ProfileBenchScreen()
    {
        screen->closingView();
        screen.reset();
        zorb::SetKOTANProfileSdk(nullptr);
    }
};

void BM_OwnProfileLaidOutWithTwelveGames(benchmark::State& state)
{
    zt::bench::OverlayBenchContent();
    ProfileBenchScreen profile;
    const qf::Notification answer{"DM_PROFILE_DATA_RETRIEVED", nullptr, ProfileBenchAnswer()};
    for (auto _ : state) {
        profile.screen->handleMyProfileDataRetrieved(answer);
        // The tiles' picture requests are the cache's to answer, not kept.
        profile.sdk->m_ImageUrls.clear();
        benchmark::DoNotOptimize(profile.screen->mMainTableView()->contentSize());
    }
    // The games row holds the 12 games and the more-games tile.
    const qf::ui::TableView& table = *profile.screen->mMainTableView();
    if (table.numberOfRowsInSection(0) < 3 ||
        table.rectForRowAtIndexPath(qf::ui::IndexPath{0, 1}).size.height <
            static_cast<float>(zorb::KOTAN_ProfileGamesCell::getNewHeight(kProfileBenchGames + 1)))
        state.SkipWithError("the profile does not lay out its games");
}
BENCHMARK(BM_OwnProfileLaidOutWithTwelveGames);

void BM_TwelveTileTitlesFilledAlone(benchmark::State& state)
{
    zt::bench::OverlayBenchContent();
    ProfileBenchScreen profile;
    // The titles the tiles show: launch for the games here, get it for the
    // others, launch for the more-games tile.
    std::vector<qf::String> titles;
    for (int i = 0; i <= kProfileBenchGames; ++i)
        titles.push_back(zorb::KOTAN_ShownText(
            zorb::KOTAN_TextOf(i % 2 == 0 || i == kProfileBenchGames ? "KOTAN_NEWS_LAUNCH_STR" : "KOTAN_FRIENDS_BUY_STR")));
    qf::ui::Label title(qf::ui::MakeRect(0, 62, 66, 26));
    title.setFont(zorb::KOTAN_ArialFont(12.0f));
    for (auto _ : state) {
        float width = 0.0f;
        for (const qf::String& text : titles) {
            title.setText(text);
            width += title.sizeThatFits(title.frame().size).width;
        }
        if (width <= 0.0f)
            state.SkipWithError("the titles measured nothing");
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_TwelveTileTitlesFilledAlone);

const zt::bench::RegisterRatio s_ProfileRatio("the own profile with 12 games laid out / its tile titles filled alone",
                                              "BM_OwnProfileLaidOutWithTwelveGames", "BM_TwelveTileTitlesFilledAlone",
                                              zt::bench::AtMost(2.0));

} // namespace
