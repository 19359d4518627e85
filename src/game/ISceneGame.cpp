// The game scene's neutral answers that need a symbol.
#include "game/ISceneGame.h"

#include "symbols/ZebSymbol.h"

namespace qf::app {

ZebObject* ISceneGame::AddCat(Symbol home, const Symbol& catType)
{
    (void)home;
    (void)catType;
    return nullptr;
}

ZebObject* ISceneGame::AddDog(Symbol home, const Symbol& dogType)
{
    (void)home;
    (void)dogType;
    return nullptr;
}

Symbol ISceneGame::GetHouseID() const
{
    return Symbol("TOWN");
}

} // namespace qf::app
