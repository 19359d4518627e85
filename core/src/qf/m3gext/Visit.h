// Hands every object of class T met in a scene tree (nodes, the submeshes
// of meshes and the skeletons of skinned meshes) to a function until it
// returns true. Uses run-time type checks, so it serves model set-up, not
// the frame loop.
#pragma once

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"

#include <functional>

namespace qf::m3g {

// True as soon as `function` returned true for an object met: `object`
// itself, then for a group each child in order, depth first, and for a mesh
// each submesh in order and then a skinned mesh's skeleton. A null object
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
    if (::m3g::Mesh* mesh = dynamic_cast<::m3g::Mesh*>(object)) {
        const int count = mesh->GetSubmeshCount();
        for (int i = 0; i < count; ++i) {
            if (Visit<T>(mesh->GetSubmesh(i), function))
                return true;
        }
        if (::m3g::SkinnedMesh* skinned = dynamic_cast<::m3g::SkinnedMesh*>(mesh))
            return Visit<T>(skinned->GetSkeleton(), function);
    }
    return false;
}

} // namespace qf::m3g
