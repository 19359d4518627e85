// Makes the dev save of the starter household left alone for a day: the
// starter lot with its two residents and six visitors, each put to an
// action (sleeping, watching TV, eating, showering, a conversation pair,
// walking, idle) and played live for a few seconds, into its middle; then
// everybody's last update is set a day before the time the catch-up tests
// open it, and the save is written to the file ZT_AWAY_SAVE_OUTPUT names.
// The build runs it; without the variable it does nothing.
#include "AwaySave.h"
#include "LotSimulation.h"

#include "app/SceneGame.h"
#include "maz/MAZDescription.h"
#include "maz/MAZEditor_Simplified.h"
#include "people/live/ActionData.h"
#include "people/live/ZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IOutputStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

using qf::app::Symbol;

// Live play before the save: long enough for the sleeper to lie down, the
// viewer to sit and the meal to be on the table, short of the meal's end.
// The conversation, whose phases take a moment, starts just before the save.
// It prints what each person is doing then.
constexpr int64_t kAwaySaveSettleMs = 2400;
constexpr int64_t kAwaySaveConversationMs = 40;
const char* const kAwaySaveVisitors[] = {"ZEB_VISITOR_1", "ZEB_VISITOR_2", "ZEB_VISITOR_3",
                                         "ZEB_VISITOR_4", "ZEB_VISITOR_5", "ZEB_VISITOR_6"};

// Who does what: the person, the action and the type of its object (none
// for actions without one), and whether the person starts at the object's
// spot instead of walking there.
struct AwaySaveTask {
    const char* m_Zeb;
    const char* m_Action;
    const char* m_ObjectType;
    bool m_StartsAtObject = false;
};
// The shower is the far corner of the house from the grass: its visitor
// starts in front of it, so that it is washing when the save is made.
const AwaySaveTask kAwaySaveTasks[] = {
    {"ZEB_PLAYER_CREATED", "ACTION_SLEEP", "OBJECT_BED_DOUBLE"},
    {"ZEB_PLAYER_PARTNER", "ACTION_WATCH_TV", "OBJECT_TV_BASIC"},
    {"ZEB_VISITOR_1", "ACTION_EAT", "OBJECT_FRIDGE_BASIC"},
    {"ZEB_VISITOR_2", "ACTION_SHOWER", "OBJECT_SHOWER_BASIC", true},
};

void AwaySaveAddVisitors(qf::app::SaveGame& save)
{
    for (const char* id : kAwaySaveVisitors) {
        const std::shared_ptr<qf::app::ZebRecord> record = save.CreateZebRecord(Symbol(id), Symbol("OBJECT_ADULT"));
        ASSERT_NE(record, nullptr) << id;
        qf::app::MAZEditor_Simplified(qf::app::MAZDescription(), 0).SaveIntoZeb(*record);
        record->SetMapLocation(Symbol(zt::kAwaySaveLot));
    }
}

} // namespace

TEST(AwaySaveMaker, WritesTheSaveTheEnvironmentNames)
{
    const char* output = std::getenv("ZT_AWAY_SAVE_OUTPUT");
    if (output == nullptr || *output == '\0')
        GTEST_SKIP() << "ZT_AWAY_SAVE_OUTPUT names no file";

    zt::LotSimulationOptions options;
    options.m_Location = zt::kAwaySaveLot;
    options.m_StartUTC = zt::kAwaySaveNowUTC - zt::kAwaySaveAwaySeconds - kAwaySaveSettleMs / 1000;
    options.m_PrepareSave = AwaySaveAddVisitors;
    zt::LotSimulation simulation(options);
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    ASSERT_EQ(simulation.GetPeopleInLot().size(), 8u);
    qf::app::SceneGame& scene = simulation.GetScene();

    // The visitors arrive on the grass before the door, out of the way of
    // the seats they are sent to.
    for (size_t i = 0; i < std::size(kAwaySaveVisitors); ++i)
        if (qf::app::ZebObject* visitor = simulation.GetZeb(kAwaySaveVisitors[i]))
            visitor->SetPos(qf::app::TileToWorld(qf::app::Tile(-8 + 2 * int(i), 1, 0)));
    for (const AwaySaveTask& task : kAwaySaveTasks) {
        qf::app::ZebObject* zeb = simulation.GetZeb(task.m_Zeb);
        qf::app::MapObject* object = scene.FindFirstObjectOfType(Symbol(task.m_ObjectType));
        ASSERT_NE(zeb, nullptr) << task.m_Zeb;
        ASSERT_NE(object, nullptr) << task.m_ObjectType;
        if (task.m_StartsAtObject) {
            ASSERT_GT(object->GetInterestPointCount(), 0) << task.m_ObjectType;
            zeb->SetPos(object->GetInterestPoint(0));
        }
        zeb->QueueZebAction(Symbol(task.m_Action), object, qf::app::Tile(), Symbol(), -1);
    }
    qf::app::ZebObject* talker = simulation.GetZeb("ZEB_VISITOR_3");
    qf::app::ZebObject* listener = simulation.GetZeb("ZEB_VISITOR_4");
    qf::app::ZebObject* walker = simulation.GetZeb("ZEB_VISITOR_5");
    qf::app::ZebObject* idler = simulation.GetZeb("ZEB_VISITOR_6");
    ASSERT_TRUE(talker && listener && walker && idler);
    // The walk goes to the far corner of the lot from where the walker stands.
    const qf::app::Tile from = walker->GetTilePosition();
    const qf::app::Tile corner(from.m_X > 8 ? 1 : 14, from.m_Z > 8 ? 1 : 14, 0);
    walker->QueueZebAction(Symbol("ACTION_WALKTO"), nullptr, corner, Symbol(), -1);
    idler->QueueZebAction(Symbol("ACTION_IDLE"), nullptr, qf::app::Tile(), Symbol(), -1);

    simulation.Run(kAwaySaveSettleMs - kAwaySaveConversationMs);
    talker->QueueZebAction(Symbol("ACTION_CONVERSATION"), listener, qf::app::Tile(), Symbol(), -1);
    simulation.Run(kAwaySaveConversationMs);
    // A save whose people have dropped their actions would catch up idle
    // people only: no file is written then.
    for (const AwaySaveTask& task : kAwaySaveTasks)
        ASSERT_EQ(simulation.GetZeb(task.m_Zeb)->GetCurrentActionID(), Symbol(task.m_Action))
            << task.m_Zeb << " is no longer at " << task.m_Action << " when the save is made";
    for (qf::app::ZebObject* zeb : simulation.GetPeopleInLot()) {
        // What each ended up doing, for whoever regenerates the save.
        const qf::app::ActionData* doing = zeb->GetCurrentActionData();
        std::printf("%s %s phase %d\n", zeb->GetID().c_str(), zeb->GetCurrentActionID().c_str(),
                    doing ? doing->m_PhaseIndex : -1);
        zeb->m_LastUpdateTime = zt::kAwaySaveLastUpdateMs;
        zeb->Serialize(true);
    }
    const std::shared_ptr<qf::app::SaveGame>& save = simulation.GetSave();
    ASSERT_TRUE(save->Save());

    const std::filesystem::path file(output);
    std::filesystem::create_directories(file.parent_path());
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                             qf::CString(file.parent_path().string().c_str()), "/awaysave");
    std::unique_ptr<qf::IOutputStream> stream =
        qf::VFS::GetVFS()->OpenOutputStream(qf::CString(("/awaysave/" + file.filename().string()).c_str()));
    ASSERT_NE(stream, nullptr) << output;
    ASSERT_TRUE(save->GetDatabase().Save(*stream)) << output;
    stream->Close();
}
