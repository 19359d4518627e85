// The game network module's start.
#include "gamecenter/GameCenter.h"

#include <atomic>

namespace qf::gamecenter {

namespace {

std::atomic<bool> s_GameCenterInitialized { false };
std::atomic<bool> s_GameCenterSignInNow { false };

} // namespace

void Init(bool signInNow)
{
    s_GameCenterSignInNow = signInNow;
    s_GameCenterInitialized = true;
}

bool IsInitialized()
{
    return s_GameCenterInitialized;
}

bool GetSignInNow()
{
    return s_GameCenterSignInNow;
}

} // namespace qf::gamecenter
