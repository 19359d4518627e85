// The counter panel's refresh, count and number text.
#include "worldview/ui/AnimatingNumberPanel.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/INotificationDirector.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/TextBox.h"

#include "qf/Timestep.h"

#include <algorithm>
#include <limits>

namespace qf::app {

namespace {
// The format used when the panel names none.
const wchar_t kDefaultNumberFormat[] = L"{0:n}";

// A clip length in whole milliseconds; 0 for no length, and never more than
// the count's clock can hold.
uint32_t ClipMilliseconds(float seconds)
{
    const double ms = double(seconds) * 1000.0;
    // Written as a negated comparison so that a length that is not a number gives 0 too, along
    // with zero and negative ones.
    if (!(ms > 0.0))
        return 0;
    // The limit comes before the cast because converting a double beyond the range of uint32_t is
    // undefined. The fraction is cut off, so a clip under one millisecond counts as having no
    // length.
    return uint32_t(std::min(ms, double(std::numeric_limits<uint32_t>::max())));
}
} // namespace

AnimatingNumberPanel::AnimatingNumberPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity,
                                           const Symbol& numberFormat)
    : UIButton(entity), m_NumberFormat(numberFormat)
{
}

AnimatingNumberPanel::~AnimatingNumberPanel() = default;

bool AnimatingNumberPanel::OnEvent(const Event& event)
{
    // Refreshes are skipped during a count, so a number that changes meanwhile is picked up by the
    // first refresh after it. The base button receives the event in either case.
    if (event.m_Type == EventRefresh && (m_Flags & (FlagExplicit | FlagCounting)) == 0)
        Refresh(static_cast<const RefreshEvent&>(event));
    return UIButton::OnEvent(event);
}

void AnimatingNumberPanel::AppendChild(const NodePtr& child)
{
    UIButton::AppendChild(child);
    if (m_TextBox)
        return;
    if (auto box = std::dynamic_pointer_cast<TextBox>(child)) {
        m_TextBox = box;
        // Fills the box at once, without waiting for a refresh. m_TargetValue and the flags stay
        // as they are, so the first refresh still shows its value without counting.
        InternalSetValue(GetValue());
    }
}

void AnimatingNumberPanel::InternalSetValue(int value)
{
    if (!m_TextBox)
        return;
    // The built-in format is literal text and goes in as a String, while a panel's own format goes
    // in as a Symbol.
    if (m_NumberFormat == Symbol())
        m_TextBox->SetNumber(value, String(kDefaultNumberFormat));
    else
        m_TextBox->SetNumber(value, m_NumberFormat);
}

void AnimatingNumberPanel::SetValue(int value)
{
    InternalSetValue(value);
    m_Flags |= FlagExplicit;
    SetVisible(true);
}

void AnimatingNumberPanel::FinishInterpolating()
{
    m_Flags &= uint8_t(~FlagCounting);
    // With the target equal to the current value, the next refresh finds no change and starts no
    // new count. The button is enabled again by the next OnUpdate, not here.
    m_TargetValue = GetValue();
    InternalSetValue(m_TargetValue);
}

void AnimatingNumberPanel::Refresh(const RefreshEvent& event)
{
    (void)event;
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    // Leaves before m_TargetValue is touched, so a change that arrives now is not lost: a later
    // refresh still counts from the old number.
    if (director && director->IsDisplayingFullscreenNotification())
        return;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    // A hidden panel stays hidden: its owner decides when it shows.
    if (!GetVisible() || !engine || !engine->GetSaveGame()) {
        SetVisible(false);
        return;
    }
    SetVisible(true);
    const int value = GetValue();
    // The flag is set from construction, which keeps a new panel from counting up from 0 to the
    // saved number.
    if (m_Flags & FlagShowNextAtOnce) {
        InternalSetValue(value);
        m_TargetValue = value;
        m_Flags &= uint8_t(~FlagShowNextAtOnce);
        return;
    }
    if (value == m_TargetValue)
        return;
    const qf::Symbol attention = Symbol(ATTENTION).GetSymbol();
    float length = 0.0f;
    // A count needs a clip that both starts and has a usable length; otherwise control falls
    // through to the end, where the number is shown at once.
    if (SetAnimation(attention, 0.0f, false, 1.0f) && GetAnimationTime(attention, length)) {
        if (const uint32_t duration = ClipMilliseconds(length)) {
            // The count starts from the number last settled on. A start of 100 and a new value of
            // 150 give m_StartValue 100 and m_TargetValue 150.
            m_StartValue = m_TargetValue;
            m_TargetValue = value;
            m_Elapsed = 0;
            m_Duration = duration;
            m_Flags |= FlagCounting;
            SetEnabled(false);
            return;
        }
    }
    InternalSetValue(value);
    m_TargetValue = value;
}

void AnimatingNumberPanel::OnUpdate(const Timestep& timestep)
{
    UIButton::OnUpdate(timestep);
    if (m_Flags & FlagCounting) {
        // A negative frame time would turn into a huge unsigned number and end the count at once,
        // so it is taken as 0.
        m_Elapsed += uint32_t(std::max(0, timestep.GetMilliseconds()));
        if (m_Elapsed > m_Duration) {
            m_Flags &= uint8_t(~FlagCounting);
            InternalSetValue(m_TargetValue);
        } else {
            // m_Duration can't be 0 here, because Refresh starts a count only with a nonzero
            // length.
            const double fraction = double(m_Elapsed) / double(m_Duration);
            // The difference is taken in double, as two distant ints could overflow. From 100 to
            // 200, 125 ms into 500 ms, the fraction is 0.25 and the panel shows 125.
            InternalSetValue(int(m_StartValue + fraction * (double(m_TargetValue) - double(m_StartValue))));
        }
    }
    // The enabled state is derived anew on every update, so a plain SetEnabled from outside
    // doesn't last; SetNeverClickable is the way to keep the button off.
    const bool enabled = !m_NeverClickable && (m_Flags & FlagCounting) == 0;
    if (IsEnabled() != enabled)
        SetEnabled(enabled);
}

// Equal ends are silent too, as they are before the first refresh, when both are 0.
void AnimatingNumberPanel::PlaySound(const Symbol& sound)
{
    // A falling number is silent.
    if (m_TargetValue > m_StartValue)
        UIButton::PlaySound(sound);
}

void AnimatingNumberPanel::AddClickHandler(const ButtonMethod& handler, const Symbol& sound)
{
    // The panel wires itself as screens wire their buttons; the pointer
    // shares no ownership, it only names the button.
    WireClick(std::shared_ptr<UIButton>(std::shared_ptr<void>(), this), this, handler, sound);
}

void AnimatingNumberPanel::AddCurrencyStoreClick(const char* context)
{
    const CString label(context);
    AddClickHandler(
        [label](const UIButton*, uint32_t) {
            // The application is looked up when the click comes, not when the handler is added,
            // and without one the click does nothing.
            if (IGameApplication* application = GetApplication())
                application->CreateMTXBuyLayer(label);
        },
        Symbol(SOUND_UI_MAINHUD_GOTOMTX));
}

} // namespace qf::app
