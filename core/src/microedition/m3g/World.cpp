// Class identity of the scene's root group.
#include "microedition/m3g/World.h"

#include <new>

namespace m3g {

World::World() = default;

World::~World() = default;

Object3D* World::NewInstance() const
{
    return new (std::nothrow) World();
}

int World::GetM3GUniqueClassID() const
{
    return 22;
}

int World::GetM3GCastID() const
{
    return s_M3GCastID;
}

int World::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

} // namespace m3g
