// The render framework's shader cache. No shader is compiled in this build,
// so the cache is always empty; shutdown still clears it. A shader lists the
// uniforms of its materials' parameter blocks.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstddef>

namespace qf {
namespace prism {

class Shader : public RefCounted {
public:
    // What a uniform's slot in a material's parameter block holds.
    enum UniformType : int {
        UNIFORM_FLOAT4 = 0,
        // A counted texture data reference.
        UNIFORM_TEXTURE = 1,
    };

    struct Uniform {
        CString m_Name;
        UniformType m_Type;
        // Byte offset of the value in a material's parameter block.
        size_t m_Offset;
    };

    // The uniform names of the texture units, in unit order.
    static const char* const s_Textures[4];

    // Releases every compiled shader of the cache; harmless when it is empty.
    static void ClearShaderMap();
    // How many shaders the cache holds.
    static int GetShaderCount();

    // Appends a uniform after the last one; returns its index.
    int AddUniform(const CString& name, UniformType type);
    // The index of the uniform of that name, -1 when there is none.
    int FindUniform(const CString& name) const;
    int GetUniformCount() const { return static_cast<int>(m_Uniforms.size()); }
    // `index` must be below the uniform count.
    const Uniform& GetUniform(int index) const { return m_Uniforms[static_cast<size_t>(index)]; }
    // The bytes a material's parameter block needs for these uniforms.
    size_t GetParameterBlockSize() const { return m_ParameterBlockSize; }

private:
    vnstl::vector<Uniform> m_Uniforms;
    size_t m_ParameterBlockSize = 0;
};

} // namespace prism
} // namespace qf
