// The currency facade and its observer. The observer is called on the
// thread that asked the network; the callback is read under a lock since
// the game may replace it meanwhile.
#include "burstly/IBurstlyCurrency.h"

#include "burstly/BurstlyQueues.h"
#include "burstly/LocalAdNetwork.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"

#include <memory>
#include <mutex>

namespace qf::burstly {

// The network's delegate: each report goes to the game thread.
class BurstlyCurrencyUpdate final : public LocalAdNetwork::ICurrencyDelegate {
public:
    void SetBalanceChangedCallback(IBurstlyCurrency::BalanceChangedCallback callback)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_BalanceChangedCallback = callback;
    }

    void OnBalanceUpdated(int balance) override
    {
        IBurstlyCurrency::BalanceChangedCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            callback = m_BalanceChangedCallback;
        }
        if (callback)
            GetGameThreadQueue().RunAsync([callback, balance] { callback(balance); });
    }

private:
    std::mutex m_Lock;
    IBurstlyCurrency::BalanceChangedCallback m_BalanceChangedCallback = nullptr;
};

namespace {
std::mutex s_BridgeLock;
std::unique_ptr<BurstlyCurrencyUpdate> s_BurstlyCurrencyBridge;

void ReleaseBridgeLocked()
{
    if (s_BurstlyCurrencyBridge) {
        LocalAdNetwork::Get().SetCurrencyDelegate(nullptr);
        s_BurstlyCurrencyBridge.reset();
    }
}
} // namespace

void IBurstlyCurrency::Init()
{
    Platform* platform = Platform::GetPlatform();
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnBlock);
    if (platform)
        LocalAdNetwork::Get().SetPublisherID(
            StringToCString(platform->GetApplicationPropertyString(StringFromCString("BurstlyPublisherID"))).c_str());
    // Set by `./zebtown run`: the dev services keep what the player earns.
    if (platform)
        LocalAdNetwork::Get().SetBalanceURL(
            StringToCString(platform->GetApplicationPropertyString(StringFromCString("BurstlyBalanceURL"))).c_str());
    {
        std::lock_guard<std::mutex> guard(s_BridgeLock);
        ReleaseBridgeLocked();
        s_BurstlyCurrencyBridge = std::make_unique<BurstlyCurrencyUpdate>();
        LocalAdNetwork::Get().SetCurrencyDelegate(s_BurstlyCurrencyBridge.get());
    }
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnUnblock);
}

void IBurstlyCurrency::SetBalanceChangedCallback(BalanceChangedCallback callback)
{
    std::lock_guard<std::mutex> guard(s_BridgeLock);
    if (s_BurstlyCurrencyBridge)
        s_BurstlyCurrencyBridge->SetBalanceChangedCallback(callback);
}

void IBurstlyCurrency::UpdateBalance()
{
    GetGameThreadQueue().RunAsync(&IBurstlyCurrency::UpdateBalanceInternal);
}

void IBurstlyCurrency::UpdateBalanceInternal()
{
    // The network calls the observer back on this thread; the bridge lock
    // is not held then, so a shutdown meanwhile waits only for its own turn.
    LocalAdNetwork::Get().CheckForBalanceUpdate();
}

int IBurstlyCurrency::GetCurrentBalance()
{
    return LocalAdNetwork::Get().GetCurrentBalance();
}

void IBurstlyCurrency::DecreaseBalance(int amount)
{
    LocalAdNetwork::Get().DecreaseBalance(amount);
}

void IBurstlyCurrency::Shutdown()
{
    std::lock_guard<std::mutex> guard(s_BridgeLock);
    ReleaseBridgeLocked();
}

bool IBurstlyCurrency::IsInitialised()
{
    std::lock_guard<std::mutex> guard(s_BridgeLock);
    return s_BurstlyCurrencyBridge != nullptr;
}

} // namespace qf::burstly
