// The installed SDK store, or the empty one.
#include "zorb/core/ZorbStore.h"

namespace zorb {

namespace {
IZorbStore* s_Store = nullptr;
} // namespace

IZorbStore& ZorbStore()
{
    static DefaultZorbStore s_Default;
    return s_Store ? *s_Store : s_Default;
}

void SetZorbStore(IZorbStore* store)
{
    s_Store = store;
}

} // namespace zorb
