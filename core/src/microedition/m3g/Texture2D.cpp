// Texture sampling state over a shared image, with the rules that keep it
// consistent with the image (base level only, sizes not a power of two).
#include "microedition/m3g/Texture2D.h"

#include "qf/System.h"

#include <cassert>
#include <cstdint>
#include <new>

namespace m3g {

namespace {

bool IsPowerOfTwo(int size)
{
    return size > 0 && qf::NextPowerOfTwo(static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}

const Image2D::PrismData s_NoPrismData;

} // namespace

Texture2D::Texture2D()
    : m_BlendColor(0xFFFFFFFFu),
      m_Blending(FUNC_MODULATE),
      m_ImageFilter(FILTER_NEAREST),
      m_LevelFilter(FILTER_BASE_LEVEL),
      m_WrapS(WRAP_REPEAT),
      m_WrapT(WRAP_REPEAT)
{
}

Texture2D::Texture2D(Image2D* image) : Texture2D()
{
    SetImage(image);
}

Texture2D::~Texture2D() = default;

Object3D* Texture2D::NewInstance() const
{
    return new (std::nothrow) Texture2D();
}

int Texture2D::GetM3GUniqueClassID() const
{
    return 17;
}

int Texture2D::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Texture2D::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Texture2D::ForceBaseLevelFilter()
{
    // An image without a mip chain can only be sampled from its base level.
    if (m_Image && (m_Image->GetFormat() & Image2D::FLAG_BASE_LEVEL_ONLY))
        m_LevelFilter = FILTER_BASE_LEVEL;
}

void Texture2D::SetImage(Image2D* image)
{
    assert(image);
    m_Image = image;
    if (!image)
        return;
    ForceBaseLevelFilter();
    // Sizes that are not powers of two cannot repeat.
    if (!IsPowerOfTwo(image->GetWidth()) || !IsPowerOfTwo(image->GetHeight())) {
        m_WrapS = WRAP_CLAMP;
        m_WrapT = WRAP_CLAMP;
    }
}

void Texture2D::SetFiltering(int levelFilter, int imageFilter)
{
    m_LevelFilter = levelFilter;
    m_ImageFilter = imageFilter;
    ForceBaseLevelFilter();
}

void Texture2D::SetWrapping(int wrapS, int wrapT)
{
    m_WrapS = wrapS;
    m_WrapT = wrapT;
}

const Image2D::PrismData& Texture2D::GetPrismData() const
{
    return m_Image ? m_Image->GetPrismData() : s_NoPrismData;
}

void Texture2D::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Transformable::DuplicateTo(copy, context);
    Texture2D* target = static_cast<Texture2D*>(copy);
    // The image is shared, not duplicated.
    if (m_Image)
        target->SetImage(m_Image);
    target->m_BlendColor = m_BlendColor;
    target->m_Blending = m_Blending;
    target->m_ImageFilter = m_ImageFilter;
    target->m_LevelFilter = m_LevelFilter;
    target->ForceBaseLevelFilter();
    // Last, so the source's wrap modes win over a clamp SetImage chose.
    target->m_WrapS = m_WrapS;
    target->m_WrapT = m_WrapT;
}

} // namespace m3g
