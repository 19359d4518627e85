// The notification widget's transitions, sounds, texture pack and event
// policy.
#include "notifications/ui/NotificationWidget.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "vectormath/Point3.h"

#include <typeinfo>
#include <vector>

namespace qf::app {

namespace {

// Interface sounds have no place in the world.
const Vectormath::Aos::Point3 kInterfaceSoundPosition(0.0f, 0.0f, 0.0f);

// Sounds whose name starts with this letter are music pieces.
bool IsMusicSymbol(const Symbol& sound)
{
    const char* name = sound.GetSymbol().c_str();
    // An empty name holds only its terminator and so is not music. The match is case sensitive: a
    // name starting with a small m is an ordinary sound.
    return name != nullptr && name[0] == 'M';
}

} // namespace

// It needs no widget, so it can serve both as the callback for a finished sound and as a step of
// the destructor. Without an engine or settings the volume goes to 1.0.
void ResetMusicVolume()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const AppSettings* settings = engine != nullptr ? engine->GetSettings() : nullptr;
    sound::MusicManager& music = sound::MusicManager::GetInstance();
    music.SetVolume(settings != nullptr ? settings->GetMusicVolume() : 1.0f);
    music.PlayCurrentMusic();
}

NotificationWidget::NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

NotificationWidget::NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity,
                                       NotificationType type, NotificationPriority priority, uint16_t flags)
    : LayoutWidget(entity)
    , m_Type(type)
    , m_Priority(priority)
    , m_Flags(flags)
{
}

NotificationWidget::~NotificationWidget()
{
    // The children's images come from the pack: they go before it does.
    if (!m_TexturePack.GetPackID().empty())
        ClearChildren();
    // Within this class the handle is used only for a display sound that quiets the music.
    // Restoring the volume here keeps the music from staying quiet when the widget goes before
    // that sound has ended.
    if (!m_SoundHandle.IsEmpty())
        ResetMusicVolume();
}

bool NotificationWidget::OnEvent(const Event& event)
{
    bool consumed = false;
    if (event.m_Type == EventRefresh)
        consumed = OnRefresh(event);
    // The base call stands to the left of the ||, so it runs whatever OnRefresh answered.
    return LayoutWidget::OnEvent(event) || consumed;
}

// While a transition clip runs, presses and moves do not reach the widget's nodes, so nothing in
// it can be pressed as it comes or goes. Releases and cancels still pass, so that a gesture begun
// earlier can end.
bool NotificationWidget::SendEvent(const Event& event)
{
    const bool pointer = event.m_Type == EventPointerPress || event.m_Type == EventPointerMove;
    if (pointer && (m_TransitionState == TRANSITION_STATE_IN || m_TransitionState == TRANSITION_STATE_OUT))
        return false;
    return LayoutWidget::SendEvent(event);
}

void NotificationWidget::OnUpdateInQueue(int32_t milliseconds)
{
    (void)milliseconds;
}

bool NotificationWidget::ReadyToSpawn()
{
    return true;
}

void NotificationWidget::NotificationDisplaying()
{
    // Only a widget in state NONE starts; a repeated call while it is coming, shown or going
    // replays neither sound nor clip.
    if (m_TransitionState != TRANSITION_STATE_NONE)
        return;
    m_CloseStarted = false;
    if (m_DisplaySound != Symbol()) {
        // This is tested before the name, so a music piece also goes through the handle when
        // m_QuietMusic is set. The completion callback then brings the music back.
        if (m_QuietMusic) {
            m_SoundHandle.PlaySound(m_DisplaySound, kInterfaceSoundPosition);
            m_SoundHandle.SetSoundCompleteCallback(ResetMusicVolume);
            sound::MusicManager::GetInstance().BeQuiet();
        } else if (IsMusicSymbol(m_DisplaySound)) {
            sound::MusicManager::GetInstance().PlayMusic(m_DisplaySound, true);
        } else {
            sound::GameSoundManager::GetInstance().PlaySound(m_DisplaySound, kInterfaceSoundPosition);
        }
    }
    const Symbol own = GetTransitionInAnim();
    // The widget's own clip is tried first and the common one second. A subclass that names a clip
    // its layout lacks thus still gets the common transition.
    for (const Symbol& clip : { own, SYMBOL_TRANSITION_IN }) {
        if (clip != Symbol() && PlayClip(clip)) {
            SetAnimEndHandler(clip.GetSymbol(), [this] { OnTransitionInEnded(); });
            SetTransitionState(TRANSITION_STATE_IN);
            return;
        }
    }
    // With no clip to wait for, the widget counts as shown at once. OnTransitionInEnded does not
    // run on this path, so the idle clip is not started from here.
    SetTransitionState(TRANSITION_STATE_SHOWN);
}

void NotificationWidget::CloseNotification()
{
    // A widget not yet displayed or already closing ignores the call, so a second close neither
    // repeats the sound nor restarts the clip.
    if (m_TransitionState != TRANSITION_STATE_IN && m_TransitionState != TRANSITION_STATE_SHOWN)
        return;
    m_CloseStarted = true;
    if (m_CloseSound != Symbol())
        sound::GameSoundManager::GetInstance().PlaySound(m_CloseSound, kInterfaceSoundPosition);
    struct Attempt {
        Symbol m_Clip;
        bool m_Reversed;
    };
    // The first clip that plays wins, the widget's own before the common ones, and a way out
    // before a way in run backwards. If a layout has only SYMBOL_TRANSITION_IN and the getters are
    // not overridden, the first attempt fails and the second plays that clip in reverse.
    const Attempt attempts[] = {
        { GetTransitionOutAnim(), false },
        { GetTransitionInAnim(), true },
        { SYMBOL_TRANSITION_OUT, false },
        { SYMBOL_TRANSITION_IN, true },
    };
    for (const Attempt& attempt : attempts) {
        if (attempt.m_Clip == Symbol())
            continue;
        if (attempt.m_Reversed ? PlayClipReversed(attempt.m_Clip) : PlayClip(attempt.m_Clip)) {
            SetAnimEndHandler(attempt.m_Clip.GetSymbol(), [this] { OnTransitionOutEnded(); });
            SetTransitionState(TRANSITION_STATE_OUT);
            return;
        }
    }
    // May release the widget: nothing of it is touched afterwards.
    OnTransitionOutEnded();
}

void NotificationWidget::OnNotificationRemoved()
{
    // A copy runs, so that the action may replace itself.
    if (const std::function<void()> action = m_OnRemoved)
        action();
}

std::shared_ptr<scene2d_new::Node> NotificationWidget::GetBackground()
{
    return nullptr;
}

bool NotificationWidget::CanClearBackground() const
{
    return true;
}

void NotificationWidget::SetTransitionState(TransitionState state)
{
    m_TransitionState = state;
}

void NotificationWidget::OnTransitionInEnded()
{
    SetTransitionState(TRANSITION_STATE_SHOWN);
    SetIdleAnimation();
}

void NotificationWidget::OnTransitionOutEnded()
{
    // The state is reset before the removal because RemoveNotification may release the widget.
    // NONE is also the state from which NotificationDisplaying can show it again.
    SetTransitionState(TRANSITION_STATE_NONE);
    IGameApplication* application = GetApplication();
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->RemoveNotification(this);
}

void NotificationWidget::SetIdleAnimation()
{
    // The answer is ignored: a layout without an idle clip simply plays none.
    PlayClip(SYMBOL_IDLE);
}

Symbol NotificationWidget::GetTransitionInAnim() const
{
    return SYMBOL_TRANSITION_IN;
}

Symbol NotificationWidget::GetTransitionOutAnim() const
{
    return SYMBOL_TRANSITION_OUT;
}

// A false answer means the clip did not start; NotificationDisplaying and CloseNotification rely
// on it to move on to their next choice.
bool NotificationWidget::PlayClip(const Symbol& clip)
{
    return SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
}

bool NotificationWidget::PlayClipReversed(const Symbol& clip)
{
    return SetAnimationReversed(clip.GetSymbol());
}

void NotificationWidget::PlayIdleClip(bool closeAtEnd)
{
    const bool playing = PlayClip(Symbol(IDLE));
    if (!closeAtEnd)
        return;
    // Without a clip there is no end to wait for, so the notification closes now; otherwise the
    // handler below would never close it.
    if (!playing) {
        CloseNotification();
        return;
    }
    SetAnimEndHandler(Symbol(IDLE).GetSymbol(), [this] { CloseNotification(); });
}

bool NotificationWidget::CanUpdateRest() const
{
    // The comparison is with the exact dynamic type, so every subclass answers false unless it
    // overrides this. A subclass with work of its own in its updates is therefore not put to rest
    // by default.
    return typeid(*this) == typeid(NotificationWidget);
}

void NotificationWidget::AddTexturePack(const CString& pack)
{
    // A pack ID that is not empty also makes the destructor clear the children before the pack
    // goes.
    m_TexturePack.SetPackID(pack);
}

void NotificationWidget::RefreshTexturePacks()
{
    std::vector<std::shared_ptr<TexturePack>> packs;
    if (const auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        for (const auto& entry : cache->GetTexturePacks())
            packs.push_back(entry.second);
    }
    // The event goes to this widget alone, as if the packs had just changed. Without a layout
    // cache it is still sent, with an empty list.
    OnEvent(scene2d_new::layouts::TexturePackChangedLayoutEvent(std::move(packs), true));
}

bool NotificationWidget::OnRefresh(const Event& event)
{
    (void)event;
    // The condition is asked again at each refresh, and the first false answer closes the
    // notification. Without a condition, a refresh never closes it.
    if (m_KeepOpen && !m_KeepOpen())
        CloseNotification();
    return false;
}

} // namespace qf::app
