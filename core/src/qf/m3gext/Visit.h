// Hands every object of class T met in a scene tree to a function until it
// returns true. Uses run-time type checks, so it serves model set-up, not
// the frame loop.
#pragma once

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Object3D.h"

#include <functional>

namespace qf::m3g {

// True as soon as `function` returned true for an object met: `object`
// itself, then for a group each child in order, depth first. A null object
// gives false without calling the function.
template <class T>
bool Visit(::m3g::Object3D* object, const std::function<bool(T*)>& function)
{
    if (!object)
        return false;
    if (T* typed = dynamic_cast<T*>(object)) {
        if (function(typed))
            return true;
    }
    if (::m3g::Group* group = dynamic_cast<::m3g::Group*>(object)) {
        const int count = group->GetChildCount();
        for (int i = 0; i < count; ++i) {
            if (Visit<T>(group->GetChild(i), function))
                return true;
        }
        return false;
    }
    // Not yet: a mesh also hands over its submeshes, and a skinned mesh its
    // skeleton's objects; the scene graph has no meshes so far.
    return false;
}

} // namespace qf::m3g
