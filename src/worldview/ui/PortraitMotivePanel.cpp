// The motive panel: its bars, glows, portrait and cupcake button.
#include "worldview/ui/PortraitMotivePanel.h"

#include "worldview/ui/CupcakeButton.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/Portrait.h"

#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"

namespace qf::app {

namespace {
// The change animation's repeats of the glows.
constexpr uint32_t kGlowRepeats = 4;
} // namespace

PortraitMotivePanel::PortraitMotivePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

PortraitMotivePanel::~PortraitMotivePanel() = default;

void PortraitMotivePanel::Init()
{
    LayoutWidget::Init();
    // A need whose holder or bar the layout lacks is simply left out of m_MotiveBars, so Refresh
    // never meets a null bar there.
    for (SymbolConstant motive :
         {MOTIVE_FUN, MOTIVE_SOCIAL, MOTIVE_BLADDER, MOTIVE_HYGIENE, MOTIVE_ENERGY, MOTIVE_HUNGER})
        SetupMotiveProgressBar(Symbol(motive));
    // These two look-ups create nothing and may leave null, which is why each use tests the
    // pointer.
    m_MoodBar = GetCastNodeFromSymbolNoCreate<ProgressBar>(Symbol(MOODBAR));
    m_CakeButton = GetCastNodeNoCreate<CupcakeButton>("BUTTON_CAKE");
}

// Catches the portrait as it is added instead of looking it up by name. With several portraits the
// last one added is kept, and each child still goes to the base class.
void PortraitMotivePanel::AppendChild(const NodePtr& child)
{
    if (auto portrait = std::dynamic_pointer_cast<Portrait>(child))
        m_Portrait = portrait;
    LayoutWidget::AppendChild(child);
}

void PortraitMotivePanel::SetupMotiveProgressBar(const Symbol& motive)
{
    const NodePtr holder = GetNodeFromSymbol(motive);
    auto group = std::dynamic_pointer_cast<LayoutWidget>(holder);
    if (!group)
        return;
    auto bar = group->GetCastNodeFromSymbolNoCreate<ProgressBar>(Symbol("PROGRESS_BAR"));
    if (!bar)
        return;
    // Stored before the glows are looked up, so a bar without them still follows its need.
    m_MotiveBars[motive] = bar;
    auto red = group->GetCastNodeFromSymbolNoCreate<LayoutWidget>(Symbol("GLOW_RED"));
    auto green = group->GetCastNodeFromSymbolNoCreate<LayoutWidget>(Symbol("GLOW_GREEN"));
    // The glows are set as a pair, or not at all. They share kGlowThreshold as a border: a new
    // value of 0.2 lies in the red range from -1 to 0.28, one of 0.5 in the green range from 0.28
    // to 2.
    if (red && green) {
        bar->SetChangeAnimationNode(red, kGlowRepeats, -1.0f, kGlowThreshold);
        bar->SetChangeAnimationNode(green, kGlowRepeats, kGlowThreshold, 2.0f);
    }
}

// Gives null for a need that Init found no bar for.
std::shared_ptr<ProgressBar> PortraitMotivePanel::GetMotiveBar(const Symbol& motive) const
{
    const auto found = m_MotiveBars.find(motive);
    return found == m_MotiveBars.end() ? nullptr : found->second;
}

// The portrait needs a Zeb, a scene and an appended Portrait to change, whereas the cupcake button
// is handed the pointer even when it is null. The bars wait for the next Refresh.
void PortraitMotivePanel::SetZeb(const ZebObject* zeb)
{
    m_Zeb = WorldObjectRef<ZebObject>(zeb);
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (zeb && m_Portrait && scene)
        m_Portrait->SetZeb(scene->GetZebID(zeb), Symbol(PORTRAIT_NORMAL));
    if (m_CakeButton)
        m_CakeButton->SetZeb(zeb);
}

void PortraitMotivePanel::Refresh()
{
    // The reference is resolved anew on each call, so a Zeb that has gone ends the refresh before
    // its pointer is used.
    const ZebObject* zeb = m_Zeb.Get();
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (zeb == nullptr || scene == nullptr)
        return;
    if (m_MoodBar)
        m_MoodBar->SetProgress(scene->GetMotiveAverage(zeb));
    // Setting the same Zeb again also fetches its picture again, so one that the source gained
    // meanwhile appears here.
    if (m_Portrait)
        m_Portrait->SetZeb(scene->GetZebID(zeb), Symbol(PORTRAIT_NORMAL));
    for (auto& [motive, bar] : m_MotiveBars)
        bar->SetProgress(scene->GetMotiveLevel(zeb, motive));
}

bool PortraitMotivePanel::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        Refresh();
    return LayoutWidget::OnEvent(event);
}

} // namespace qf::app
