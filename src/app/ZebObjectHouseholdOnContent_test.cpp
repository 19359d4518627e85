// The starter household on the built content, in the game run in this
// process: a new game puts both adults of the save template on the player's
// lot, their models built at once and dressed as their appearance says, each
// idle; a chair-sitting action then runs through its phases with the lengths
// that the phase-timing table and the people's animation data give, each
// phase held for its length by a scripted set-up.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "TestProcess.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/Phase.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "people/live/PhaseTimings.h"
#include "people/live/ZebObject.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/model/AnimData3D.h"
#include "world/model/Model.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::ZebObject;

// The submeshes of part variants that show on the person's model.
std::set<std::string> HouseholdShownParts(const ZebObject& zeb)
{
    std::set<std::string> shown;
    const qf::app::Model* model = zeb.GetModel();
    if (model == nullptr)
        return shown;
    for (::m3g::Mesh* mesh : model->GetMeshes())
        for (int index = 0; index < mesh->GetSubmeshCount(); ++index) {
            const ::m3g::Submesh* submesh = mesh->GetSubmesh(index);
            const std::string name = submesh->GetName().c_str();
            if (name.rfind("USERID_SM_", 0) == 0 && submesh->IsVisible())
                shown.insert(name);
        }
    return shown;
}

// A phase the action began, with the length the phase machine gave it.
struct HouseholdPhase {
    std::string m_ID;
    int32_t m_Length = 0;
};

// A clip's length in the generated animation data of a model: its frames
// at its rate; -1 when the data or the clip is missing.
int32_t HouseholdClipLength(const char* file, const char* clip)
{
    const std::shared_ptr<qf::app::AnimData3D> data = qf::app::AnimData3D::GetAnimData3D(file);
    if (!data || !data->GetChannelIsValid(Symbol(clip)) || data->GetFPS() < 1.0f)
        return -1;
    const qf::app::AnimData3D::AnimChannel& channel = data->GetChannel(Symbol(clip));
    return int32_t((int64_t(channel.m_EndFrame) - int64_t(channel.m_StartFrame)) * 1000 / int64_t(data->GetFPS()));
}

TEST(ZebObjectHouseholdOnContent, TheStarterAdultsStandIdleDressedAndOneSitsOnAChairPhaseByPhase)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        qf::app::Application application;
        qf::app::SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr);
        const auto save = std::dynamic_pointer_cast<qf::app::SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);

        // Each adult opens with the reaction of its persona, playing its
        // animation; then it idles.
        for (const char* id : {"ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER"}) {
            SCOPED_TRACE(id);
            const ZebObject* person = scene->GetZebRegistry().Get(Symbol(id));
            ASSERT_NE(person, nullptr);
            EXPECT_EQ(person->GetCurrentActionID(), Symbol("ACTION_PERSONALITY"));
            EXPECT_EQ(person->GetCurrentState(), Symbol("ZEB_STATE_FEEDBACK"));
        }
        const auto bothIdle = [scene] {
            for (const char* id : {"ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER"}) {
                const ZebObject* person = scene->GetZebRegistry().Get(Symbol(id));
                if (person == nullptr || person->GetCurrentActionID() != Symbol(qf::app::ACTION_IDLE))
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, bothIdle));
        // A player who starts a significant action on their own hands control
        // to an idle partner, as the game's rules say; the creator's
        // autonomy may do so while the two settle. The chair run below
        // drives the creator as the player.
        scene->SetPlayer(Symbol("ZEB_PLAYER_CREATED"));

        // Both adults of the template: made, placed on their lot with their
        // models built on the game thread, idle, dressed as described.
        const struct {
            const char* m_ID;
            const char* m_Hair;
            const char* m_Legs;
        } adults[] = {{"ZEB_PLAYER_CREATED", "USERID_SM_HAIR_LONG", "USERID_SM_LEGS_JEANS"},
                      {"ZEB_PLAYER_PARTNER", "USERID_SM_HAIR_SHORT", "USERID_SM_LEGS_TROUSERS"}};
        for (const auto& adult : adults) {
            SCOPED_TRACE(adult.m_ID);
            const std::shared_ptr<qf::app::ZebRecord> record = save->GetZebRecord(Symbol(adult.m_ID));
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->GetMapLocation(), Symbol(qf::app::HOUSE_PLAYER_HOME));
            ZebObject* zeb = scene->GetZebRegistry().Get(Symbol(adult.m_ID));
            ASSERT_NE(zeb, nullptr);
            EXPECT_TRUE(scene->GetZebRegistry().GetActive().Contains(Symbol(adult.m_ID)));
            EXPECT_TRUE(zeb->IsActive());
            EXPECT_TRUE(zeb->IsModelLoaded());
            EXPECT_FALSE(zeb->IsLoading());
            EXPECT_FALSE(zeb->GetRuntimeFlag(qf::app::MapObject::kRuntimeFlagHidden));
            ASSERT_NE(zeb->GetModel(), nullptr);
            EXPECT_EQ(zeb->GetCurrentActionID(), Symbol(qf::app::ACTION_IDLE));
            EXPECT_EQ(zeb->GetCurrentState(), Symbol(qf::app::ZEB_STATE_IDLE));
            const std::set<std::string> worn = {"USERID_SM_HEAD",      "USERID_SM_EYE_LEFT", "USERID_SM_EYE_RIGHT",
                                                adult.m_Hair,          "USERID_SM_TORSO_TEE", adult.m_Legs,
                                                "USERID_SM_FEET_SNEAKERS"};
            EXPECT_EQ(HouseholdShownParts(*zeb), worn);
        }
        EXPECT_EQ(scene->GetPlayerZebObject(), scene->GetZebRegistry().Get(Symbol("ZEB_PLAYER_CREATED")));

        // The player sits on a chair of the lot. Each phase's set-up holds
        // it for its length (in a state whose handler leaves the phase to
        // the test) or ends it at once when it has none.
        ZebObject* zeb = scene->GetZebRegistry().Get(Symbol("ZEB_PLAYER_CREATED"));
        ASSERT_NE(zeb, nullptr);
        qf::app::MapObject* chair = scene->FindFirstObjectOfType(Symbol("OBJECT_CHAIR_WOOD"));
        ASSERT_NE(chair, nullptr);
        // The man starts on a random tile of the house, which may be the
        // spot in front of the chair, where the woman's sitting would fail:
        // he steps aside to a tile two away from it.
        ZebObject* man = scene->GetZebRegistry().Get(Symbol("ZEB_PLAYER_PARTNER"));
        ASSERT_NE(man, nullptr);
        const float manDx = man->GetPos().getX() - chair->GetPos().getX();
        const float manDz = man->GetPos().getZ() - chair->GetPos().getZ();
        if (manDx * manDx + manDz * manDz < 64.0f * 64.0f)
            man->SetPos(Vectormath::Aos::Point3(chair->GetPos().getX() - 64.0f, 0.0f, chair->GetPos().getZ() - 32.0f));
        const qf::app::Action* sit = qf::app::ActionFactory::GetInstance()->GetAction(Symbol("ACTION_SIT_CHAIR"));
        ASSERT_NE(sit, nullptr);
        const int32_t expectedTotal = qf::app::GetLengthOfAction(zeb, sit, chair, chair->GetTypeDefinition());

        std::vector<HouseholdPhase> begun;
        ZebObject::InstallPhaseSetup([&begun](ZebObject& person, const qf::app::Phase& phase) {
            begun.push_back({std::string(person.GetID().c_str()) + " " + person.GetCurrentActionID().c_str() + " " +
                                 phase.GetID().c_str(),
                             person.m_PhaseLength});
            // ---- postures: sitting down holds the chair as the posture
            // object, as the posture step would, for the seat placement at
            // the phase's end ----
            if (phase.GetID() == Symbol(qf::app::PHASE_POSTURE_SITTING_CHAIR))
                person.OccupyPostureObject(person.GetZebActionArg1(), true);
            if (person.m_PhaseLength > 0)
                person.ZebStateTransition(Symbol(qf::app::ZEB_STATE_LOOPANIM));
            else
                person.EndZebPhase();
        });
        zeb->QueueZebAction(Symbol("ACTION_SIT_CHAIR"), chair, qf::app::Tile(), Symbol(), -1);
        ASSERT_EQ(zeb->GetCurrentActionID(), Symbol("ACTION_SIT_CHAIR"));
        int64_t elapsed = 0;
        for (int frame = 0; frame < 10000 && zeb->GetCurrentActionID() == Symbol("ACTION_SIT_CHAIR"); ++frame) {
            if (zeb->m_PhaseElapsedTime >= zeb->m_PhaseLength) {
                zeb->EndZebPhase();
                continue;
            }
            // Frames of at most 100 ms that stop on the phase's end.
            const int32_t step = std::min<int32_t>(100, zeb->m_PhaseLength - zeb->m_PhaseElapsedTime);
            zeb->Update(step);
            elapsed += step;
        }
        ZebObject::InstallPhaseSetup(nullptr);

        // Both adults' animation data carry the same clips; the adult type
        // names one of them for the phase lengths.
        const int32_t sitDown = HouseholdClipLength("/published/models/adult_female.bin", "ANIM_STAND_TO_SIT_CHAIR");
        const int32_t standUp = HouseholdClipLength("/published/models/adult_female.bin", "ANIM_SIT_TO_STAND");
        EXPECT_GT(sitDown, 0);
        EXPECT_GT(standUp, 0);
        EXPECT_EQ(HouseholdClipLength("/published/models/adult_male.bin", "ANIM_STAND_TO_SIT_CHAIR"), sitDown);
        EXPECT_EQ(HouseholdClipLength("/published/models/adult_male.bin", "ANIM_SIT_TO_STAND"), standUp);
        // The loop phase lasts at least its loop time, in whole cycles of
        // its clip.
        int32_t loop = -1;
        for (const HouseholdPhase& phase : begun)
            if (phase.m_ID == "ZEB_PLAYER_CREATED ACTION_SIT_CHAIR PHASE_LOOPANIM")
                loop = phase.m_Length;
        EXPECT_GE(loop, 30000);
        // Once the woman is busy, control passes to the man, who is idle:
        // taking control interrupts his idling, which begins again.
        const std::vector<std::pair<std::string, int32_t>> expected = {
            {"ZEB_PLAYER_CREATED ACTION_SIT_CHAIR PHASE_WALK", 0},
            {"ZEB_PLAYER_CREATED ACTION_SIT_CHAIR PHASE_POSTURE_SITTING_CHAIR", sitDown},
            {"ZEB_PLAYER_PARTNER ACTION_IDLE PHASE_IDLE", 5000},
            {"ZEB_PLAYER_CREATED ACTION_SIT_CHAIR PHASE_LOOPANIM", loop},
            {"ZEB_PLAYER_CREATED ACTION_SIT_CHAIR PHASE_POSTURE_STANDING", standUp},
            {"ZEB_PLAYER_CREATED ACTION_IDLE PHASE_IDLE", 5000}};
        std::vector<std::pair<std::string, int32_t>> actual;
        for (const HouseholdPhase& phase : begun)
            actual.emplace_back(phase.m_ID, phase.m_Length);
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(scene->GetPlayerZebObject(), scene->GetZebRegistry().Get(Symbol("ZEB_PLAYER_PARTNER")));
        // The phases took what the action's length says.
        EXPECT_EQ(elapsed, int64_t(sitDown) + loop + standUp);
        EXPECT_EQ(elapsed, int64_t(expectedTotal));
        EXPECT_EQ(zeb->GetCurrentActionID(), Symbol(qf::app::ACTION_IDLE));
    });
}

} // namespace
