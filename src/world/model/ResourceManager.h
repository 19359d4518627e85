// The model resource loader: scene files, images and textures from the
// published data through the application's object cache, and the pass that
// gives every loaded object the user id its name stands for.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "qf/m3g/ObjectCache.h"

namespace m3g {
class Image2D;
class Node;
class Object3D;
class Texture2D;
} // namespace m3g

namespace qf::app {

class ResourceManager {
public:
    virtual ~ResourceManager() = default;

    // The roots of the scene file "/published/" + name, shared with every
    // other caller through the application's object cache; empty when the
    // file cannot be read or no application (or cache) is registered.
    static qf::m3g::Object3DVector LoadM3GFile(const CString& name);
    // The file's first root when it is an image, else null.
    static midp::ReferenceCountedPointer<::m3g::Image2D> LoadM3GImage2D(const CString& name);
    // A new texture over the first root of "/published/textures/" + name;
    // without an image when that root is not one; null for an empty file.
    static midp::ReferenceCountedPointer<::m3g::Texture2D> LoadM3GTexture2D(const CString& name);
    // The file's first root as a node, numbered by ApplyUserIDs; the cache's
    // shared instance, which a caller that changes it duplicates first.
    static midp::ReferenceCountedPointer<::m3g::Node> LoadM3GNode(const CString& name);

    // Gives every object of the tree whose user id is 0 the value of the
    // symbol its name makes (unnamed objects keep 0); an object that already
    // has an id is left alone with everything below it. Meshes number their
    // submeshes and appearances and turn lighting on for opaque ones; a
    // group's child named USERID_CAMERA_ALIGNED gets a camera-aligned group
    // between it and the group.
    static void ApplyUserIDs(::m3g::Object3D* object);
    // Puts a camera-aligned group above `object` when its user id asks for
    // one and its parent is a group that is not one already; whether it did.
    static bool InterposeCameraAlignedGroup(::m3g::Object3D* object);
};

} // namespace qf::app
