// Feeds arbitrary bytes to the shops' two data files: as the shop interface
// data, from which the factory builds every shop its entries name (and the
// supermarket), headless, over a few object types; or as the replaceable
// inventory packs, whose every pack is read and put into an inventory, which
// may only ever gain from a pack.
//
// Input: a first byte (bit 0: the rest is the inventory packs rather than the
// shop interface data; bit 1: the tablet's layouts), then the file.
#include "FuzzFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "store/InventoryPackData.h"
#include "store/ui/ShopBrowseLayer.h"
#include "store/ui/UIShopFactory.h"
#include "symbols/DataUpdater.h"
#include "symbols/Updatable.h"
#include "toolkit/UIList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;
namespace serialization = qf::serialization;

volatile int g_ShopDataSink;

// "/published" below the fuzzing process's folder, with a few object types
// the shops can list (one locked, each below an abstract parent)
// in the process's object factory.
class ShopDataFolders {
public:
    ShopDataFolders() : m_Folder("shopdata"), m_Root(m_Folder.GetRoot())
    {
        std::filesystem::create_directories(m_Root + "/published/data");
        std::filesystem::create_directories(m_Root + "/tmp");
        auto files = std::make_shared<qf::PosixFileSystem>();
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(files, qf::CString((m_Root + "/published").c_str()), "/published");
        vfs->Mount(files, qf::CString((m_Root + "/tmp").c_str()), "/tmp");

        qf::app::test::ObjectsDatabaseBuilder objects;
        objects.AddType("OBJECT_MM_SUPERMARKET")
            .Set<int32_t>("sell_category", objects.Bits("BuyCategory", {"Kitchen", "Living"}));
        // The supermarket's tabs list their types through these parents.
        const char* const parents[] = {"OBJECT_ABSTRACT_MEAL", "OBJECT_ABSTRACT_SEEDS", "OBJECT_ABSTRACT_FURNITURE"};
        const char* const names[] = {"OBJECT_FOOD_APPLE", "OBJECT_SEED_CARROT", "OBJECT_CHAIR_LOCKED"};
        for (int index = 0; index < 3; ++index) {
            objects.AddType(parents[index]).Set("abstract", true);
            serialization::Object type = objects.AddType(names[index], parents[index]);
            type.Set<int32_t>("buy_price_zebcoins", 10 * (index + 1));
            type.Set<int32_t>("unlocked_at_level", index == 2 ? 40 : 0);
            type.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {index == 1 ? "Living" : "Kitchen"}));
        }
        const std::string image = objects.Image();
        std::ofstream(m_Root + "/tmp/shop_data_objects.sb", std::ios::binary)
            .write(image.data(), std::streamsize(image.size()));
        m_Factory = std::make_unique<qf::app::ObjectFactory>();
        qf::app::ObjectFactory::m_Instance = m_Factory.get();
        if (!m_Factory->GetObjectsDatabase().Reload(qf::CString("/tmp/shop_data_objects.sb")))
            std::abort();
    }

    const std::string& GetRoot() const { return m_Root; }

private:
    zt::FuzzFolder m_Folder;
    const std::string m_Root;
    std::unique_ptr<qf::app::ObjectFactory> m_Factory;
};

ShopDataFolders& Folders()
{
    static ShopDataFolders* s_Folders = new ShopDataFolders();
    return *s_Folders;
}

// Every shop the entries name, and the supermarket, built and let go.
void BuildEveryShop(const std::string& path)
{
    qf::app::UIShopFactory factory{qf::CString(path.c_str())};
    std::vector<Symbol> buildings = {Symbol("OBJECT_MM_SUPERMARKET"), Symbol()};
    if (factory.IsLoaded()) {
        serialization::Database database{qf::CString(path.c_str())};
        const serialization::Array shops = database.GetRoot().GetArray("shops");
        for (int index = 0; index < shops.Size() && index < 16; ++index)
            buildings.push_back(shops.GetObject(index).Get<Symbol>("buildingid", Symbol()));
    }
    for (const Symbol& building : buildings) {
        const std::shared_ptr<qf::app::ShopBrowseLayer> layer = factory.CreateShopLayer(building);
        if (!layer)
            continue;
        for (const qf::app::ShopBrowseLayer::ScrollWidgetData& tab : layer->GetScrollWidgetData())
            g_ShopDataSink = g_ShopDataSink + int(tab.m_List ? tab.m_List->GetChildren().size() : 0);
    }
}

// Every pack read and put into an inventory: a pack only ever gives.
// The game's own copy of the packs, which the inventory reads, takes the
// file as an update (a file that does not load leaves the last one).
void AskEveryPack(const std::string& path)
{
    qf::app::InventoryPackData::PackContents contents;
    qf::app::InventoryPackData::GetPackTypesAndQuantities(Symbol("PACK_NONE"), contents);
    qf::app::Updatable* game = qf::app::DataUpdater::s_Updatables[qf::CString("inventory_packs")];
    if (game == nullptr)
        std::abort();
    game->ApplyDatabaseUpdate(qf::CString(path.c_str()));

    serialization::Database file{qf::CString(path.c_str())};
    const serialization::Array packs = file.GetRoot().GetArray("inventory_packs");
    for (int index = 0; index < packs.Size() && index < 64; ++index) {
        const Symbol pack = packs.GetObject(index).Get<Symbol>("packid", Symbol());
        contents.clear();
        qf::app::InventoryPackData::GetPackTypesAndQuantities(pack, contents);

        serialization::Database save;
        const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
        qf::app::Inventory inventory(save.GetRoot().GetOrCreateArray("inventory", objects, 0),
                                     save.GetRoot().GetOrCreateArray("clothing", objects, 0));
        for (const auto& listed : contents)
            inventory.SetQuantity(listed.first, 1);
        inventory.TriggerPack(pack);
        // Each listed type was held once: none is lost, and a type the pack
        // never gives a count above 0 is held once still.
        for (const auto& listed : contents) {
            const Symbol& type = listed.first;
            bool given = false;
            for (const auto& entry : contents)
                given = given || (entry.first == type && entry.second > 0);
            const int held = inventory.GetQuantity(type);
            if (held < 1 || (!given && held != 1))
                std::abort();
        }
    }
}

// The input's file, replaced as the game's updater replaces a data file: a
// new file renamed over the old one. The game's copy of the packs keeps the
// last file it loaded mapped, so rewriting that file in place would cut the
// mapping short under it, which the game itself never does.
bool ReplaceInputFile(const std::string& path, const uint8_t* data, size_t size)
{
    const std::string written = path + ".tmp";
    if (!zt::FuzzFolder::WriteFile(written, data, size))
        return false;
    std::error_code error;
    std::filesystem::rename(written, path, error);
    return !error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShopDataFolders& folders = Folders();
    if (size == 0)
        return 0;
    const bool asPacks = (data[0] & 1) != 0;
    static const int32_t s_Idiom = qf::PlatformSettings::Get().m_Idiom;
    qf::PlatformSettings::Get().m_Idiom = (data[0] & 2) != 0 ? s_Idiom : 0;
    const std::string file = asPacks ? "/published/data/inventory_packs.sb" : "/published/data/shop_ui.sb";
    if (!ReplaceInputFile(folders.GetRoot() + file, data + 1, size - 1))
        return 0;
    if (asPacks)
        AskEveryPack(file);
    else
        BuildEveryShop(file);
    return 0;
}
