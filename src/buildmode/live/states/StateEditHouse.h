// The base of the drag states of the construction tools: it holds the house
// edit being proposed, marks its tiles on the world, revalidates it every
// half second while the finger rests (a Zeb may walk away) and highlights,
// in a pulsing colour, the object or Zeb that blocks it.
#pragma once

#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class InvalidatingHighlight;

class StateEditHouse : public BuildModeState {
public:
    // Seconds between two judgements of a resting edit.
    static constexpr float kRevalidateSeconds = 0.5f;

    StateEditHouse(BuildMode* buildMode, const char* name);
    ~StateEditHouse() override;

    // Takes an unconfirmed step back and forgets the edit.
    void OnAppSuspension() override;
    void OnUnexpose() override;
    void OnArcToolCancel() override;
    void OnArcToolConfirm() override;
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return true; }
    bool CategoriesControlFloorSelect() const override { return false; }
    void OnCreateArcTool() override;

    // The tool redraws its preview from the edit's verdict.
    virtual void UpdateMeshes() = 0;
    // The tool drops its preview.
    virtual void ClearMeshes() = 0;
    // The tool points the arc tool at the edited part.
    virtual void SetArcToolTarget() = 0;

    // Holds a copy of the edit (already judged by its builder) and shows it.
    void SetFootprint(const HouseEditFootprint& edit);
    // Judges the held edit again; nothing without one.
    void ValidateFootprint();
    // Replaces the blocking highlights by those of the object (a Zeb also
    // highlights what it lies or sits on); null clears them.
    void SetInvalidatingObject(MapObject* object);
    // The half-second judgement and the highlights' colour; called by the
    // drag states' updates.
    void UpdateRevalidate(const Timestep& timestep);

    const HouseEditFootprint& GetFootprint() const { return m_Footprint; }
    bool HasFootprint() const { return m_HasFootprint; }
    bool HasValidFootprint() const { return m_HasFootprint && m_Footprint.m_Valid; }
    MapObject* GetHighlightedObject() const { return m_HighlightedObject; }
    const std::vector<qf::Ref<InvalidatingHighlight>>& GetHighlights() const { return m_Highlights; }

protected:
    // Marks the edit's region and renews the highlights after a judgement.
    void ShowJudgement();
    // Forgets the edit, its marking and its highlights.
    void ResetEdit();

    HouseEditFootprint m_Footprint;
    bool m_HasFootprint = false;
    MapObject* m_HighlightedObject = nullptr;
    float m_RevalidateTimer = -1.0f;
    bool m_HighlightZeb = false;
    std::vector<qf::Ref<InvalidatingHighlight>> m_Highlights;
    int32_t m_HighlightTime = 0;
};

} // namespace qf::app
