// The small look-ups the goal keeper's checks and triggers share: whether a
// symbol is set, an object type by id and the Zebcoins of its price.
#pragma once

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "symbols/ZebSymbol.h"

namespace qf::app::goalkeeper {

inline bool IsSet(const Symbol& symbol)
{
    return int(symbol) != 0;
}

// The type of that id; null for the empty symbol, an unknown id or without
// an object factory.
inline const ObjectType* FindObjectType(const Symbol& id)
{
    const ObjectFactory* types = ObjectFactory::GetInstance();
    return types && IsSet(id) ? types->GetObjectType(id) : nullptr;
}

// The Zebcoins of the type's current price.
inline int ZebcoinCost(const ObjectType& type)
{
    return type.m_Price.GetCost(true).m_Zebcoins;
}

} // namespace qf::app::goalkeeper
