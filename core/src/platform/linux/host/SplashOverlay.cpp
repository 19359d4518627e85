// Decoding the launch image, handing it to the presenting thread, and drawing
// it as one overlay quad.
#include "platform/linux/host/SplashOverlay.h"

#include "platform/linux/host/Conversions.h"
#include "platform/linux/host/DataProvider.h"
#include "platform/linux/host/NativeImage.h"
#include "platform/linux/host/OverlayQuad.h"
#include "qf/MemoryInputStream.h"

#include "platform/opengles/GLES.h"

#include <cmath>
#include <mutex>

namespace qf {

namespace {

std::mutex s_ShownLock;
std::shared_ptr<const SplashImage> s_Shown;

// The picture's corners, top-left, top-right, bottom-right and bottom-left,
// in normalised device coordinates: turned about its centre, then stretched
// so that the turned picture covers the whole drawable, as an image view
// that scales its picture to fill its frame does.
void ComputeCorners(float rotation, int32_t imageWidth, int32_t imageHeight, GLfloat corners[8])
{
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    const float halfWidth = 0.5f * static_cast<float>(imageWidth);
    const float halfHeight = 0.5f * static_cast<float>(imageHeight);
    // Half the turned picture's bounding box.
    const float boxX = std::fabs(halfWidth * c) + std::fabs(halfHeight * s);
    const float boxY = std::fabs(halfWidth * s) + std::fabs(halfHeight * c);
    const float points[4][2] = {
        {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    for (int i = 0; i < 4; ++i) {
        // Screen coordinates grow downward, so a positive turn is clockwise.
        const float x = points[i][0] * c - points[i][1] * s;
        const float y = points[i][0] * s + points[i][1] * c;
        corners[2 * i] = x / boxX;
        corners[2 * i + 1] = -y / boxY;
    }
}

} // namespace

std::shared_ptr<const SplashImage> SplashOverlay::Decode(const ByteVector& png, float rotation)
{
    if (png.empty())
        return nullptr;
    MemoryInputStream stream(png.data(), static_cast<uint32_t>(png.size()));
    std::unique_ptr<DataProvider> provider = CGDataProviderCreateWithInputStream(stream);
    if (!provider)
        return nullptr;
    std::shared_ptr<NativeImage> image = NativeImage::CreateWithPNGDataProvider(*provider);
    if (!image)
        return nullptr;
    auto splash = std::make_shared<SplashImage>();
    splash->m_Image = std::move(image);
    splash->m_Rotation = rotation;
    return splash;
}

void SplashOverlay::SetShown(std::shared_ptr<const SplashImage> splash)
{
    std::lock_guard<std::mutex> guard(s_ShownLock);
    s_Shown = std::move(splash);
}

std::shared_ptr<const SplashImage> SplashOverlay::GetShown()
{
    std::lock_guard<std::mutex> guard(s_ShownLock);
    return s_Shown;
}

bool SplashOverlay::Draw(const SplashImage& splash, int32_t width, int32_t height)
{
    if (!splash.m_Image || width <= 0 || height <= 0)
        return false;
    OverlayQuad::StateGuard saved;
    GLint maxSide = 0;
    qf::gles::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (splash.m_Image->GetWidth() > maxSide || splash.m_Image->GetHeight() > maxSide)
        return false;
    if (m_Uploaded != splash.m_Image || m_Texture == 0) {
        if (m_Texture == 0) {
            GLuint texture = 0;
            qf::gles::GenTextures(1, &texture);
            m_Texture = texture;
        }
        // The top row goes first, so texture row 0 is the picture's top.
        OverlayQuad::Upload(m_Texture, splash.m_Image->GetWidth(), splash.m_Image->GetHeight(),
                            splash.m_Image->GetPixels());
        m_Uploaded = splash.m_Image;
    }
    if (m_Texture == 0)
        return false;

    GLfloat positions[8];
    ComputeCorners(splash.m_Rotation, splash.m_Image->GetWidth(), splash.m_Image->GetHeight(), positions);
    static const GLfloat kTexCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    // The picture's alpha is straight.
    return m_Quad.Draw(m_Texture, positions, kTexCoords, width, height, OverlayQuad::Alpha::Straight);
}

void SplashOverlay::Release()
{
    if (m_Texture != 0) {
        GLuint texture = m_Texture;
        qf::gles::DeleteTextures(1, &texture);
    }
    m_Quad.Release();
    m_Texture = 0;
    m_Uploaded.reset();
}

} // namespace qf
