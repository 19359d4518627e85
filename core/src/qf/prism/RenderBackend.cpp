// The GL back end's frame steps, system uniform table and capabilities.
#include "qf/prism/RenderBackend.h"

#include "platform/opengles/GLES.h"
#include "qf/PerformanceTimer.h"
#include "qf/RefCounted.h"
#include "qf/prism/Renderer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace qf::prism {

// Holds the GL back end's state between frames: a table of system uniforms with their values in
// one block of bytes, lists of objects to release, and the last buffer bindings. CreateBackend
// lays out the table; after it, InternalBeginFrame writes the time and InternalEndFrame empties
// the lists and unbinds the buffers. Without a back end the uniform queries answer null, Unknown
// or 0. The capabilities are kept apart from it and outlast it.
uint32_t g_BindCount = 0;
bool s_UploadFirstMipmapLevel = true;
// -1 stands for a binding not yet known, unlike 0, which means no buffer is bound.
int32_t s_ArrayLastBound = -1;
int32_t s_ElementLastBound = -1;

namespace {

// m_Offset counts bytes into BackendState::m_Values, and m_Stamp is the value of g_BindCount when
// the uniform was last written.
struct SystemUniformSlot {
    const char* m_Name;
    ShaderType::Type m_Type;
    int m_Count;
    int m_Offset;
    uint32_t m_Stamp;
};

// The GLSL names and shapes of the system uniforms, in the order of
// SystemUniform; the bone palette holds three rows per bone.
const struct {
    const char* m_Name;
    ShaderType::Type m_Type;
    int m_Count;
} kSystemUniforms[] = {
    {"g_BonePalette", ShaderType::Vec4, 96}, {"g_Model", ShaderType::Mat4, 1},
    {"g_View", ShaderType::Mat4, 1},         {"g_Projection", ShaderType::Mat4, 1},
    {"g_ViewProjection", ShaderType::Mat4, 1}, {"g_ModelView", ShaderType::Mat4, 1},
    {"g_ModelViewProjection", ShaderType::Mat4, 1}, {"g_CameraPosition", ShaderType::Vec3, 1},
    {"g_CameraDirection", ShaderType::Vec3, 1}, {"g_Time", ShaderType::F32, 1},
    {"g_User", ShaderType::Vec4, 4},
};
// Follows the table, now 11 entries. SystemUniform values index it directly, so a uniform has to
// be added to both at the same place.
constexpr int kSystemUniformCount = int(sizeof(kSystemUniforms) / sizeof(kSystemUniforms[0]));

// Bytes taken by one array element, in steps of 16: a Mat3 is three padded rows, and even a single
// float fills a whole row. Each uniform therefore starts at a multiple of 16.
int ValueSize(ShaderType::Type type)
{
    switch (type) {
    case ShaderType::Mat4:
        return 64;
    case ShaderType::Mat3:
        return 48;
    default:
        return 16;
    }
}

struct BackendState {
    SystemUniformSlot m_Uniforms[kSystemUniformCount];
    std::unique_ptr<uint8_t[]> m_Values;
    // Objects whose last reference is dropped at frame end, on the render
    // thread; nothing of the framework's own fills them yet.
    std::vector<Ref<RefCounted>> m_ReleaseLists[2];
};

BackendState* s_Backend = nullptr;
Renderer::Capabilities s_Capabilities;
PerformanceTimer s_Timer;

} // namespace

namespace internal {

void CreateBackend()
{
    // A repeated call keeps the existing values and stamps.
    if (s_Backend != nullptr)
        return;
    s_Backend = new BackendState;
    int offset = 0;
    for (int i = 0; i < kSystemUniformCount; ++i) {
        s_Backend->m_Uniforms[i] = {kSystemUniforms[i].m_Name, kSystemUniforms[i].m_Type, kSystemUniforms[i].m_Count,
                                    offset, 0};
        // The bone palette takes 96 * 16 = 1536 bytes, so g_Model starts at 1536 and g_View at
        // 1600. The whole block comes to 2032 bytes.
        offset += ValueSize(kSystemUniforms[i].m_Type) * kSystemUniforms[i].m_Count;
    }
    // The trailing parentheses zero the block, so the time reads as 0 before the first frame.
    s_Backend->m_Values.reset(new uint8_t[size_t(offset)]());
}

void DestroyBackend()
{
    // Also drops the references still waiting in the release lists.
    delete s_Backend;
    s_Backend = nullptr;
    s_ArrayLastBound = -1;
    s_ElementLastBound = -1;
}

float GetSystemTime()
{
    float seconds = 0.0f;
    if (s_Backend != nullptr)
        std::memcpy(&seconds, s_Backend->m_Values.get() + s_Backend->m_Uniforms[SystemUniform::Time].m_Offset,
                    sizeof(seconds));
    return seconds;
}

uint32_t GetSystemUniformStamp(int uniform)
{
    return s_Backend != nullptr && uniform >= 0 && uniform < kSystemUniformCount ? s_Backend->m_Uniforms[uniform].m_Stamp
                                                                                  : 0;
}

} // namespace internal

void Renderer::InternalBeginFrame()
{
    if (s_Backend == nullptr)
        return;
    // Ticks become seconds: 1500 ticks at 1000 units per second give 1.5.
    const float seconds = static_cast<float>(s_Timer.GetTime()) / s_Timer.GetUnitsPerSecond();
    SystemUniformSlot& time = s_Backend->m_Uniforms[SystemUniform::Time];
    std::memcpy(s_Backend->m_Values.get() + time.m_Offset, &seconds, sizeof(seconds));
    time.m_Stamp = g_BindCount;
}

void Renderer::InternalEndFrame()
{
    if (s_Backend != nullptr) {
        for (std::vector<Ref<RefCounted>>& list : s_Backend->m_ReleaseLists)
            list.clear();
    }
    // The first frame end after start-up finds -1 and does call GL; later ones skip the call when
    // 0 is already recorded. This holds only while code that binds a buffer also updates these
    // variables.
    if (s_ArrayLastBound != 0) {
        s_ArrayLastBound = 0;
        qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (s_ElementLastBound != 0) {
        s_ElementLastBound = 0;
        qf::gles::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

const char* Renderer::GetSystemUniformName(SystemUniform::Type uniform)
{
    if (s_Backend == nullptr || uniform < 0 || uniform >= kSystemUniformCount)
        return nullptr;
    return s_Backend->m_Uniforms[uniform].m_Name;
}

ShaderType::Type Renderer::GetSystemUniformType(SystemUniform::Type uniform, int& count)
{
    if (s_Backend == nullptr || uniform < 0 || uniform >= kSystemUniformCount) {
        // The count is set on this path too, so the caller can read it whatever type comes back.
        count = 0;
        return ShaderType::Unknown;
    }
    count = s_Backend->m_Uniforms[uniform].m_Count;
    return s_Backend->m_Uniforms[uniform].m_Type;
}

const Renderer::Capabilities& Renderer::GetCapabilities()
{
    return s_Capabilities;
}

void Renderer::SetCapabilities(const Capabilities& capabilities)
{
    s_Capabilities = capabilities;
}

void Renderer::ProbeCapabilities()
{
    // If the query writes nothing, the size stays 0 and the default maximum is kept. GL has to
    // have a current context here.
    GLint size = 0;
    qf::gles::GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    Capabilities probed;
    if (size > 0)
        probed.m_MaxTextureSize = size;
    probed.m_MaxLevelSize = probed.m_MaxTextureSize;
    probed.m_MaxLevelAvailable = qf::gles::HasExtension("GL_APPLE_texture_max_level");
    probed.m_S3TCAvailable = qf::gles::HasExtension("GL_EXT_texture_compression_s3tc");
    // Replaces the whole record, including anything set earlier through SetCapabilities.
    s_Capabilities = probed;
}

} // namespace qf::prism
