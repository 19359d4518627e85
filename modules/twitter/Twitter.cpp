// The short-message network module's start.
#include "twitter/Twitter.h"

#include <atomic>

namespace qf::twitter {

namespace {

std::atomic<bool> s_TwitterInitialized { false };

} // namespace

void Init()
{
    s_TwitterInitialized = true;
}

bool IsInitialized()
{
    return s_TwitterInitialized;
}

bool Supported()
{
    return false;
}

bool CanTweet()
{
    return false;
}

} // namespace qf::twitter
