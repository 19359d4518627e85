// Any bytes as the product service's answer to the store's states (the
// catalogue, the purchased, revoked and recorded lists, the pack address,
// the restore record, the categories and the badge count), through the
// engine's answer handling into the SDK store: the first byte picks the
// state and whether a catalogue is there before, the rest is the body.
// Handling never crashes, every product it keeps has the sell id it is kept
// under, and the lists it sends hold catalogue products only.
#include "zorb/store/MTXStore.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/wire/ResponseHandling.h"

#include "qf/MainThreadQueue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The App Store never answers here: its answers are the other target's.
class SilentPaymentQueue : public zorb::IPaymentQueue {
public:
    void AddObserver(zorb::IPaymentObserver*) override {}
    void RemoveObserver(zorb::IPaymentObserver*) override {}
    void AddPayment(const std::string&) override {}
    void FinishTransaction(const std::string&) override {}
    void RestoreCompletedTransactions() override {}
    void RequestProducts(const std::vector<std::string>&, ProductsAnswer) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qf::MainThreadQueue::Get().SetMainThread();
        zorb::SetZorbStore(&zorb::MTXStore::Get());
        static SilentPaymentQueue queue;
        zorb::SetPaymentQueue(&queue);
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    static const int kStates[] = {zorb::MTX_STATE_GETITEMS,      zorb::MTX_STATE_PURCHASEDLIST,
                                  zorb::MTX_STATE_DOWNLOADITEM_GETURL, zorb::MTX_STATE_GETREVOKEDLIST,
                                  zorb::MTX_STATE_RESTOREITEMS,  zorb::MTX_STATE_GETCATS,
                                  zorb::MTX_STATE_GETSELLIDS,    zorb::MTX_STATE_RECORDPURCHASE};
    const int state = kStates[data[0] % (sizeof kStates / sizeof kStates[0])];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    zorb::ResetMTXCatalogue();
    if (data[0] & 0x80) {
        zorb::CheckMTXProductsList();
        zorb::MTXProduct known;
        known.m_iSellId = 7;
        known.m_BinPackURL = "http://127.0.0.1/7.zip";
        known.m_BinPack = {1, 2};
        (*zorb::mtxCatalogue().mtxProdsList)["7"] = known;
        zorb::mtxCatalogue().prodSellIds = {"7", "8"};
    }
    zorb::mtxCatalogue().m_iItemsReturnState = (data[0] >> 4) & 3;
    zorb::mtxCatalogue().categoryName = (data[0] & 0x40) ? "1" : "";
    zorb::CoreController& controller = zorb::CoreController::Get();
    controller.iTotalRestoredItems = 1;
    controller.iReturnState = (data[0] & 0x08) ? zorb::MTX_STATE_GETITEMS : 0;
    zorb::NetworkHandler_CallBack(state, body, body.size(), 7, 0x10000, 1, "pack");
    zorb::MTXStore::Get().FilterAndSendItems(9);
    if (std::map<std::string, zorb::MTXProduct>* list = zorb::MTXStore::Get().mtxProdsList())
        for (const auto& [sellId, product] : *list)
            if (sellId != std::to_string(product.m_iSellId))
                __builtin_trap();
    for (const zorb::MTXProduct& product : zorb::MTXStore::Get().ResultProdsList())
        if (!zorb::MTXStore::Get().mtxProdsList() ||
            !zorb::MTXStore::Get().mtxProdsList()->count(std::to_string(product.m_iSellId)))
            __builtin_trap();
    if (zorb::ChainedRequestManager::HasInstance())
        zorb::ChainedRequestManager::destroyInstance();
    controller.requestsQ.clear();
    controller.responseQ.clear();
    controller.iReturnState = 0;
    controller.bResponseInPending = false;
    zorb::RestoredItemsList() = zorb::Value::MakeArray();
    return 0;
}
