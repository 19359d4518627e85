// The character-creation screen's edits, randomising and purchases, so far
// the randomising the set-up needs; the edits work fills in the rest.
#include "maz/ui/MAZLayer.h"

#include "maz/MAZEditorUI.h"
#include "world/model/Model.h"

namespace qf::app {

void MAZLayer::RandomizeForAddZeb()
{
    if (!m_Editor)
        return;
    m_Editor->Randomize(0, MAZEditor::kUseInventory);
    m_Editor->CreateBaseAppearance();
    RandomizeNamePrompt();
}

void MAZLayer::RandomizeForAddBaby()
{
    if (!m_Editor)
        return;
    m_Editor->CreateBaseAppearance();
    RandomizeNamePrompt();
}

void MAZLayer::RandomizeCurrentMAZ()
{
    if (!m_Editor)
        return;
    m_Editor->CreateBaseAppearance();
    RandomizeNamePrompt();
    if (m_ZebModel)
        m_ZebModel->ModifyZeb(m_Editor->GetMAZDescription(), Model::MODEL_FLAG_KEEP_CAMERA_ALIGNED);
}

void MAZLayer::LoadSwatches() {}

} // namespace qf::app
