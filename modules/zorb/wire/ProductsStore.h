// The local store with the products archive ("mtxprods") under it: the
// controller's start loads the user info store and the badge counts from the
// archive beside the store's catalogue, and going to the background (or the
// bridge's shut-down) writes them back, so the ids the SDK's servers handed
// out survive a restart.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/core/ZorbStore.h"

namespace zorb {

class ProductsStore : public DefaultZorbStore {
public:
    // The store the bridge installs with the request engine.
    static ProductsStore& Get();
    ProductsStore() = default;

    // The catalogue as the local store reads it, then the archive: its user
    // info replaces the process's, its badges are kept. No archive leaves
    // the user info as it is; a damaged one gives a fresh user info (the
    // damaged file is kept beside for the log).
    void LoadProductsData() override;
    // `SaveProductsData`: the user info, the product list (the archived one
    // while the store has none) and the badges. Nothing before the data was
    // loaded: an empty user info would replace the stored one.
    void SaveProductsData() override;

    const Value& Badges() const { return m_Badges; }

private:
    bool m_Loaded = false;
    Value m_ArchivedProducts = Value::MakeDictionary();
    Value m_Badges = Value::MakeDictionary();
};

} // namespace zorb
