// The base of every dialog and notice the notification director queues: a
// layout widget that carries its type, priority and flag word, runs its
// opening and closing clips through four transition states, plays its
// opening and closing sounds (quieting the game music while an opening sound
// plays, when asked), keeps one texture pack loaded while it lives, and runs
// its on-removed action and keep-open condition.
#pragma once

#include "notifications/NotificationType.h"
#include "sound/GameSoundManager.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/TexturePackCacheReference.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

// Sets the music back to the player's volume and resumes the current
// piece; the widget's opening sound quieted it. Before the game engine (and
// so its settings) exists the volume is full.
void ResetMusicVolume();

class NotificationWidget : public LayoutWidget {
public:
    enum TransitionState : int32_t {
        // Not yet shown; again once the closing clip has ended.
        TRANSITION_STATE_NONE = 0,
        // The opening clip runs.
        TRANSITION_STATE_IN = 1,
        TRANSITION_STATE_SHOWN = 2,
        // The closing clip runs; the director drops such a widget from its
        // queue.
        TRANSITION_STATE_OUT = 3,
    };

    // The plain widget a layout of class NotificationWidget builds; its user
    // sets type, priority and flags afterwards.
    explicit NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, NotificationType type,
                       NotificationPriority priority, uint16_t flags);
    ~NotificationWidget() override;

    // A refresh goes to OnRefresh first; every event then goes to the
    // layout widget.
    bool OnEvent(const Event& event) override;
    // Presses and moves are not delivered while a clip opens or closes the
    // widget.
    bool SendEvent(const Event& event) override;

    // The director's step for a queued widget; nothing here.
    virtual void OnUpdateInQueue(int32_t milliseconds);
    // The director takes a widget only when it answers true.
    virtual bool ReadyToSpawn();
    // Starts showing the widget: its sound, then its opening clip. Only a
    // widget that was never shown (or has closed) starts; one that comes
    // back from the queue keeps its state.
    virtual void NotificationDisplaying();
    // Starts closing a shown or opening widget: its sound, then the first
    // closing clip it has; without one it ends at once.
    virtual void CloseNotification();
    // Runs the on-removed action, each time the director takes the widget
    // off the screen.
    virtual void OnNotificationRemoved();
    // The node the layer draws beneath the widget; empty here.
    virtual std::shared_ptr<scene2d_new::Node> GetBackground();
    // False keeps the layer's background after the widget leaves.
    virtual bool CanClearBackground() const;
    virtual void SetTransitionState(TransitionState state);
    virtual void OnTransitionInEnded();
    // Back to not shown, then the director removes the widget; nothing of
    // the widget is touched after that call.
    virtual void OnTransitionOutEnded();
    virtual void SetIdleAnimation();
    virtual Symbol GetTransitionInAnim() const;
    virtual Symbol GetTransitionOutAnim() const;

    // Keeps the named pack loaded while the widget lives, releasing the one
    // held before; an empty name holds nothing.
    void AddTexturePack(const CString& pack);
    const TexturePackCacheReference& GetTexturePack() const { return m_TexturePack; }
    // A screen that opens from the notice takes the pack over.
    TexturePackCacheReference& GetTexturePack() { return m_TexturePack; }
    // Hands the widget every pack the layout cache holds, so that images of
    // a pack added after the widget was made show.
    void RefreshTexturePacks();
    // Closes the widget when its keep-open condition answers false; never
    // consumes the refresh.
    bool OnRefresh(const Event& event);

    NotificationType GetNotificationType() const { return m_Type; }
    void SetNotificationType(NotificationType type) { m_Type = type; }
    NotificationPriority GetPriority() const { return m_Priority; }
    void SetPriority(NotificationPriority priority) { m_Priority = priority; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetFlags(uint16_t flags) { m_Flags = flags; }
    TransitionState GetTransitionState() const { return m_TransitionState; }
    // Whether a close took effect since the widget was last shown: its
    // closing clip runs, or it has already gone.
    bool IsClosing() const { return m_CloseStarted; }

    // The sound played when the widget opens, and whether the game music is
    // quieted until it ends.
    void SetDisplaySound(const Symbol& sound, bool quietMusic)
    {
        m_DisplaySound = sound;
        m_QuietMusic = quietMusic;
    }
    const Symbol& GetDisplaySound() const { return m_DisplaySound; }
    bool GetQuietMusic() const { return m_QuietMusic; }
    void SetCloseSound(const Symbol& sound) { m_CloseSound = sound; }
    const Symbol& GetCloseSound() const { return m_CloseSound; }
    void SetOnRemovedAction(std::function<void()> action) { m_OnRemoved = std::move(action); }
    void SetKeepOpen(std::function<bool()> condition) { m_KeepOpen = std::move(condition); }

protected:
    // Plays the clip forward from its start at normal speed; false when the
    // layout has no clip of that name.
    bool PlayClip(const Symbol& clip);
    bool PlayClipReversed(const Symbol& clip);
    // Plays "IDLE"; with `closeAtEnd` the widget closes when it ends, or at
    // once when the layout has no such clip (it would never end otherwise).
    void PlayIdleClip(bool closeAtEnd);
    // Its frame update is the layout widget's: a shown widget with nothing
    // moving costs its layer nothing each frame.
    bool CanUpdateRest() const override;

    NotificationType m_Type = NOTIFICATION_NONE;
    NotificationPriority m_Priority = NOTIFICATION_PRIORITY_LOW;
    uint16_t m_Flags = 0;
    TransitionState m_TransitionState = TRANSITION_STATE_NONE;
    Symbol m_DisplaySound;
    Symbol m_CloseSound;
    bool m_QuietMusic = false;
    sound::GameSoundManager::AutoSoundHandle m_SoundHandle;
    TexturePackCacheReference m_TexturePack;
    std::function<void()> m_OnRemoved;
    std::function<bool()> m_KeepOpen;

private:
    bool m_CloseStarted = false;
};

} // namespace qf::app
