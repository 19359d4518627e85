// The drag states' edit: its judgement every half second, the world's
// marking of its tiles, and the pulsing highlights of what blocks it.
#include "buildmode/live/states/StateEditHouse.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/InvalidatingHighlight.h"
#include "people/IZebObject.h"
#include "qf/Timestep.h"
#include "world/IMapObject.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Keeps the verdict on a proposed edit fresh while the finger rests. SetFootprint and
// ValidateFootprint both end in ShowJudgement, which renews the highlights, marks the region on
// the world and rearms the timer; UpdateRevalidate counts that timer down and calls
// ValidateFootprint, so one judgement schedules the next. Opening the arc tool ends this loop and
// drops the edit. Confirming, cancelling or suspending sets m_SkipExitCheck, which stops it as
// well.
StateEditHouse::StateEditHouse(BuildMode* buildMode, const char* name) : BuildModeState(buildMode, name) {}

StateEditHouse::~StateEditHouse()
{
    // An unconfirmed step goes back as on a suspension; the subclass is
    // already gone, so this class's own clean-up runs.
    StateEditHouse::OnAppSuspension();
}

void StateEditHouse::ResetEdit()
{
    SetInvalidatingObject(nullptr);
    if (m_World)
        m_World->ClearBuildEdit();
    m_HasFootprint = false;
    m_Footprint = HouseEditFootprint();
}

void StateEditHouse::ShowJudgement()
{
    // Once a Zeb has been highlighted, the highlights are rebuilt even for the same object,
    // because the Zeb may have changed its bed or chair since.
    if (m_Footprint.m_InvalidatingObject != m_HighlightedObject || m_HighlightZeb)
        SetInvalidatingObject(m_Footprint.m_InvalidatingObject);
    m_RevalidateTimer = kRevalidateSeconds;
    if (m_World)
        m_World->SetBuildEdit(m_Footprint.m_Region);
}

void StateEditHouse::SetFootprint(const HouseEditFootprint& edit)
{
    m_Footprint = edit;
    m_HasFootprint = true;
    ShowJudgement();
}

void StateEditHouse::ValidateFootprint()
{
    if (!m_HasFootprint)
        return;
    m_Footprint.Validate();
    ShowJudgement();
}

void StateEditHouse::SetInvalidatingObject(MapObject* object)
{
    if (m_Footprint.m_InvalidatingObject != m_HighlightedObject)
        m_HighlightTime = 0;
    m_Highlights.clear();
    m_HighlightedObject = object;
    if (object == nullptr)
        return;
    m_Highlights.push_back(qf::Ref<InvalidatingHighlight>(new InvalidatingHighlight(object, true)));
    if (const IZebObject* zeb = dynamic_cast<const IZebObject*>(object)) {
        m_HighlightZeb = true;
        // A Zeb in bed or on a chair keeps that object from moving too.
        if (auto* posture = dynamic_cast<MapObject*>(zeb->GetPostureObject()))
            m_Highlights.push_back(qf::Ref<InvalidatingHighlight>(new InvalidatingHighlight(posture, true)));
    }
}

void StateEditHouse::UpdateRevalidate(const Timestep& timestep)
{
    if (!m_SkipExitCheck && !m_ArcTool && m_RevalidateTimer > 0.0f) {
        // With frames of 200 ms the timer runs 0.5, 0.3, 0.1, -0.1, so the third frame judges and
        // ShowJudgement sets it back to 0.5. Without an edit it stays run out until the next
        // SetFootprint.
        m_RevalidateTimer -= float(timestep.GetMilliseconds()) * 0.001f;
        if (m_RevalidateTimer <= 0.0f && m_HasFootprint) {
            // Read before judging, which overwrites m_Valid; the preview is redrawn only when the
            // verdict flips.
            const bool wasValid = m_Footprint.m_Valid;
            ValidateFootprint();
            if (wasValid != m_Footprint.m_Valid)
                UpdateMeshes();
        }
    }
    if (!m_Highlights.empty()) {
        m_HighlightTime += timestep.GetMilliseconds();
        const Color colour = InvalidatingHighlight::GetColor(uint32_t(m_HighlightTime));
        for (const qf::Ref<InvalidatingHighlight>& highlight : m_Highlights)
            highlight->SetColor(colour);
    }
}

void StateEditHouse::OnCreateArcTool()
{
    // The target comes first, while the subclass can still read the edit that is forgotten below.
    SetArcToolTarget();
    ClearMeshes();
    m_HasFootprint = false;
    m_Footprint = HouseEditFootprint();
}

void StateEditHouse::OnArcToolConfirm()
{
    m_SkipExitCheck = true;
}

void StateEditHouse::OnArcToolCancel()
{
    m_SkipExitCheck = true;
}

// The destructor runs this too, so it must not call UpdateMeshes, ClearMeshes or SetArcToolTarget,
// which are pure virtual here.
void StateEditHouse::OnAppSuspension()
{
    if (m_ArcTool && !m_ArcTool->IsClosing()) {
        if (BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr)
            history->UndoLastStep();
        KillArcTool();
    }
    m_SkipExitCheck = true;
    ResetEdit();
}

void StateEditHouse::OnUnexpose()
{
    OnAppSuspension();
    // Takes down a ring that was already closing, which the suspension leaves alone.
    KillArcTool();
}

} // namespace qf::app
