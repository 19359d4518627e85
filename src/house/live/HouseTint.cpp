// The house's day/night tint, the lighting of its rooms, and its haunting.
#include "house/live/House.h"

#include "buildmode/IBuildMode.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseGeneratedMeshes.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Mesh.h"
#include "qf/math/Color.h"
#include "qf/math/Saturate.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qf::app {

namespace {

// The scene state in which build mode shows the house: the normal tint
// applies there even during a haunting.
constexpr int32_t kTintBuildModeSceneState = 7;
constexpr uint32_t kTintOpaqueWhite = 0xFFFFFFFFu;
// The colour that haunted objects flicker towards.
constexpr qf::Color kTintHauntedObjectColour{183, 48, 48, 255};

bool TintInBuildModeSceneState()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene && scene->GetSceneState() == kTintBuildModeSceneState;
}

bool TintBuildModeActive()
{
    const IBuildMode* buildMode = IBuildMode::GetCurrent();
    return buildMode && buildMode->IsInActiveState();
}

// The flicker's phase: the haunting timer over the tuning divisor. False
// without a divisor (the tuning data requires one; a zero must not divide).
bool TintFlickerPhase(int32_t timer, float& phase)
{
    if (Tweaks::HAUNTED_LIGHT_FLICKER_FREQ == 0)
        return false;
    phase = float(timer) / float(Tweaks::HAUNTED_LIGHT_FLICKER_FREQ);
    return true;
}

// min(1, s^4), the fourth power taken in double precision.
float TintFlickerWeight(float s)
{
    const double square = double(s) * double(s);
    return std::min(1.0f, float(square * square));
}

// The world's tint keeps red in the low byte, as qf::Color does.
qf::Color TintWorldColour(const ZebWorld* world)
{
    const uint32_t tint = world ? world->GetTint() : kTintOpaqueWhite;
    return qf::Color(uint8_t(tint), uint8_t(tint >> 8), uint8_t(tint >> 16), uint8_t(tint >> 24));
}

void TintSetMeshColour(::m3g::Mesh* mesh, uint32_t argb)
{
    if (mesh)
        mesh->SetColor(argb);
}

} // namespace

void House::ApplyDayNightTint(uint32_t tint)
{
    m_ExteriorTint = tint;
    // The haunting's flicker owns the colours, except in build mode's view.
    if (m_Haunting && !TintInBuildModeSceneState())
        return;
    CalculateDayNightTint(tint, kTintOpaqueWhite, false);
}

void House::CalculateDayNightTint(uint32_t tint, uint32_t litTint, bool haunted)
{
    if (!m_Record || !m_Record->TintShouldBeApplied())
        return;
    for (const RoomPointer& room : m_Rooms)
        room->SetDayNightTint(room->IsLit() ? litTint : tint, litTint);
    // A haunting leaves the pools as they were.
    if (!haunted)
        for (const PoolPointer& pool : m_Pools)
            pool->SetDayNightTint(tint, litTint);
    for (const WallPointer& wall : m_Walls) {
        for (int side = 0; side < 2; ++side) {
            const RoomWallFace face = wall->GetFace(side);
            const std::shared_ptr<Room>& room = face.GetRoom();
            const uint32_t colour = room ? (room->IsLit() ? litTint : tint) : m_ExteriorTint;
            wall->SetDayNightTint(side, colour);
            if (wall->GetFromCorner())
                wall->GetFromCorner()->SetDayNightTint(face, colour);
            if (wall->GetToCorner())
                wall->GetToCorner()->SetDayNightTint(face, colour);
        }
    }
    if (m_InternalRoof)
        m_InternalRoof->ApplyDayNightTint(m_ExteriorTint);
    if (m_Attic)
        m_Attic->ApplyDayNightTint(m_ExteriorTint);
    if (m_FootPath)
        m_FootPath->ApplyDayNightTint(m_ExteriorTint);
    if (m_Grass)
        m_Grass->ApplyDayNightTint(m_ExteriorTint);
    // A mesh room's lot brings its own exterior; the batched one is ours.
    if (m_Record->GetRoomCount() > 0 && !m_HasMeshRooms) {
        TintSetMeshColour(m_Batcher.GetMesh(GroundFloorExteriorTextureId()), tint);
        TintSetMeshColour(m_Batcher.GetMesh(MiddleFloorExteriorTextureId()), tint);
        TintSetMeshColour(m_Batcher.GetMesh(TopFloorExteriorTextureId()), tint);
    }
    TintSetMeshColour(m_Batcher.GetMesh(std::string(m_Record->GetTextureNames().m_Footpath.c_str())), tint);
}

void House::RefreshRoomLighting()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const std::vector<IZebObject*> people = scene ? scene->GetActiveZebObjects() : std::vector<IZebObject*>();
    for (const RoomPointer& room : m_Rooms) {
        room->SetZebCount(0);
        for (IZebObject* zeb : people)
            if (zeb && room->Contains(zeb))
                room->AddZeb(zeb);
    }
}

void House::RefreshHauntedLevel()
{
    // Summed wide: the levels come from content data.
    int64_t level = 0;
    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
        scene->VisitMapObjects([&level](MapObject& object) {
            if (const ObjectType* type = object.GetTypeDefinition())
                level += type->GetHauntedLevel();
        });
    }
    m_HauntedLevel = SaturateToInt32(level);
    if (!m_Haunting)
        m_HauntingTimer = NextHauntingInterval();
}

int32_t House::NextHauntingInterval() const
{
    const int level = GetHauntedLevel();
    if (level < 1)
        return 0;
    // The level is capped, so the cap is at least 1 here.
    const float share = float(level) / float(Tweaks::MAX_HAUNTED_CAP);
    const float most = float(Tweaks::HAUNTED_MAX_FREQ);
    const float seconds = most + (float(Tweaks::HAUNTED_MIN_FREQ) - most) * share;
    const int32_t f = std::isfinite(seconds) ? SaturateToInt32(int64_t(std::clamp(seconds, -2.0e9f, 2.0e9f))) : 0;
    // An empty range (f / 5 of 0) draws 0.
    const int32_t jitter = Random::GetInt(0, f / 5);
    if (Tweaks::HAUNTED_LIGHT_FLICKER)
        return 5000;
    return SaturateToInt32((int64_t(f) - jitter) * 1000);
}

void House::UpdateHaunting(int32_t elapsed)
{
    if (TintBuildModeActive())
        return;
    if (GetHauntedLevel() < 1) {
        // The last haunted object left during a haunting: it ends as a
        // timed-out one does, or the flicker would hold the colours for good.
        if (m_Haunting) {
            m_Haunting = false;
            m_HauntingTimer = NextHauntingInterval();
            if (m_World)
                m_World->ApplyDayNightTint();
        }
        return;
    }
    const int32_t old = m_HauntingTimer;
    m_HauntingTimer = SaturateToInt32(int64_t(old) - elapsed);
    ISceneGame* scene = GetScene();
    if (!m_Haunting) {
        if (m_HauntingTimer > 0)
            return;
        m_Haunting = true;
        m_HauntingTimer = SaturateToInt32(int64_t(Tweaks::HAUNT_LENGTH) * 1000);
        if (scene)
            scene->AdvertiseEvent(Symbol(EVENT_HAUNTED), nullptr, nullptr, 0);
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol("SOUND_GHOSTS_HAUNTEDHOUSE"));
    } else if (m_HauntingTimer > 0) {
        // One event every period; without a period only the start's.
        const int64_t period = int64_t(Tweaks::HAUNTED_FREAKOUT_FREQ) * 1000;
        if (period != 0 && m_HauntingTimer / period != old / period && scene)
            scene->AdvertiseEvent(Symbol(EVENT_HAUNTED), nullptr, nullptr, 0);
    } else {
        m_Haunting = false;
        m_HauntingTimer = NextHauntingInterval();
        if (m_World)
            m_World->ApplyDayNightTint();
    }
    if (m_Haunting)
        ApplyHauntedTint();
}

void House::StartHauntingRightNow()
{
    if (!m_Haunting)
        m_HauntingTimer = 0;
}

void House::StopHaunting()
{
    if (m_Haunting)
        m_HauntingTimer = 0;
}

int House::GetHauntedLevel() const
{
    return std::min(m_HauntedLevel, Tweaks::MAX_HAUNTED_CAP);
}

void House::ApplyHauntedTint()
{
    if (TintInBuildModeSceneState())
        return;
    // Without a flicker divisor the lights hold the world's tint.
    float a = 0.0f;
    float weight = 1.0f;
    if (TintFlickerPhase(m_HauntingTimer, a))
        weight = TintFlickerWeight(std::sin(a) + std::sin(1.35f * a) + std::sin(0.1f * a) + std::sin(0.002f * a));
    const uint32_t colour = qf::Color::Interpolate(qf::Color::DARK_GRAY, TintWorldColour(m_World), weight).GetARGB();
    CalculateDayNightTint(colour, colour, true);
    if (m_World)
        m_World->ApplyMapObjectTint();
}

uint32_t House::GetHauntingTintForHaunted() const
{
    float a = 0.0f;
    float weight = 1.0f;
    if (TintFlickerPhase(m_HauntingTimer, a))
        weight = TintFlickerWeight(std::sin(a) + std::sin(1.35f * a) + std::sin(0.15f * a) +
                                   0.6f * std::sin(0.002f * a) + 0.05f * std::sin(0.004f * a));
    return qf::Color::Interpolate(qf::Color::DARK_GRAY, kTintHauntedObjectColour, weight).GetARGB();
}

} // namespace qf::app
