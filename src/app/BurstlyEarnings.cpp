// Paying the ad currency on the game thread.
#include "app/BurstlyEarnings.h"

#include "game/IAppEngine.h"
#include "burstly/IBurstlyCurrency.h"
#include "savegame/SaveGame.h"

#include <memory>

namespace qf::app {

void DistributeBurstlyEarnings(int /*balance*/)
{
    const int balance = burstly::IBurstlyCurrency::GetCurrentBalance();
    if (balance < 1)
        return;
    const std::shared_ptr<SaveGame> saveGame = SaveGame::GetCurrent();
    IAppEngine* engine = IAppEngine::GetCanvas();
    if (!saveGame || !engine || !engine->CanSaveNow())
        return;
    saveGame->AdjustLifestylePoints(balance, L"Burstly Rewards");
    // A failed write stays pending and is tried again; the points are in
    // the game now, so the network's copy goes either way.
    engine->DoSave();
    burstly::IBurstlyCurrency::DecreaseBalance(balance);
}

} // namespace qf::app
