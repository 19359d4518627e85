// The currency amounts and the store's switches.
#include "store/CurrencyValue.h"

#include <atomic>

namespace qf::app {

const CurrencyValue CurrencyValue::Free {};

namespace {
std::atomic<bool> s_Currency3Allowed { true };
} // namespace

bool IsCurrency3Allowed()
{
    return s_Currency3Allowed.load();
}

void SetCurrency3Allowed(bool allowed)
{
    s_Currency3Allowed.store(allowed);
}

} // namespace qf::app
