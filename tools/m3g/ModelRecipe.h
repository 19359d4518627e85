// Builds a model's scene file from its recipe, a JSON tree of named groups
// with translate, rotate and scale, each holding its children and, where
// given, a box, cylinder or quad mesh of a size and colour or texture with
// its blending and layer ("primitives" lists several, each with its "kind"
// and its centre "at"; "uv" the part of the texture its coordinates span);
// a skeleton of "J_" joints under a group "joints",
// each joint's primitives skinned to it in one skinned mesh (a "blend" lets
// vertices near up to three other joints follow them too, four weighted bones
// a vertex; primitives naming the same "submesh" share one, named so; other
// children of a joint are nodes it carries); "shortPositions" stores 16-bit
// positions; "texCoords" gives every mesh texture coordinates, textured in
// the recipe or not; with clips (an "as" clip names an earlier one again), the clips'
// keys as named animations of the root and, from the same clip list, the
// animation data file that goes beside the scene file.
#pragma once

#include "SceneGraphWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zm3g {

class ModelRecipe {
public:
    // The scene file of the recipe text and, when it has clips, its
    // animation data file (else `animData` is empty); false with `error`
    // naming where in the recipe and why (an unknown key, a value of the
    // wrong kind, a clip naming a missing node, fps not above 0, another
    // interpolation) when it cannot be built, and then both are left empty.
    static bool Build(const std::string& recipe, const GraphOptions& options, std::vector<uint8_t>& scene,
                      std::vector<uint8_t>& animData, std::string& error);
};

} // namespace zm3g
