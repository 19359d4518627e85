// The installed accessor of the world's mesh compactor.
#include "house/IMeshCompactor.h"

#include <utility>

namespace qf::app {
namespace {

MeshCompactorAccessor& Accessor()
{
    static MeshCompactorAccessor s_Accessor;
    return s_Accessor;
}

} // namespace

IMeshCompactor* GetMeshCompactor()
{
    const MeshCompactorAccessor& accessor = Accessor();
    return accessor ? accessor() : nullptr;
}

void SetMeshCompactorAccessor(MeshCompactorAccessor accessor)
{
    Accessor() = std::move(accessor);
}

} // namespace qf::app
