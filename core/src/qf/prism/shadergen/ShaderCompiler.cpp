// Naming and statement collection for one GLSL program, and the GLSL words
// and uniform sizes of the framework's shader types.
#include "qf/prism/shadergen/ShaderCompiler.h"

#include "qf/Format.h"
#include "qf/prism/shadergen/InputNodes.h"
#include "qf/reflect/Enum.h"

#include <charconv>

namespace qf::prism::shadergen {

namespace {

// `prefix` followed by the decimal `number`: the compiler names hundreds of
// temporaries, varyings and attributes per program.
CString NumberedName(const char* prefix, int number)
{
    // Sixteen characters hold any 32-bit int, whose longest text is the 11 characters of
    // -2147483648. to_chars writes no terminating zero, so the append has to stop at written.ptr.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    CString name(prefix);
    name.append(digits, written.ptr);
    return name;
}

} // namespace

// Vec3 takes the 16 bytes of a Vec4, and Mat3 is 48, three such columns, so a size does not tell
// the component count. Color is 4 here although ShaderTypeToString declares it as a vec4. Types
// not listed, the bools among them, give 0.
int ShaderCompiler::ShaderTypeToSize(int type)
{
    switch (type) {
    case ShaderType::Integer:
    case ShaderType::F32:
        return 4;
    case ShaderType::Vec2:
        return 8;
    case ShaderType::Vec3:
    case ShaderType::Vec4:
        return 16;
    case ShaderType::Mat3:
        return 48;
    case ShaderType::Mat4:
        return 64;
    case ShaderType::Color:
    case ShaderType::Sampler2D:
    case ShaderType::SamplerCube:
        return 4;
    default:
        return 0;
    }
}

// Decides whether a declaration gets a precision word. Sampler2D falls to the default and gets
// one, while SamplerCube is declared without and takes the lowp that GLSL ES predeclares for it.
bool ShaderCompiler::ShaderTypeNumeric(int type)
{
    switch (type) {
    case ShaderType::Unknown:
    case ShaderType::SamplerCube:
    case ShaderType::Bool:
    case ShaderType::Bool2:
    case ShaderType::Bool3:
    case ShaderType::Bool4:
        return false;
    default:
        return true;
    }
}

// Each word ends in a space because declarations are joined without separators: "uniform ", "highp
// ", "vec3 " and then the name.
const char* ShaderCompiler::ShaderTypeToString(int type)
{
    switch (type) {
    case ShaderType::Integer: return "int ";
    case ShaderType::F32: return "float ";
    case ShaderType::Vec2: return "vec2 ";
    case ShaderType::Vec3: return "vec3 ";
    case ShaderType::Vec4:
    case ShaderType::Color: return "vec4 ";
    case ShaderType::Mat3: return "mat3 ";
    case ShaderType::Mat4: return "mat4 ";
    case ShaderType::Sampler2D: return "sampler2D ";
    case ShaderType::SamplerCube: return "samplerCube ";
    case ShaderType::Bool: return "bool ";
    case ShaderType::Bool2: return "bvec2 ";
    case ShaderType::Bool3: return "bvec3 ";
    case ShaderType::Bool4: return "bvec4 ";
    default: return "";
    }
}

const char* ShaderCompiler::ShaderPrecisionToString(int precision, int type)
{
    switch (precision) {
    case ShaderTypePrecision::Default:
        // The default depends on the type: a Color uniform becomes "uniform lowp vec4", a Vec4 one
        // "uniform highp vec4".
        return type == ShaderType::Color || type == ShaderType::Sampler2D || type == ShaderType::SamplerCube
                   ? "lowp "
                   : "highp ";
    case ShaderTypePrecision::Low: return "lowp ";
    case ShaderTypePrecision::Medium: return "mediump ";
    case ShaderTypePrecision::High: return "highp ";
    default: return "";
    }
}

void ShaderCompiler::AddShaderPart(const CString& part)
{
    // Empty parts must stay out of the list: CompileProgram calls back() on every part to look for
    // a closing semicolon.
    if (!part.empty())
        m_ShaderParts.push_back(part);
}

void ShaderCompiler::AddShaderPart(CString&& part)
{
    if (!part.empty())
        m_ShaderParts.push_back(std::move(part));
}

bool ShaderCompiler::HasTemporaryName(const Node* node) const
{
    return m_TemporaryNames.count(node) != 0;
}

void ShaderCompiler::SetTemporaryName(const Node* node, const CString& name)
{
    // Replaces any earlier name. A node named before the compile is written by that name and its
    // inputs are not visited, which is how the fragment stage reads a varying.
    m_TemporaryNames[node] = name;
}

const CString& ShaderCompiler::GetTemporaryName(const Node* node)
{
    auto found = m_TemporaryNames.find(node);
    // A new number is drawn only for an unnamed node. The returned reference survives later
    // insertions, since unordered_map does not move its elements when it rehashes.
    if (found == m_TemporaryNames.end())
        found = m_TemporaryNames.emplace(node, GetTemporaryName()).first;
    return found->second;
}

CString ShaderCompiler::GetTemporaryName()
{
    return NumberedName("t_temp", m_TemporaryCount++);
}

const CString& ShaderCompiler::GetVaryingName(const Node* node)
{
    auto found = m_VaryingNames.find(node);
    if (found == m_VaryingNames.end()) {
        // Numbers follow the map's size, so the first varying is v_1 and the second v_2. Erasing
        // an entry could hand out a name already in use.
        const int number = int(m_VaryingNames.size()) + 1;
        found = m_VaryingNames.emplace(node, NumberedName("v_", number)).first;
    }
    return found->second;
}

CString ShaderCompiler::GetAttributeName(VertexStreamUsage::Type usage, int index)
{
    // The usages' names are read from the reflected enumeration once: a
    // skinned program asks for a dozen attribute names.
    static const std::vector<CString> s_UsageNames = [] {
        std::vector<CString> names;
        for (int value = VertexStreamUsage::Position; value <= VertexStreamUsage::Color; ++value) {
            const char* known = VertexStreamUsage::GetEnum()->GetValueAsString(value);
            // A usage without a name still takes a slot, so that the later ones keep their
            // positions. Indexing by usage relies on Position being 0.
            names.emplace_back(known ? known : "");
        }
        return names;
    }();
    // The cast turns a negative usage into a huge index, so it takes the direct lookup like those
    // past Color.
    const char* name = size_t(usage) < s_UsageNames.size()
                           ? s_UsageNames[size_t(usage)].c_str()
                           : VertexStreamUsage::GetEnum()->GetValueAsString(usage);
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, index);
    // No reserve: most names fit the string's own buffer and allocate nothing.
    CString text;
    text += "a_";
    text += name ? name : "";
    text.append(digits, written.ptr);
    return text;
}

CString ShaderCompiler::GetAttributeName(const AttributeNode& node)
{
    return GetAttributeName(node.m_Usage, node.m_Index);
}

void ShaderCompiler::GetScaleBiasUniformsName(VertexStreamUsage::Type usage, int index, CString& scale, CString& bias)
{
    scale = GetAttributeName(usage, index);
    // Copied before the suffix is added, or the bias name would contain both suffixes.
    // CompileProgram declares the uniforms with the same two constants.
    bias = scale;
    scale += kScaleSuffix;
    bias += kBiasSuffix;
}

void ShaderCompiler::Fail(const CString& message)
{
    // HasFailed tests for a non-empty message, so an empty one is replaced or the failure would go
    // unnoticed.
    if (m_Error.empty())
        m_Error = message.empty() ? CString("shader graph error") : message;
}

const char* ShaderCompiler::Input(InputList inputs, size_t index, const char* what)
{
    // A null entry counts as missing too. The caller gets an empty string rather than null and can
    // finish its text; WriteStatements checks for the failure afterwards.
    if (index < inputs.size() && inputs[index])
        return inputs[index];
    Fail(Format(CString("shader graph: {0} has no input {1}"), what, int(index)));
    return "";
}

} // namespace qf::prism::shadergen
