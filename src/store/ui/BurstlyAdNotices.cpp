// The installed notices around full-screen ads, read on the game thread.
#include "store/ui/BurstlyAdNotices.h"

#include <atomic>

namespace qf::app {

namespace {
// Three process-wide callbacks live in separate atomics, all starting null. Install writes them
// and the getters read them one at a time, so a reader that comes before Install gets null.
std::atomic<BurstlyAdNotices::Callback> s_ShowLoading { nullptr };
std::atomic<BurstlyAdNotices::Callback> s_FullScreenShown { nullptr };
std::atomic<BurstlyAdNotices::Callback> s_FullScreenHidden { nullptr };
} // namespace

void BurstlyAdNotices::Install(Callback showLoading, Callback fullScreenShown, Callback fullScreenHidden)
{
    // Each store is atomic by itself, not the three as one set. A repeated call replaces all of
    // them.
    s_ShowLoading = showLoading;
    s_FullScreenShown = fullScreenShown;
    s_FullScreenHidden = fullScreenHidden;
}

BurstlyAdNotices::Callback BurstlyAdNotices::GetShowLoading()
{
    return s_ShowLoading.load();
}

BurstlyAdNotices::Callback BurstlyAdNotices::GetFullScreenShown()
{
    return s_FullScreenShown.load();
}

BurstlyAdNotices::Callback BurstlyAdNotices::GetFullScreenHidden()
{
    return s_FullScreenHidden.load();
}

} // namespace qf::app
