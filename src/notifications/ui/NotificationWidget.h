// The base of the queued dialogs and notices. So far what layouts and the
// message boxes need of it: it is made from its layout entity, carries its
// type, priority and the flag word the director and the layers read, and can
// be asked to close; the notifications, dialogs and screens fill it in.
#pragma once

#include "notifications/NotificationType.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/TexturePackCacheReference.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class NotificationWidget : public LayoutWidget {
public:
    explicit NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, NotificationType type,
                       NotificationPriority priority, uint16_t flags);
    ~NotificationWidget() override;

    NotificationType GetNotificationType() const { return m_Type; }
    void SetNotificationType(NotificationType type) { m_Type = type; }
    NotificationPriority GetPriority() const { return m_Priority; }
    void SetPriority(NotificationPriority priority) { m_Priority = priority; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetFlags(uint16_t flags) { m_Flags = flags; }

    // The transition states the queue reads: made, opening, shown, closing.
    static constexpr int32_t TRANSITION_STATE_NONE = 0;
    static constexpr int32_t TRANSITION_STATE_IN = 1;
    static constexpr int32_t TRANSITION_STATE_SHOWN = 2;
    static constexpr int32_t TRANSITION_STATE_OUT = 3;
    int32_t GetTransitionState() const { return m_TransitionState; }

    // Starts the closing from the opening or shown state; without clips to
    // play the closing ends at once. The widget's screens fill in the clips.
    virtual void CloseNotification();
    bool IsClosing() const { return m_Closing; }
    // The closing has ended: the application's queue lets the widget go.
    virtual void OnTransitionOutEnded();
    // Whether the queue may show the widget now.
    virtual bool ReadyToSpawn() { return true; }
    // Game time passing, in milliseconds, while the widget waits queued.
    virtual void OnUpdateInQueue(int32_t step) { (void)step; }
    // The node drawn beneath the widget while it shows; null for none.
    virtual std::shared_ptr<scene2d_new::Node> GetBackground() { return nullptr; }
    // Whether taking the widget off the screen clears the layer's background.
    virtual bool CanClearBackground() const { return true; }

    // ---- goal notifications ----
    // The director shows the notification (the screens play its sound and
    // in animation; the stand-in marks it shown). Only a widget not yet
    // shown starts its showing.
    virtual void NotificationDisplaying();
    bool IsDisplayed() const { return m_Displayed; }
    // Runs once when the director takes the notification out of its queue.
    void SetOnRemovedAction(std::function<void()> action) { m_OnRemoved = std::move(action); }
    virtual void OnNotificationRemoved();

    // Holds the texture pack (loaded through the layout cache) while the
    // notification lives; an empty name holds nothing.
    void AddTexturePack(const CString& pack);
    const std::vector<std::unique_ptr<TexturePackCacheReference>>& GetTexturePacks() const { return m_TexturePacks; }
    // Hands the widget every pack the layout cache holds, so that images of
    // a pack added after the widget was made show.
    void RefreshTexturePacks();
    // The sound played when the notification is shown instead of the
    // default one, and whether it pauses the music while it plays.
    void SetDisplaySound(const Symbol& sound, bool mutesMusic)
    {
        m_DisplaySound = sound;
        m_SoundMutesMusic = mutesMusic;
    }
    const Symbol& GetDisplaySound() const { return m_DisplaySound; }
    bool GetSoundMutesMusic() const { return m_SoundMutesMusic; }

private:
    NotificationType m_Type = 0;
    NotificationPriority m_Priority = 0;
    uint16_t m_Flags = 0;
    bool m_Closing = false;
    int32_t m_TransitionState = TRANSITION_STATE_NONE;
    bool m_Displayed = false;
    std::function<void()> m_OnRemoved;
    std::vector<std::unique_ptr<TexturePackCacheReference>> m_TexturePacks;
    Symbol m_DisplaySound;
    bool m_SoundMutesMusic = false;
};

} // namespace qf::app
