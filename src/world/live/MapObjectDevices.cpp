// Device states of placed objects: the state number each kind shows on its
// model and keeps in the save (doors, showers, trash cans, TVs, stereos, pee
// puddles, basins, computers and film cameras show theirs through their
// behaviours), the door opened for a person, the
// kicked trash can, the shower's and the bath's clips, the pee cleaner at its
// station, the TV's and the stereo's saved channels, switching TVs, stereos,
// lamps and other devices on and off, the lamps' automatic light, and
// recharging.
#include "world/live/MapObject.h"

#include "game/ISceneGame.h"
#include "game/Time.h"
#include "house/live/Room.h"
#include "people/IZebObject.h"
#include "world/live/BasinBehaviour.h"
#include "world/live/ComputerBehaviour.h"
#include "world/live/DoorBehaviour.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LampBehaviour.h"
#include "world/live/MovieCameraBehaviour.h"
#include "world/live/PeePuddleBehaviour.h"
#include "world/live/ShowerBehaviour.h"
#include "world/live/StereoBehaviour.h"
#include "world/live/TrashCanBehaviour.h"
#include "world/live/TvBehaviour.h"
#include "world/live/ZebWorld.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

#include <algorithm>

namespace qf::app {

namespace {

// The kind, model part, effect and sound symbols of the device states, made once.
struct DeviceSymbols {
    Symbol Computer { "OBJECT_ABSTRACT_COMPUTER" };
    Symbol Tv { "OBJECT_ABSTRACT_TV" };
    Symbol Stereo { "OBJECT_ABSTRACT_STEREO" };
    Symbol Kettle { "OBJECT_ABSTRACT_KETTLE" };
    Symbol WatchableToy { "OBJECT_ABSTRACT_WATCHABLE_TOY" };
    Symbol Battleship { "OBJECT_GAME_BATTLESHIP" };
    Symbol Dancefloor { "OBJECT_PLACABLE_CLUB_DANCEFLOOR" };
    Symbol Siren { "OBJECT_COMMUNITY_CENTER_SIREN" };
    Symbol Microwave { "OBJECT_ABSTRACT_MICROWAVE" };

    Symbol AnimIdle { "ANIM_IDLE" };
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

    Symbol ModelOn { "USERID_NODE_MODEL_ON" };
    Symbol ModelOff { "USERID_NODE_MODEL_OFF" };
    Symbol Steam { "USERID_NODE_STEAM" };

    Symbol FxKettleSteam { "FX_KETTLE_STEAM" };
    Symbol SoundBath { "SOUND_AMBIENT_BATH" };
    Symbol StereoShuffle { "SOUND_STEREO_2DSHUFFLE" };
};

// The symbols are built on the first call rather than at program start, and the reference stays
// valid from then on, so callers may keep references to single members, as TurnOnOff does.
const DeviceSymbols& DeviceNames()
{
    static const DeviceSymbols names;
    return names;
}

// The scene's person as a placed object: its facing and type; null without
// a live person behind the pointer.
const MapObject* PlacedPersonOf(ZebObject* zeb)
{
    return dynamic_cast<const MapObject*>(IZebObject::FromZebObject(zeb));
}

bool IsToddlerBather(ZebObject* zeb)
{
    // Without a placed person the answer is false, so the bath falls back to the adult clips.
    const MapObject* person = PlacedPersonOf(zeb);
    return person != nullptr && person->IsType(DeviceNames().Toddler);
}

ISceneGame* CurrentDeviceSceneGame()
{
    // Either the scene or its game may be absent, so callers must handle null.
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene != nullptr ? scene->GetSceneGame() : nullptr;
}

} // namespace

// ---- Transitions -----------------------------------------------------------

void MapObject::StateTransition(int state)
{
    // The old state is kept because m_StateNumber is overwritten below, while the save rule still
    // needs it. The kind's behaviour is called before that overwrite.
    const int old = m_StateNumber;
    // The first behaviour found takes the transition and the rest are not asked. An object with
    // none of them still gets its number, timer and save updated below.
    if (PeePuddleBehaviour* puddle = GetBehaviour<PeePuddleBehaviour>()) {
        puddle->StateTransition(state);
    } else if (BasinBehaviour* basin = GetBehaviour<BasinBehaviour>()) {
        basin->StateTransition(state);
    } else if (ComputerBehaviour* computer = GetBehaviour<ComputerBehaviour>()) {
        computer->StateTransition(state);
    } else if (DoorBehaviour* door = GetBehaviour<DoorBehaviour>()) {
        door->StateTransition(state);
    } else if (ShowerBehaviour* shower = GetBehaviour<ShowerBehaviour>()) {
        shower->StateTransition(state);
    } else if (TrashCanBehaviour* can = GetBehaviour<TrashCanBehaviour>()) {
        can->StateTransition(state);
    } else if (TvBehaviour* tv = GetBehaviour<TvBehaviour>()) {
        tv->StateTransition(state);
    } else if (StereoBehaviour* stereo = GetBehaviour<StereoBehaviour>()) {
        stereo->StateTransition(state);
    } else if (MovieCameraBehaviour* camera = GetBehaviour<MovieCameraBehaviour>()) {
        camera->StateTransition(state);
    }

    m_StateNumber = state;
    // The timer restarts even when the new state equals the old one, so callers that want an
    // unchanged state left alone must check first, as DoorOpen does.
    m_StateTime = 0;
    // An object that stays idle leaves its save as it is.
    if ((state != 0 || old != 0) && HasValidRecord()) {
        const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        // Going from 3 back to 0 is written, because otherwise the save would still say 3; going
        // from 0 to 0 writes nothing. Without a valid record the change lives in memory only.
        SetPersistentValue("state", state);
        SetPersistentValue("time", int(scene != nullptr ? scene->GetGameTimeAbs() : 0));
    }
}

// Shows the final pose of a clip without playing it. Triggers are muted during the jump so that
// sounds and other events along the clip do not all fire at once.
void MapObject::JumpAnimToEnd(const Symbol& anim)
{
    SetAnim3D(anim, true);
    AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    if (player == nullptr)
        return;
    // The earlier setting is restored rather than cleared, so a caller that had already muted the
    // triggers stays muted.
    const bool muted = m_MuteAnimTriggers;
    m_MuteAnimTriggers = true;
    // The clip's end is read after SetAnim3D, so that it belongs to the clip just set.
    player->SetAnimWorldTime(player->m_ClipEnd);
    player->SetAnimating(false);
    m_MuteAnimTriggers = muted;
}

// ---- Doors -------------------------------------------------------------------

void MapObject::DoorOpen(ZebObject* zeb)
{
    (void)zeb;
    // States 1 and 3 both count as open. Skipping them keeps a door that is already open from
    // restarting its timer and rewriting its save.
    if (m_StateNumber != 1 && m_StateNumber != 3)
        StateTransition(3);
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
    // The facing is set before the transition, so state 2 begins with the can already turned.
    // Without a placed kicker the can falls in the direction it already faces.
    StateTransition(2);
}

void MapObject::BathFill(ZebObject* zeb)
{
    const DeviceSymbols& n = DeviceNames();
    // The loop flag is cleared before the clip is set, because the intro is to run once; BathIdle
    // sets the flag for the middle part and BathDrain clears it again for the outro.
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

// The cleaner is saved as an id and looked up on each call, so no pointer to a person is kept. The
// result is null when no id is saved or no game is running.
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
    // A cleaner who is busy or away from this station is left where they are, so the move never
    // interrupts someone.
    if (cleaner == nullptr || cleaner->IsBusy() || !cleaner->CheckPeeCleanerAtStation(this))
        return;
    cleaner->Reposition(TileToWorld(tile), facing);
    // Reposition belongs to the person interface, while the model calls belong to the placed
    // object, hence the cast. Model and shadows are refreshed last, once the position is final.
    if (MapObject* person = dynamic_cast<MapObject*>(cleaner)) {
        person->CenterObject();
        person->UpdateModel();
        person->UpdateModelShadows();
    }
}

// ---- TV, stereo, shower, computer --------------------------------------------

void MapObject::SetTVChannel(const Symbol& channel)
{
    // Only the saved value changes here; nothing is switched on or played.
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
    // A stereo with no saved channel answers with the shuffle channel.
    return GetPersistentValue("stereo_channel_2d", DeviceNames().StereoShuffle);
}

void MapObject::ShowerClose()
{
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    SetAnim3D(DeviceNames().AnimShowerClose, false);
}

void MapObject::PlayZebs()
{
    // The order matters for a computer, stereo or TV: switching on sets state 1, and the next line
    // then moves it to 2. The other way round it would end in state 1.
    TurnOn();
    StateTransition(2);
}

// ---- Switching ---------------------------------------------------------------

void MapObject::TurnOnOff(bool on)
{
    const DeviceSymbols& n = DeviceNames();
    // Repeated calls stop here, so clips, steam and transitions are not started again. The flag is
    // updated only at the end, which means the code in between still sees the old value.
    if (GetRuntimeFlag(kRuntimeFlagOn) == on)
        return;
    const Symbol& root = on ? n.ModelOn : n.ModelOff;
    // A lamp is recognised by its behaviour, ahead of all the type checks.
    if (LampBehaviour* lamp = GetBehaviour<LampBehaviour>()) {
        lamp->Switch(on);
    } else if (IsType(n.Kettle)) {
        // Only the model swap needs a model; the steam is added or removed either way.
        if (m_Model != nullptr)
            m_Model->SwitchRoot(root);
        if (on)
            AddParticleFXOnUserID(n.Steam, n.FxKettleSteam, CString("steam_kettle.bin"), 3.0f);
        else
            RemoveFX(n.FxKettleSteam);
    } else if (IsType(n.Computer) || IsType(n.Stereo) || IsType(n.Tv)) {
        // These kinds keep their on state as a state number, so switching them also updates the
        // save.
        StateTransition(on ? 1 : 0);
    } else if (IsType(n.WatchableToy)) {
        AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
        // With no player this is false, which is why the branches that test it may use the player
        // without another null check.
        const bool showingOn = player != nullptr && player->m_CurrentAnim == n.AnimOn;
        if (on && showingOn) {
            // The "on" clip is still running out after an earlier switch-off, so looping is
            // resumed instead of starting the clip again.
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
        // Looping follows the switch: the "on" clip repeats, and the idle clip plays once.
        SetRuntimeFlag(kRuntimeFlagLoop, on);
        SetAnim3D(on ? n.AnimOn : n.AnimIdle, false);
    } else if (IsType(n.Microwave)) {
        // The microwave needs both changes, its clip and the visible part of its model.
        SetRuntimeFlag(kRuntimeFlagLoop, on);
        SetAnim3D(on ? n.AnimOn : n.AnimIdle, false);
        if (m_Model != nullptr)
            m_Model->SwitchRoot(root);
    } else if (m_Model != nullptr) {
        // Any kind not named above just swaps the visible part of its model.
        m_Model->SwitchRoot(root);
    }
    SetRuntimeFlag(kRuntimeFlagOn, on);
}

void MapObject::TurnOn()
{
    // The player's switch: a lamp leaves automatic light.
    if (GetBehaviour<LampBehaviour>() != nullptr)
        SetPersistentValue("autolight", false);
    TurnOnOff(true);
}

void MapObject::TurnOff()
{
    // Without this, the next UpdateLightStatus could switch the lamp straight back on because
    // someone is in the room. It is saved even when the lamp is already off.
    if (GetBehaviour<LampBehaviour>() != nullptr)
        SetPersistentValue("autolight", false);
    TurnOnOff(false);
}

// Each kind has its own sign of being on: a TV its state 1, a stereo an occupant lock with a
// holder, a dancefloor the runtime flag. Other kinds, lamps included, answer false even while
// kRuntimeFlagOn is set.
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
    // This stores the choice only; the lamp itself changes at the next UpdateLightStatus.
    SetPersistentValue("autolight", on);
}

bool MapObject::IsAutoLight() const
{
    // The default is true, so a lamp that was never switched by hand follows the automatic light.
    return GetPersistentValue("autolight", true);
}

void MapObject::TurnAutoLight()
{
    SetRuntimeFlag(kRuntimeFlagAutoLightRestored);
    // This has to be saved before the update, which returns at once while automatic light is off.
    SetPersistentValue("autolight", true);
    UpdateLightStatus();
}

void MapObject::UpdateLightStatus()
{
    if (!GetPersistentValue("autolight", true))
        return;
    bool on = false;
    if (const std::shared_ptr<Room> room = GetRoom()) {
        // Inside a room only the people count: an empty room stays dark even at night. Night is
        // asked about only for a lamp that has no room, and without a world the lamp is off.
        on = room->GetZebCount() > 0;
    } else {
        const ZebWorld* world = GetZebWorld();
        on = world != nullptr && world->IsNight();
    }
    // Being carried in build mode overrides both rules above.
    if (GetRuntimeFlag(kRuntimeFlagBuildModeCarried))
        on = false;
    // TurnOnOff is called directly because TurnOn and TurnOff would end automatic light.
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
    // A missing type definition or a missing "recharge_time" both count as not rechargeable.
    return m_TypeDefinition != nullptr && m_TypeDefinition->GetExtraData<int32_t>("recharge_time", 0) > 0;
}

void MapObject::DepleteCharge()
{
    const int32_t rechargeTime =
        m_TypeDefinition != nullptr ? m_TypeDefinition->GetExtraData<int32_t>("recharge_time", 0) : 0;
    // The moment when charging ends is saved, not the time left, so nothing has to count down.
    // With a recharge time of 600 and a clock at 1000, the timer is 1600. It is stored as int64_t,
    // the type GetRechargeProgress reads back.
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
    // Without a record or a saved timer the value is 0, which lies in the past, so the object
    // counts as fully charged.
    const int64_t timer = HasValidRecord() ? m_Record.GetState().Get<int64_t>("recharge_timer", 0) : 0;
    const int64_t remaining = timer - Time::Get().NowUTC();
    // The time left is kept between 0 and the recharge time, so the result stays between 0 and 1.
    // With a timer of 1600 and a recharge time of 600, a clock at 1150 leaves 450 and gives 0.25.
    // At 1700 the result is 1, and a clock set back to 500 gives 0 rather than a negative value.
    const int64_t x = remaining < 0 ? 0 : std::min<int64_t>(remaining, rechargeTime);
    return 1.0f - float(x) / float(rechargeTime);
}

} // namespace qf::app
