// Feeds arbitrary bytes to the render framework as an asset database, as
// they are and with their section checksums made to match: the objects an
// asset path names are read as reflected assets, and every texture read is
// invalidated again.
#include "qf/MemoryInputStream.h"
#include "qf/prism/Asset.h"
#include "qf/prism/Geometry.h"
#include "qf/prism/PrismTypes.h"
#include "qf/prism/Texture.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The replay program compiles every fuzz source into one unit.
namespace prism_asset_db_fuzz {
namespace {

void ReadAssets(const uint8_t* data, size_t size)
{
    qf::MemoryInputStream stream(data, uint32_t(size));
    auto database = std::make_shared<qf::serialization::Database>();
    if (!database->Load(stream) || !database->IsValid())
        return;
    const qf::serialization::Object root = database->GetRoot();
    for (const char* path : {"default", "image", "texture", "cube", "vertices", "indices", "primitive", "external",
                             "a#b"}) {
        const qf::serialization::Object stored = root.FindObject(path);
        if (!stored.IsValid())
            continue;
        const qf::Ref<qf::reflect::Object> object = qf::reflect::Deserialize(database, stored);
        if (auto* texture = dynamic_cast<qf::prism::BaseTexture*>(object.get())) {
            texture->Invalidate();
            (void)texture->GetMipmapCount();
        }
        if (auto* primitive = dynamic_cast<qf::prism::Primitive*>(object.get())) {
            if (qf::prism::IndexBuffer* indices = primitive->GetIndexBuffer())
                (void)indices->GetCount();
        }
    }
}

} // namespace
} // namespace prism_asset_db_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Types = [] {
        qf::prism::InitPrismTypes();
        return true;
    }();
    (void)s_Types;
    prism_asset_db_fuzz::ReadAssets(data, size);
    const std::vector<uint8_t> repaired = qf::serialization::WithMatchingChecksums(data, size);
    prism_asset_db_fuzz::ReadAssets(repaired.data(), repaired.size());
    return 0;
}
