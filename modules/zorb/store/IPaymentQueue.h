// The App Store as the SDK store sees it: products requests answered with
// each known product's price data (and the identifiers it does not know).
// Every answer comes on the main thread, never within the call that asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zorb {

// One product the App Store lists.
struct PaymentProduct {
    std::string identifier;
    double price = 0;
    std::string localizedTitle;
    std::string localizedDescription;
    // The price locale's currency code and symbol.
    std::string currencyCode;
    std::string currencySymbol;
    // The price in the price locale's currency format.
    std::string formattedPrice;
};

class IPaymentQueue {
public:
    virtual ~IPaymentQueue() = default;
    using ProductsAnswer =
        std::function<void(const std::vector<PaymentProduct>& products, const std::vector<std::string>& invalid)>;
    // Asks for the listed identifiers; `answer` runs once, later, on the
    // main thread (or never, when the App Store holds the request).
    virtual void RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer) = 0;
};

// The installed App Store; null restores the local one.
IPaymentQueue& PaymentQueue();
void SetPaymentQueue(IPaymentQueue* queue);

} // namespace zorb
