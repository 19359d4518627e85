// The framework's image asset and its reflected type.
#include "qf/prism/Image.h"

#include "qf/prism/PrismFields.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"

#include <algorithm>

namespace qf::prism {

namespace {

// Makes the image class known to reflection and brings a freshly read image into a consistent
// state. The register node carries the init and shutdown functions, which drive the type slot that
// was given this builder. Only data, format, width and height are stored fields, so OnDeserialized
// has to derive the dirty region from the size that was read.
reflect::Type* MakeImageType()
{
    using namespace serialization;
    auto* type = new reflect::Type("Image", IAsset::GetStaticType(), &Constructor_Image);
    type->AddRef();
    const Image probe;
    internal::AddStoredField<BulkItem>(*type, "m_Data", "data", TYPE_BULK, internal::OffsetOf(probe, &Image::m_Data));
    internal::AddEnumField(*type, "m_Format", "format", ImageFormat::GetEnum(),
                           internal::OffsetOf(probe, &Image::m_Format));
    internal::AddStoredField<int>(*type, "m_Width", "width", TYPE_INT32, internal::OffsetOf(probe, &Image::m_Width));
    internal::AddStoredField<int>(*type, "m_Height", "height", TYPE_INT32,
                                  internal::OffsetOf(probe, &Image::m_Height));
    return type;
}

constinit reflect::internal::StaticTypeSlot s_ImageType(&MakeImageType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Image(&InitType_Image, &ShutdownType_Image);

} // namespace

Image::~Image() = default;

const reflect::Type* Image::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Image::GetStaticType()
{
    return s_ImageType.Get();
}

void Image::OnDeserialized(const reflect::DeserializationContext&, const serialization::Object&)
{
    // A size read from outside cannot be negative.
    m_Width = std::max(m_Width, 0);
    m_Height = std::max(m_Height, 0);
    BaseRectangle<int32_t>& dirty = m_DirtyRegion;
    const int32_t x = std::min(dirty.x, 0);
    const int32_t y = std::min(dirty.y, 0);
    // The region grows to cover both itself and the whole image. The far edges need the old
    // corner, so the corner is overwritten last. On a 64x32 image an all-zero region becomes 0, 0,
    // 64, 32; one with x = -4 and width 10 becomes x = -4 and width 68.
    dirty.width = std::max(dirty.x + dirty.width, m_Width) - x;
    dirty.height = std::max(dirty.y + dirty.height, m_Height) - y;
    dirty.x = x;
    dirty.y = y;
}

Ref<reflect::Object> Constructor_Image(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new Image());
}

void InitType_Image()
{
    s_ImageType.Init();
}

void ShutdownType_Image()
{
    s_ImageType.Shutdown();
}

} // namespace qf::prism
