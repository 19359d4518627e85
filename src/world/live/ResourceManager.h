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
    static int ApplyUserIDs(::m3g::Object3D* root);
};

} // namespace qf::app
