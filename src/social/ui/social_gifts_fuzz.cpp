// Bytes as a downloaded copy of the party boat's gift data "social_gifts": the
// boat's page sets its five gifts up for a few friend counts, draws each
// reward and collects every gift that waits, on a save of its own. Nothing
// crashes, a locked gift never waits, and every collected gift is unlocked.
//
// Input: the data file (its sections' checksums are made to match).
#include "social/ui/GiftWidget.h"
#include "social/ui/PartyBoatLayer.h"
#include "social/ui/SocialGiftData.h"

#include "FuzzFolder.h"
#include "TestAppEngine.h"
#include "game/Time.h"
#include "network/OnlineManager.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameSocialGifts.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/MenuWidget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A named namespace: the replay program compiles several targets in one unit.
namespace social_gifts_fuzz {

using namespace qf;
using namespace qf::app;

class GiftFriends final : public OnlineManager {
public:
    int GetLatestFriendCount() override { return m_Count; }
    int m_Count = 0;
};

const std::string& GiftFuzzFolder()
{
    static zt::FuzzFolder* s_Folder = new zt::FuzzFolder("social-gifts");
    return s_Folder->GetRoot();
}

// The page's five gift slots as the published page names them.
void AddGiftSlots(MenuWidget& page)
{
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "GIFT" + std::to_string(i);
        const std::shared_ptr<LayoutWidget> slot = page.GetCastNode<LayoutWidget>(CString(name.c_str()));
        if (!slot || !slot->GetCastNode<GiftWidget>(CString("BTN_GIFT")))
            std::abort();
    }
}

int Run(const uint8_t* data, size_t size)
{
    const std::string& folder = GiftFuzzFolder();
    const std::vector<uint8_t> bytes = serialization::WithMatchingChecksums(data, size);
    // Replaced by renaming, as the updater does: the loaded copy stays mapped.
    const std::string path = folder + "/social_gifts.sb";
    if (!zt::FuzzFolder::WriteFile(path + ".tmp", bytes.data(), bytes.size()))
        std::abort();
    std::error_code error;
    std::filesystem::rename(path + ".tmp", path, error);
    if (error)
        std::abort();
    VFS* vfs = VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/fuzz");
    Time::Get().SetFixedNowUTC(1700000000);
    GetSocialGiftDatabase().Reload(CString("/fuzz/social_gifts.sb"));

    GiftFriends friends;
    OnlineManager::Install(&friends);
    auto database = std::make_shared<serialization::Database>();
    database->CreateObject();
    auto save = std::make_shared<SaveGame>(database, SaveGame::WithoutInit());
    if (!save->IsLoaded())
        std::abort();
    TestAppEngine engine;
    engine.SetSaveGame(save);

    const serialization::Array gifts = GetSocialGiftArray();
    serialization::EnumLayout names;
    names.Add("Zebcoins", PartyBoatLayer::GiftType_Zebcoins);
    names.Add("Lifepoints", PartyBoatLayer::GiftType_Lifepoints);
    const serialization::BoundEnumLayout types(names, GetSocialGiftDatabase().GetEnum("GiftType"));
    for (int count : { 0, 2, 5, 11, 1000 }) {
        friends.m_Count = count;
        save->GetSocialGifts().ForceSocialGift();
        auto layer = std::make_shared<PartyBoatLayer>("Fuzz");
        MenuWidget& page = *layer->GetCurrentPage();
        AddGiftSlots(page);
        layer->SetupGifts(page);
        const std::vector<int> available = layer->GetAvailableGifts();
        for (int index : available) {
            if (index < 0 || index >= 5)
                std::abort();
            const serialization::Object gift =
                gifts.IsValid() && index < gifts.Size() ? gifts.GetObject(index) : serialization::Object();
            if (count < gift.Get<int32_t>("friends_required", 0))
                std::abort();
            // What the gift's button pays: the reward as the page draws it.
            PartyBoatLayer::GiftData paid;
            paid.m_Index = index;
            PartyBoatLayer::CalculateGift(gift, types, save->GetSocialGifts().GetSocialGiftUnlocked(index), paid);
            layer->OnGiftCollected(paid);
            if (!save->GetSocialGifts().GetSocialGiftUnlocked(index))
                std::abort();
        }
        if (!layer->GetAvailableGifts().empty())
            std::abort();
    }
    // The draws alone, for gifts the page never shows too.
    const int shown = gifts.IsValid() ? std::min(gifts.Size(), 8) : 0;
    for (int index = 0; index < shown; ++index) {
        for (bool unlocked : { false, true }) {
            PartyBoatLayer::GiftData drawn;
            PartyBoatLayer::CalculateGift(gifts.GetObject(index), types, unlocked, drawn);
            if (drawn.m_Type != PartyBoatLayer::GiftType_Zebcoins && drawn.m_Type != PartyBoatLayer::GiftType_Lifepoints)
                std::abort();
        }
    }
    engine.SetSaveGame(nullptr);
    OnlineManager::Install(nullptr);
    return 0;
}

} // namespace social_gifts_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return social_gifts_fuzz::Run(data, size);
}
