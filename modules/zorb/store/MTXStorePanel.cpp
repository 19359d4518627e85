// The core reaches the more-games panel through the installed store: these
// forward its calls to the panel's flat operations.
#include "zorb/store/MTXStore.h"

#include "zorb/store/MoreGamesPanel.h"

namespace zorb {

// Turns the store's more-games members into calls on the panel's free functions, keeping no state
// here. Each body names its target with a leading ::zorb::, because most of these members share
// their name with the free function; an unqualified call would find the member first and recurse
// or fail to match. Arguments pass through in the same order and the store object itself is not
// read.
void MTXStore::MTXPVQ_StartUp(ISocialInfo*)
{
    ::zorb::MTXPVQ_StartUp();
}

bool MTXStore::MTXPVQ_IsMoreGamesShowing()
{
    return ::zorb::MTXPVQ_IsShowingMoreGames();
}

void MTXStore::MTXPVQ_PauseMoreGames()
{
    ::zorb::MTXPVQ_PauseMoreGames();
}

void MTXStore::MTXPVQ_ResumeMoreGames()
{
    ::zorb::MTXPVQ_ResumeMoreGames();
}

void MTXStore::MTXPVQ_RegisterHandler(MoreGamesHandler handler)
{
    ::zorb::MTXPVQ_RegisterHandler(handler);
}

// The panel's 1 or 0 result is dropped, so a caller learns whether the panel opened by asking
// MTXPVQ_IsMoreGamesShowing afterwards.
void MTXStore::MTXPVQ_EnterMoreGames(int requestId, int hardwareId, int productId, int sellId,
                                     const std::string& languageCode, const std::string& appVersion, int moreGamesId,
                                     const std::string& context)
{
    ::zorb::MTXPVQ_EnterMoreGames(requestId, hardwareId, productId, sellId, languageCode, appVersion, moreGamesId,
                                  context);
}

void MTXStore::MTXPVQ_SendLogin(int moreGamesId)
{
    ::zorb::MTXPVQ_SendLogin(moreGamesId);
}

void MTXStore::MTXPVQ_UpdateIds(int hardwareId, int productId, int sellId, const std::string& appVersion,
                                int moreGamesId)
{
    ::zorb::MTXPVQ_UpdateIds(hardwareId, productId, sellId, appVersion, moreGamesId);
}

void MTXStore::MTXPVQ_EnterBackground()
{
    ::zorb::MTXPVQ_EnterBackground();
}

void MTXStore::MTXPVQ_EnterForeground()
{
    ::zorb::MTXPVQ_EnterForeground();
}

} // namespace zorb
