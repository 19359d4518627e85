// The currency store widget's showing flag.
#include "store/CurrencyStoreShowing.h"

namespace qf::app {

namespace {

bool s_CurrencyStoreShowing = false;

} // namespace

bool IsCurrencyStoreShowing()
{
    return s_CurrencyStoreShowing;
}

void SetCurrencyStoreShowing(bool showing)
{
    s_CurrencyStoreShowing = showing;
}

} // namespace qf::app
