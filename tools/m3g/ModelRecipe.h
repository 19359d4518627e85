// Builds a model's scene file from its recipe, a JSON tree of named groups
// with translate, rotate and scale, each holding its children and, where
// given, a box mesh of a size and colour.
#pragma once

#include "SceneGraphWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zm3g {

class ModelRecipe {
public:
    // The scene file of the recipe text; false with `error` naming where in
    // the recipe and why (an unknown key, a value of the wrong kind) when it
    // cannot be built, and then `scene` is left empty.
    static bool Build(const std::string& recipe, const GraphOptions& options, std::vector<uint8_t>& scene,
                      std::string& error);
};

} // namespace zm3g
