// Any bytes as an SDK answer to the store, ticker and message requests,
// handed to their handlers as the dispatcher would: each future ends once,
// a pack that is no zip or holds a broken PNG gives empty images, never a
// crash. The first byte picks the handler, the next two the length of the
// JSON answer that follows; the rest is a pack given to every product.
#include "zorb/StoreFutures.h"
#include "zorb/Tickers.h"

#include "zorb/core/Value.h"
#include "zorb/core/ValueJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Every product of a catalogue answer gets the pack.
void GivePack(zorb::Value& answer, const uint8_t* pack, size_t size)
{
    if (!answer.IsArray() || size == 0)
        return;
    for (size_t i = 0; i < answer.Size(); ++i)
        if (zorb::Value* product = answer.At(i); product && product->IsDictionary())
            product->Set("m_BinPack", zorb::Value::MakeData(zorb::Value::Bytes(pack, pack + size)));
}

template <class T>
void Answer(void (*handler)(int, int, qf::FutureBase*, void*), zorb::Value* data)
{
    qf::Ref<T> future(new T);
    handler(0, 1, future.get(), data);
    if (future->GetState() == qf::FutureStatePending)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t kind = data[0];
    const size_t length = std::min<size_t>(size - 3, size_t(data[1]) | (size_t(data[2]) << 8));
    zorb::Value answer;
    const bool parsed = zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data + 3), length), answer);
    zorb::Value* given = parsed ? &answer : nullptr;
    GivePack(answer, data + 3 + length, size - 3 - length);
    switch (kind % 9) {
    case 0:
        Answer<qf::zorb::GetStoreItemsFuture>(&qf::zorb::OnEvent_GetAvailableItemsDone, given);
        break;
    case 1:
        Answer<qf::zorb::PurchaseStoreItemFuture>(&qf::zorb::OnEvent_PurchaseItemDone, given);
        break;
    case 2:
        Answer<qf::zorb::RestoreStoreItemsFuture>(&qf::zorb::OnEvent_RestoreItemsDone, given);
        break;
    case 3:
        Answer<qf::zorb::GetStoreItemsFuture>(&qf::zorb::OnEvent_GetItemsError, given);
        break;
    case 4:
        Answer<qf::zorb::PurchaseStoreItemFuture>(&qf::zorb::OnEvent_PurchaseItemError, given);
        break;
    case 5:
        Answer<qf::zorb::RestoreStoreItemsFuture>(&qf::zorb::OnEvent_RestoreItemsError, given);
        break;
    case 6:
        Answer<qf::zorb::GetTickersFuture>(&qf::zorb::OnEvent_GetTickersDone, given);
        break;
    case 7:
        Answer<qf::zorb::ShowMessageFuture>(&qf::zorb::OnEvent_GetMessageDone, given);
        break;
    default:
        qf::zorb::ErrorCodeFromUserData(given);
        break;
    }
    return 0;
}
