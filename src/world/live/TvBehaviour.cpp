// How a TV shows its channel.
#include "world/live/TvBehaviour.h"

#include "world/live/MapObject.h"
#include "world/model/Model.h"

namespace qf::app {

namespace {

// Turns a change of state into what the TV shows and plays. StateTransition picks between three
// screen meshes, starts or stops the sound and keeps the on flag in step. Channel and sound are
// read from the object's persistent values only while switching on, so they must be saved before
// state 1 is entered.
struct TvSymbols {
    Symbol AnimTv { "ANIM_TV" };
    Symbol ScreenOff { "USERID_MESH_SCREEN_OFF" };
    Symbol ScreenAction { "USERID_MESH_SCREEN_ON_ACTION" };
    Symbol ScreenComedy { "USERID_MESH_SCREEN_ON_COMEDY" };
    Symbol ChannelAction { "TV_CHANNEL_ACTION" };
    Symbol ChannelComedy { "TV_CHANNEL_COMEDY" };
};

const TvSymbols& TvNames()
{
    static const TvSymbols s_Names;
    return s_Names;
}

} // namespace

void TvBehaviour::StateTransition(int state)
{
    const TvSymbols& n = TvNames();
    Model* model = m_Object.GetModel();
    if (state == 0) {
        m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagOn);
        if (model != nullptr) {
            model->SetNodeRenderingEnable(int(n.ScreenOff), true);
            model->SetNodeRenderingEnable(int(n.ScreenAction), false);
            model->SetNodeRenderingEnable(int(n.ScreenComedy), false);
        }
        m_Object.StopSound();
        // A TV that has nothing to forget leaves its save as it is.
        if (m_Object.GetPersistentValue("tv_channel", Symbol()) != Symbol())
            m_Object.SetPersistentValue("tv_channel", Symbol());
        if (m_Object.GetPersistentValue("tv_sound", Symbol()) != Symbol())
            m_Object.SetPersistentValue("tv_sound", Symbol());
        return;
    }
    // States other than 0 and 1 leave the screens, sound and flags as they are.
    if (state != 1)
        return;
    Symbol channel = m_Object.GetPersistentValue("tv_channel", Symbol());
    // The default serves this showing only and is not written back to the save.
    if (channel == Symbol())
        channel = n.ChannelAction;
    if (model != nullptr) {
        model->SetNodeRenderingEnable(int(n.ScreenOff), false);
        // A saved channel that matches neither name hides both of these, and the blank screen is
        // already off, so none of the three is enabled.
        model->SetNodeRenderingEnable(int(n.ScreenAction), channel == n.ChannelAction);
        model->SetNodeRenderingEnable(int(n.ScreenComedy), channel == n.ChannelComedy);
    }
    m_Object.SetAnim3D(n.AnimTv, false);
    m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    m_Object.PlaySound(m_Object.GetPersistentValue("tv_sound", Symbol()));
    m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagOn);
}

} // namespace qf::app
