// One picture of the render framework: pixel data in an ImageFormat, its
// size, and the regions that still have to reach the GPU.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/prism/Asset.h"
#include "qf/prism/Enumerations.h"
#include "qf/serialization/BulkItem.h"

#include <cstdint>
#include <memory>

namespace qf::prism {

class Image : public IAsset {
public:
    Image() = default;
    ~Image() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    // The whole image becomes dirty.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    // The dirty region is sent: its size becomes 0, its corner stays.
    void ValidateRegion()
    {
        m_DirtyRegion.width = 0;
        m_DirtyRegion.height = 0;
    }

    serialization::BulkItem m_Data;
    ImageFormat::Type m_Format = ImageFormat::RGBA;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_LockState[3] = {0, 0, -1};
    // y grows downwards from the top row; empty when width or height is 0.
    BaseRectangle<int32_t> m_DirtyRegion;
    // Rows of a second changed region, held apart from m_Data.
    std::unique_ptr<uint8_t[]> m_PendingData;
    int32_t m_PendingReserved = 0;
    BaseRectangle<int32_t> m_PendingRegion;
};

Ref<reflect::Object> Constructor_Image(reflect::DeserializationContext* context);
void InitType_Image();
void ShutdownType_Image();

} // namespace qf::prism
