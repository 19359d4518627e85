// Makes the people's models from the humanoid sources: a rig of "J_" bones
// with proportions per base model, the meshes of each part variant (each
// piece drawn from its body piece's band of the appearance textures), the key
// poses of the clips and the rules that derive more clips from them. For one
// base model it writes a model recipe, which the model writer turns into the
// scene file and its animation data.
#pragma once

#include "SceneGraphWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zhumanoid {

// The texts of the four source files.
struct Sources {
    std::string m_Rig;
    std::string m_Parts;
    std::string m_Clips;
    std::string m_Aliases;
};

// The file names the sources are read from, and that errors name.
extern const char* const kRigFile;
extern const char* const kPartsFile;
extern const char* const kClipsFile;
extern const char* const kAliasesFile;

class Humanoid {
public:
    // The model recipe of the base model; false with `error` naming the
    // source file, where in it and why when the sources are inconsistent.
    static bool MakeRecipe(const Sources& sources, const std::string& baseModel, std::string& recipe,
                           std::string& error);
    // The scene file and its animation data of the base model; both empty
    // on failure.
    static bool Build(const Sources& sources, const std::string& baseModel, const zm3g::GraphOptions& options,
                      std::vector<uint8_t>& scene, std::vector<uint8_t>& animData, std::string& error);
};

} // namespace zhumanoid
