// The registration of the game's object factory.
#include "definitions/IObjectFactory.h"

namespace qf::app {

namespace {
IObjectFactory* s_RegisteredObjectFactory = nullptr;
} // namespace

IObjectFactory* GetRegisteredObjectFactory()
{
    return s_RegisteredObjectFactory;
}

void RegisterObjectFactory(IObjectFactory* factory)
{
    s_RegisteredObjectFactory = factory;
}

void DeregisterObjectFactory(IObjectFactory* factory)
{
    if (s_RegisteredObjectFactory == factory)
        s_RegisteredObjectFactory = nullptr;
}

} // namespace qf::app
