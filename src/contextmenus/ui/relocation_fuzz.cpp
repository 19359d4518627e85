// Bytes as a town: the houses (which has rooms, which a cot) and the Zebs
// (kind, home, where each is, dead, married, babysitting, minding a cot,
// without a person in the scene, busy), over a new game of the published
// content, and then a list of moves into the first house. The house options dialog forms the households,
// answers who may move and moves them. Nothing may crash or hang; every
// household offered shares one home, holds two living humans and an adult
// and comes oldest first; a refused move pays nothing and moves nobody; a
// move pays its price once and leaves everyone moved in the target house;
// every Zeb keeps a home the save holds and the money never goes below 0.
#include "contextmenus/ui/HouseOptionsDialog.h"

#include "definitions/BuildableLotData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/ZebRecord.h"

#include "contextmenus/ui/RelocationTownTestSupport.h"

#include "FuzzFolder.h"
#include "TestAppEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::ZebGroup;
using qf::app::test::RelocationTownBuilding;
using qf::app::test::RelocationTownHouse;
using qf::app::test::RelocationTownScene;

// Also the bound for the baby-house byte below. House 0 is the target of the moves, so the town
// has three other houses to move Zebs out of.
constexpr int kRelocationFuzzHouses = 4;
// The count byte is taken modulo 25, so 0 to 24 Zebs are asked for: a byte of 30 gives 5.
constexpr size_t kRelocationFuzzMaxZebs = 24;
constexpr size_t kRelocationFuzzMaxMoves = 16;

const std::string& RelocationFuzzFolder()
{
    // Built on the first call and then shared by every input of the process, which keeps the
    // returned reference valid between runs.
    static zt::FuzzFolder s_Folder("relocation");
    return s_Folder.GetRoot();
}

// Ids are kept rather than records, because the records can be made a second time after the town
// is filled. An id enters m_Zebs only if its record could be created.
struct RelocationFuzzTown {
    std::vector<Symbol> m_Zebs;
    Symbol m_Target;
};

// Checks the offer itself, before any move is tried, against the save and the ages the scene
// gives.
void RelocationFuzzCheckGroups(const std::vector<ZebGroup>& groups, qf::app::SaveGame& save,
                               const RelocationTownScene& scene)
{
    const qf::app::CompareZebsByAge byAge(&scene);
    // Shared by all groups, so a Zeb offered in two households is caught as well as one listed
    // twice in the same household.
    std::set<Symbol> seen;
    for (const ZebGroup& group : groups) {
        if (group.empty() || !qf::app::HouseOptionsDialog::IsPotentiallyRelocatableZebGroup(group))
            std::abort();
        const Symbol home = save.GetZebRecord(group.front())->GetHome();
        for (size_t i = 0; i < group.size(); ++i) {
            const std::shared_ptr<qf::app::ZebRecord> record = save.GetZebRecord(group[i]);
            if (!record || record->IsDead() || record->GetHome() != home || !seen.insert(group[i]).second)
                std::abort();
            // Comparing neighbours is enough to prove the whole group sorted. Equal indexes pass,
            // and i > 0 keeps the first member from looking before the start.
            if (i > 0 && byAge.GetAgeSortIndex(group[i - 1]) > byAge.GetAgeSortIndex(group[i]))
                std::abort();
        }
    }
}

// Maps each Zeb to its home at this moment; an id without a record is left out. The move takes one
// such picture before and one after, and compares them.
std::map<Symbol, Symbol> RelocationFuzzHomes(qf::app::SaveGame& save, const RelocationFuzzTown& town)
{
    std::map<Symbol, Symbol> homes;
    for (const Symbol& id : town.m_Zebs)
        if (const std::shared_ptr<qf::app::ZebRecord> record = save.GetZebRecord(id))
            homes[id] = record->GetHome();
    return homes;
}

// Plays one move from one byte. The top bit asks for a household and the low seven bits pick
// which: 0x85 with three groups gives 5 % 3 = 2, the third group. With no group on offer the byte
// picks a single Zeb instead, and with no Zebs only the dialog and its offer are checked.
void RelocationFuzzMove(qf::app::SaveGame& save, RelocationTownScene& scene, const RelocationFuzzTown& town,
                        const RelocationTownBuilding& building, uint8_t choice)
{
    // A new dialog for each move, so its groups are formed after the moves before it have changed
    // homes and money.
    const auto dialog = std::make_shared<qf::app::HouseOptionsDialog>(nullptr);
    dialog->Setup(const_cast<RelocationTownBuilding*>(&building));
    dialog->NotificationDisplaying();
    if (dialog->GetHouseId() != town.m_Target)
        std::abort();
    const std::vector<ZebGroup> groups = dialog->GetPotentiallyRelocatableZebGroups();
    RelocationFuzzCheckGroups(groups, save, scene);
    // Homes, money and the scene's change count must be taken before the relocation, as they are
    // the only record of the earlier state.
    const std::map<Symbol, Symbol> before = RelocationFuzzHomes(save, town);
    const int money = save.GetMoney();
    const int changes = scene.m_SceneChanges;
    const qf::app::BuildableLotData* lots = qf::app::BuildableLotData::GetInstance();
    const bool household = (choice & 0x80u) != 0 && !groups.empty();
    if (household) {
        const ZebGroup& group = groups[(choice & 0x7Fu) % groups.size()];
        // Asked before the move, since moving changes the money and homes the answer may rest on.
        // The check runs one way: a move without permission aborts, while a permitted move that
        // does not happen passes if money and homes are unchanged.
        const bool allowed = dialog->CanRelocateZebGroup(group, false);
        dialog->OnRelocateZebGroup(group);
        // The scene's change counter is the sign that a move took place.
        const bool moved = scene.m_SceneChanges != changes;
        // Without lot data there is no price to read, so a move is expected to cost 0.
        const int price = lots != nullptr ? lots->GetMoveZebGroupCost().m_Zebcoins : 0;
        // With 400 coins and a price of 100, a move must leave exactly 300 and a refusal exactly
        // 400, so a double charge fails too.
        if ((moved && !allowed) || save.GetMoney() != (moved ? money - price : money))
            std::abort();
        for (const Symbol& id : group)
            if (save.GetZebRecord(id)->GetHome() != (moved ? town.m_Target : before.at(id)))
                std::abort();
    } else if (!town.m_Zebs.empty()) {
        // Picked from the whole town, not from the offered groups, so dead Zebs and those already
        // living in the target house are tried too.
        const Symbol id = town.m_Zebs[(choice & 0x7Fu) % town.m_Zebs.size()];
        const bool allowed = dialog->CanRelocateZeb(id, false);
        dialog->OnRelocateZeb(id);
        const bool moved = scene.m_SceneChanges != changes;
        const int price = lots != nullptr ? lots->GetMoveZebCost().m_Zebcoins : 0;
        if ((moved && !allowed) || save.GetMoney() != (moved ? money - price : money))
            std::abort();
        if (save.GetZebRecord(id) && save.GetZebRecord(id)->GetHome() != (moved ? town.m_Target : before.at(id)))
            std::abort();
    }
    // Nobody else moved; every Zeb lives in a house the save holds; no
    // move took the money below nothing.
    const std::map<Symbol, Symbol> after = RelocationFuzzHomes(save, town);
    for (const auto& [id, home] : after)
        if ((home != before.at(id) && home != town.m_Target) || !save.GetHouseRecord(home))
            std::abort();
    if (save.GetMoney() < 0)
        std::abort();
}

} // namespace

// Runs once per input in the same process, so shared state is set up afresh and put back at the
// end. Bytes are read in order: four houses, baby house, money, Zeb count, three per Zeb, then one
// per move. With two Zebs the moves start at offset 7 + 2 * 3 = 13.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = RelocationFuzzFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/savegames", ignored);
    qf::VFS* vfs = qf::VFS::GetVFS();
    // Drops the mounts an earlier input may have left before the same paths are mounted again.
    vfs->Clear();
    auto posix = std::make_shared<qf::PosixFileSystem>();
    vfs->Mount(posix, qf::CString(folder.c_str()), "/fuzz");
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((folder + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString(folder.c_str()), "/tmp");
    if (!qf::app::SaveGame::ReopenSafeSaveFile())
        std::abort();

    qf::app::ObjectFactory* previousTypes = qf::app::ObjectFactory::m_Instance;
    qf::app::BuildableLotData* previousLots = qf::app::BuildableLotData::m_Instance;
    {
        // The factory and the lots are declared before the save, engine and scene, so they are
        // destroyed after them. The global pointers thus stay valid while those objects are torn
        // down.
        qf::app::ObjectFactory types;
        qf::app::ObjectFactory::m_Instance = &types;
        qf::app::BuildableLotData lots;
        lots.ApplyDatabaseUpdate(qf::CString("/published/data/buildable_lots.sb"));
        qf::app::BuildableLotData::m_Instance = lots.IsLoaded() ? &lots : nullptr;
        auto save = std::make_shared<qf::app::SaveGame>();
        if (!qf::app::test::LoadRelocationTownTypes(folder, "/fuzz", types) || !save->IsLoaded())
            std::abort();
        qf::app::TestAppEngine engine;
        engine.SetSaveGame(save);
        RelocationTownScene scene;
        engine.SetSceneGame(&scene);

        size_t at = 0;
        // Past the end of the input every read gives 0, so a short input still builds a full town.
        // An empty one has four houses, baby house 0, no money, no Zebs and no moves.
        const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        for (int index = 0; index < kRelocationFuzzHouses; ++index) {
            const uint8_t bits = next();
            qf::app::test::AddRelocationTownHouse(*save, index, (bits & 1u) != 0, (bits & 2u) != 0);
        }
        // Only 0 to 3 name a house; any larger byte leaves the baby house unset.
        const uint8_t babyHouse = next();
        if (babyHouse < kRelocationFuzzHouses)
            save->GetBuildings().SetBabyConstructionHouse(Symbol(RelocationTownHouse(babyHouse).c_str()));
        // The call takes a difference, so the current sum is subtracted to land on the wanted one:
        // byte 50 with 1000 coins adjusts by -800 and leaves 200. The start is thus 0 to 1020,
        // never negative.
        save->AdjustMoneyNoTelemetry(int(next()) * 4 - save->GetMoney());

        // Empties the saved list before the records are made from it, so the town starts without
        // Zebs of the new game.
        save->GetRoot().GetArray("zebs").Resize(0);
        save->CreateZebRecords(false);
        RelocationFuzzTown town;
        town.m_Target = Symbol(RelocationTownHouse(0).c_str());
        const size_t zebs = size_t(next()) % (kRelocationFuzzMaxZebs + 1);
        std::vector<std::string> busy;
        for (size_t index = 0; index < zebs; ++index) {
            // All three bytes are read before a Zeb can be skipped, so a failed creation does not
            // shift the bytes of the next one.
            const uint8_t kind = next();
            const uint8_t places = next();
            const uint8_t flags = next();
            const std::string id = "ZEB_FUZZ_" + std::to_string(index);
            // Without its person in the scene, as a lagging scene has it.
            const std::shared_ptr<qf::app::ZebRecord> record = qf::app::test::AddRelocationTownZeb(
                *save, scene, id,
                qf::app::test::kRelocationTownKinds[kind % std::size(qf::app::test::kRelocationTownKinds)],
                places & 3, (places >> 2) & 3, (flags & 16u) == 0);
            if (!record)
                continue;
            record->SetDead((flags & 1u) != 0);
            // The spouse is the Zeb of the previous index, so the first has none; the guard also
            // stops the unsigned index - 1 from wrapping.
            if ((flags & 2u) != 0 && index > 0)
                record->ChangeRelationshipState(Symbol(("ZEB_FUZZ_" + std::to_string(index - 1)).c_str()),
                                                Symbol("RELATIONSHIP_SPOUSE"));
            // A Zeb without a person in the scene has nowhere to hold these two flags, so its bits
            // 4 and 8 are ignored.
            const auto person = scene.m_People.find(Symbol(id.c_str()));
            if (person != scene.m_People.end()) {
                person->second->m_Babysitting = (flags & 4u) != 0;
                person->second->m_CotDuty = (flags & 8u) != 0;
            }
            town.m_Zebs.push_back(Symbol(id.c_str()));
            if ((flags & 32u) != 0)
                busy.push_back(id);
        }
        // A running action is read from the saved queue when the records
        // are made.
        if (!busy.empty()) {
            qf::serialization::Array saved = save->GetRoot().GetArray("zebs");
            for (int index = 0; index < saved.Size(); ++index) {
                qf::serialization::Object zeb = saved.GetObject(index);
                const std::string id = zeb.Get<Symbol>("zebid", Symbol()).c_str();
                if (std::find(busy.begin(), busy.end(), id) == busy.end())
                    continue;
                qf::serialization::Object persistence = zeb.GetOrCreateObject("zeb_persistence");
                qf::serialization::Array queue = persistence.GetOrCreateArray(
                    "action_queue", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 1);
                queue.GetOrCreateObject(0).Set("actionID", Symbol("ACTION_FUZZ_BUSY"));
            }
            save->CreateZebRecords(false);
        }
        const RelocationTownBuilding building;
        // Needs a real byte for each move, unlike the town, so missing input ends the list instead
        // of adding moves of 0. Homes and money carry over from one move to the next.
        for (size_t move = 0; move < kRelocationFuzzMaxMoves && at < size; ++move)
            RelocationFuzzMove(*save, scene, town, building, next());
        // The engine holds the address of the local scene, which is destroyed first, so the
        // pointer is cleared here.
        engine.SetSceneGame(nullptr);
        engine.SetSaveGame(nullptr);
    }
    // Both pointers still name objects of the closed block and must be put back before anything
    // else uses them.
    qf::app::BuildableLotData::m_Instance = previousLots;
    qf::app::ObjectFactory::m_Instance = previousTypes;
    vfs->Clear();
    return 0;
}
