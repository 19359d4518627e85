// The weak hold on placed objects and people.
#include "worldview/ui/WorldObjectRef.h"

#include "worldview/ui/IWorldspaceScene.h"

namespace qf::app {

template <class T>
WorldObjectRef<T>::WorldObjectRef(const T* object) : m_Object(object)
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const qf::RefCounted* counted = (scene && object) ? scene->AsRefCounted(object) : nullptr;
    // Without a counted object m_Weak stays false, and Get hands back the raw pointer.
    if (counted) {
        m_Weak = true;
        m_Ref.Reset(counted);
    }
}

// The constructor's body is visible only here, so another T needs its own line.
template class WorldObjectRef<MapObject>;
template class WorldObjectRef<ZebObject>;

} // namespace qf::app
