// The progress bar: the held fill frame, change animations, attention and the
// full state.
#include "toolkit/ProgressBar.h"

#include "toolkit/GameUIEvents.h"

#include <cmath>
#include <typeinfo>

namespace qf::app {

namespace {

// Shows a value from 0 to 1 by holding the fill clip at the matching time, and lets clips run for
// attention and for the full state. m_ClipPlayback separates the two modes: while it is false,
// OnUpdate lays the parts out itself, and only when something has changed. SetProgress also starts
// the change animations on separate nodes when the value rises. Their end handlers call back into
// the bar, which counts the repeats and starts the next play from OnUpdate.
constexpr char kProgressBarFillClip[] = "PROGRESS";
constexpr char kProgressBarAttentionClip[] = "ATTENTION";
constexpr char kProgressBarChangeClip[] = "IDLE";
constexpr int32_t kProgressBarAttentionPlays = 5;
// How far a value must move to count as a change for the change animations.
constexpr float kProgressBarChangeEpsilon = 0.0001f;

} // namespace

ProgressBar::ProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity), m_FillAnimation(kProgressBarFillClip)
{
    // A layout without the clip leaves the length 0.
    float length = 0.0f;
    if (GetAnimationTime(m_FillAnimation, length))
        m_FillLength = length;
    m_ClipPlayback = false;
}

// The end handlers capture this, while the nodes are shared and can outlive the bar, so a handler
// left behind would call into a destroyed object. A handler for another clip is not the bar's and
// stays.
ProgressBar::~ProgressBar()
{
    const qf::Symbol idle(kProgressBarChangeClip);
    for (ChangeAnimation& record : m_ChangeAnimations) {
        if (record.m_Node && record.m_Node->GetAnimEndClip() == idle)
            record.m_Node->ClearAnimEndHandler();
    }
}

bool ProgressBar::OnEvent(const Event& event)
{
    bool handled = false;
    if (event.m_Type == EventZebChanged)
        handled = OnZebChangedEvent(static_cast<const ZebChangedEvent&>(event));
    // The base gets the event even when the bar has handled it.
    const bool base = LayoutWidget::OnEvent(event);
    return handled || base;
}

void ProgressBar::AppendChild(const NodePtr& child)
{
    LayoutWidget::AppendChild(child);
}

bool ProgressBar::IsAnimationEnabled()
{
    return m_ClipPlayback && LayoutWidget::IsAnimationEnabled();
}

void ProgressBar::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    if (m_ReplayPending) {
        m_ReplayPending = false;
        for (ChangeAnimation& record : m_ChangeAnimations)
            StartChangeClip(record);
    }
    if (m_ClipPlayback) {
        // A running clip moves the parts, so the frame held before it no longer counts; the first
        // update after playback lays them out again.
        m_HeldFrameValid = false;
        return;
    }
    // The held frame is laid out again when the bar's box, its parts or
    // their clips have changed since the last pass. Each box the pass writes
    // and each clip it samples wakes that part and with it the bar; a frame
    // without a pass wakes nothing, so the bar may rest until a change under
    // it wakes it.
    if (HeldFrameLaidOut())
        return;
    CalculateChildLayouts();
    // Kept after the pass, so that what the pass itself has set does not look like a change in the
    // next frame.
    KeepHeldFrame();
}

// The comparison is exact, and clips are compared by address alone. A missing part counts as no
// clip at time 0, on both the keeping and the comparing side.
bool ProgressBar::HeldFrameLaidOut() const
{
    if (!m_HeldFrameValid || m_Left != m_HeldBox[0] || m_Top != m_HeldBox[1] || m_Right != m_HeldBox[2] ||
        m_Bottom != m_HeldBox[3])
        return false;
    const std::vector<NodePtr>& parts = GetChildren();
    if (parts.size() != m_HeldParts.size())
        return false;
    for (size_t index = 0; index < parts.size(); ++index) {
        const HeldPart part {parts[index] ? parts[index]->GetClip().get() : nullptr,
                             parts[index] ? parts[index]->GetClipTime() : 0.0f};
        if (!(part == m_HeldParts[index]))
            return false;
    }
    return true;
}

void ProgressBar::KeepHeldFrame()
{
    m_HeldFrameValid = true;
    m_HeldBox[0] = m_Left;
    m_HeldBox[1] = m_Top;
    m_HeldBox[2] = m_Right;
    m_HeldBox[3] = m_Bottom;
    const std::vector<NodePtr>& parts = GetChildren();
    m_HeldParts.resize(parts.size());
    for (size_t index = 0; index < parts.size(); ++index)
        m_HeldParts[index] = {parts[index] ? parts[index]->GetClip().get() : nullptr,
                              parts[index] ? parts[index]->GetClipTime() : 0.0f};
}

// True for this exact class only. A derived class may have work of its own in each update, so it
// must override this to be allowed to rest.
bool ProgressBar::CanUpdateRest() const
{
    return typeid(*this) == typeid(ProgressBar);
}

// The clip starts at the value times its length and does not run on: with a length of 2, a value
// of 0.25 shows the frame at 0.5.
void ProgressBar::ShowFillFrame()
{
    // Before the first value (-1) the bar shows the empty frame.
    SetAnimation(m_FillAnimation, std::fmax(m_Value, 0.0f) * m_FillLength, false, 0.0f);
}

void ProgressBar::UpdateProgressBar()
{
    // The exact comparison works because SetProgress clamps to 1.0f; 0.999 still shows the fill.
    if (m_Value == 1.0f && m_FullAnimation != Symbol()) {
        SetAnimation(m_FullAnimation.GetSymbol(), 0.0f, false, 1.0f);
        m_ClipPlayback = true;
        PlaybackChanged();
        return;
    }
    ShowFillFrame();
}

void ProgressBar::SetProgress(float value)
{
    if (value == m_Value)
        return;
    // fmax drops a value that is not a number, so the bar never shows one
    // outside [0, 1].
    value = std::fmin(std::fmax(value, 0.0f), 1.0f);
    m_Value = value;
    // The last change value moves only past the epsilon, so tiny steps add up until they count.
    // After a reset to -1 the first value just becomes the base: 0.3 plays nothing, a following
    // 0.5 plays the records whose range holds it, and a fall to 0.4 only moves the base.
    if (std::fabs(value - m_LastChangeValue) > kProgressBarChangeEpsilon) {
        if (m_LastChangeValue > -kProgressBarChangeEpsilon && m_LastChangeValue < value) {
            for (ChangeAnimation& record : m_ChangeAnimations) {
                if (record.m_MinValue <= value && value <= record.m_MaxValue)
                    PlayChangeAnimation(record);
                else
                    HideChangeNode(record);
            }
        }
        m_LastChangeValue = value;
    }
    // Attention keeps its clip; FinishedAttention shows the value stored here when it ends.
    if (m_AttentionCount != 0)
        return;
    UpdateProgressBar();
}

void ProgressBar::StartChangeClip(ChangeAnimation& record)
{
    if (!record.m_Node)
        return;
    record.m_Node->SetAnimation(qf::Symbol(kProgressBarChangeClip), 0.0f, false, 1.0f);
    record.m_Node->SetAnimEndHandler(qf::Symbol(kProgressBarChangeClip), [this] { FinishedChangeAnimation(); });
}

// The count is cleared with the node, so a hidden animation has no repeats left to play.
void ProgressBar::HideChangeNode(ChangeAnimation& record)
{
    if (record.m_Node)
        record.m_Node->SetVisible(false);
    record.m_RemainingRepeats = 0;
}

void ProgressBar::PlayChangeAnimation(ChangeAnimation& record)
{
    if (!record.m_Node)
        return;
    record.m_RemainingRepeats = static_cast<int32_t>(record.m_Repeats);
    // A running animation only has its count renewed.
    if (record.m_Node->GetVisible())
        return;
    record.m_Node->SetVisible(true);
    StartChangeClip(record);
}

// A record with 2 repeats plays three times: the first end leaves 1, the second leaves 0, and the
// third finds 0 and hides the node.
void ProgressBar::FinishedChangeAnimation()
{
    for (ChangeAnimation& record : m_ChangeAnimations) {
        if (record.m_RemainingRepeats > 0) {
            --record.m_RemainingRepeats;
            m_ReplayPending = true;
            // The bar may be resting, and the replay waits for its next update, so it has to be
            // woken.
            WakeUpdate();
        } else {
            HideChangeNode(record);
        }
    }
}

// With the base back at -1, the next value is taken as a new start and not as a rise to animate.
void ProgressBar::StopChangeAnimations()
{
    m_LastChangeValue = -1.0f;
    for (ChangeAnimation& record : m_ChangeAnimations)
        HideChangeNode(record);
}

bool ProgressBar::OnZebChangedEvent(const ZebChangedEvent& event)
{
    (void)event;
    StopChangeAnimations();
    return false;
}

void ProgressBar::SetChangeAnimationNode(const std::shared_ptr<LayoutWidget>& widget, uint32_t repeats,
                                         float minimum, float maximum)
{
    if (!widget)
        return;
    // PlayChangeAnimation takes a visible node for a running one, so a node left visible here
    // would never be started.
    widget->SetVisible(false);
    m_LastChangeValue = -1.0f;
    m_ChangeAnimations.push_back(ChangeAnimation{widget, 0, repeats, minimum, maximum});
}

void ProgressBar::SetChangeAnimationNode(const std::shared_ptr<LayoutWidget>& widget, uint32_t repeats)
{
    // The range -1 to 2 holds all values the clamp lets through, so the animation plays on any
    // rise.
    SetChangeAnimationNode(widget, repeats, -1.0f, 2.0f);
}

// Calling this again during attention starts the clip and the count of five afresh.
void ProgressBar::ShowAttention()
{
    const qf::Symbol attention(kProgressBarAttentionClip);
    SetAnimation(attention, 0.0f, false, 1.0f);
    SetAnimEndHandler(attention, [this] { FinishedAttention(); });
    m_ClipPlayback = true;
    PlaybackChanged();
    m_AttentionCount = kProgressBarAttentionPlays;
}

// Runs at the end of each play: the count goes from 5 to 4 and the clip starts again, until the
// fifth end brings it to 0 and the bar shows its current value.
void ProgressBar::FinishedAttention()
{
    --m_AttentionCount;
    if (m_AttentionCount > 0) {
        m_ClipPlayback = true;
        PlaybackChanged();
        const qf::Symbol attention(kProgressBarAttentionClip);
        SetAnimation(attention, 0.0f, false, 1.0f);
        SetAnimEndHandler(attention, [this] { FinishedAttention(); });
        return;
    }
    m_AttentionCount = 0;
    if (m_Value == 1.0f && m_FullAnimation != Symbol())
        SetAnimation(m_FullAnimation.GetSymbol(), 0.0f, false, 1.0f);
    else
        ShowFillFrame();
    m_ClipPlayback = false;
    PlaybackChanged();
}

} // namespace qf::app
