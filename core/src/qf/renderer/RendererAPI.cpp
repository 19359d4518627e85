// The renderer API's shared part: choosing the implementation and the
// texture-unit limit.
#include "qf/renderer/RendererAPI.h"

#include "platform/opengles/GLES.h"
#include "qf/renderer/FixedFunctionRendererAPI.h"
#include "qf/renderer/ShaderRendererAPI.h"

#include <algorithm>

namespace m3g {

bool g_SupportsTextureMaxLevel = false;

std::unique_ptr<RendererAPI> RendererAPI::Create(OpenGLESRenderer* renderer)
{
    // OpenGL ES 1.1 has no programs.
    if (qf::gles::GetVersion() == 1)
        return std::make_unique<FixedFunctionRendererAPI>(renderer);
    // Every version but 1 lands here, so the version must be recorded before Create is called.
    return std::make_unique<ShaderRendererAPI>(renderer);
}

RendererAPI::~RendererAPI() = default;

void RendererAPI::Begin()
{
    // The count doubles as the "already read" mark: a context that reported 0 units is asked again
    // at the next Begin.
    if (m_TextureUnitCount != 0)
        return;
    // Starts at 0 because a failed GL query leaves its output untouched.
    GLint units = 0;
    qf::gles::GetIntegerv(qf::gles::GetVersion() == 1 ? GL_MAX_TEXTURE_UNITS : GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // A report of 8 units becomes 3, 2 stays 2, and a negative value becomes 0.
    m_TextureUnitCount = std::clamp<int>(units, 0, kMaxTextureUnits);
}

void RendererAPI::GetColumns(const Matrix4& matrix, float columns[16])
{
    for (int column = 0; column < 4; ++column) {
        const Vectormath::Aos::Vector4& v = matrix.getCol(column);
        // Row r of column c lands at c * 4 + r, so a translation in column 3 fills elements 12 to
        // 14.
        columns[column * 4 + 0] = v.getX();
        columns[column * 4 + 1] = v.getY();
        columns[column * 4 + 2] = v.getZ();
        columns[column * 4 + 3] = v.getW();
    }
}

// These defaults ignore the call, so an implementation without the feature need not override them.
void RendererAPI::SetPositionScaleBias(float, float, float, float) {}
void RendererAPI::SetBonePalette(const Matrix4*, int) {}
void RendererAPI::SetSkinIndexArray(int, uint32_t, int, const void*) {}
void RendererAPI::SetSkinWeightArray(int, uint32_t, int, const void*) {}
void RendererAPI::DisableSkinning() {}
void RendererAPI::SetLightingEnabled(bool) {}
void RendererAPI::SetWaterLightingEnabled(bool) {}
void RendererAPI::SetPoolWaterEnabled(bool) {}
void RendererAPI::SetFXMask(int) {}

} // namespace m3g
