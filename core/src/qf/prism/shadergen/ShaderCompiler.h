// The object into which the nodes of one shader graph write one GLSL program:
// the vertex layout and skinning mode it is built for, the names of
// temporaries, varyings and attributes, and the program's statements.
#pragma once

#include "qf/String.h"
#include "qf/prism/Enumerations.h"
#include "qf/prism/shadergen/Node.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qf::prism {
class VertexDeclaration;
}

namespace qf::prism::shadergen {

class AttributeNode;

class ShaderCompiler {
public:
    // Skinning bits of m_SkinningFlags.
    static constexpr uint32_t kSkinOneBone = 1;
    static constexpr uint32_t kSkinFourBones = 2;

    static int ShaderTypeToSize(int type);
    static bool ShaderTypeNumeric(int type);
    static const char* ShaderTypeToString(int type);
    static const char* ShaderPrecisionToString(int precision, int type);

    void AddShaderPart(const CString& part);
    // The same, taking over a part built for it (the long ones are copied once less).
    void AddShaderPart(CString&& part);
    bool HasTemporaryName(const Node* node) const;
    void SetTemporaryName(const Node* node, const CString& name);
    const CString& GetTemporaryName(const Node* node);
    CString GetTemporaryName();
    const CString& GetVaryingName(const Node* node);
    static CString GetAttributeName(VertexStreamUsage::Type usage, int index);
    static CString GetAttributeName(const AttributeNode& node);
    // The packed stream's uniforms are named by the attribute and these.
    static constexpr const char* kScaleSuffix = "Scale";
    static constexpr const char* kBiasSuffix = "Bias";
    static void GetScaleBiasUniformsName(VertexStreamUsage::Type usage, int index, CString& scale, CString& bias);

    // A graph the nodes cannot write ends the compile: the first message is
    // kept and the driver makes no program.
    void Fail(const CString& message);
    bool HasFailed() const { return !m_Error.empty(); }
    const CString& GetError() const { return m_Error; }
    // The input expression at `index`; a missing one fails the compile.
    const char* Input(InputList inputs, size_t index, const char* what);

    const VertexDeclaration* m_VertexDeclaration = nullptr;
    uint32_t m_SkinningFlags = 0;
    std::unordered_set<const Node*> m_VaryingAttributes;
    std::unordered_map<const Node*, CString> m_VaryingNames;
    std::unordered_map<const Node*, CString> m_TemporaryNames;
    int32_t m_TemporaryCount = 0;
    std::vector<CString> m_ShaderParts;

private:
    CString m_Error;
};

} // namespace qf::prism::shadergen
