// Feeds arbitrary bytes to build mode's replaceable data as a database image:
// as the catalogue's shipped copy read at construction and as a newer copy
// read in place, then every tab query, each tab's unlock rule, the thumbnail
// file, display tags and item orderings of every category the data names;
// and as the construction prices, asked every storey's price and the minimum
// tile costs.
#include "FuzzFolder.h"
#include "buildmode/ConstructionPricingData.h"
#include "buildmode/ui/BuildModeData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/DataUpdater.h"
#include "toolkit/UIButton.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

volatile int g_BuildModeDataSink;

// "/published" and "/updates" below the fuzzing process's folder, with a
// valid shipped copy of both data sets that the fuzzed bytes then replace.
class BuildModeDataFolders {
public:
    BuildModeDataFolders() : m_Folder("buildmodedata"), m_Root(m_Folder.GetRoot())
    {
        for (const char* folder : {"/published/data", "/updates"})
            std::filesystem::create_directories(m_Root + folder);
        auto files = std::make_shared<qf::PosixFileSystem>();
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(files, qf::CString((m_Root + "/published").c_str()), "/published");
        vfs->Mount(files, qf::CString((m_Root + "/updates").c_str()), "/updates");
        for (const char* name : {"build_mode", "construction_pricing"}) {
            qf::serialization::Database shipped;
            qf::serialization::Object root = shipped.GetRoot();
            root.Set("stream_version", 1);
            root.Set("version", 1);
            if (!shipped.Save(qf::app::DataUpdater::GetOriginalPath(name)))
                std::abort();
        }
        m_ValidShipped = ReadWhole(m_Root + "/published/data/build_mode.sb");
    }
    bool WriteShipped(const uint8_t* data, size_t size) const
    {
        return zt::FuzzFolder::WriteFile(m_Root + "/published/data/build_mode.sb", data, size);
    }
    // The valid shipped copy again, for the next input.
    void RestoreShipped() const
    {
        if (!zt::FuzzFolder::WriteFile(m_Root + "/published/data/build_mode.sb",
                                       reinterpret_cast<const uint8_t*>(m_ValidShipped.data()), m_ValidShipped.size()))
            std::abort();
    }
    bool WriteDownloaded(const uint8_t* data, size_t size) const
    {
        return zt::FuzzFolder::WriteFile(m_Root + "/updates/build_mode_fuzz.sb", data, size);
    }

private:
    static std::string ReadWhole(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    zt::FuzzFolder m_Folder;
    std::string m_Root;
    std::string m_ValidShipped;
};

// Every question the catalogue's users ask.
unsigned AskCatalogue(const qf::app::BuildModeData& data)
{
    using namespace qf::app;
    unsigned sink = 0;
    auto button = std::make_shared<UIButton>(nullptr);
    for (const BuildModeData::CategoryTabData& tab : data.GetCategoryTabData()) {
        const BuildModeData::CategoryTabData copy = tab;
        sink += unsigned(copy.ShouldUnlockTab());
        sink += unsigned(data.ThumbnailFile(tab.m_Category).size());
        sink += unsigned(&data.GetCategoryTabData(tab.m_Category) == &tab);
        sink += unsigned(data.GetItemOrdering(tab.m_Category).size());
        sink += unsigned(int(BuildModeData::CategoryToSymbol(BuildModeData::BuildModeCategory(tab.m_BuildCategory))));
        sink += unsigned(BuildModeData::SymbolToCategory(tab.m_Title));
    }
    for (const auto& [category, items] : data.GetItemOrderings()) {
        sink += unsigned(data.ThumbnailFile(category).size());
        for (const Symbol& item : items) {
            sink += unsigned(int(data.GetDisplayTag(item, false)));
            data.SetupItemDisplay(item, button, (sink & 1) != 0);
        }
    }
    for (const BuildModeData::DisplayType& display : data.GetDisplayTypes())
        for (const Symbol& item : display.m_Items)
            data.SetupItemDisplay(item, button, false);
    for (const BuildModeData::GardenUnlockData& garden : data.GetGardenUnlocks())
        sink += unsigned(garden.m_Level) + unsigned(garden.m_Plots);
    if (!data.GetCategoryTabData().empty())
        sink += unsigned(data.GetCategoryTabData(BuyCategory::None).m_UnlockLevel);
    return sink;
}

unsigned AskPricing(const qf::app::ConstructionPricingData& pricing)
{
    unsigned sink = 0;
    for (int storey = -1; storey <= 5; ++storey) {
        sink += unsigned(pricing.IsFloorBuildable(storey));
        sink += unsigned(pricing.GetFloorPrice(storey).GetCost(false).m_Zebcoins);
    }
    sink += unsigned(pricing.GetRoomMinimumTileCost().m_Zebcoins);
    sink += unsigned(pricing.GetPoolMinimumTileCost().m_LifestylePoints);
    return sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const BuildModeDataFolders folders;
    using namespace qf::app;
    if (!folders.WriteDownloaded(data, size))
        return 0;
    const qf::CString downloaded = DataUpdater::GetUpdatePath("build_mode_fuzz");
    unsigned sink = 0;
    {
        // Read in place over the shipped copy, then a second time.
        BuildModeData catalogue;
        catalogue.GetDatabase().ApplyDatabaseUpdate(downloaded);
        sink += AskCatalogue(catalogue);
        catalogue.Reload();
        sink += AskCatalogue(catalogue);
    }
    if (folders.WriteShipped(data, size)) {
        const BuildModeData shipped;
        sink += AskCatalogue(shipped);
    }
    folders.RestoreShipped();
    {
        ConstructionPricingData pricing;
        pricing.ApplyDatabaseUpdate(downloaded);
        sink += AskPricing(pricing);
        pricing.Reload(downloaded);
        sink += AskPricing(pricing);
    }
    g_BuildModeDataSink = int(sink);
    return 0;
}
