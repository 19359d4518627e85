// The game's bar that shows a value between 0 and 1 as a held frame of its
// "PROGRESS" clip, with change animations on registered widgets when the value
// rises into their range, a repeated "ATTENTION" clip, and a separate clip for
// the full state.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/Symbol.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class ZebChangedEvent;

class ProgressBar : public LayoutWidget {
public:
    // A widget that plays its "IDLE" clip 1 + repeats times when the value
    // rises to within [minimum, maximum], and is hidden otherwise.
    struct ChangeAnimation {
        std::shared_ptr<LayoutWidget> m_Node;
        int32_t m_RemainingRepeats = 0;
        uint32_t m_Repeats = 0;
        float m_MinValue = -1.0f;
        float m_MaxValue = 2.0f;
    };

    explicit ProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Disarms the end handlers the bar set on its change widgets, which may
    // outlive it.
    ~ProgressBar() override;

    // The Zeb-changed event stops the change animations; it is never consumed.
    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    void AppendChild(const NodePtr& child) override;
    // While the bar's own clip playback is off, neither its clip nor those
    // of its descendants advance with time.
    bool IsAnimationEnabled() override;

    // Clamps to [0, 1]; an exact repeat does nothing; a rise from a known
    // value plays the change animations whose range holds the new value.
    void SetProgress(float value);
    // -1 until the first SetProgress.
    float GetProgress() const { return m_Value; }
    // Shows the current value: the full-state clip at exactly 1 when there
    // is one, otherwise the fill frame.
    void UpdateProgressBar();

    // Hides `widget` and registers it; the next value change plays nothing.
    void SetChangeAnimationNode(const std::shared_ptr<LayoutWidget>& widget, uint32_t repeats, float minimum,
                                float maximum);
    // Every rise of the value plays it.
    void SetChangeAnimationNode(const std::shared_ptr<LayoutWidget>& widget, uint32_t repeats);
    void StopChangeAnimations();
    // Plays "ATTENTION" five times, then shows the value again.
    void ShowAttention();
    void SetFullAnimation(const Symbol& clip) { m_FullAnimation = clip; }

    // Handlers of the clips' ends and of the Zeb-changed event.
    void FinishedAttention();
    void FinishedChangeAnimation();
    void PlayChangeAnimation(ChangeAnimation& record);
    bool OnZebChangedEvent(const ZebChangedEvent& event);

    // The bar's own clip playback (off from construction).
    void SetClipPlayback(bool on)
    {
        m_ClipPlayback = on;
        PlaybackChanged();
    }
    bool GetClipPlayback() const { return m_ClipPlayback; }

    int32_t GetAttentionCount() const { return m_AttentionCount; }
    float GetLastChangeValue() const { return m_LastChangeValue; }
    float GetFillLength() const { return m_FillLength; }
    const std::vector<ChangeAnimation>& GetChangeAnimations() const { return m_ChangeAnimations; }

protected:
    // Its update is the widget's, a pending replay and, with clip playback
    // off, the held frame's layout, which wakes what it changes.
    bool CanUpdateRest() const override;
    // Clip playback is the children's animation switch: they update again.
    void PlaybackChanged()
    {
        WakeUpdate();
        WakeChildren();
    }

private:
    // The fill clip held at value x fill length.
    void ShowFillFrame();
    // The record's widget plays "IDLE" from the start with the bar's end handler.
    void StartChangeClip(ChangeAnimation& record);
    static void HideChangeNode(ChangeAnimation& record);

    float m_Value = -1.0f;
    int32_t m_AttentionCount = 0;
    float m_LastChangeValue = -1.0f;
    std::vector<ChangeAnimation> m_ChangeAnimations;
    float m_FillLength = 0.0f;
    qf::Symbol m_FillAnimation;
    Symbol m_FullAnimation;
    bool m_ReplayPending = false;
    bool m_ClipPlayback = false;
    // What the last held-frame pass laid out: the bar's box and each part's
    // clip and clip time. The pass runs again only when one of them has
    // changed, or after clip playback: the same frame sampled into the same
    // box gives the parts what they already have.
    struct HeldPart {
        const void* m_Clip = nullptr;
        float m_Time = 0.0f;
        bool operator==(const HeldPart& other) const { return m_Clip == other.m_Clip && m_Time == other.m_Time; }
    };
    bool HeldFrameLaidOut() const;
    void KeepHeldFrame();
    bool m_HeldFrameValid = false;
    float m_HeldBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<HeldPart> m_HeldParts;
};

} // namespace qf::app
