// A person's sea sickness and its vomit puddle.
#include "people/live/ZebSeaSickness.h"

#include "people/live/ZebObject.h"

#include "game/ISceneGame.h"
#include "game/Random.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"

#include <cstdint>

namespace qf::app {
namespace {

// A sick person's animations play at 90 to 110 percent of the normal speed.
constexpr int32_t kSeaSicknessNormalAnimSpeed = 128;

// Gives null while the person has no model, so callers must test the result before using it.
AnimPlayer3D* SeaSicknessAnimPlayer(const ZebObject& person)
{
    Model* model = person.GetModel();
    return model ? model->GetAnimPlayer() : nullptr;
}

// Plays the animation from its start with the options; a person without a
// model keeps the name for when its model is built.
void SeaSicknessPlayAnim(ZebObject& person, const Symbol& anim, uint32_t options, bool randomSpeed)
{
    person.m_CurrentAnim = anim;
    // The upper bound is exclusive. The integer division below turns 90 percent into 128 * 90 /
    // 100 = 115 and 110 percent into 140.
    const int32_t percent = randomSpeed ? Random::GetInt(90, 111) : 100;
    AnimPlayer3D* player = SeaSicknessAnimPlayer(person);
    if (!player)
        return;
    player->StartAnim(anim, options | AnimPlayer3D::OPTION_RESTART);
    player->m_Speed = kSeaSicknessNormalAnimSpeed * percent / 100;
}

} // namespace

ZebSeaSickness::ZebSeaSickness(ZebObject& person) : m_Person(person) {}

// Every check comes before the first change, so a refusal leaves the person and the saved restore
// values untouched.
bool ZebSeaSickness::Start()
{
    if (!m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return false;
    const ZebRecord* record = m_Person.GetZebRecord();
    const bool ageAccepted = (record && record->IsAdult()) || m_Person.IsType(Symbol(OBJECT_TWEEN));
    // A person busy with another (its idle action aside) is not free either.
    if (!ageAccepted || m_Person.m_Posture != Symbol(POSTURE_STANDING) || !m_Person.IsIdle() || m_Person.IsBusy() ||
        m_Person.IsInPool())
        return false;
    m_Person.PlaySound(Symbol(SOUND_ZEBBISH_SAD));
    const AnimPlayer3D* player = SeaSicknessAnimPlayer(m_Person);
    // The animation must be saved before the nauseous one starts, because that call overwrites
    // m_CurrentAnim.
    m_Restore.m_Anim = m_Person.m_CurrentAnim;
    // Only the loop bit is kept; Update hands it back as a start option. Without a player it is 0.
    m_Restore.m_AnimFlags = player ? (player->m_StateFlags & AnimPlayer3D::FLAG_LOOP) : 0u;
    SeaSicknessPlayAnim(m_Person, Symbol(ANIM_NAUSEOUS), AnimPlayer3D::OPTION_BLEND_IN, true);
    // State and facing are read before the transition, which would otherwise leave the sea-sick
    // state as the one to return to.
    m_Restore.m_State = m_Person.m_ZebState;
    m_Restore.m_Facing = float(m_Person.GetFacing());
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_SEASICK));
    return true;
}

void ZebSeaSickness::StartVomit()
{
    if (!m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return;
    // The result is not checked: vomiting goes on whether this call began the sickness or was
    // refused. An accepted start has already saved what was interrupted, so replacing the nauseous
    // animation below loses nothing.
    m_Person.StartSeaSickness();
    const AnimPlayer3D* player = SeaSicknessAnimPlayer(m_Person);
    // Without a player nothing can be seen to finish, so the animation name alone counts as
    // vomiting.
    const bool vomiting = m_Person.m_CurrentAnim == Symbol(ANIM_VOMIT) && (!player || m_Person.IsAnimating3D());
    if (vomiting || m_Person.m_ZebState == Symbol(ZEB_STATE_CHANGEPOSTURE))
        return;
    SeaSicknessPlayAnim(m_Person, Symbol(ANIM_VOMIT), AnimPlayer3D::OPTION_BLEND_IN, true);
    // Allows one new puddle; the return above keeps a vomit in progress from being given a second.
    m_Restore.m_Vomited = false;
    // The puddle lands on the tile in front, so the turn also decides its place. On -1 the person
    // keeps its facing.
    const int facing = m_Person.GetClearFacingDir(false);
    if (facing != -1) {
        m_Person.SetFacingDir(facing);
        m_Person.SnapFacingAngle();
    }
}

void ZebSeaSickness::Update(int frameMS)
{
    // Advancing first lets an animation that ends in this frame be handled in the same call.
    m_Person.UpdateAnim3D(frameMS);
    const bool playing = m_Person.IsAnimating3D();
    // The puddle follows a vomit that has played out, once.
    if (m_Person.m_CurrentAnim == Symbol(ANIM_VOMIT) && !playing && !m_Restore.m_Vomited) {
        // Set before the spot is tested, so a blocked tile means no puddle rather than a new try
        // each frame.
        m_Restore.m_Vomited = true;
        IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene();
        ZebWorld* world = m_Person.GetZebWorld();
        const Point3 point = TileToWorld(m_Person.GetTilePositionInFront(1));
        const Symbol puddle(OBJECT_EFFECT_VOMITPUDDLE);
        if (scene && world && !scene->IsObjectAt(Symbol(OBJECT_ABSTRACT_EFFECT_PEE), point, false) &&
            world->IsWorldPointWalkable(point)) {
            const int direction = Facing::GetFacingDirFromFacingFull(m_Person.GetFacing());
            // Without a house record the puddle is still created, with an empty record.
            const ObjectRecord record =
                world->GetHouseRecord() ? world->AddObject(puddle, point, direction) : ObjectRecord();
            scene->CreateObject(puddle, point, direction, Symbol(), record, true);
        }
    }
    // If something else has changed the person's state meanwhile, nothing is restored over it.
    if (playing || m_Person.m_ZebState != Symbol(ZEB_STATE_SEASICK))
        return;
    SeaSicknessPlayAnim(m_Person, m_Restore.m_Anim, m_Restore.m_AnimFlags | AnimPlayer3D::OPTION_BLEND_IN, false);
    m_Person.ZebStateTransition(m_Restore.m_State);
    m_Person.SetFacing(int(m_Restore.m_Facing));
    m_Person.SnapFacingAngle();
}

// ---- The person's sea sickness operations ----

bool ZebObject::StartSeaSickness() { return m_SeaSickness->Start(); }
void ZebObject::StartVomit() { m_SeaSickness->StartVomit(); }
void ZebObject::ZebUpdateSeaSickness(int frameMS) { m_SeaSickness->Update(frameMS); }

} // namespace qf::app
