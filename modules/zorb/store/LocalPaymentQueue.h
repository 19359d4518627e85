// The App Store of this platform: a local one configured by the store's
// "products.json" (published with the game), whose products carry their
// prices, currency and localized texts. Main thread only.
#pragma once

#include "zorb/store/IPaymentQueue.h"

#include <map>
#include <string>

namespace zorb {

class LocalPaymentQueue : public IPaymentQueue {
public:
    // The folder of "products.json", as a path of the engine's file
    // namespace.
    static constexpr const char* kDefaultFolder = "/published/server/store";

    static LocalPaymentQueue& Get();

    void RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer) override;

    void SetFolder(std::string folder);

private:
    // Reads the file when it has not been read since the folder was set; a
    // missing or damaged file lists no products (logged).
    const std::map<std::string, PaymentProduct>& Products();

    std::string m_Folder = kDefaultFolder;
    bool m_Read = false;
    std::map<std::string, PaymentProduct> m_Products;
};

// The product identifier of a sell id: the configured prefix
// ("StoreProductPrefix", "com.zebtown.store" unless set), a point, the id.
std::string ProductIdentifierOf(int sellId);

} // namespace zorb
