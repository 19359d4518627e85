// A placed object of the world (a person included) as the game's definitions
// and save game reach it: its id and its object type. The live placed object
// (MapObject) implements it; tests use fakes.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class IObjectType;

class IMapObject {
public:
    virtual ~IMapObject() = default;

    // The object's id (a Zeb's id for a person).
    virtual Symbol GetID() const = 0;
    // The object's type; null when it has none.
    virtual const IObjectType* GetObjectType() const = 0;
};

} // namespace qf::app
