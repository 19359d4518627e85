// The object factory as the layers below the game's definitions reach it: a
// look-up of object types by identifier, registered by the definitions'
// ObjectFactory while it lives.
#pragma once

#include "definitions/IObjectType.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class IObjectFactory {
public:
    // The object type whose identifier is `type`, or null.
    virtual const IObjectType* GetObjectType(const Symbol& type) const = 0;

protected:
    ~IObjectFactory() = default;
};

// The registered object factory; null until one registers.
IObjectFactory* GetRegisteredObjectFactory();
// Registers `factory` (null withdraws the registration).
void RegisterObjectFactory(IObjectFactory* factory);
// Withdraws the registration only when `factory` is the registered one.
void DeregisterObjectFactory(IObjectFactory* factory);

} // namespace qf::app
