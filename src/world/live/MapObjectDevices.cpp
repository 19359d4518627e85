// Device states of placed objects: the state number each kind shows on its
// model and keeps in the save, the door that opens for passing people, the
// kicked trash can, the shower's and the bath's clips, the pee cleaner at its
// station, switching TVs, stereos, lamps and other devices on and off, the
// lamps' automatic light, and recharging.
#include "world/live/MapObject.h"

#include "game/ISceneGame.h"
#include "game/Time.h"
#include "house/live/Room.h"
#include "microedition/m3g/Group.h"
#include "people/IZebObject.h"
#include "sound/MusicManager.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>

namespace qf::app {

namespace {

// The kind, model part, effect and sound symbols of the device states, made once.
struct DeviceSymbols {
    Symbol EffectPee { "OBJECT_ABSTRACT_EFFECT_PEE" };
    Symbol TransientEffect { "OBJECT_ABSTRACT_TRANSIENT_EFFECT" };
    Symbol Basin { "OBJECT_ABSTRACT_BASIN" };
    Symbol Computer { "OBJECT_ABSTRACT_COMPUTER" };
    Symbol Door { "OBJECT_ABSTRACT_DOOR" };
    Symbol Shower { "OBJECT_ABSTRACT_SHOWER" };
    Symbol Trashcan { "OBJECT_ABSTRACT_TRASHCAN" };
    Symbol Tv { "OBJECT_ABSTRACT_TV" };
    Symbol Stereo { "OBJECT_ABSTRACT_STEREO" };
    Symbol MovieCamera { "OBJECT_MOVIE_CAMERA" };
    Symbol Lamp { "OBJECT_ABSTRACT_LAMP" };
    Symbol LampNoLight { "OBJECT_ABSTRACT_LAMP_NOLIGHT" };
    Symbol Fire { "OBJECT_ABSTRACT_FIRE" };
    Symbol LampBamboo { "OBJECT_LAMP_BAMBOO" };
    Symbol Kettle { "OBJECT_ABSTRACT_KETTLE" };
    Symbol WatchableToy { "OBJECT_ABSTRACT_WATCHABLE_TOY" };
    Symbol Battleship { "OBJECT_GAME_BATTLESHIP" };
    Symbol Dancefloor { "OBJECT_PLACABLE_CLUB_DANCEFLOOR" };
    Symbol Siren { "OBJECT_COMMUNITY_CENTER_SIREN" };
    Symbol Microwave { "OBJECT_ABSTRACT_MICROWAVE" };

    Symbol AnimPeeAppear { "ANIM_PEE_PUDDLE_APPEAR" };
    Symbol AnimDoorOpen { "ANIM_DOOR_OPEN" };
    Symbol AnimDoorOpenBackward { "ANIM_DOOR_OPEN_BACKWARD" };
    Symbol AnimDoorClose { "ANIM_DOOR_CLOSE" };
    Symbol AnimDoorCloseBackward { "ANIM_DOOR_CLOSE_BACKWARD" };
    Symbol AnimTrashIdle { "ANIM_TRASH_CAN_IDLE" };
    Symbol AnimTrashKicked { "ANIM_TRASH_CAN_KICKEDOVER_IDLE_OFFSET" };
    Symbol AnimTv { "ANIM_TV" };
    Symbol AnimStereo { "ANIM_STEREO_SPEAKER_FX" };
    Symbol AnimStereoIdle { "ANIM_STEREO_SPEAKER_FX_IDLE" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol AnimIdleWithoutCamera { "ANIM_IDLE_WITHOUTCAMERA" };
    Symbol AnimOn { "ANIM_ON" };
    Symbol AnimBattleship { "ANIM_BATTLESHIP_TABLE" };
    Symbol AnimShowerClose { "ANIM_SHOWER_CLOSE" };
    Symbol AnimBathIntro { "ANIM_BATH_INTRO" };
    Symbol AnimBathLoop { "ANIM_BATH_LOOP" };
    Symbol AnimBathOutro { "ANIM_BATH_OUTRO" };
    Symbol AnimBathToddlerIntro { "ANIM_BATH_TODDLER_INTRO" };
    Symbol AnimBathToddlerLoop { "ANIM_BATH_TODDLER_LOOP" };
    Symbol AnimBathToddlerOutro { "ANIM_BATH_TODDLER_OUTRO" };
    Symbol Toddler { "OBJECT_TODDLER" };
    Symbol EventKickedTrashcan { "ACTION_EVENT_KICKED_TRASHCAN" };

    Symbol ScreenOff { "USERID_MESH_SCREEN_OFF" };
    Symbol ScreenOn { "USERID_MESH_SCREEN_ON" };
    Symbol ScreenOnZebs { "USERID_MESH_SCREEN_ON_ZEBS" };
    Symbol ScreenAction { "USERID_MESH_SCREEN_ON_ACTION" };
    Symbol ScreenComedy { "USERID_MESH_SCREEN_ON_COMEDY" };
    Symbol ModelOn { "USERID_NODE_MODEL_ON" };
    Symbol ModelOff { "USERID_NODE_MODEL_OFF" };
    Symbol Hotspot1 { "USERID_NODE_HOTSPOT_01" };
    Symbol SpeakerFx { "USERID_NODE_SPEAKER_FX" };
    Symbol Flame { "USERID_NODE_FLAME" };
    Symbol Steam { "USERID_NODE_STEAM" };

    Symbol FxSteam { "FX_STEAM" };
    Symbol FxMusic { "FX_MUSIC" };
    Symbol FxFire { "FX_FIRE" };
    Symbol FxKettleSteam { "FX_KETTLE_STEAM" };
    Symbol SoundShower { "SOUND_AMBIENT_SFXSHOWERRUNNING" };
    Symbol SoundBath { "SOUND_AMBIENT_BATH" };
    Symbol SoundSmallFire { "SOUND_AMBIENT_SMALLFIRE" };
    Symbol StereoShuffle { "SOUND_STEREO_2DSHUFFLE" };
    Symbol ChannelAction { "TV_CHANNEL_ACTION" };
    Symbol ChannelComedy { "TV_CHANNEL_COMEDY" };
};

const DeviceSymbols& DeviceNames()
{
    static const DeviceSymbols names;
    return names;
}

// The traffic and occupancy counts of a row of tiles.
struct DoorSide {
    int32_t m_Traffic = 0;
    bool m_Occupied = false;
};

DoorSide ReadDoorSide(const ZebWorld* world, const Tile* tiles, int count)
{
    DoorSide side;
    if (world == nullptr)
        return side;
    for (int i = 0; i < count; ++i) {
        const uint32_t word = world->GetAttribute(tiles[i]);
        side.m_Traffic += int32_t((word & ATTRIB_TRAFFIC_COUNT) >> 15);
        side.m_Occupied = side.m_Occupied || (word & ATTRIB_OCCUPANCY_COUNT) != 0;
    }
    return side;
}

// The scene's person as a placed object: its facing and type; null without
// a live person behind the pointer.
const MapObject* PlacedPersonOf(ZebObject* zeb)
{
    return dynamic_cast<const MapObject*>(IZebObject::FromZebObject(zeb));
}

bool IsToddlerBather(ZebObject* zeb)
{
    const MapObject* person = PlacedPersonOf(zeb);
    return person != nullptr && person->IsType(DeviceNames().Toddler);
}

ISceneGame* CurrentDeviceSceneGame()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene != nullptr ? scene->GetSceneGame() : nullptr;
}

// A door wider than this many tiles reads only this many.
constexpr int kMaxDoorWidth = 16;

// Traffic at which a door counts as busy.
constexpr int32_t kDoorBusyTraffic = 5;

} // namespace

// ---- Transitions -----------------------------------------------------------

void MapObject::StateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    const int old = m_StateNumber;
    if (IsType(n.EffectPee)) {
        PeePuddleStateTransition(state);
    } else if (IsType(n.Basin)) {
        BasinStateTransition(state);
    } else if (IsType(n.Computer)) {
        const Symbol screens[3] = { n.ScreenOff, n.ScreenOn, n.ScreenOnZebs };
        if (m_Model != nullptr) {
            for (int i = 0; i < 3; ++i)
                m_Model->SetNodeRenderingEnable(int(screens[i]), i == state);
            m_Model->CacheMeshes();
        }
        SetRuntimeFlag(kRuntimeFlagOn, state == 1 || state == 2);
    } else if (IsType(n.Door)) {
        DoorStateTransition(state);
    } else if (IsType(n.Shower)) {
        ShowerStateTransition(state);
    } else if (IsType(n.Trashcan)) {
        TrashCanStateTransition(state);
    } else if (IsType(n.Tv)) {
        TvStateTransition(state);
    } else if (IsType(n.Stereo)) {
        StereoStateTransition(state);
    } else if (IsType(n.MovieCamera)) {
        if (state == 0)
            SetAnim3D(n.AnimIdle, false);
        else if (state == 1)
            SetAnim3D(n.AnimIdleWithoutCamera, false);
    }

    m_StateNumber = state;
    m_StateTime = 0;
    // An object that stays idle leaves its save as it is.
    if ((state != 0 || old != 0) && HasValidRecord()) {
        const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        SetPersistentValue("state", state);
        SetPersistentValue("time", int(scene != nullptr ? scene->GetGameTimeAbs() : 0));
    }
}

void MapObject::JumpAnimToEnd(const Symbol& anim)
{
    SetAnim3D(anim, true);
    AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    if (player == nullptr)
        return;
    const bool muted = m_MuteAnimTriggers;
    m_MuteAnimTriggers = true;
    player->SetAnimWorldTime(player->m_ClipEnd);
    player->SetAnimating(false);
    m_MuteAnimTriggers = muted;
}

void MapObject::PeePuddleStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    if (state != 1) {
        SetAnim3D(n.AnimPeeAppear, false);
        return;
    }
    JumpAnimToEnd(n.AnimPeeAppear);
    // The scene's update pass may be running this object: it goes on the
    // next update rather than from under its caller.
    if (IsType(n.TransientEffect))
        FlagForDestroy();
}

void MapObject::BasinStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    if (state == 1)
        AddParticleFXOnUserID(n.Hotspot1, n.FxSteam, CString("shower_steam.bin"), 8.0f);
    else
        RemoveFX(n.FxSteam);
}

void MapObject::DoorStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    switch (state) {
    case 0:
        JumpAnimToEnd(n.AnimDoorClose);
        UnsetRuntimeFlag(kRuntimeFlagOn);
        break;
    case 1:
        JumpAnimToEnd(n.AnimDoorOpen);
        SetRuntimeFlag(kRuntimeFlagOn);
        break;
    case 2:
        JumpAnimToEnd(n.AnimDoorOpenBackward);
        SetRuntimeFlag(kRuntimeFlagOn);
        break;
    case 3:
        SetAnim3D(n.AnimDoorOpen, false);
        break;
    case 4:
        SetAnim3D(n.AnimDoorOpenBackward, false);
        break;
    case 5:
        SetAnim3D(n.AnimDoorClose, false);
        break;
    case 6:
        SetAnim3D(n.AnimDoorCloseBackward, false);
        break;
    default:
        break;
    }
}

void MapObject::ShowerStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    if (state == 1) {
        // At the object's position: on the model's root.
        AddParticleFXOnNode(m_Model ? ::m3g::m3g_cast<::m3g::Group>(m_Model->GetNode()) : nullptr, n.FxSteam,
                            CString("shower_steam.bin"), 16.0f);
        PlaySound(n.SoundShower);
    } else {
        RemoveFX(n.FxSteam);
        StopSound();
    }
}

void MapObject::MoveTrashCan(const Vector3& offset)
{
    ApplyFootprint(false);
    Reposition(m_Position + offset, m_Facing);
    ApplyFootprint(true);
}

void MapObject::TrashCanStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    const Vector3 offset = Facing::GetFacingOffsetWrong(Vector3(96.0f, 0.0f, 0.0f), m_Facing);
    if (state == 2)
        return;
    if (state == 1) {
        JumpAnimToEnd(n.AnimTrashKicked);
        // Only a can that was standing moves: it lies where it fell.
        if (m_StateNumber != 1)
            MoveTrashCan(offset);
        return;
    }
    JumpAnimToEnd(n.AnimTrashIdle);
    if (m_StateNumber == 1)
        MoveTrashCan(-offset);
}

void MapObject::TvStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    if (state == 0) {
        UnsetRuntimeFlag(kRuntimeFlagOn);
        if (m_Model != nullptr) {
            m_Model->SetNodeRenderingEnable(int(n.ScreenOff), true);
            m_Model->SetNodeRenderingEnable(int(n.ScreenAction), false);
            m_Model->SetNodeRenderingEnable(int(n.ScreenComedy), false);
        }
        StopSound();
        // A TV that has nothing to forget leaves its save as it is.
        if (GetPersistentValue("tv_channel", Symbol()) != Symbol())
            SetPersistentValue("tv_channel", Symbol());
        if (GetPersistentValue("tv_sound", Symbol()) != Symbol())
            SetPersistentValue("tv_sound", Symbol());
        return;
    }
    if (state != 1)
        return;
    Symbol channel = GetPersistentValue("tv_channel", Symbol());
    if (channel == Symbol())
        channel = n.ChannelAction;
    if (m_Model != nullptr) {
        m_Model->SetNodeRenderingEnable(int(n.ScreenOff), false);
        m_Model->SetNodeRenderingEnable(int(n.ScreenAction), channel == n.ChannelAction);
        m_Model->SetNodeRenderingEnable(int(n.ScreenComedy), channel == n.ChannelComedy);
    }
    SetAnim3D(n.AnimTv, false);
    SetRuntimeFlag(kRuntimeFlagLoop);
    PlaySound(GetPersistentValue("tv_sound", Symbol()));
    SetRuntimeFlag(kRuntimeFlagOn);
}

void MapObject::StereoStateTransition(int state)
{
    const DeviceSymbols& n = DeviceNames();
    if (state == 0) {
        UnsetRuntimeFlag(kRuntimeFlagOn);
        sound::MusicManager::GetInstance().StopStereo(this, true);
        SetAnim3D(n.AnimStereoIdle, false);
        RemoveFX(n.FxMusic);
    } else if (state == 1) {
        SetRuntimeFlag(kRuntimeFlagLoop);
        SetAnim3D(n.AnimStereo, false);
        sound::MusicManager::GetInstance().PlayStereo(this);
        AddParticleFXOnUserID(n.SpeakerFx, n.FxMusic, CString("music_fx.bin"), 10.0f);
        SetRuntimeFlag(kRuntimeFlagOn);
    }
}

// ---- Doors -------------------------------------------------------------------

void MapObject::DoorOpen(ZebObject* zeb)
{
    (void)zeb;
    if (m_StateNumber != 1 && m_StateNumber != 3)
        StateTransition(3);
}

void MapObject::DoorUpdate(int dtMs)
{
    // The door's own tiles run across its facing; the front tiles lie one
    // step ahead of them.
    int32_t width = 1;
    int32_t depth = 1;
    GetTypeFootprintSize(width, depth);
    const int count = std::min<int32_t>(width, kMaxDoorWidth);
    const int stepX = Facing::GetFacingOffsetWrongX(0, -1, m_Facing);
    const int stepZ = Facing::GetFacingOffsetWrongZ(0, 1, m_Facing);
    const int frontX = Facing::GetOffsetX(m_Facing);
    const int frontZ = Facing::GetOffsetZ(m_Facing);
    const Tile own = GetTilePosition();
    Tile tilesA[kMaxDoorWidth];
    Tile tilesB[kMaxDoorWidth];
    for (int i = 0; i < count; ++i) {
        tilesA[i] = Tile(own.m_X + i * stepX, own.m_Z + i * stepZ, own.m_Floor);
        tilesB[i] = Tile(tilesA[i].m_X + frontX, tilesA[i].m_Z + frontZ, own.m_Floor);
    }
    const ZebWorld* world = GetZebWorld();
    const DoorSide a = ReadDoorSide(world, tilesA, count);
    const DoorSide b = ReadDoorSide(world, tilesB, count);

    bool busy = false;
    if (!((a.m_Traffic == 0 && !a.m_Occupied) || (b.m_Traffic == 0 && !b.m_Occupied)))
        busy = a.m_Traffic >= kDoorBusyTraffic || b.m_Traffic >= kDoorBusyTraffic;

    switch (m_StateNumber) {
    case 0:
        if (busy) {
            const bool forward = b.m_Occupied || (!a.m_Occupied && a.m_Traffic <= b.m_Traffic);
            StateTransition(forward ? 3 : 4);
        }
        break;
    case 1:
    case 2: {
        const DoorSide& near = m_StateNumber == 1 ? a : b;
        if (!near.m_Occupied && !busy && near.m_Traffic <= 1)
            StateTransition(m_StateNumber == 1 ? 5 : 6);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        UpdateAnim3D(2 * dtMs);
        if (!IsModelAnimating())
            StateTransition(m_StateNumber == 3 ? 1 : m_StateNumber == 4 ? 2 : 0);
        break;
    default:
        break;
    }
}

// ---- Trash can, bath, pee cleaner station ------------------------------------

void MapObject::TrashCanKick(ZebObject* kicker)
{
    const DeviceSymbols& n = DeviceNames();
    // Everyone in the lot may react, whatever room they are in.
    if (ISceneGame* game = CurrentDeviceSceneGame())
        game->AdvertiseEvent(n.EventKickedTrashcan, kicker, this, 0);
    // The can falls the way it was kicked.
    if (const MapObject* person = PlacedPersonOf(kicker))
        SetFacingDir(person->GetFacing());
    StateTransition(2);
}

void MapObject::BathFill(ZebObject* zeb)
{
    const DeviceSymbols& n = DeviceNames();
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    SetAnim3D(IsToddlerBather(zeb) ? n.AnimBathToddlerIntro : n.AnimBathIntro, false);
    PlaySound(n.SoundBath);
}

void MapObject::BathIdle(ZebObject* zeb)
{
    const DeviceSymbols& n = DeviceNames();
    SetRuntimeFlag(kRuntimeFlagLoop);
    SetAnim3D(IsToddlerBather(zeb) ? n.AnimBathToddlerLoop : n.AnimBathLoop, false);
}

void MapObject::BathDrain(ZebObject* zeb)
{
    const DeviceSymbols& n = DeviceNames();
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    SetAnim3D(IsToddlerBather(zeb) ? n.AnimBathToddlerOutro : n.AnimBathOutro, false);
}

IZebObject* MapObject::GetPeeCleaner() const
{
    const Symbol id = GetPersistentValue("pee_cleaner_id", Symbol());
    if (id == Symbol())
        return nullptr;
    const ISceneGame* game = CurrentDeviceSceneGame();
    return game != nullptr ? game->GetZeb(id) : nullptr;
}

void MapObject::ResetPeeCleanerPositionAndFacing(const Tile& tile, int facing)
{
    IZebObject* cleaner = GetPeeCleaner();
    if (cleaner == nullptr || cleaner->IsBusy() || !cleaner->CheckPeeCleanerAtStation(this))
        return;
    cleaner->Reposition(TileToWorld(tile), facing);
    if (MapObject* person = dynamic_cast<MapObject*>(cleaner)) {
        person->CenterObject();
        person->UpdateModel();
        person->UpdateModelShadows();
    }
}

// ---- TV, stereo, shower, computer --------------------------------------------

void MapObject::SetTVChannel(const Symbol& channel)
{
    SetPersistentValue("tv_channel", channel);
}

void MapObject::SetTVAudio(const Symbol& sound)
{
    SetPersistentValue("tv_sound", sound);
}

void MapObject::SetStereoChannels(const Symbol& channel2D, const Symbol& channel3D)
{
    SetPersistentValue("stereo_channel_2d", channel2D);
    SetPersistentValue("stereo_channel_3d", channel3D);
}

Symbol MapObject::GetStereoChannel2D() const
{
    return GetPersistentValue("stereo_channel_2d", DeviceNames().StereoShuffle);
}

void MapObject::ShowerClose()
{
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    SetAnim3D(DeviceNames().AnimShowerClose, false);
}

void MapObject::ShowerUpdate()
{
    if (m_StateNumber != 1 || m_Occupants.size() != 1 || IsModelAnimating())
        return;
    const AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    if (player == nullptr || player->m_CurrentAnim != DeviceNames().AnimShowerClose)
        return;
    IZebObject* person = m_Occupants.front().m_Holder;
    IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer();
    if (person != nullptr && icons != nullptr)
        icons->RemoveCensor(person->ToZebObject());
}

void MapObject::PlayZebs()
{
    TurnOn();
    StateTransition(2);
}

// ---- Switching ---------------------------------------------------------------

void MapObject::TurnOnOff(bool on)
{
    const DeviceSymbols& n = DeviceNames();
    if (GetRuntimeFlag(kRuntimeFlagOn) == on)
        return;
    const Symbol& root = on ? n.ModelOn : n.ModelOff;
    if (IsType(n.Lamp) || IsType(n.LampNoLight)) {
        if (m_Model != nullptr)
            m_Model->SwitchRoot(root);
        if (IsType(n.Lamp)) {
            if (const std::shared_ptr<Room> room = GetRoom()) {
                if (on)
                    room->AddLight();
                else
                    room->RemoveLight();
            }
        }
        if (IsType(n.Fire)) {
            if (!on) {
                RemoveFX(n.FxFire);
                StopSound();
            } else {
                AddParticleFXOnUserID(n.Flame, n.FxFire, CString("fire_fx.bin"), IsType(n.LampBamboo) ? 2.0f : 7.0f);
                if (HasFX(n.FxFire))
                    PlaySound(n.SoundSmallFire);
            }
        }
    } else if (IsType(n.Kettle)) {
        if (m_Model != nullptr)
            m_Model->SwitchRoot(root);
        if (on)
            AddParticleFXOnUserID(n.Steam, n.FxKettleSteam, CString("steam_kettle.bin"), 3.0f);
        else
            RemoveFX(n.FxKettleSteam);
    } else if (IsType(n.Computer) || IsType(n.Stereo) || IsType(n.Tv)) {
        StateTransition(on ? 1 : 0);
    } else if (IsType(n.WatchableToy)) {
        AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
        const bool showingOn = player != nullptr && player->m_CurrentAnim == n.AnimOn;
        if (on && showingOn) {
            player->m_StateFlags |= AnimPlayer3D::FLAG_LOOP;
            player->SetAnimating(true);
        } else if (on) {
            SetRuntimeFlag(kRuntimeFlagLoop);
            SetAnim3D(n.AnimOn, false);
        } else if (showingOn) {
            // The clip plays to its end and stops there.
            player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
        } else {
            SetAnim3D(n.AnimIdle, false);
        }
    } else if (IsType(n.Battleship)) {
        SetAnim3D(on ? n.AnimBattleship : Symbol(), false);
    } else if (IsType(n.Dancefloor) || IsType(n.Siren)) {
        SetRuntimeFlag(kRuntimeFlagLoop, on);
        SetAnim3D(on ? n.AnimOn : n.AnimIdle, false);
    } else if (IsType(n.Microwave)) {
        SetRuntimeFlag(kRuntimeFlagLoop, on);
        SetAnim3D(on ? n.AnimOn : n.AnimIdle, false);
        if (m_Model != nullptr)
            m_Model->SwitchRoot(root);
    } else if (m_Model != nullptr) {
        m_Model->SwitchRoot(root);
    }
    SetRuntimeFlag(kRuntimeFlagOn, on);
}

void MapObject::TurnOn()
{
    const DeviceSymbols& n = DeviceNames();
    if (IsType(n.Lamp) || IsType(n.LampNoLight))
        SetPersistentValue("autolight", false);
    TurnOnOff(true);
}

void MapObject::TurnOff()
{
    const DeviceSymbols& n = DeviceNames();
    if (IsType(n.Lamp) || IsType(n.LampNoLight))
        SetPersistentValue("autolight", false);
    TurnOnOff(false);
}

bool MapObject::IsTurnedOn() const
{
    const DeviceSymbols& n = DeviceNames();
    if (IsType(n.Tv))
        return m_StateNumber == 1;
    if (IsType(n.Stereo)) {
        return std::any_of(m_Occupants.begin(), m_Occupants.end(),
                           [](const OccupiedLock& lock) { return lock.m_Holder != nullptr; });
    }
    if (IsType(n.Dancefloor))
        return GetRuntimeFlag(kRuntimeFlagOn);
    return false;
}

// ---- Automatic light -----------------------------------------------------------

void MapObject::SetAutoLight(bool on)
{
    SetPersistentValue("autolight", on);
}

bool MapObject::IsAutoLight() const
{
    return GetPersistentValue("autolight", true);
}

void MapObject::TurnAutoLight()
{
    SetRuntimeFlag(kRuntimeFlagAutoLightRestored);
    SetPersistentValue("autolight", true);
    UpdateLightStatus();
}

void MapObject::UpdateLightStatus()
{
    if (!GetPersistentValue("autolight", true))
        return;
    bool on = false;
    if (const std::shared_ptr<Room> room = GetRoom()) {
        on = room->GetZebCount() > 0;
    } else {
        const ZebWorld* world = GetZebWorld();
        on = world != nullptr && world->IsNight();
    }
    if (GetRuntimeFlag(kRuntimeFlagBuildModeCarried))
        on = false;
    TurnOnOff(on);
}

// ---- Fire, breakage, recharge --------------------------------------------------

bool MapObject::IsBurning() const
{
    return GetPersistentValue("burning", false);
}

bool MapObject::IsBroken() const
{
    return GetPersistentValue("broken", false);
}

bool MapObject::IsRechargable() const
{
    return m_TypeDefinition != nullptr && m_TypeDefinition->GetExtraData<int32_t>("recharge_time", 0) > 0;
}

void MapObject::DepleteCharge()
{
    const int32_t rechargeTime =
        m_TypeDefinition != nullptr ? m_TypeDefinition->GetExtraData<int32_t>("recharge_time", 0) : 0;
    SetPersistentValue("recharge_timer", int64_t(Time::Get().NowUTC() + rechargeTime));
}

float MapObject::GetRechargeProgress() const
{
    const int32_t rechargeTime =
        m_TypeDefinition != nullptr ? m_TypeDefinition->GetExtraData<int32_t>("recharge_time", 0) : 0;
    // Without a recharge time there is nothing to wait for (and nothing to
    // divide by).
    if (rechargeTime <= 0)
        return 1.0f;
    const int64_t timer = HasValidRecord() ? m_Record.GetState().Get<int64_t>("recharge_timer", 0) : 0;
    const int64_t remaining = timer - Time::Get().NowUTC();
    const int64_t x = remaining < 0 ? 0 : std::min<int64_t>(remaining, rechargeTime);
    return 1.0f - float(x) / float(rechargeTime);
}

} // namespace qf::app
