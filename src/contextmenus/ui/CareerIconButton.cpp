// The career icon button: its icon, the jobless look, the tap that opens the
// career choice, and the first-job guide.
#include "contextmenus/ui/CareerIconButton.h"

#include "contextmenus/ui/CareerIcon.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/IZebObject.h"
#include "qf/scene2dnew/Sprite.h"
#include "savegame/Career.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutWidget.h"

#include <cstring>

namespace qf::app {

// Shows a career's icon on a button and, when set up from a Zeb, opens that Zeb's career choice on
// a tap. AppendChild first collects the icon, the jobless mark and the guide; both Setup overloads
// then go through SetCareerIcon, which picks the icon path, the mark and the animation. Each of
// these nodes is optional, and a layout without one skips that part. Later goal events refresh
// only the guide.
CareerIconButton::CareerIconButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CareerIconButton::~CareerIconButton() = default;

void CareerIconButton::AppendChild(const NodePtr& child)
{
    UIButton::AppendChild(child);
    if (!child)
        return;
    const char* name = child->GetIdentifier().c_str();
    if (std::strcmp(name, "CAREER_ICON") == 0)
        m_Icon = std::dynamic_pointer_cast<scene2d_new::Sprite>(child);
    else if (std::strcmp(name, "UNEMPLOYED") == 0)
        m_UnemployedNode = child;
    else if (std::strcmp(name, "GUIDE") == 0)
        m_GuideWidget = std::dynamic_pointer_cast<LayoutWidget>(child);
}

bool CareerIconButton::OnEvent(const Event& event)
{
    if (event.m_Type == EventGoalChanged)
        OnGoalChanged(event);
    return UIButton::OnEvent(event);
}

void CareerIconButton::Setup(const Career* career)
{
    // -1 picks the career's own icon instead of a shift's.
    SetCareerIcon(career, -1);
    SetEnabled(false);
}

void CareerIconButton::Setup(IZebObject* zeb, int shiftIndex)
{
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    SetCareerIcon(record != nullptr ? record->GetCareer() : nullptr, shiftIndex);
    // The tap finds the Zeb again by its id: the button may outlive it.
    const Symbol zebId = record != nullptr ? record->GetID() : Symbol();
    SetHandler(
        this,
        [zebId, zeb](const UIButton*, uint32_t) {
            // Id 0 means the Zeb had no record. Only then is the captured pointer used, so such a
            // Zeb must live as long as the button can be tapped.
            if (IZebObject* found = int(zebId) != 0 ? IZebObject::Find(zebId) : zeb)
                found->StartCareerSelection();
        },
        UIButton::ButtonEventClick);
    SetGuideWidget();
}

void CareerIconButton::SetCareerIcon(const Career* career, int shiftIndex)
{
    CString path;
    // An index of 0 or more is passed on without a range check, so the caller must give a valid
    // one. Without a career the path stays empty and SetIcon hides the icon.
    if (career != nullptr)
        path = shiftIndex < 0 ? career->GetIconFilename() : career->GetOptionalTimeRange(shiftIndex).m_Icon;
    SetIcon(path);
    if (m_UnemployedNode)
        m_UnemployedNode->SetVisible(career == nullptr);
    SetStateAnimation(0, Symbol(career != nullptr ? "IDLE" : "ATTENTION").GetSymbol());
}

void CareerIconButton::SetIcon(const CString& path)
{
    const bool found = CareerIcon::Set(m_Icon, path);
    // CareerIcon::Set leaves the former image in place when it fails, so the sprite is hidden or
    // it would show another career's icon.
    if (m_Icon)
        m_Icon->SetVisible(found);
}

void CareerIconButton::SetGuideWidget()
{
    if (!m_GuideWidget)
        return;
    // Without an engine, a scene or a goal keeper the guide is hidden, not left as it was.
    const IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine != nullptr ? engine->GetSceneGame() : nullptr;
    const IGoalKeeper* goals = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    const bool guide = goals != nullptr && goals->HasGoal(Symbol(GOAL_TUTE_GET_1_JOB));
    m_GuideWidget->SetVisible(guide);
    if (guide)
        m_GuideWidget->SetAnimation(Symbol("IDLE_LOOP").GetSymbol(), 0.0f, false, 1.0f);
}

void CareerIconButton::OnGoalChanged(const Event&)
{
    SetGuideWidget();
}

} // namespace qf::app
