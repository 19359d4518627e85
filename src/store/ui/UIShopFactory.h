// The shop screens' factory: made once at start-up from the shop interface
// data file, it builds the shop browser for a shop definition and shows it.
// Until the shops are written it records the shops it was asked for.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

class UIShopFactory {
public:
    // Becomes the process's factory (the latest one made).
    explicit UIShopFactory(const CString& path);
    // Stops being it (when it still is).
    ~UIShopFactory();
    UIShopFactory(const UIShopFactory&) = delete;
    UIShopFactory& operator=(const UIShopFactory&) = delete;

    // The factory that exists, or null.
    static UIShopFactory* GetInstance();

    // Builds and shows the shop browser of `shopId`.
    void CreateShopLayer(const Symbol& shopId);

    const CString& GetPath() const { return m_Path; }
    // The shops asked for, oldest first.
    const std::vector<Symbol>& GetShopsCreated() const { return m_ShopsCreated; }

private:
    const CString m_Path;
    std::vector<Symbol> m_ShopsCreated;
};

} // namespace qf::app
