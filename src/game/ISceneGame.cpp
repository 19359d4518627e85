// The game scene's neutral answers that need a symbol.
#include "game/ISceneGame.h"

#include "symbols/ZebSymbol.h"

namespace qf::app {

Symbol ISceneGame::GetHouseID() const
{
    return Symbol("TOWN");
}

} // namespace qf::app
