// Feeds arbitrary bytes to the building of a store pack: as a store item's
// pack archive, opened as a zip, whose "item.sb" becomes a pack; or as the
// "item.sb" itself. Each pack's kind and bonus are bound by name and its
// amounts asked at every level an override names and around them, so that
// unknown enum names, a missing root object and negative amounts all pass.
//
// Input: a first byte (bit 0: the rest is the "item.sb" rather than the
// archive), then the bytes.
#include "qf/MemoryInputStream.h"
#include "qf/ZipFileSystem.h"
#include "store/ui/MTXListItemCurrency.h"
#include "store/ui/MTXPacks.h"
#include "zorb/StoreFutures.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

volatile int g_StorePackSink;

void BuildStorePackForFuzz(const qf::app::MTXPacks::PackData& data, const qf::zorb::StoreItem& item)
{
    if (!data.IsValid())
        return;
    const qf::app::MTXPacks::ItemPack pack = data.CreatePack(item);
    // Wraps rather than overflows: the values are any the input gives.
    unsigned sink = unsigned(pack.m_BuyStyle) + unsigned(pack.m_BonusType) + unsigned(pack.m_BonusPercent) +
                    unsigned(pack.m_SortPriority);
    sink += qf::app::MTXListItemCurrency::BonusStringId(pack.m_BonusType).IsEmpty() ? 0u : 1u;
    std::vector<int> levels = {-1, 0, 1, 1000000};
    for (const qf::app::MTXPacks::LevelOverride& entry : pack.m_LevelOverrides) {
        levels.push_back(entry.m_Level);
        levels.push_back(entry.m_Level == INT32_MIN ? entry.m_Level : entry.m_Level - 1);
    }
    for (const int level : levels) {
        const int zebcoins = pack.GetZebcoinsAtLevel(level);
        sink += unsigned(zebcoins) + unsigned(pack.GetLSPAtLevel(level));
        sink += unsigned(qf::app::MTXListItemCurrency::PriceSortKey(0, zebcoins));
    }
    g_StorePackSink = int(sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    const bool asDatabase = (data[0] & 1) != 0;
    qf::zorb::StoreItem item;
    item.m_SellId = 7;
    item.m_Price = 0.99;
    item.m_PackBytes->assign(data + 1, data + size);
    if (asDatabase) {
        qf::MemoryInputStream stream(item.m_PackBytes->data(), uint32_t(item.m_PackBytes->size()));
        BuildStorePackForFuzz(qf::app::MTXPacks::PackData(stream), item);
        return 0;
    }
    const std::shared_ptr<std::vector<uint8_t>> bytes = item.m_PackBytes;
    item.m_PackFileSystem = std::shared_ptr<qf::ZipFileSystem>(
        new qf::ZipFileSystem(std::make_unique<qf::MemoryInputStream>(bytes->data(), uint32_t(bytes->size()))),
        [bytes](qf::ZipFileSystem* fileSystem) { delete fileSystem; });
    BuildStorePackForFuzz(qf::app::MTXPacks::PackData(item), item);
    return 0;
}
