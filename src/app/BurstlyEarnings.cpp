// Paying the ad currency on the game thread.
#include "app/BurstlyEarnings.h"

#include "savegame/SaveGame.h"
#include "app/AppEngine.h"
#include "qf/FutureQueue.h"
#include "store/IBurstlyCurrency.h"

#include <atomic>
#include <memory>

namespace qf::app {

namespace {
std::atomic<FutureQueue*> s_BurstlyEarningsQueue { nullptr };
}

void DistributeBurstlyEarnings(int /*balance*/)
{
    // The argument is not trusted: the payment reads the service's balance
    // when it runs, so reports that pile up pay once.
    if (FutureQueue* queue = s_BurstlyEarningsQueue.load())
        queue->RunAsync(&PayBurstlyEarnings);
}

void SetBurstlyEarningsQueue(FutureQueue* queue)
{
    s_BurstlyEarningsQueue.store(queue);
}

void PayBurstlyEarnings()
{
    const int balance = burstly::IBurstlyCurrency::GetCurrentBalance();
    if (balance < 1)
        return;
    const std::shared_ptr<SaveGame> saveGame = SaveGame::GetCurrent();
    if (!saveGame)
        return;
    saveGame->AdjustLifestylePoints(balance, L"Burstly Rewards");
    burstly::IBurstlyCurrency::DecreaseBalance(balance);
    if (AppEngine* engine = AppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

} // namespace qf::app
