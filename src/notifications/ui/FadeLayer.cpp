// The fade's covers, its states and the taps it keeps from the game behind
// it. The covers are made when the layer first enters a stack, when the
// layer has its screen size and the layout factory is there.
#include "notifications/ui/FadeLayer.h"

#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/Symbol.h"
#include "toolkit/LayoutWidget.h"

namespace qf::app {

namespace {

constexpr const char* kLogoCoverLayout = "hud_transition_logo";
constexpr const char* kPlainCoverLayout = "hud_transition_fade";
constexpr const char* kCoverIn = "TRANSITION_IN";
constexpr const char* kCoverOut = "TRANSITION_OUT";

} // namespace

FadeLayer::FadeLayer() : LayoutLayer("FadeLayer") {}

FadeLayer::~FadeLayer() = default;

bool FadeLayer::OnEvent(const Event& event)
{
    // No tap reaches the game behind a cover or while a fade runs.
    if (event.m_Type == EventPointerPress && (m_State != FadeState::Settled || m_Covered))
        return true;
    if (LayoutLayer::OnEvent(event))
        return true;
    if (event.m_Type == EventLayerInsert && m_LogoCover == nullptr)
        CreateCovers();
    return false;
}

bool FadeLayer::IsOpaque() const
{
    return m_State == FadeState::Settled && m_Covered;
}

void FadeLayer::OnDraw(SpriteGraphics& graphics)
{
    if (m_State == FadeState::Settled && !m_Covered)
        return;
    LayoutLayer::OnDraw(graphics);
    // The end frame of a fade is shown once before the layer settles.
    if (m_State == FadeState::JustFinished) {
        m_State = FadeState::Settled;
        if (!m_Covered)
            log::info.GetStream() << "Fade: settled uncovered\n";
    }
}

void FadeLayer::CreateCovers()
{
    m_LogoCover = std::dynamic_pointer_cast<LayoutWidget>(AddLayoutChild(kLogoCoverLayout));
    m_PlainCover = std::dynamic_pointer_cast<LayoutWidget>(AddLayoutChild(kPlainCoverLayout));
    m_Current = m_LogoCover;
    m_Next = m_LogoCover;
    JumpCurrentToEnd(m_Covered ? kCoverIn : kCoverOut);
    m_State = FadeState::JustFinished;
}

void FadeLayer::FadeOut()
{
    m_Covered = true;
    if (m_Current != nullptr && m_Current != m_Next) {
        // The cover given up must not stay over the screen, nor end the new
        // cover's fade with its own clip.
        JumpCurrentToEnd(kCoverOut);
    }
    m_Current = m_Next;
    m_Next = m_LogoCover;
    PlayCurrent(kCoverIn);
}

void FadeLayer::FadeIn()
{
    m_Covered = false;
    PlayCurrent(kCoverOut);
}

void FadeLayer::SnapFadeIn()
{
    JumpCurrentToEnd(kCoverOut);
    m_Covered = false;
    m_State = FadeState::JustFinished;
}

void FadeLayer::SetNextFadeStyle(int32_t style)
{
    m_Next = style == FADE_STYLE_PLAIN ? m_PlainCover : m_LogoCover;
}

int32_t FadeLayer::GetNextFadeStyle() const
{
    return m_Next != nullptr && m_Next == m_PlainCover && m_Next != m_LogoCover ? FADE_STYLE_PLAIN : FADE_STYLE_LOGO;
}

void FadeLayer::AnimationFinished()
{
    m_State = FadeState::JustFinished;
}

void FadeLayer::PlayCurrent(const char* clip)
{
    if (m_Current == nullptr)
        return;
    const qf::Symbol name(clip);
    if (m_Current->SetAnimation(name, 0.0f, false, 1.0f)) {
        m_Current->SetAnimEndHandler(name, [this] { AnimationFinished(); });
        m_State = FadeState::Animating;
    } else {
        // A cover without the clip covers or uncovers at once.
        m_Current->ClearAnimEndHandler();
        m_State = FadeState::JustFinished;
    }
}

void FadeLayer::JumpCurrentToEnd(const char* clip)
{
    if (m_Current == nullptr)
        return;
    // A jump ends no fade: an end handler armed before it must not run.
    m_Current->ClearAnimEndHandler();
    const qf::Symbol name(clip);
    float length = 0.0f;
    if (m_Current->GetAnimationTime(name, length))
        m_Current->SetAnimation(name, length, false, 1.0f);
}

} // namespace qf::app
