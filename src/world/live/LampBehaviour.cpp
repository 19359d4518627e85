// How a lamp lights its room, or burns.
#include "world/live/LampBehaviour.h"

#include "house/live/Room.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"

namespace qf::app {

namespace {

struct LampSymbols {
    Symbol Lamp { "OBJECT_ABSTRACT_LAMP" };
    Symbol Fire { "OBJECT_ABSTRACT_FIRE" };
    Symbol LampBamboo { "OBJECT_LAMP_BAMBOO" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol ModelOn { "USERID_NODE_MODEL_ON" };
    Symbol ModelOff { "USERID_NODE_MODEL_OFF" };
    Symbol Flame { "USERID_NODE_FLAME" };
    Symbol FxFire { "FX_FIRE" };
    Symbol SoundSmallFire { "SOUND_AMBIENT_SMALLFIRE" };
};

// The static is built on the first call, so the symbols are made once and not before they are
// needed.
const LampSymbols& LampNames()
{
    static const LampSymbols s_Names;
    return s_Names;
}

} // namespace

void LampBehaviour::Init(bool hasIdle)
{
    const LampSymbols& n = LampNames();
    if (m_Object.IsType(n.Fire))
        m_Object.SetPersistentValue("autolight", false);
    // A lamp with no saved value counts as automatic because the default is true. The fire lamp's
    // false has to be stored before this read, or a new fire lamp would take its status from
    // automatic light.
    if (m_Object.GetPersistentValue("autolight", true))
        m_Object.UpdateLightStatus();
    if (hasIdle)
        m_Object.SetAnim3D(n.AnimIdle, false);
}

// The earlier state is not compared, so each call with true adds a light to the room again; call
// it only when the state really changes.
void LampBehaviour::Switch(bool on)
{
    const LampSymbols& n = LampNames();
    if (Model* model = m_Object.GetModel())
        model->SwitchRoot(on ? n.ModelOn : n.ModelOff);
    if (m_Object.IsType(n.Lamp)) {
        if (const std::shared_ptr<Room> room = m_Object.GetRoom()) {
            if (on)
                room->AddLight();
            else
                room->RemoveLight();
        }
    }
    if (m_Object.IsType(n.Fire)) {
        if (!on) {
            m_Object.RemoveFX(n.FxFire);
            m_Object.StopSound();
        } else {
            m_Object.AddParticleFXOnUserID(n.Flame, n.FxFire, CString("fire_fx.bin"),
                                           m_Object.IsType(n.LampBamboo) ? 2.0f : 7.0f);
            // The sound follows the effect: where no flame could be attached, the lamp stays
            // silent.
            if (m_Object.HasFX(n.FxFire))
                m_Object.PlaySound(n.SoundSmallFire);
        }
    }
}

// Undoes the AddLight of Switch(true), so it must run while the on flag is still set and the
// object still knows its room.
void LampBehaviour::LeaveRoom()
{
    if (!m_Object.IsType(LampNames().Lamp) || !m_Object.GetRuntimeFlag(MapObject::kRuntimeFlagOn))
        return;
    if (const std::shared_ptr<Room> room = m_Object.GetRoom())
        room->RemoveLight();
}

} // namespace qf::app
