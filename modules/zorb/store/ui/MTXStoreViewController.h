// The SDK store's one screen: the navigation bar, the table of store items
// with their action buttons, the category bar, the message box of loading,
// progress and errors, and the help page. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include "viewkit/AlertView.h"
#include "viewkit/ImageView.h"
#include "viewkit/Indicators.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TableView.h"
#include "viewkit/Timers.h"
#include "viewkit/ViewController.h"
#include "viewkit/WebView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorb {

class MTXStoreController;
class MTXStoreNavBar;
class MTXStoreCatBar;
struct MTXProduct;

// The App Store's web host that the help page's links are checked
// against; configuration, set by the opener or a test.
void SetStoreWebHost(std::string host);
const std::string& GetStoreWebHost();

// The screen's bundle picture of that name (the store's bundle folder,
// else the view kit's pack); null when neither has it.
std::shared_ptr<qf::ui::Image> StoreImage(const std::string& name);

// The row the store opens when a list arrives: `initialRow` 1 to 5 (within
// the list) opens that row (counted from 1), a negative one none, any
// other row 2 of four or more items, else the last; -1 for none.
int HighlightRowFor(int initialRow, int itemCount);

// `text` with its first two place holders (%d, %i or %@) filled with the
// two numbers; any other text as it is.
std::string FormatCounts(const std::string& text, int first, int second);

// The price button's font size: smaller for a currency symbol of more
// than two characters.
float PriceFontSize(const MTXProduct& item);

class MTXStoreViewController : public qf::ui::ViewController,
                               public qf::ui::TableViewDataSource,
                               public qf::ui::TableViewDelegate,
                               public qf::ui::AlertViewDelegate,
                               public qf::ui::WebViewDelegate {
public:
    explicit MTXStoreViewController(MTXStoreController& controller);
    ~MTXStoreViewController() override;

    void loadView() override;
    void initDlg();
    void loadMtxProductsList();
    void update();

    // Opens the row, or closes it when it is the open one.
    void selectRow(qf::ui::IndexPath path, bool ignored, bool log);
    void hightlightAction(qf::ui::Button& button);
    void buyAction(qf::ui::Button& button);
    void downloadAction(qf::ui::Button& button);
    int findItemIndex(int sellId) const;

    void displayWebViewFromData(const std::string& html);
    void hideWebView();
    // No product page exists.
    void displayProductPage(const std::string&) {}
    void hideProductPage() {}

    // Shows the text in a box (with its button when asked), or hides the
    // box on screen for nothing.
    void showMessage(const std::optional<std::string>& text, bool withButton);
    void clearRestoreList();

    // The answers of the SDK's purchase, restore and download requests.
    void itemPurchased(int sellId, bool granted);
    void itemsRestored(const std::vector<Value>& restored);
    void itemDownloaded(int sellId, bool well);

    // The controller went: nothing reaches it any more.
    void controllerGone() { m_Controller = nullptr; }

    // Table
    int numberOfRowsInSection(qf::ui::TableView& table, int section) override;
    std::shared_ptr<qf::ui::TableViewCell> cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                 qf::ui::IndexPath path) override;
    float heightForRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;
    void didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;
    // Web view
    bool webViewShouldStartLoadWithRequest(qf::ui::WebView& view, const std::string& address,
                                           qf::ui::WebViewNavigationType type) override;
    // Alert
    void alertViewClickedButtonAtIndex(qf::ui::AlertView& box, int index) override;
    // The box came up on screen.
    void didPresentAlertView(qf::ui::AlertView& box);

    // Orientation: the store's own.
    bool shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation) override;
    int supportedInterfaceOrientations() override;

    // --- what tests and the bars look at ----------------------------------
    const std::shared_ptr<qf::ui::TableView>& itemsView() const { return m_ItemsView; }
    const std::optional<qf::ui::IndexPath>& selection() const { return m_Selection; }
    const std::shared_ptr<qf::ui::AlertView>& msgView() const { return m_MsgView; }
    const std::vector<std::string>& shownMessages() const { return m_ShownMessages; }
    // The kind of the box on screen: 'b' button, 'c' cancel, 'p' plain, 0 none;
    // and whether it shows the progress bar.
    char msgKind() const { return m_MsgView ? m_MsgKind : 0; }
    bool msgShowsProgress() const { return m_MsgProgress; }
    const std::shared_ptr<qf::ui::WebView>& webView() const { return m_WebView; }
    const std::shared_ptr<MTXStoreNavBar>& navBar() const { return m_NavBar; }
    const std::shared_ptr<MTXStoreCatBar>& catBar() const { return m_CatBar; }
    // The action button of the open row.
    std::shared_ptr<qf::ui::Button> openRowButton() const { return m_OpenButton.lock(); }
    bool insufficientSpace() const { return mInsuffSpace; }
    int downloadingItem() const { return dItemSellId; }
    bool restoreDownloading() const { return m_RestoreDownloading; }
    void setRestoreDownloading(bool downloading) { m_RestoreDownloading = downloading; }
    const std::shared_ptr<qf::ui::ImageView>& fillBar() const { return m_FillBar; }
    // The button alternation's step (every 1.5 s).
    void swapBuyBtLabel(qf::ui::Button& button);

private:
    struct RowButton;
    bool inMyStuff() const;
    bool hasBannerRow() const;
    // The item index of a row; -1 for the banner or no-items row.
    int itemOfRow(int row) const;
    const MTXProduct* itemAt(int index) const;
    bool isOwned(const MTXProduct& item);
    bool isInstalled(const MTXProduct& item);
    std::shared_ptr<qf::ui::View> initCellView(int row, bool selected);
    // Everything a closed item row shows, as the reuse identifier of its
    // cell; empty for the rows made afresh each time (the open one, the
    // banner and no-items rows).
    std::string closedRowKey(int row);
    // What a closed item row's key is made of, kept with the key so that a
    // reload of unchanged rows compares these instead of writing every part
    // out again.
    struct ClosedRowInputs {
        int index = -1;
        bool last = false;
        bool landscape = false;
        int sellId = 0;
        std::string title;
        bool isNew = false;
        bool free = false;
        bool granted = false;
        bool owned = false;
        bool installed = false;
        bool storeAvailable = false;
        std::string currency;
        double price = 0;
        const qf::ui::Image* picture = nullptr;
        bool operator==(const ClosedRowInputs&) const = default;
    };
    struct ClosedRowMemo {
        ClosedRowInputs inputs;
        std::string key;
    };
    std::shared_ptr<qf::ui::Button> initCellButton(int item, bool selected, float y);
    void drawDividers(qf::ui::View& view, bool dark, bool light, float x, float y);
    void reloadRows();
    bool spaceFor(const MTXProduct& item) const;
    void startItemDownload(int sellId);
    void showRestoreProgress();
    // The progress bar of a running download.
    void updateProgress();
    void leaveStore();

    MTXStoreController* m_Controller;
    std::shared_ptr<qf::ui::TableView> m_ItemsView;
    std::optional<qf::ui::IndexPath> m_Selection;
    std::shared_ptr<qf::ui::Timer> buyBtTimer;
    std::weak_ptr<qf::ui::Button> m_OpenButton;
    std::shared_ptr<qf::ui::AlertView> m_MsgView;
    char m_MsgKind = 0;
    bool m_MsgProgress = false;
    bool m_MsgPresented = false;
    std::vector<std::string> m_ShownMessages;
    std::vector<std::shared_ptr<qf::ui::Image>> imgProducts;
    std::unordered_map<int, ClosedRowMemo> m_ClosedRowKeys;
    unsigned restoreCount = 0;
    std::optional<std::vector<int>> restoreList;
    std::shared_ptr<MTXStoreNavBar> m_NavBar;
    std::shared_ptr<MTXStoreCatBar> m_CatBar;
    std::shared_ptr<qf::ui::Image> bannerImg;
    std::string bannerLink;
    std::shared_ptr<qf::ui::ScrollView> descTextView;
    float descMsgHeight = 0;
    int frameCounter = 0;
    std::shared_ptr<qf::ui::WebView> m_WebView;
    bool m_RestoreDownloading = false;
    bool mInsuffSpace = false;
    bool requestCancelled = false;
    int dItemSellId = 0;
    std::shared_ptr<qf::ui::ImageView> m_FillBar;
    std::shared_ptr<qf::ui::ImageView> m_LoadingBar;
    std::string hardwareVersion;
    bool itemDownloadedFlag = false;
};

} // namespace zorb
