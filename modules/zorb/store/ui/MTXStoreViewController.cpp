// The store screen: its construction, rows and their buttons, row
// selection, the help page and the tick.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/core/BundleFile.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/CatalogueSpace.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/ui/MTXStoreBars.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreSupport.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreLayout.h"
#include "zorb/wire/LinkRouter.h"

#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/Label.h"

#include "qf/scene2dnew/IFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace zorb {

using storeui::Telemetry;
using storeui::TruthOf;
using storeui::Wide;

namespace {

using qf::ui::MakeRect;

// Pictures are a few hundred kilobytes at most.
constexpr size_t kLargestPicture = size_t(8) << 20;
// Both initCellButton and swapBuyBtLabel use this height, so a change of face on the open row's
// button may move or narrow it but leaves its height alone.
constexpr float kButtonHeight = 24.0f;

// Timer ticks that found the open button without a title. It is one count for the whole file, not
// one per button, and swapBuyBtLabel sets it back to zero when it reaches two.
int s_BuyCounter = 0;

std::string& StoreWebHost()
{
    // A function-local static is built on first use, so code that runs during static
    // initialisation can set or read the host without depending on the order in which files are
    // initialised.
    static std::string host = "apps.example.test";
    return host;
}


std::shared_ptr<qf::IFont> Font(const wchar_t* name, float size)
{
    return storeui::StoreFont(name, size);
}

// A missing font counts as zero height, so the row layout still works out its frames instead of
// dereferencing null.
float LineHeight(const std::shared_ptr<qf::IFont>& font)
{
    return font ? font->GetLineHeight() : 0.0f;
}

// The landscape name, or its portrait variant before the extension.
std::string Oriented(const std::string& name)
{
    if (LANDSCAPE_MODE)
        return name;
    const size_t dot = name.rfind('.');
    // The suffix goes before the last dot, so open_panel.png becomes open_panel_port.png; a name
    // without a dot gets it at the end.
    return dot == std::string::npos ? name + "_port" : name.substr(0, dot) + "_port" + name.substr(dot);
}

// The symbol goes first and the amount is rounded to two decimals, so "$" and 0.99 give $0.99. A
// text longer than 63 bytes is cut by snprintf rather than overrunning the buffer.
std::string PriceText(const MTXProduct& item)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%.2f", item.m_CurrencySymbol.c_str(), item.m_dItemPrice);
    return text;
}


// Gives the lower-cased host of an address, or an empty text when there is no "://". The host ends
// at the first slash, colon, question mark or hash after the scheme, and a user name before an at
// sign is dropped.
std::string HostOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return {};
    const size_t from = scheme + 3;
    const size_t end = address.find_first_of("/:?#", from);
    std::string host = address.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

// The least scroll that shows the whole row, or its start when the row is
// longer than the table's view.
void ScrollRowIntoView(qf::ui::TableView& table, qf::ui::IndexPath path)
{
    const qf::ui::Rect row = table.rectForRowAtIndexPath(path);
    // A row without height has nothing to bring into view, so the offset is left as it is.
    if (row.size.height <= 0.0f)
        return;
    const qf::ui::Point offset = table.contentOffset();
    const float visible = table.bounds().size.height;
    float y = offset.y;
    // The end of the row is fitted first and its start second, so the start wins when both cannot
    // fit. With offset 0, a view of 100 and a row from 80 to 230, y first becomes 130, then 80.
    if (row.maxY() > y + visible)
        y = row.maxY() - visible;
    if (row.minY() < y)
        y = row.minY();
    // An offset that already shows the row is not set again, so no scroll animation starts for
    // nothing.
    if (y != offset.y)
        table.setContentOffset(qf::ui::Point{offset.x, y}, true);
}

} // namespace

// The web view delegate compares this text as it stands with a lower-cased host, so it must be
// given in lower case and without scheme or port. An empty text turns the store host rule off.
void SetStoreWebHost(std::string host)
{
    StoreWebHost() = std::move(host);
}

const std::string& GetStoreWebHost()
{
    return StoreWebHost();
}

// Looks a picture up in the cache, then in the store's bundle folder, then by name through the
// view kit. The cache key includes the folder, so after a change of bundle folder the same name is
// looked up afresh. The cache has no lock, so calls must not overlap across threads.
std::shared_ptr<qf::ui::Image> StoreImage(const std::string& name)
{
    if (name.empty())
        return nullptr;
    static std::map<std::string, std::shared_ptr<qf::ui::Image>> cache;
    const std::string path = GetStoreBundleFolder() + "/" + name;
    const auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    std::shared_ptr<qf::ui::Image> image;
    // A name containing a slash is not read from the bundle folder, which keeps the lookup to
    // files directly inside it; such a name goes straight to imageNamed.
    if (name.find('/') == std::string::npos) {
        if (const std::optional<std::string> bytes = ReadBundleFile(path, kLargestPicture))
            image = qf::ui::Image::imageWithData(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    }
    if (!image)
        image = qf::ui::Image::imageNamed(qf::CString(name.c_str()));
    // The result is kept even when it is null, so a picture that could not be found is not
    // searched for again on every row build.
    cache[path] = image;
    return image;
}

// The size counts bytes, not characters: "$" is one byte and gets 12 points, while a euro sign in
// UTF-8 is three bytes and already gets 10. closedRowKey includes the result, so a change of size
// also changes the key.
float PriceFontSize(const MTXProduct& item)
{
    return item.m_CurrencySymbol.size() > 2 ? 10.0f : 12.0f;
}

// Turns the opener's row, counted from 1, into a table row counted from 0, or -1 for no highlight.
// Rows 1 to 5 are taken if the list is that long, so 3 of 10 items gives 2. A negative row means
// none. Zero or a row out of reach falls back to the third row of four or more items, else to the
// last one: 0 with 2 items gives 1.
int HighlightRowFor(int initialRow, int itemCount)
{
    if (initialRow >= 1 && initialRow <= 5 && initialRow <= itemCount)
        return initialRow - 1;
    if (initialRow < 0)
        return -1;
    return itemCount >= 4 ? 2 : itemCount - 1;
}

MTXStoreViewController::MTXStoreViewController(MTXStoreController& controller) : m_Controller(&controller) {}

MTXStoreViewController::~MTXStoreViewController()
{
    // The timer's callback and the views below hold plain pointers to this object. They are shared
    // objects that something else may still keep, so each is cut off here before the pointer goes
    // stale.
    if (buyBtTimer)
        buyBtTimer->invalidate();
    if (m_ItemsView) {
        m_ItemsView->setDataSource(nullptr);
        m_ItemsView->setTableDelegate(nullptr);
    }
    if (m_WebView)
        m_WebView->setDelegate(nullptr);
}

void MTXStoreViewController::loadView()
{
    // Only the bare root is made here; initDlg gives it the store's frame and fills it.
    auto root = std::make_shared<qf::ui::View>(qf::ui::Device::screenBounds());
    root->setUserInteractionEnabled(true);
    setView(root);
}

bool MTXStoreViewController::shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation)
{
    // An orientation is accepted when its kind matches the layout the store was opened with, so
    // the screen can flip between the two landscape or the two portrait positions but not change
    // from one kind to the other.
    return qf::ui::IsLandscape(orientation) == LANDSCAPE_MODE;
}

int MTXStoreViewController::supportedInterfaceOrientations()
{
    using O = qf::ui::InterfaceOrientation;
    // The result is a mask with one bit per orientation, at the position of its enum value.
    auto bit = [](O o) { return 1 << static_cast<int>(o); };
    return LANDSCAPE_MODE ? bit(O::LandscapeLeft) | bit(O::LandscapeRight) : bit(O::Portrait) | bit(O::PortraitUpsideDown);
}

// Builds the screen from back to front under the root: navigation bar, background, item area with
// the table, category bar. The orientation is read while building, so the table's size and turn
// stay as they were at this call.
void MTXStoreViewController::initDlg()
{
    mInsuffSpace = false;
    restoreList.reset();
    hardwareVersion = GetHardwareVersion();
    const std::shared_ptr<qf::ui::View>& root = view();
    qf::ui::Rect bounds = MakeRect(0, 0, static_cast<float>(MAIN_SCREEN_WIDTH), static_cast<float>(MAIN_SCREEN_HEIGHT));
    root->setFrame(bounds);
    const float width = bounds.size.width;
    const float height = bounds.size.height;

    m_NavBar = std::make_shared<MTXStoreNavBar>(MakeRect(0, 0, width, 44), *this);
    root->addSubview(m_NavBar);

    auto background = std::make_shared<qf::ui::ImageView>(
        MakeRect(0, 44, static_cast<float>(MAIN_SCREEN_WIDTH), static_cast<float>(CONTENT_AREA_MIDDLE_HEIGHT)));
    background->setImage(StoreImage(Oriented("itemsbackground.png")));
    root->addSubview(background);

    m_LoadingBar = std::make_shared<qf::ui::ImageView>(StoreImage("loadingbar.png"));
    m_FillBar = std::make_shared<qf::ui::ImageView>(StoreImage("fillbar.png"));

    // The table is turned a quarter in landscape, so its sides are swapped here: its own height,
    // along which the rows run, must cover the screen's width.
    const float tableWidth = LANDSCAPE_MODE ? CONTENT_AREA_MIDDLE_HEIGHT : MAIN_SCREEN_WIDTH;
    const float tableHeight = LANDSCAPE_MODE ? MAIN_SCREEN_WIDTH : CONTENT_AREA_MIDDLE_HEIGHT;
    // The rows are cut at the item area by an upright view around the table:
    // a turned view is cut at its box before the turn, which in landscape
    // would be a column in the middle of the screen.
    const float areaTop = 44.0f;
    auto itemsArea = std::make_shared<qf::ui::View>(
        MakeRect(0, areaTop, static_cast<float>(MAIN_SCREEN_WIDTH), static_cast<float>(CONTENT_AREA_MIDDLE_HEIGHT)));
    itemsArea->setUserInteractionEnabled(true);
    itemsArea->setClipsToBounds(true);
    root->addSubview(itemsArea);
    m_ItemsView = std::make_shared<qf::ui::TableView>(MakeRect(0, 0, tableWidth, tableHeight));
    m_ItemsView->setDataSource(this);
    m_ItemsView->setTableDelegate(this);
    // The centre is given in the item area's coordinates, hence the subtraction of its top. For a
    // height of 320 this is 160 - 2 - 44 = 114, or 158 on the screen, close to the middle of the
    // strip between the 44 high bar above and the 49 high bar below.
    m_ItemsView->setCenter(qf::ui::Point{width / 2.0f, height / 2.0f - 2.0f - areaTop});
    if (LANDSCAPE_MODE) {
        // Turned and mirrored: the rows run from left to right.
        qf::ui::AffineTransform turn = qf::ui::AffineTransform::MakeRotation(std::numbers::pi_v<float> / 2.0f);
        // cellForRowAtIndexPath turns each row's content the other way and overwrites the matching
        // field there. The two transforms belong together: a change to one alone leaves the row
        // contents turned or mirrored.
        turn.sy = -1.0f;
        m_ItemsView->setTransform(turn);
    }
    // The area cuts instead of the table, whose own cut would not be turned.
    m_ItemsView->setClipsToBounds(false);
    itemsArea->addSubview(m_ItemsView);

    m_CatBar = std::make_shared<MTXStoreCatBar>(MakeRect(0, height - 49, width, 49), *this);
    root->addSubview(m_CatBar);
}

bool MTXStoreViewController::inMyStuff() const
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return info && info->m_CurrCat == "MyStuff";
}

// Decides whether table row 0 is the banner, which shifts the items down by one.
// numberOfRowsInSection, itemOfRow and hightlightAction must agree with it, or a press would reach
// the wrong item.
bool MTXStoreViewController::hasBannerRow() const
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return inMyStuff() && bannerImg && info && info->mtxItemsList && !info->mtxItemsList->empty();
}

// With a banner, row 0 gives -1 and row 1 gives item 0. The -1 is meant to go through itemAt,
// which answers null for it.
int MTXStoreViewController::itemOfRow(int row) const
{
    if (hasBannerRow())
        return row - 1;
    return row;
}

// The pointer leads into the current list itself, so it must not be kept across a change of that
// list. A missing store info, a missing list and an index outside it all give null.
const MTXProduct* MTXStoreViewController::itemAt(int index) const
{
    const MTXStoreInfo* info = mtxStoreInfo();
    if (!info || !info->mtxItemsList || index < 0 || index >= static_cast<int>(info->mtxItemsList->size()))
        return nullptr;
    return &(*info->mtxItemsList)[static_cast<size_t>(index)];
}

// A grant alone does not make a consumable owned, so it can be bought again. A free item counts as
// owned from the start, which is why initCellButton has to test for free items before it asks
// this.
bool MTXStoreViewController::isOwned(const MTXProduct& item)
{
    MTXStoreInfo* info = mtxStoreInfo();
    const int state = info ? info->getItemStatus(item.m_iSellId) : 0;
    return (item.m_bGranted && !item.m_bConsumable) || state == kItemStateOwned || state == kItemStateInstalled ||
           item.m_bFreeItem;
}

bool MTXStoreViewController::isInstalled(const MTXProduct& item)
{
    MTXStoreInfo* info = mtxStoreInfo();
    return info && info->getItemStatus(item.m_iSellId) == kItemStateInstalled;
}

int MTXStoreViewController::findItemIndex(int sellId) const
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return info ? info->findItemIndex(sellId) : -1;
}

// Rebuilds the screen from the store info after a new list or category. The pictures and the
// banner are replaced before the reload, because row counts, keys and cells are worked out from
// them; the highlight comes last, as it needs the new rows.
void MTXStoreViewController::loadMtxProductsList()
{
    MTXStoreInfo* info = mtxStoreInfo();
    imgProducts.clear();
    if (info && info->mtxItemsList) {
        for (const MTXProduct& item : *info->mtxItemsList) {
            const std::optional<Value::Bytes> picture = GetUnzipData(item.m_BinPack, "item_screenshot.png");
            std::shared_ptr<qf::ui::Image> image =
                picture && !picture->empty() ? qf::ui::Image::imageWithData(picture->data(), picture->size()) : nullptr;
            if (!image)
                PrintLog("***No Image Data for store item ID, " + item.m_ProdIdentifier + ", " + item.m_Title + ".");
            // A null is pushed for an item without a picture too, so that imgProducts keeps the
            // same indices as the item list.
            imgProducts.push_back(image);
        }
    }
    // The banner is cleared first, so that a list without one does not go on showing the previous
    // banner or opening its link.
    bannerImg = nullptr;
    bannerLink.clear();
    if (info && info->mtxBanner) {
        const Value::Bytes& data = info->mtxBanner->m_ImgData;
        bannerImg = data.empty() ? nullptr : qf::ui::Image::imageWithData(data.data(), data.size());
        bannerLink = info->mtxBanner->m_URL;
    }
    // The selection is a position, not an item; kept over a new list it would open whatever now
    // stands in that place.
    m_Selection.reset();
    reloadRows();
    const int count = info && info->mtxItemsList ? static_cast<int>(info->mtxItemsList->size()) : 0;
    // My Stuff starts with every row closed. Elsewhere there is no banner row, so the item index
    // from HighlightRowFor is also the table row. The last argument is false because this
    // selection is not the player's and must not be recorded as one.
    if (count > 0 && !inMyStuff() && m_Controller) {
        const int row = HighlightRowFor(m_Controller->m_InitialHighlightRow, count);
        if (row >= 0)
            selectRow(qf::ui::IndexPath{0, row}, true, false);
    }
    if (m_NavBar)
        m_NavBar->updateTicker(-1);
    if (m_CatBar)
        m_CatBar->updateCategoriesList();
    // Tested once per loaded list against the product data as it would be written, and kept as a
    // flag.
    mInsuffSpace = !CanSaveProductsData(PrepareProductsData());
}

void MTXStoreViewController::reloadRows()
{
    if (m_ItemsView)
        m_ItemsView->reloadData();
}

// An empty My Stuff still has one row, which holds the picture saying so. Otherwise the banner
// adds one: three items and a banner make four rows.
int MTXStoreViewController::numberOfRowsInSection(qf::ui::TableView&, int)
{
    const MTXStoreInfo* info = mtxStoreInfo();
    const int count = info && info->mtxItemsList ? static_cast<int>(info->mtxItemsList->size()) : 0;
    if (inMyStuff())
        return count == 0 ? 1 : count + (bannerImg ? 1 : 0);
    return count;
}

// In landscape the rows run across the screen, so a panel's width serves as the row's height. A
// selected path with no item behind it keeps the closed size, matching the blank closed view that
// initCellView returns for it.
float MTXStoreViewController::heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    const bool open = m_Selection && *m_Selection == path && itemAt(itemOfRow(path.row)) != nullptr;
    if (open)
        return static_cast<float>(LANDSCAPE_MODE ? OPEN_PANEL_WIDTH : OPEN_PANEL_HEIGHT);
    return static_cast<float>(LANDSCAPE_MODE ? CLOSED_PANEL_WIDTH : CLOSED_PANEL_HEIGHT);
}

// Builds a text from everything a closed row shows, so that cells with equal keys can stand in for
// each other. Whatever initCellView or initCellButton newly draws for a closed row must also go
// into the inputs and the key, or a stale cell would be shown. An empty key marks rows that are
// not reused: the empty-list row, the banner and a row without an item.
std::string MTXStoreViewController::closedRowKey(int row)
{
    const MTXStoreInfo* info = mtxStoreInfo();
    const int count = info && info->mtxItemsList ? static_cast<int>(info->mtxItemsList->size()) : 0;
    if ((inMyStuff() && count == 0) || (hasBannerRow() && row == 0))
        return std::string();
    const int index = itemOfRow(row);
    const MTXProduct* item = itemAt(index);
    if (!item)
        return std::string();
    const std::shared_ptr<qf::ui::Image> picture =
        index < static_cast<int>(imgProducts.size()) ? imgProducts[static_cast<size_t>(index)] : nullptr;
    const bool owned = isOwned(*item);
    // The index belongs here although it is not visible, because the row's button carries it as
    // its tag and acts on that item. The picture is compared by address, so a newly decoded image
    // gives a new key even if it looks the same.
    const ClosedRowInputs inputs{index,
                                 index == count - 1,
                                 static_cast<bool>(LANDSCAPE_MODE),
                                 item->m_iSellId,
                                 item->m_Title,
                                 item->m_bItemNew,
                                 item->m_bFreeItem,
                                 item->m_bGranted,
                                 owned,
                                 owned && isInstalled(*item),
                                 ZorbStore().IsStoreAvailable(),
                                 item->m_CurrencySymbol,
                                 item->m_dItemPrice,
                                 picture.get()};
    // The last key of each row is remembered with its inputs, so an unchanged row is answered by a
    // comparison instead of building the text again. An empty key means the entry has just been
    // made.
    ClosedRowMemo& memo = m_ClosedRowKeys[row];
    if (!memo.key.empty() && memo.inputs == inputs)
        return memo.key;
    std::string key = "closed";
    for (const std::string& part :
         {std::to_string(inputs.index), std::to_string(inputs.last), std::to_string(inputs.landscape),
          std::to_string(inputs.sellId), inputs.title, std::to_string(inputs.isNew), std::to_string(inputs.free),
          std::to_string(inputs.granted), std::to_string(inputs.owned), std::to_string(inputs.installed),
          std::to_string(inputs.storeAvailable), PriceText(*item), std::to_string(PriceFontSize(*item)),
          std::to_string(reinterpret_cast<uintptr_t>(inputs.picture))}) {
        // The separator keeps neighbouring parts apart: without it, 1 followed by 23 would read
        // the same as 12 followed by 3.
        key += '\x1f';
        key += part;
    }
    memo = ClosedRowMemo{inputs, key};
    return key;
}

std::shared_ptr<qf::ui::TableViewCell> MTXStoreViewController::cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                                   qf::ui::IndexPath path)
{
    // An open row gets an empty key and is built anew each time, because its button is tied to the
    // running timer and its description to the scrolling in update.
    const bool open = m_Selection && *m_Selection == path;
    // A closed row the table gave back shows the same as a new one of its
    // key would: it is shown again rather than built anew with fresh views
    // and texts for the sprite batch to measure on every reload.
    const std::string key = open ? std::string() : closedRowKey(path.row);
    if (auto waiting = table.dequeueReusableCellWithIdentifier(key); waiting && !key.empty())
        return waiting;
    // The rows made afresh are dropped from the waiting ones as they go.
    auto cell = std::make_shared<qf::ui::TableViewCell>(key);
    std::shared_ptr<qf::ui::View> content = initCellView(path.row, open);
    const qf::ui::Size size = content->frame().size;
    if (LANDSCAPE_MODE) {
        // Inside the turned table the content's height lies along the cell's width, so the halves
        // are swapped: content 100 wide and 228 high is centred at 114, 50.
        content->setCenter(qf::ui::Point{size.height / 2.0f, size.width / 2.0f});
        // Turned back upright inside the turned table.
        qf::ui::AffineTransform turn = qf::ui::AffineTransform::MakeRotation(-std::numbers::pi_v<float> / 2.0f);
        turn.sx = -1.0f;
        content->setTransform(turn);
    } else {
        content->setCenter(qf::ui::Point{size.width / 2.0f, size.height / 2.0f});
    }
    cell->addSubview(content);
    return cell;
}

// Draws a dark line and a light one directly beside it, upright in landscape and level in
// portrait. The light line moves over by one only when the dark one is drawn too; alone it starts
// at x, y.
void MTXStoreViewController::drawDividers(qf::ui::View& view, bool dark, bool light, float x, float y)
{
    const qf::ui::Size line = LANDSCAPE_MODE ? qf::ui::Size{1, static_cast<float>(CLOSED_PANEL_HEIGHT)}
                                             : qf::ui::Size{static_cast<float>(CLOSED_PANEL_WIDTH), 1};
    if (dark) {
        auto divider = std::make_shared<qf::ui::ImageView>(MakeRect(x, y, line.width, line.height));
        divider->setImage(StoreImage(Oriented("divider_dark.png")));
        view.addSubview(divider);
    }
    if (light) {
        const float step = dark ? 1.0f : 0.0f;
        auto divider = std::make_shared<qf::ui::ImageView>(
            MakeRect(LANDSCAPE_MODE ? x + step : x, LANDSCAPE_MODE ? y : y + step, line.width, line.height));
        divider->setImage(StoreImage(Oriented("divider_light.png")));
        view.addSubview(divider);
    }
}

// Draws a row's content in upright coordinates; the caller turns it for landscape. Building an
// open row also changes the screen's state: it replaces descTextView, its measured height and the
// scroll counter, and through initCellButton the button timer.
std::shared_ptr<qf::ui::View> MTXStoreViewController::initCellView(int row, bool selected)
{
    const float closedW = static_cast<float>(CLOSED_PANEL_WIDTH);
    const float closedH = static_cast<float>(CLOSED_PANEL_HEIGHT);
    const MTXStoreInfo* info = mtxStoreInfo();
    const int count = info && info->mtxItemsList ? static_cast<int>(info->mtxItemsList->size()) : 0;

    if (inMyStuff() && count == 0) {
        auto view = std::make_shared<qf::ui::View>(MakeRect(0, 0, closedW, closedH));
        auto picture = std::make_shared<qf::ui::ImageView>(StoreImage(info ? info->getImageName("NoItemsImg") : ""));
        picture->sizeToFit();
        const qf::ui::Size size = picture->frame().size;
        picture->setFrame(MakeRect((closedW - size.width) / 2.0f, (closedH - size.height) / 2.0f, size.width, size.height));
        view->addSubview(picture);
        drawDividers(*view, true, true, 0, 0);
        drawDividers(*view, true, true, LANDSCAPE_MODE ? closedW : 0, LANDSCAPE_MODE ? 0 : closedH);
        return view;
    }
    if (hasBannerRow() && row == 0) {
        auto view = std::make_shared<qf::ui::View>(MakeRect(0, 0, closedW, closedW));
        auto picture = std::make_shared<qf::ui::ImageView>(bannerImg);
        const qf::ui::Size natural = bannerImg->size();
        // A picture smaller than the panel keeps its natural size and is centred by the frame
        // below; a larger side is limited to the panel's.
        const float w = std::min(natural.width, closedW);
        const float h = std::min(natural.height, closedH);
        picture->setFrame(MakeRect((closedW - w) / 2.0f, (closedH - h) / 2.0f, w, h));
        view->addSubview(picture);
        return view;
    }

    const int index = itemOfRow(row);
    const MTXProduct* item = itemAt(index);
    // A blank view is returned rather than null, because the caller reads its frame.
    if (!item)
        return std::make_shared<qf::ui::View>(MakeRect(0, 0, closedW, closedH));
    const std::shared_ptr<qf::ui::Image> picture =
        index < static_cast<int>(imgProducts.size()) ? imgProducts[static_cast<size_t>(index)] : nullptr;
    const bool storeAvailable = ZorbStore().IsStoreAvailable();
    std::shared_ptr<qf::ui::View> view;

    if (!selected) {
        const std::shared_ptr<qf::IFont> font = Font(L"Helvetica-Bold", 13);
        const float t = LineHeight(font);
        view = std::make_shared<qf::ui::View>(MakeRect(0, 0, closedW, closedH));
        drawDividers(*view, true, true, 0, 0);
        // Each row draws the lines at its start, so only the last one has to close the list. They
        // begin 2 before the edge so that the dark and the light line both fall inside the panel.
        if (index == count - 1)
            drawDividers(*view, true, true, LANDSCAPE_MODE ? closedW - 2 : 0, LANDSCAPE_MODE ? 0 : closedH - 2);
        // In portrait the 38 high picture is centred and a new item is moved down by half of 13 to
        // leave room for the ribbon: in a panel 78 high it starts at 20, or at 26.5 when new.
        const float m = LANDSCAPE_MODE ? (closedH - 3 * t - 72) / 2.0f - 10.0f
                                       : (closedH - 38 + (item->m_bItemNew ? 13.0f : 0.0f)) / 2.0f;
        auto title = std::make_shared<qf::ui::Label>(LANDSCAPE_MODE ? MakeRect(9, m, 70, 2 * t)
                                                                    : MakeRect(IMAGE_UNSELECTED_X + 85.0f, m, 140, t));
        title->setFont(font);
        title->setNumberOfLines(LANDSCAPE_MODE ? 2 : 1);
        title->setText(Wide(item->m_Title));
        view->addSubview(title);
        auto image = std::make_shared<qf::ui::ImageView>(
            LANDSCAPE_MODE ? MakeRect((closedW - 80) / 2.0f, m + 2 * t + 5, 80, 38) : MakeRect(IMAGE_UNSELECTED_X, m, 80, 38));
        image->setImage(picture);
        view->addSubview(image);
        // 43 is the picture's height of 38 and a gap of 5. The value matters in landscape only;
        // the portrait frames in initCellButton have a fixed top.
        view->addSubview(initCellButton(index, false, image->frame().minY() + 43));
    } else {
        const float openW = static_cast<float>(OPEN_PANEL_WIDTH);
        const float openH = static_cast<float>(OPEN_PANEL_HEIGHT);
        const std::shared_ptr<qf::IFont> font = Font(L"Helvetica-Bold", 15);
        const std::shared_ptr<qf::IFont> descFont = Font(L"Helvetica", storeAvailable ? 12.0f : 13.0f);
        const float t = LineHeight(font);
        const float d = LineHeight(descFont);
        view = std::make_shared<qf::ui::View>(MakeRect(0, 0, openW, openH));
        auto panel = std::make_shared<qf::ui::ImageView>(MakeRect(0, 0, openW, openH));
        panel->setImage(StoreImage(Oriented("open_panel.png")));
        view->addSubview(panel);
        drawDividers(*view, true, true, 0, 0);
        drawDividers(*view, true, true, LANDSCAPE_MODE ? openW : 0, LANDSCAPE_MODE ? 0 : openH);
        // The 119 is the stack between title and description: a gap of 5, the picture's 80, a gap
        // of 5, the button's 24 and another 5. Together with two title lines and three description
        // lines it is centred in the panel, so a change to any of those offsets below must be made
        // here as well.
        const float h = LANDSCAPE_MODE ? (closedH - 2 * t - 119 - 3 * d) / 2.0f : 0.0f;
        auto title = std::make_shared<qf::ui::Label>(
            LANDSCAPE_MODE ? MakeRect(0, h, 170, 2 * t) : MakeRect(TITLE_SELECTED_X, TITLE_SELECTED_Y, 200, 2 * t));
        title->setFont(font);
        title->setNumberOfLines(2);
        if (LANDSCAPE_MODE)
            title->setTextAlignment(qf::ui::TextAlignment::Center);
        title->setText(Wide(item->m_Title));
        view->addSubview(title);
        const float pictureY = LANDSCAPE_MODE ? h + 2 * t + 5 : 1.5f * TITLE_SELECTED_Y + 2 * t;
        auto image = std::make_shared<qf::ui::ImageView>(
            MakeRect(LANDSCAPE_MODE ? (openW - 170) / 2.0f : static_cast<float>(TITLE_SELECTED_X), pictureY, 170, 80));
        image->setImage(picture);
        view->addSubview(image);
        const float buttonY = pictureY + 85;
        view->addSubview(initCellButton(index, true, buttonY));
        // The height holds three lines in landscape and six in portrait, with one extra unit per
        // line, the same line height plus one by which update scrolls.
        const qf::ui::Rect descFrame =
            LANDSCAPE_MODE ? MakeRect(5, buttonY + 29, 170, 3 * d + 3)
                           : MakeRect(DESC_SELECTED_X, pictureY, 154, 6 * d + 6 + (storeAvailable ? 0.0f : 15.0f));
        descTextView = std::make_shared<qf::ui::ScrollView>(descFrame);
        descTextView->setUserInteractionEnabled(false);
        descTextView->setClipsToBounds(true);
        auto desc = std::make_shared<qf::ui::Label>(MakeRect(0, 0, descFrame.size.width, 1000));
        desc->setFont(descFont);
        desc->setNumberOfLines(0);
        desc->setText(Wide(item->m_Desc));
        // The full height of the wrapped text is kept for update, which compares it with the
        // scroll position to know when to start over. The width here must stay equal to the
        // frame's, or the line count would differ from what is shown.
        descMsgHeight = desc->sizeThatFits(qf::ui::Size{LANDSCAPE_MODE ? 170.0f : 154.0f, 1000}).height;
        desc->setFrame(MakeRect(0, 0, descFrame.size.width, std::max(descMsgHeight, descFrame.size.height)));
        descTextView->addSubview(desc);
        descTextView->setContentSize(qf::ui::Size{descFrame.size.width, std::max(descMsgHeight, descFrame.size.height)});
        // Starting the count again gives a newly opened description its full waiting time before
        // the first scroll.
        frameCounter = 0;
        // These devices, and a screen without a store, start about half a line down. update
        // applies the same condition and returns to about the same offset, so the two tests have
        // to be kept alike.
        const bool older = !storeAvailable || hardwareVersion == "iPhone3,1" || hardwareVersion == "iPod4,1";
        if (older)
            descTextView->setContentOffset(qf::ui::Point{0, d / 2 + 1}, false);
        view->addSubview(descTextView);
    }
    // The ribbon is added last so that it lies over the picture and the panel.
    if (item->m_bItemNew) {
        auto ribbon = std::make_shared<qf::ui::ImageView>(StoreImage(info ? info->getImageName("NewRibbonImg") : ""));
        ribbon->sizeToFit();
        const qf::ui::Size size = ribbon->frame().size;
        ribbon->setFrame(LANDSCAPE_MODE ? MakeRect(2, 0, size.width, size.height) : MakeRect(1, 2, size.width, size.height));
        view->addSubview(ribbon);
    }
    return view;
}

// Chooses the button's picture, frame and action together. The index must be a valid item, since
// the result of itemAt is used unchecked; initCellView has tested it before.
std::shared_ptr<qf::ui::Button> MTXStoreViewController::initCellButton(int index, bool selected, float y)
{
    const MTXProduct& item = *itemAt(index);
    MTXStoreInfo* info = mtxStoreInfo();
    auto button = std::make_shared<qf::ui::Button>();
    // The tag is the index in the item list, not the table row. hightlightAction adds the banner
    // row back when it needs the row.
    button->setTag(index);
    const bool storeAvailable = ZorbStore().IsStoreAvailable();
    if (storeAvailable) {
        button->titleLabel()->setFont(
            Font(L"Helvetica-Bold", PriceFontSize(item)));
        button->titleLabel()->setTextAlignment(qf::ui::TextAlignment::Center);
    }
    auto setPicture = [&](const std::shared_ptr<qf::ui::Image>& image) {
        // The same picture is set for both states so that the button keeps its face while it is
        // pressed.
        button->setImage(image, qf::ui::ControlState::Normal);
        button->setImage(image, qf::ui::ControlState::Highlighted);
    };
    auto imageOf = [&](const char* key) { return StoreImage(info ? info->getImageName(key) : ""); };
    const bool owned = isOwned(item);
    const bool installed = owned && isInstalled(item);
    const float landscapeOwnedX = selected ? static_cast<float>(INSTALLED_OFFSET_X) : 8.0f;
    enum class Does { Open, Buy, Download } does = Does::Open;
    qf::ui::Rect frame;
    // This test stands before the one for ownership because isOwned is also true of free items,
    // which would otherwise show the install picture in a closed row. Once the row is open, a free
    // item does take the next branch.
    if (item.m_bFreeItem && !item.m_bGranted && !selected) {
        setPicture(imageOf("FreeImg"));
        frame = LANDSCAPE_MODE ? MakeRect(PRICE_OFFSET_X, y, PRICE_WIDTH, kButtonHeight)
                               : MakeRect(BUTTON_OFFSET_X + PRICE_OFFSET_X, BUYNOW_OFFSET_Y, PRICE_WIDTH, kButtonHeight);
        does = Does::Download;
    } else if (owned) {
        setPicture(imageOf(installed ? "InstalledImg" : "InstallImg"));
        frame = LANDSCAPE_MODE ? MakeRect(landscapeOwnedX, y, INSTALLED_WIDTH, kButtonHeight)
                               : MakeRect(BUTTON_OFFSET_X, BUYNOW_OFFSET_Y, INSTALLED_WIDTH, kButtonHeight);
        // An installed item has nothing left to fetch, so its button only opens or closes the row.
        does = installed ? Does::Open : Does::Download;
    } else if (selected) {
        setPicture(imageOf("BuyNowImg"));
        frame = LANDSCAPE_MODE ? MakeRect(54, y, BUYNOW_WIDTH, kButtonHeight)
                               : MakeRect(BUTTON_OFFSET_X, BUYNOW_OFFSET_Y, BUYNOW_WIDTH, kButtonHeight);
        does = Does::Buy;
    } else if (storeAvailable) {
        setPicture(StoreImage("button_price.png"));
        button->setTitle(Wide(PriceText(item)), qf::ui::ControlState::Normal);
        frame = LANDSCAPE_MODE ? MakeRect(PRICE_OFFSET_X, y, PRICE_WIDTH, kButtonHeight)
                               : MakeRect(BUTTON_OFFSET_X + PRICE_OFFSET_X, BUYNOW_OFFSET_Y, PRICE_WIDTH, kButtonHeight);
        // The price tag of a closed row does not buy: the first press opens the row, whose button
        // then does.
        does = Does::Open;
    } else {
        setPicture(imageOf("BuyNowImg"));
        frame = LANDSCAPE_MODE ? MakeRect((CLOSED_PANEL_WIDTH - BUYNOW_WIDTH) / 2.0f, y, BUYNOW_WIDTH, kButtonHeight)
                               : MakeRect(BUTTON_OFFSET_X, BUYNOW_OFFSET_Y, BUYNOW_WIDTH, kButtonHeight);
        does = Does::Buy;
    }
    button->setFrame(frame);
    button->addAction([this, does](qf::ui::Button& pressed) {
        switch (does) {
        case Does::Open:
            hightlightAction(pressed);
            break;
        case Does::Buy:
            buyAction(pressed);
            break;
        case Does::Download:
            downloadAction(pressed);
            break;
        }
    });
    // Only the open row's button changes its face by timer. The previous timer is stopped first,
    // so that reloading or switching rows does not leave several of them advancing the shared
    // counter.
    if (selected) {
        if (buyBtTimer)
            buyBtTimer->invalidate();
        // The timer repeats and would keep a strong pointer alive after the row is rebuilt; with a
        // weak one a tick for a dropped button does nothing.
        std::weak_ptr<qf::ui::Button> weak = button;
        m_OpenButton = button;
        buyBtTimer = qf::ui::Timer::scheduledTimer(1.5, true, [this, weak](qf::ui::Timer&) {
            if (auto shown = weak.lock())
                swapBuyBtLabel(*shown);
        });
    }
    return button;
}

// Switches the open button between its price face and its action face, using the title as the
// state: empty means the action face is showing. The price face gives way at the next tick, while
// the action face waits for two, so at 1.5 seconds a tick they last about 1.5 and 3 seconds.
void MTXStoreViewController::swapBuyBtLabel(qf::ui::Button& button)
{
    const MTXProduct* item = itemAt(button.tag());
    if (!item)
        return;
    MTXStoreInfo* info = mtxStoreInfo();
    auto imageOf = [&](const char* key) { return StoreImage(info ? info->getImageName(key) : ""); };
    auto setPicture = [&](const std::shared_ptr<qf::ui::Image>& image) {
        button.setImage(image, qf::ui::ControlState::Normal);
        button.setImage(image, qf::ui::ControlState::Highlighted);
    };
    const float y = button.frame().minY();
    if (button.titleForState(qf::ui::ControlState::Normal).empty()) {
        if (++s_BuyCounter < 2)
            return;
        s_BuyCounter = 0;
        if (item->m_bFreeItem) {
            setPicture(imageOf("FreeImg"));
            // The free picture needs no text, but a single space makes the title non-empty, so
            // that the next tick recognises this face and changes back.
            button.setTitle(qf::String(L" "), qf::ui::ControlState::Normal);
            button.setFrame(LANDSCAPE_MODE ? MakeRect(64, y, PRICE_WIDTH, kButtonHeight)
                                           : MakeRect(BUTTON_OFFSET_X, BUYNOW_OFFSET_Y, PRICE_WIDTH, kButtonHeight));
        } else if (ZorbStore().IsStoreAvailable()) {
            setPicture(StoreImage("button_price.png"));
            button.setTitle(Wide(PriceText(*item)), qf::ui::ControlState::Normal);
        } else {
            setPicture(imageOf("BuyNowImg"));
            // Without a store there is no price to show. The title stays empty, so later ticks
            // come back to this branch and the buy picture remains.
            button.setTitle(qf::String(), qf::ui::ControlState::Normal);
        }
        return;
    }
    // Clearing the title marks the action face as showing, and must happen whichever picture
    // follows.
    button.setTitle(qf::String(), qf::ui::ControlState::Normal);
    if (isOwned(*item)) {
        setPicture(imageOf(isInstalled(*item) ? "InstalledImg" : "InstallImg"));
        // A free item's other face has a different width and place, so the frame has to be set
        // back here. The price face leaves the frame alone, which is why the branch for items not
        // owned sets only a picture.
        button.setFrame(LANDSCAPE_MODE ? MakeRect(INSTALLED_OFFSET_X, y, INSTALLED_WIDTH, kButtonHeight)
                                       : MakeRect(BUTTON_OFFSET_X, BUYNOW_OFFSET_Y, INSTALLED_WIDTH, kButtonHeight));
    } else {
        setPicture(imageOf("BuyNowImg"));
    }
}

void MTXStoreViewController::didSelectRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    selectRow(path, true, true);
}

// Opens a closed row, or closes the one that is open. The last argument says whether opening is
// recorded in the telemetry; the unnamed one has no effect. In My Stuff the empty-list row does
// nothing, and the banner row follows its link without touching the selection.
void MTXStoreViewController::selectRow(qf::ui::IndexPath path, bool, bool log)
{
    MTXStoreInfo* info = mtxStoreInfo();
    if (!info)
        return;
    if (inMyStuff()) {
        if (!info->mtxItemsList || info->mtxItemsList->empty())
            return;
        if (hasBannerRow() && path.row == 0) {
            Telemetry(30013, 17, std::to_string(info->mtxBanner ? info->mtxBanner->m_iBannerId : 0), 0, std::string());
            if (!bannerLink.empty())
                info->launchURL(bannerLink);
            return;
        }
    }
    if (!m_Selection || *m_Selection != path) {
        // The selection is set before the reload because row heights and cells are worked out from
        // it, and the scroll follows the reload because it needs the opened row's new size.
        m_Selection = path;
        reloadRows();
        const MTXProduct* item = itemAt(itemOfRow(path.row));
        if (log && item)
            Telemetry(40002, 2, std::to_string(item->m_iSellId), 3, info->m_CurrCat);
        if (m_ItemsView)
            ScrollRowIntoView(*m_ItemsView, path);
    } else {
        m_Selection.reset();
        // The closed row has no changing button, so its timer ends here. When another row is
        // opened instead, initCellButton replaces the timer.
        if (buyBtTimer)
            buyBtTimer->invalidate();
        reloadRows();
    }
}

void MTXStoreViewController::hightlightAction(qf::ui::Button& button)
{
    // The reverse of itemOfRow: with a banner, item 0 is in table row 1. Pressing the button of a
    // row that is already open therefore closes it, as a tap on the row would.
    const int row = button.tag() + (hasBannerRow() ? 1 : 0);
    selectRow(qf::ui::IndexPath{0, row}, true, true);
}

void MTXStoreViewController::update()
{
    if (m_NavBar)
        m_NavBar->update();
    // The old count is compared before it grows, so after a reset to 0 the block runs on the 82nd
    // call, and every 82 calls from then on unless an opened row resets the count.
    if (frameCounter++ > 80) {
        frameCounter = 0;
        if (descTextView) {
            const bool storeAvailable = ZorbStore().IsStoreAvailable();
            const float d = LineHeight(Font(L"Helvetica", storeAvailable ? 12.0f : 13.0f));
            const float y = descTextView->contentOffset().y;
            const float v = descTextView->frame().size.height;
            const bool older = !storeAvailable || hardwareVersion == "iPhone3,1" || hardwareVersion == "iPod4,1";
            // One step is a line and its extra unit. With a line height of 14, a view of 45 and a
            // text of 70 the offset goes from 0 to 15 to 30; there the view ends at 75, past the
            // text, and the next offset is 0.
            float next = y + d + 1;
            if (older) {
                // With a line height of 14 this is 8, and the text starts over once the offset
                // plus 45 plus 8 exceeds 70 plus 24. From a start of 8 the offsets are 23, 38 and
                // 53, and then 8 again.
                const float l = std::floor(d / 2 + 1);
                if (y + v + l > descMsgHeight + 3 * l)
                    next = l;
            } else if (y + v > descMsgHeight) {
                next = 0;
            }
            descTextView->setContentOffset(qf::ui::Point{0, next}, false);
        }
    }
    // Progress is brought up to date on each call, not just when the description scrolls.
    updateProgress();
}

// Shows a page over everything below the navigation bar, the category bar included. Any earlier
// page is removed first, so there is one web view at a time, and the delegate is set before
// loading so that it is in place for the requests the page makes.
void MTXStoreViewController::displayWebViewFromData(const std::string& html)
{
    if (m_NavBar)
        m_NavBar->showingInGameBrowser = false;
    hideWebView();
    m_WebView = std::make_shared<qf::ui::WebView>(
        MakeRect(0, 44, static_cast<float>(MAIN_SCREEN_WIDTH), static_cast<float>(MAIN_SCREEN_HEIGHT - 44)));
    m_WebView->setBackgroundColor(qf::Color(128, 128, 128, 255));
    m_WebView->setFont(Font(L"Helvetica", 13));
    m_WebView->setDelegate(this);
    view()->addSubview(m_WebView);
    m_WebView->loadHTMLString(html, std::string());
    if (m_NavBar)
        m_NavBar->showBackOnly();
}

void MTXStoreViewController::hideWebView()
{
    if (!m_WebView)
        return;
    // The delegate is cleared before the view is let go, so that a web view still held elsewhere
    // cannot call back into this screen. With no page showing the method does nothing.
    m_WebView->setDelegate(nullptr);
    m_WebView->removeFromSuperview();
    m_WebView = nullptr;
}

// Decides whether an address loads inside the page; false means it was handed to OpenURLFromZORB
// instead. Addresses on the store's host leave the page however the load began, others only when a
// link is clicked while help is showing.
bool MTXStoreViewController::webViewShouldStartLoadWithRequest(qf::ui::WebView&, const std::string& address,
                                                               qf::ui::WebViewNavigationType type)
{
    // The host itself, not any address that merely mentions it.
    if (!GetStoreWebHost().empty() && HostOf(address) == GetStoreWebHost()) {
        OpenURLFromZORB(address);
        return false;
    }
    if (m_NavBar && m_NavBar->showingHelp && type == qf::ui::WebViewNavigationType::LinkClicked) {
        OpenURLFromZORB(address);
        // Set only for links followed from the help page, not for the store's host above;
        // displayWebViewFromData clears it when a new page is shown.
        m_NavBar->showingInGameBrowser = true;
        return false;
    }
    return true;
}

} // namespace zorb
