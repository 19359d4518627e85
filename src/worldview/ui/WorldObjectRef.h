// A weak hold on a placed object or person for the icon layer and its
// widgets: it reads null once the object is gone, so an icon never reaches an
// object that a scene end or a removal destroyed. The object is reached
// through the installed scene; without one it is held plainly.
#pragma once

#include "qf/RefCounted.h"

namespace qf::app {

class MapObject;
class ZebObject;

template <class T>
class WorldObjectRef {
public:
    WorldObjectRef() = default;
    explicit WorldObjectRef(const T* object);

    // The object; null once it is gone (or when none was held).
    const T* Get() const
    {
        if (m_Object == nullptr)
            return nullptr;
        if (m_Weak && m_Ref.Get() == nullptr)
            return nullptr;
        return m_Object;
    }
    // The pointer it was made with, whether or not the object lives (a key,
    // never to be followed).
    const T* GetKey() const { return m_Object; }
    bool IsGone() const { return m_Object != nullptr && Get() == nullptr; }

private:
    const T* m_Object = nullptr;
    bool m_Weak = false;
    qf::WeakRef<const qf::RefCounted> m_Ref;
};

extern template class WorldObjectRef<MapObject>;
extern template class WorldObjectRef<ZebObject>;

} // namespace qf::app
