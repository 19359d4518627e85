// The store screen's message box and the flows that use it: buying,
// downloading and unlocking items, the answers of purchases, downloads and
// restores, and the installation of restored items one by one.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"
#include "zorb/store/CatalogueSpace.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreSupport.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreRequests.h"

#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include "qf/scene2dnew/IFont.h"

#include <algorithm>

namespace zorb {

using storeui::Telemetry;
using storeui::TruthOf;
using storeui::Wide;

namespace {




} // namespace

// Drives the store screen's message box and the requests behind it. A buy or download button
// starts a loading state and a request; the answer arrives at itemPurchased, itemsRestored or
// itemDownloaded, which close or replace the box and start the next step. The controller's
// loadingState chooses the kind of box, requestCancelled says whether its button cancels the
// request, and restoreList holds the restored items still to fetch. Those fields must be set
// before showMessage or the next request, since both the box and later answers depend on them.
std::string FormatCounts(const std::string& text, int first, int second)
{
    // The table's text is content from outside the program: its place
    // holders are filled here, never handed to a printf.
    std::string out;
    const int values[] = {first, second};
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // "Item %d of %d" with 2 and 3 becomes "Item 2 of 3". Only %d, %i and %@ are filled, in
        // order of appearance; a third holder, a lone % at the end and "%%" are copied as they
        // stand.
        if (text[i] == '%' && i + 1 < text.size() && used < 2 &&
            (text[i + 1] == 'd' || text[i + 1] == 'i' || text[i + 1] == '@')) {
            out += std::to_string(values[used++]);
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// A text opens a box in place of the one on screen; no text closes it and ends the loading state.
void MTXStoreViewController::showMessage(const std::optional<std::string>& text, bool withButton)
{
    MTXStoreController* controller = m_Controller;
    if (!text) {
        if (!m_MsgView)
            return;
        if (controller)
            controller->m_bLoadStoreFirstTime = false;
        // A download can finish before its box has come up. The box is then not dismissed here and
        // loadingState is kept, because didPresentAlertView needs both that state and
        // itemDownloadedFlag to close it. m_ForceStopLoading overrides the wait.
        const bool waitForBox = controller && controller->loadingState == kStoreLoadingDownload &&
                                !m_MsgPresented && !controller->m_ForceStopLoading;
        if (!waitForBox) {
            if (controller) {
                controller->m_ForceStopLoading = false;
                controller->loadingState = -1;
            }
            m_MsgView->dismissWithClickedButtonIndex(0, false);
        }
        m_MsgView = nullptr;
        return;
    }
    // Replacing a box leaves loadingState alone, unlike closing one, because the new box's kind is
    // worked out from it just below.
    if (m_MsgView) {
        m_MsgView->dismissWithClickedButtonIndex(0, false);
        m_MsgView = nullptr;
    }
    const int kind = controller ? controller->loadingState : -1;
    // 'b' is a message with a button to close it, 'p' a wait without a button, and 'c' a wait that
    // can be cancelled. A purchase without a button gives 'p', and so does a restore until its
    // items start downloading; from then on the restore gives 'c'.
    char box = 0;
    if (kind == kStoreLoadingPurchase)
        box = withButton ? 'b' : 'p';
    else if (!m_RestoreDownloading && kind == kStoreLoadingRestore && !withButton)
        box = 'p';
    else
        box = withButton ? 'b' : 'c';
    // A text missing from the table falls back to its key, so the button still has a readable
    // title.
    auto label = [&](const char* key) {
        return controller ? controller->getString(key).value_or(std::string(key)) : std::string(key);
    };
    std::shared_ptr<qf::ui::AlertView> alert;
    m_MsgProgress = false;
    if (box == 'b') {
        // The low version text goes into a label of its own, with a smaller font and up to 8
        // lines, while the box's message holds only line breaks.
        if (controller && controller->m_bLowVersionMessage) {
            alert = std::make_shared<qf::ui::AlertView>(qf::String(), Wide("\n\n\n\n\n"), this, Wide(label("Close")),
                                                        std::vector<qf::String>());
            auto note = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(10, 0, 260, 160));
            note->setFont(storeui::StoreFont(L"Helvetica", 13));
            note->setNumberOfLines(8);
            note->setTextColor(qf::Color(255, 255, 255, 255));
            note->setText(Wide(*text));
            alert->setContentHeight(160);
            alert->contentView()->addSubview(note);
        } else {
            alert = std::make_shared<qf::ui::AlertView>(qf::String(), Wide(*text), this, Wide(label("Dismiss")),
                                                        std::vector<qf::String>());
        }
        // Pressing this box's button only closes a message; no request is cancelled by it.
        requestCancelled = false;
        if (controller)
            controller->m_bLoadStoreFirstTime = false;
    } else {
        alert = std::make_shared<qf::ui::AlertView>(qf::String(), Wide(box == 'c' ? *text + "\n\n\n" : *text), this,
                                                    box == 'c' ? Wide(label("Cancel")) : qf::String(),
                                                    std::vector<qf::String>());
        // Set in advance: if this box's button is pressed, alertViewClickedButtonAtIndex takes it
        // as a cancel of the running request.
        requestCancelled = true;
        // Only item downloads have a percentage to show; any other wait gets the spinner.
        if (kind == kStoreLoadingDownload || (m_RestoreDownloading && kind == kStoreLoadingRestore)) {
            m_MsgProgress = true;
            const qf::ui::Size frame = m_LoadingBar && m_LoadingBar->image() ? m_LoadingBar->image()->size() : qf::ui::Size{200, 12};
            m_LoadingBar->setFrame(qf::ui::MakeRect(40, 65, frame.width, frame.height));
            const qf::ui::Size fill = m_FillBar && m_FillBar->image() ? m_FillBar->image()->size() : frame;
            // Starts at width 0 and is widened by updateProgress, which uses the same origin of
            // 40, 65; the two places must agree or the bar jumps.
            m_FillBar->setFrame(qf::ui::MakeRect(40, 65, 0, fill.height));
            alert->setContentHeight(65 + frame.height);
            alert->contentView()->addSubview(m_LoadingBar);
            alert->contentView()->addSubview(m_FillBar);
        } else {
            auto spinner = std::make_shared<qf::ui::ActivityIndicatorView>(StoreImage("spinner.png"));
            spinner->setFrame(qf::ui::MakeRect(115, 50, 50, 50));
            spinner->startAnimating();
            alert->setContentHeight(100);
            alert->contentView()->addSubview(spinner);
        }
    }
    m_MsgView = alert;
    m_MsgKind = box;
    m_ShownMessages.push_back(*text);
    if (qf::ui::Window* window = view()->window())
        alert->show(*window);
    // The box comes up on the next turn, as the platform's does; a download
    // that finished meanwhile closes it at once then.
    m_MsgPresented = false;
    // Weak references, so the pending timer keeps neither the screen nor the box alive. If either
    // has gone by the next turn, nothing happens.
    std::weak_ptr<qf::ui::ViewController> self = weak_from_this();
    std::weak_ptr<qf::ui::AlertView> shown = alert;
    qf::ui::Timer::scheduledTimer(0.0, false, [self, shown](qf::ui::Timer&) {
        auto screen = std::static_pointer_cast<MTXStoreViewController>(self.lock());
        auto box = shown.lock();
        if (screen && box)
            screen->didPresentAlertView(*box);
    });
}

// Closes a box whose download finished before it came up. The closing test does not ask whether
// the box is still m_MsgView, since showMessage has already let go of it in that case.
void MTXStoreViewController::didPresentAlertView(qf::ui::AlertView& box)
{
    if (m_MsgView.get() == &box)
        m_MsgPresented = true;
    MTXStoreController* controller = m_Controller;
    if (controller && box.isVisible() && controller->loadingState == kStoreLoadingDownload && itemDownloadedFlag) {
        box.dismissWithClickedButtonIndex(0, false);
        if (m_MsgView.get() == &box)
            m_MsgView = nullptr;
        controller->loadingState = -1;
    }
}

void MTXStoreViewController::alertViewClickedButtonAtIndex(qf::ui::AlertView& box, int)
{
    // The box closes itself after this call: it is let go on the next turn.
    if (m_MsgView.get() == &box) {
        qf::ui::Timer::scheduledTimer(0.0, false, [keep = m_MsgView](qf::ui::Timer&) {});
        m_MsgView = nullptr;
    }
    MTXStoreController* controller = m_Controller;
    if (!controller)
        return;
    controller->m_bLowVersionMessage = false;
    // True for the waiting boxes, so the press cancels the request. Otherwise the press closed a
    // message, and the store is left only if the version error stands.
    if (requestCancelled) {
        requestCancelled = false;
        restoreList.reset();
        // Read before the cancel, because the controller may no longer be there afterwards.
        const bool firstLoad = controller->m_bLoadStoreFirstTime;
        CancelNetworkRequest(controller->m_currRequestId);
        // Tests the member again instead of the local pointer: if the screen lost its controller
        // during the cancel, the lines below must not use the old one.
        if (!m_Controller)
            return;
        if (firstLoad) {
            // Nothing was loaded yet, so there is no store to go back to. The method returns right
            // after leaveStore here and below, without touching the controller again.
            leaveStore();
            return;
        }
        loadMtxProductsList();
    } else if (controller->m_bLowVersionError) {
        leaveStore();
        return;
    }
    controller->m_ForceStopLoading = false;
    controller->loadingState = -1;
}

void MTXStoreViewController::leaveStore()
{
    // Set before the exit call, so the flag can already be read while the exit runs.
    if (m_Controller)
        m_Controller->m_bExitFromStore = true;
    MTXStore_ExitFromStore();
}

// The list and the flag go together: with the flag left set, the next restore request would show a
// progress bar and a Cancel button instead of the plain wait.
void MTXStoreViewController::clearRestoreList()
{
    restoreList.reset();
    m_RestoreDownloading = false;
}

bool MTXStoreViewController::spaceFor(const MTXProduct& item) const
{
    // A negative pack size counts as 0; cast directly to uint64_t it would become a huge number
    // and no item would ever fit.
    return !mInsuffSpace && ZorbWire().getFreeSpace() >= static_cast<uint64_t>(std::max(0, item.m_iPackSize));
}

// The button's tag is the item's row. Store availability and space are checked before the loading
// box comes up, so a refusal shows just its message; the purchase's answer goes on in
// itemPurchased.
void MTXStoreViewController::buyAction(qf::ui::Button& button)
{
    MTXStoreController* controller = m_Controller;
    MTXStoreInfo* info = mtxStoreInfo();
    const MTXProduct* item = itemAt(button.tag());
    if (!controller || !info || !item)
        return;
    if (!ZorbStore().IsStoreAvailable()) {
        controller->m_bLowVersionMessage = true;
        showMessage(controller->getString("LowVersionMsg").value_or(std::string()), true);
        return;
    }
    if (!spaceFor(*item)) {
        showMessage(controller->getString("InsufficientSpaceMsg").value_or(std::string()), true);
        return;
    }
    const int sellId = item->m_iSellId;
    Telemetry(40003, 2, std::to_string(sellId), 3, info->m_CurrCat);
    // Slots are counted from 1 in the telemetry: tag 0 is reported as "Slot #1".
    Telemetry(40009, 2, std::to_string(sellId), 15, "Slot #" + std::to_string(button.tag() + 1));
    MTXStore_StartLoading(kStoreLoadingPaying);
    // Kept so that a press on Cancel can name this request to CancelNetworkRequest.
    controller->m_currRequestId = SBPurchaseMTXItem(sellId, kSBOwnerStore);
}

void MTXStoreViewController::startItemDownload(int sellId)
{
    MTXStoreInfo* info = mtxStoreInfo();
    const MTXProduct* item = info ? info->findItem(sellId) : nullptr;
    // updateProgress asks for this item's percentage, so it has to change with each item of a
    // restore.
    dItemSellId = sellId;
    if (item && item->m_bDownlodable) {
        // Cleared before the request: a flag left from the previous download would make
        // didPresentAlertView close the new box as soon as it comes up.
        itemDownloadedFlag = false;
        if (m_Controller)
            m_Controller->m_currRequestId = SBDownloadMTXItem(sellId, kSBOwnerStore);
    } else {
        // Nothing to fetch: the game unlocks the content it already has.
        MTXStore_UnlockItem(sellId);
    }
}

void MTXStoreViewController::downloadAction(qf::ui::Button& button)
{
    MTXStoreController* controller = m_Controller;
    MTXStoreInfo* info = mtxStoreInfo();
    if (!controller || !info || !info->mtxItemsList || button.tag() < 0 ||
        button.tag() >= static_cast<int>(info->mtxItemsList->size()))
        return;
    // A reference into the open info's list, so the grant set below is seen by every later
    // findItem.
    MTXProduct& item = (*info->mtxItemsList)[static_cast<size_t>(button.tag())];
    if (item.m_bFreeItem)
        item.m_bGranted = true;
    if (!MTXStore::Get().IsMTXItemAllowed(item.m_iSellId))
        return;
    if (!spaceFor(item)) {
        showMessage(controller->getString("InsufficientSpaceMsg").value_or(std::string()), true);
        return;
    }
    MTXStore_StartLoading(kStoreLoadingDownload);
    startItemDownload(item.m_iSellId);
}

void MTXStoreViewController::itemPurchased(int sellId, bool granted)
{
    MTXStoreInfo* info = mtxStoreInfo();
    MTXProduct* item = info ? info->findItem(sellId) : nullptr;
    if (!item)
        return;
    // Ends the purchase's box and loading state before the download's own are started further
    // down.
    showMessage(std::nullopt, false);
    item->m_bGranted = granted;
    if (buyBtTimer)
        buyBtTimer->invalidate();
    reloadRows();
    if (!granted)
        return;
    Telemetry(40006, 2, std::to_string(sellId), 3, info->m_CurrCat);
    Telemetry(40008, 2, std::to_string(sellId), 15, m_Controller ? m_Controller->context : std::string());
    // Stored before the download starts, so a download that fails or is cancelled still leaves the
    // item owned.
    info->updateItemStatus(sellId, kItemStateOwned);
    // Only an item with something to fetch gets the download box; startItemDownload unlocks the
    // others directly.
    if (info->findItem(sellId)->m_bDownlodable)
        MTXStore_StartLoading(kStoreLoadingDownload);
    startItemDownload(sellId);
}

void MTXStoreViewController::showRestoreProgress()
{
    const std::string text = m_Controller ? m_Controller->getString("RestoreNumItems").value_or(std::string()) : std::string();
    const int left = restoreList ? static_cast<int>(restoreList->size()) : 0;
    // Counts the item about to start, so it must run before that item is popped. With 3 restored
    // and 3 left it shows 3 - 3 + 1 = 1 of 3; at the next item 2 are left and it shows 2 of 3.
    showMessage(FormatCounts(text, static_cast<int>(restoreCount) - left + 1, static_cast<int>(restoreCount)), false);
}

void MTXStoreViewController::itemsRestored(const std::vector<Value>& restored)
{
    MTXStoreInfo* info = mtxStoreInfo();
    if (!info || !info->mtxItemsList || !m_Controller)
        return;
    for (const Value& entry : restored) {
        const Value* id = entry.IsDictionary() ? entry.Find("itemSellId") : nullptr;
        const int sellId = id ? IntOf(id) : 0;
        MTXProduct* item = info->findItem(sellId);
        if (!item)
            continue;
        item->m_bGranted = TruthOf(entry.Find("granted"));
        // getItemStatus reads an installed item with a changed catalogue version as owned, so it
        // is queued again. For a granted item without a state it also stores owned on the way.
        if (item->m_bGranted && info->getItemStatus(sellId) != kItemStateInstalled) {
            if (!restoreList)
                restoreList.emplace();
            restoreList->push_back(sellId);
        }
    }
    if (!restoreList || restoreList->empty()) {
        showMessage(m_Controller->getString("RestoreNothing").value_or(std::string()), true);
        return;
    }
    loadMtxProductsList();
    restoreCount = static_cast<unsigned>(restoreList->size());
    // Set before the progress box is shown, which otherwise would be the spinner without a Cancel
    // button.
    m_RestoreDownloading = true;
    showRestoreProgress();
    const int sellId = restoreList->back();
    // Items are taken from the end, so the last one listed is fetched first. Popping before the
    // start means the list holds only what remains when the answer comes; after the last item it
    // is empty but still present, which itemDownloaded tells apart from no restore at all.
    restoreList->pop_back();
    startItemDownload(sellId);
}

// The answer for a single download and for each item of a restore. The result only decides the
// telemetry: a restore goes on to its next item after a failed one too.
void MTXStoreViewController::itemDownloaded(int sellId, bool well)
{
    MTXStoreInfo* info = mtxStoreInfo();
    const MTXProduct* item = info ? info->findItem(sellId) : nullptr;
    if (!item || !m_Controller)
        return;
    if (well && item->m_bFreeItem)
        Telemetry(40005, 2, std::to_string(sellId), 3, info->m_CurrCat);
    reloadRows();
    if (!restoreList) {
        // Set before showMessage, which may leave the closing to didPresentAlertView, and that
        // looks at this flag.
        itemDownloadedFlag = true;
        showMessage(std::nullopt, false);
        return;
    }
    if (!restoreList->empty()) {
        showRestoreProgress();
        const int next = restoreList->back();
        restoreList->pop_back();
        m_Controller->loadingState = kStoreLoadingDownload;
        startItemDownload(next);
        return;
    }
    // The list is present but empty, so the last restored item has just finished; the restore's
    // state is dropped before the closing message is built.
    restoreList.reset();
    m_RestoreDownloading = false;
    showMessage(FormatCounts(m_Controller->getString("RestoreFinished").value_or(std::string()), 1, 0), true);
    reloadRows();
}

void MTXStoreViewController::updateProgress()
{
    MTXStoreController* controller = m_Controller;
    if (!controller || !m_FillBar)
        return;
    const int kind = controller->loadingState;
    // Other loading states show no bar, so there is nothing to move.
    if (kind != kStoreLoadingDownload && !(m_RestoreDownloading && kind == kStoreLoadingRestore))
        return;
    // Clamped so that a percentage out of range can neither give a negative width nor run past the
    // bar. A fill image 200 points wide at 25 percent is drawn 50 wide.
    const int percent = std::clamp(GetPercentDownloaded(dItemSellId), 0, 100);
    const qf::ui::Size fill = m_FillBar->image() ? m_FillBar->image()->size() : m_LoadingBar->frame().size;
    m_FillBar->setFrame(qf::ui::MakeRect(40, 65, fill.width * static_cast<float>(percent) / 100.0f, fill.height));
}

} // namespace zorb
