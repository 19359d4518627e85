// The render framework's shader cache. No shader is compiled in this build,
// so the cache is always empty; shutdown still clears it.
#pragma once

namespace qf {
namespace prism {

class Shader {
public:
    // Releases every compiled shader of the cache; harmless when it is empty.
    static void ClearShaderMap();
    // How many shaders the cache holds.
    static int GetShaderCount();
};

} // namespace prism
} // namespace qf
