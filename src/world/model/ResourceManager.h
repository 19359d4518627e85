// The model resource loader: readies loaded scene trees for the game, giving
// each node the user id its name stands for.
#pragma once

namespace m3g {
class Object3D;
}

namespace qf::app {

class ResourceManager {
public:
    // Walks the tree from `root` (null does nothing) and sets the user id of
    // every object whose name is one of the game's predefined symbols to that
    // symbol's value; other objects keep theirs. Returns how many were set.
    // Below the root, every node whose user id is USERID_CAMERA_ALIGNED then
    // gets a camera-aligned group between it and its parent group, so that
    // it turns to face the camera.
    static int ApplyUserIDs(::m3g::Object3D* root);
    // Puts a camera-aligned group above `object` when its user id asks for
    // one and its parent is a group that is not one already; whether it did.
    static bool InterposeCameraAlignedGroup(::m3g::Object3D* object);
};

} // namespace qf::app
