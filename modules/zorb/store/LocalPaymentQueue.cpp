#include "zorb/store/LocalPaymentQueue.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Value.h"
#include "zorb/core/ValueJson.h"

#include "qf/IInputStream.h"
#include "qf/MainThreadQueue.h"
#include "qf/VFS.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

namespace zorb {

namespace {

std::atomic<IPaymentQueue*> s_Queue {nullptr};

// A catalogue beyond this is not a small local configuration.
constexpr size_t kLargestProductsFile = size_t(8) << 20;
constexpr const char* kDefaultPrefix = "com.zebtown.store";

std::optional<std::string> ReadFile(const std::string& path)
{
    qf::VFS* vfs = qf::VFS::GetVFS();
    if (!vfs)
        return std::nullopt;
    std::unique_ptr<qf::IInputStream> stream = vfs->OpenInputStream(qf::CString(path.c_str()));
    if (!stream)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const int read = stream->Read(buffer, int(sizeof(buffer)));
        if (read <= 0)
            break;
        bytes.append(buffer, size_t(read));
        if (bytes.size() > kLargestProductsFile)
            return std::nullopt;
    }
    return bytes;
}

} // namespace

IPaymentQueue& PaymentQueue()
{
    IPaymentQueue* queue = s_Queue.load();
    return queue ? *queue : LocalPaymentQueue::Get();
}

void SetPaymentQueue(IPaymentQueue* queue)
{
    s_Queue = queue;
}

std::string ProductIdentifierOf(int sellId)
{
    std::string prefix = ApplicationProperty("StoreProductPrefix");
    if (prefix.empty())
        prefix = kDefaultPrefix;
    return prefix + "." + std::to_string(sellId);
}

LocalPaymentQueue& LocalPaymentQueue::Get()
{
    static LocalPaymentQueue* queue = new LocalPaymentQueue;
    return *queue;
}

void LocalPaymentQueue::SetFolder(std::string folder)
{
    m_Folder = std::move(folder);
    m_Read = false;
    m_Products.clear();
}

const std::map<std::string, PaymentProduct>& LocalPaymentQueue::Products()
{
    if (m_Read)
        return m_Products;
    m_Read = true;
    const std::optional<std::string> text = ReadFile(m_Folder + "/products.json");
    Value root;
    const Value* list = nullptr;
    if (text && ParseJson(*text, root))
        list = root.Find("products");
    if (!list || !list->IsArray()) {
        PRINT_LOG("The local App Store lists no products: no catalogue at " + m_Folder);
        return m_Products;
    }
    for (const Value& entry : list->Elements()) {
        const int sellId = IntOf(entry.Find("sellId"));
        if (sellId <= 0)
            continue;
        PaymentProduct product;
        product.identifier = ProductIdentifierOf(sellId);
        if (const Value* price = entry.Find("price"); price && price->IsNumber() && std::isfinite(price->AsNumber()))
            product.price = price->AsNumber();
        product.localizedTitle = entry.TextOf("title");
        product.localizedDescription = entry.TextOf("description");
        product.currencyCode = entry.TextOf("localCurrency");
        product.currencySymbol = entry.TextOf("currencySymbol");
        product.formattedPrice = entry.TextOf("localizedPrice");
        m_Products.emplace(product.identifier, std::move(product));
    }
    return m_Products;
}

void LocalPaymentQueue::RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer)
{
    std::vector<PaymentProduct> found;
    std::vector<std::string> invalid;
    const std::map<std::string, PaymentProduct>& products = Products();
    for (const std::string& identifier : identifiers) {
        const auto product = products.find(identifier);
        if (product != products.end())
            found.push_back(product->second);
        else
            invalid.push_back(identifier);
    }
    qf::MainThreadQueue::Get().AddTimer(0, false, [answer = std::move(answer), found = std::move(found),
                                                   invalid = std::move(invalid)] { answer(found, invalid); });
}

} // namespace zorb
