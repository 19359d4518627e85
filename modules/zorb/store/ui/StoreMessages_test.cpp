// The store screen's messages and the flows behind them: a purchase with
// its download and installation, a restore installing its items one by one,
// the space test, in-app purchase unavailable, the cancel of the first list
// and a download that ends before its box is up.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/core/CoreStates.h"
#include "zorb/store/ui/MTXStoreTestSupport.h"

#include "viewkit/Button.h"

#include <gtest/gtest.h>

namespace {

using zorb::test::Product;
using zorb::test::Items;
using zorb::test::StoreScreens;

// The sell id and the grant both travel as text, the grant as "1" or "0".
zorb::Value Answer(int sellId, bool granted)
{
    zorb::Value data = zorb::Value::MakeDictionary();
    data.SetText("itemSellId", std::to_string(sellId));
    data.SetText("granted", granted ? "1" : "0");
    return data;
}

// The clock moves on by a millisecond before the queue is pumped, so that work posted for a later
// turn of the main thread is due and runs.
void Turn(StoreScreens& s)
{
    s.core.now += 0.001;
    qf::MainThreadQueue::Get().Pump();
}

// A button of the row's item, as the table gives it.
std::shared_ptr<qf::ui::Button> ButtonFor(int index)
{
    auto button = std::make_shared<qf::ui::Button>();
    // The tag is the row's index, which is how the screen's actions find the item: index 1 is item
    // 101.
    button->setTag(index);
    return button;
}

TEST(StoreMessages, APurchaseBuysDownloadsAndInstallsTheItem)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(3));
    store.context = "shop";
    zorb::MTXStoreViewController& screen = *store.storeView();
    zorb::test::TakeStoreTelemetry();
    // The open row is the third, item 102, so all the answers below name 102.
    std::shared_ptr<qf::ui::Button> buy = screen.openRowButton();
    ASSERT_NE(buy, nullptr);
    screen.buyAction(*buy);
    EXPECT_EQ(store.loadingState, zorb::kStoreLoadingPaying);
    EXPECT_EQ(screen.msgKind(), 'c');
    EXPECT_FALSE(screen.msgShowsProgress());

    // The request id is read anew for each event, as the download that follows the purchase is a
    // request of its own.
    zorb::MTXStore_HandleEvent(zorb::Event_PurchaseItemDone, store.m_currRequestId, Answer(102, true));
    // The purchase is stored as state "2" and leads straight into the download, with no second
    // tap.
    EXPECT_EQ(zorb::mtxStoreInfo()->mtxItemState.at("102"), "2");
    EXPECT_EQ(store.loadingState, zorb::kStoreLoadingDownload);
    EXPECT_EQ(screen.msgKind(), 'c');
    EXPECT_TRUE(screen.msgShowsProgress());
    // The download's box needs this turn to come up. A download that ended before it would keep
    // its loading state until the box appears.
    Turn(s);

    zorb::MTXStore_HandleEvent(zorb::Event_DownloadItemDone, store.m_currRequestId, Answer(102, true));
    EXPECT_EQ(zorb::mtxStoreInfo()->getItemStatus(102), zorb::kItemStateInstalled);
    EXPECT_EQ(screen.msgKind(), 0);
    EXPECT_EQ(store.loadingState, -1);
    EXPECT_EQ(screen.shownMessages(), (std::vector<std::string>{"Loading items", "Buying", "Downloading"}));
    EXPECT_EQ(s.GameEvents(), (std::vector<int>{zorb::Event_UnlockItem}));
    // The cache keeps them by type.
    EXPECT_EQ(zorb::test::TakeStoreTelemetry(),
              (std::vector<std::string>{"40003 102 New", "40006 102 New", "40008 102 shop", "40009 102 Slot #3"}));
}

TEST(StoreMessages, ARestoreInstallsItsItemsOneByOneFromTheEnd)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(4));
    zorb::MTXStoreViewController& screen = *store.storeView();
    // State "3" is installed, so the restore has to pass over item 103.
    zorb::mtxStoreInfo()->mtxItemState["103"] = "3";
    store.startLoading(zorb::kStoreLoadingRestore);
    EXPECT_EQ(screen.msgKind(), 'p');
    // Of the five answers 103 is installed already and 555 is not in the list. That leaves 100,
    // 101 and 102, hence "of 3" in the messages.
    std::vector<zorb::Value> restored{Answer(100, true), Answer(101, true), Answer(102, true), Answer(103, true),
                                      Answer(555, true)};
    screen.itemsRestored(restored);
    std::vector<int> installed;
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(screen.msgKind(), 'c');
        EXPECT_TRUE(screen.msgShowsProgress());
        // The item is noted before its download is reported done, because that event moves the
        // screen on to the next one.
        installed.push_back(screen.downloadingItem());
        zorb::MTXStore_HandleEvent(zorb::Event_DownloadItemDone, store.m_currRequestId,
                                   Answer(screen.downloadingItem(), true));
    }
    EXPECT_EQ(installed, (std::vector<int>{102, 101, 100}));
    EXPECT_EQ(screen.msgKind(), 'b');
    EXPECT_FALSE(screen.restoreDownloading());
    const std::vector<std::string>& shown = screen.shownMessages();
    // Only the last four messages are compared, since the list also holds those shown while the
    // store opened and the restore was loading.
    EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
              (std::vector<std::string>{"Restoring 1 of 3", "Restoring 2 of 3", "Restoring 3 of 3", "Restored"}));
    for (int sellId : {100, 101, 102, 103})
        EXPECT_EQ(zorb::mtxStoreInfo()->getItemStatus(sellId), zorb::kItemStateInstalled);
}

TEST(StoreMessages, ARestoreOfInstalledItemsRestoresNothing)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2));
    zorb::MTXStoreViewController& screen = *store.storeView();
    zorb::mtxStoreInfo()->mtxItemState["100"] = "3";
    zorb::mtxStoreInfo()->mtxItemState["101"] = "3";
    store.startLoading(zorb::kStoreLoadingRestore);
    // With both items installed nothing is left to download, so the restore ends at once with a
    // message box.
    screen.itemsRestored({Answer(100, true), Answer(101, true)});
    EXPECT_EQ(screen.shownMessages().back(), "Nothing restored");
    EXPECT_EQ(screen.msgKind(), 'b');
}

TEST(StoreMessages, NoSpaceRefusesBuyingAndDownloading)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2), -1);
    zorb::MTXStoreViewController& screen = *store.storeView();
    s.core.wire.freeSpace = 5;
    const int before = store.m_currRequestId;
    screen.buyAction(*ButtonFor(0));
    EXPECT_EQ(screen.shownMessages().back(), "No space");
    screen.downloadAction(*ButtonFor(1));
    EXPECT_EQ(screen.shownMessages().back(), "No space");
    EXPECT_EQ(screen.msgKind(), 'b');
    // An unchanged request id shows that the space test comes before anything is asked of the
    // service, for buying and downloading alike.
    EXPECT_EQ(store.m_currRequestId, before);
}

TEST(StoreMessages, WithoutInAppPurchaseBuyingShowsTheCloseBoxAndKeepsTheStore)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2), -1);
    zorb::MTXStoreViewController& screen = *store.storeView();
    zorb::mtxCatalogue().storeAvailable = false;
    screen.buyAction(*ButtonFor(0));
    ASSERT_NE(screen.msgView(), nullptr);
    EXPECT_EQ(screen.msgKind(), 'b');
    // The flag is set while this box is up and cleared when its button is clicked.
    EXPECT_TRUE(store.m_bLowVersionMessage);
    ASSERT_EQ(screen.msgView()->numberOfButtons(), 1);
    EXPECT_EQ(qf::StringToCString(screen.msgView()->buttonAtIndex(0)->titleForState(qf::ui::ControlState::Normal)),
              qf::CString("Close"));
    // The note is the content view's only child, a label whose text has to be opaque white.
    const auto& note = screen.msgView()->contentView()->subviews();
    ASSERT_EQ(note.size(), 1u);
    auto label = std::dynamic_pointer_cast<qf::ui::Label>(note[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textColor().GetARGB(), qf::Color(255, 255, 255, 255).GetARGB());
    // Button 0 closes only the box here. On the box of the first list the same index leaves the
    // store, as the next test shows.
    screen.alertViewClickedButtonAtIndex(*screen.msgView(), 0);
    EXPECT_EQ(zorb::OpenStoreController(), &store);
    EXPECT_FALSE(store.m_bLowVersionMessage);
}

TEST(StoreMessages, CancellingTheFirstListLeavesTheStore)
{
    StoreScreens s;
    // The store is opened without its list being answered, so the first request is still pending
    // and its cancel box is up.
    zorb::MTXStoreController& store = s.Open();
    zorb::MTXStoreViewController& screen = *store.storeView();
    ASSERT_EQ(screen.msgKind(), 'c');
    // The id is taken now because the click below closes the store, and the controller must not be
    // read after that.
    const int request = store.m_currRequestId;
    screen.alertViewClickedButtonAtIndex(*screen.msgView(), 0);
    EXPECT_EQ(zorb::OpenStoreController(), nullptr);
    EXPECT_NE(std::find(s.core.wire.cancelled.begin(), s.core.wire.cancelled.end(), request),
              s.core.wire.cancelled.end());
    EXPECT_EQ(s.GameEvents(), (std::vector<int>{zorb::Event_StoreExit}));
}

TEST(StoreMessages, ADownloadDoneBeforeItsBoxIsUpClosesTheBoxAsItComes)
{
    StoreScreens s;
    std::vector<zorb::MTXProduct> items = Items(2);
    // A granted item can be downloaded without being bought first.
    items[1].m_bGranted = true;
    zorb::MTXStoreController& store = s.OpenListed(items, -1);
    zorb::MTXStoreViewController& screen = *store.storeView();
    screen.downloadAction(*ButtonFor(1));
    ASSERT_EQ(store.loadingState, zorb::kStoreLoadingDownload);
    // A weak pointer does not keep the box alive, so the check below can accept either a box that
    // is gone or one that is no longer visible.
    const std::weak_ptr<qf::ui::AlertView> box = screen.msgView();
    // The download ends before the queue has been pumped, so its box is not up yet. The loading
    // state therefore stays until the turn below, which brings the box up and closes it.
    zorb::MTXStore_HandleEvent(zorb::Event_DownloadItemDone, store.m_currRequestId, Answer(101, true));
    EXPECT_EQ(store.loadingState, zorb::kStoreLoadingDownload);
    Turn(s);
    EXPECT_EQ(store.loadingState, -1);
    EXPECT_TRUE(box.expired() || !box.lock()->isVisible());
    // A second download's box stays up: the flag of the first is cleared
    // before its box comes up.
    screen.downloadAction(*ButtonFor(1));
    Turn(s);
    EXPECT_EQ(store.loadingState, zorb::kStoreLoadingDownload);
    EXPECT_NE(screen.msgView(), nullptr);
}

TEST(StoreMessages, AFreeItemIsGrantedAtOnceAndOneWithoutPackIsUnlockedByTheGame)
{
    StoreScreens s;
    std::vector<zorb::MTXProduct> items = Items(2);
    items[0].m_bFreeItem = true;
    items[0].m_dItemPrice = 0;
    items[1].m_bGranted = true;
    items[1].m_bDownlodable = false;
    zorb::MTXStoreController& store = s.OpenListed(items, -1);
    zorb::MTXStoreViewController& screen = *store.storeView();
    zorb::test::TakeStoreTelemetry();
    screen.downloadAction(*ButtonFor(0));
    // The free item is granted by the tap itself, before any answer arrives and without a
    // purchase.
    EXPECT_TRUE((*zorb::mtxStoreInfo()->mtxItemsList)[0].m_bGranted);
    zorb::MTXStore_HandleEvent(zorb::Event_DownloadItemDone, store.m_currRequestId, Answer(100, true));
    EXPECT_EQ(zorb::test::TakeStoreTelemetry(), (std::vector<std::string>{"40005 100 New"}));
    // This item has no pack to fetch, so the tap alone sends the second unlock event, with no
    // download event in between.
    screen.downloadAction(*ButtonFor(1));
    EXPECT_EQ(s.GameEvents(), (std::vector<int>{zorb::Event_UnlockItem, zorb::Event_UnlockItem}));
}

// The two counts fill the first two %d or %@ in order, and other specifiers stay as text without
// using up a count: "%s %n %d" becomes "%s %n 2". A third %d is left as it stands, and so is a
// lone percent sign at the end.
TEST(StoreMessages, RestoreCountsFillOnlyTheirPlaceHolders)
{
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"Restoring %d of %d", "Restoring 2 of 3"},
        {"%@/%@", "2/3"},
        {"%s %n %d", "%s %n 2"},
        {"%d %d %d", "2 3 %d"},
        {"100%", "100%"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(zorb::FormatCounts(row.text, 2, 3), row.shown) << row.text;
}

} // namespace
