// Bytes as the collections' database, as a content update brings it: every
// collection's views and look-ups are read, every item (as an object type
// made for the input) is found twice, every reward group of the sets, items
// and collection is paid, the unlock levels and rarity badges are asked, and
// every collection is reset, over a fresh save. Nothing may crash or hang;
// the save keeps no nameless trigger and no negative count.
#include "goals/Collectibles.h"

#include "data/Triggers.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"

#include "FuzzFolder.h"
#include "TestAppEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;

// At most this many items of one input get an object type.
constexpr size_t kCollectiblesFuzzMaxTypes = 64;

const std::string& CollectiblesFuzzFolder()
{
    static zt::FuzzFolder s_Folder("collectibles");
    return s_Folder.GetRoot();
}

// The ids of every collection's items, each an object type of its own (the
// ids that name no type stay without one, as in a game whose data lags).
std::set<std::string> CollectiblesFuzzItemIds(const qf::app::Collectibles& collectibles)
{
    std::set<std::string> ids;
    for (const qf::app::Collection& collection : collectibles.GetAllCollections())
        for (int index = 0; index < collection.GetItemCount() && ids.size() < kCollectiblesFuzzMaxTypes; ++index) {
            const Symbol id = collection.GetItemByIndex(index).m_ID;
            if (id != Symbol())
                ids.insert(id.c_str());
        }
    return ids;
}

bool CollectiblesFuzzLoadTypes(const std::set<std::string>& ids, const std::string& folder,
                               qf::app::ObjectFactory& factory)
{
    qf::app::test::ObjectsDatabaseBuilder types;
    for (const std::string& id : ids)
        types.AddType(id.c_str());
    const std::string image = types.Image();
    return !image.empty() &&
           zt::FuzzFolder::WriteFile(folder + "/objects.sb", reinterpret_cast<const uint8_t*>(image.data()),
                                     image.size()) &&
           factory.GetObjectsDatabase().Reload("/fuzz/objects.sb");
}

void CollectiblesFuzzPlay(qf::app::Collectibles& collectibles, const qf::app::ObjectFactory& types)
{
    const auto all = [](const qf::app::CollectibleItem&) { return true; };
    for (const qf::app::Collection& collection : collectibles.GetAllCollections()) {
        const Symbol hobby = collection.GetHobby();
        collection.GetTexturePack();
        collection.SelectItemsMatching(all, false);
        for (const qf::app::CollectibleItem& item : collection.SelectItemsMatching(all, true)) {
            item.Icon();
            item.IsUnlocked();
            collection.GetItemUnlockLevel(item.m_ID);
            collectibles.GetPrevalenceAnimTextPair(item.m_Prevalence);
        }
        for (int index = 0; index < collection.GetItemCount(); ++index) {
            const qf::app::CollectibleItem item = collection.GetItemByIndex(index);
            const qf::app::ObjectType* type = types.GetObjectType(item.m_ID);
            collectibles.ItemCollected(hobby, type, qf::app::Collectibles::FOUND_IN_PLAY);
            collectibles.ItemCollected(hobby, type, qf::app::Collectibles::FOUND_BY_RANDOM_UNLOCK);
            collectibles.ApplyRewards(item.m_ID, item.Rewards());
        }
        for (int index = 0; index < collection.GetSetCount(); ++index) {
            const qf::app::CollectibleItemSet set = collection.GetSet(index);
            collectibles.ApplyRewards(set.GetID(), set.Rewards(false));
            collectibles.ApplyRewards(set.GetID(), set.Rewards(true));
        }
        collectibles.ApplyRewards(collection.GetID(), collection.Rewards(false));
        collectibles.ApplyRewards(collection.GetID(), collection.Rewards(true));
        collectibles.ResetCollection(hobby);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = CollectiblesFuzzFolder();
    const std::vector<uint8_t> bytes = qf::serialization::WithMatchingChecksums(data, size);
    if (!zt::FuzzFolder::WriteFile(folder + "/collectibles.sb", bytes.data(), bytes.size()))
        std::abort();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/fuzz");

    auto database = std::make_shared<qf::serialization::Database>();
    database->CreateObject();
    auto save = std::make_shared<qf::app::SaveGame>(database, qf::app::SaveGame::WithoutInit());
    if (!save->IsLoaded())
        std::abort();
    qf::app::TestAppEngine engine;
    engine.SetSaveGame(save);
    qf::app::Triggers::Get().ReloadTriggers();

    {
        qf::app::Collectibles collectibles;
        qf::app::Collectibles* previous = qf::app::Collectibles::m_Instance;
        qf::app::Collectibles::m_Instance = &collectibles;
        qf::app::ObjectFactory* previousTypes = qf::app::ObjectFactory::m_Instance;
        {
            qf::app::ObjectFactory types;
            if (collectibles.Reload("/fuzz/collectibles.sb") &&
                CollectiblesFuzzLoadTypes(CollectiblesFuzzItemIds(collectibles), folder, types))
                CollectiblesFuzzPlay(collectibles, types);
        }
        qf::app::ObjectFactory::m_Instance = previousTypes;
        qf::app::Collectibles::m_Instance = previous;
    }

    for (const qf::app::ISaveGame::TriggerData& trigger : save->GetAllTriggers())
        if (trigger.m_Key == Symbol())
            __builtin_trap();
    const qf::serialization::Array counts = save->GetPlayerData().GetArray("collectibles");
    for (int index = 0; counts.IsValid() && index < counts.Size(); ++index)
        if (counts.GetObject(index).Get<int32_t>("quantity", 0) < 0)
            __builtin_trap();
    vfs->Clear();
    return 0;
}
