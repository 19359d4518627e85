// The character-creation screen's edits, randomising and purchases, so far
// the randomising the set-up needs; the edits work fills in the rest.
#include "maz/ui/MAZLayer.h"

#include "maz/MAZEditorUI.h"
#include "data/SponsorshipData.h"
#include "savegame/SaveGame.h"
#include "world/model/Model.h"

#include <string>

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

void MAZLayer::DoSponsorshipTelemetry(const Symbol& part, const Symbol& color, const String& context) const
{
    // The event's key text is at most as long as a telemetry context.
    String code = StringFromCString(part.c_str());
    code += L"_";
    code += StringFromCString(color.c_str());
    if (code.size() > kTelemetryContextLength)
        code = code.substr(code.size() - kTelemetryContextLength);
    const SponsorshipData* sponsors = SponsorshipData::m_Instance;
    const Symbol sponsor = sponsors ? sponsors->GetClothingSponsor(part, color) : Symbol();
    if (m_SaveGame)
        m_SaveGame->GetTelemetry().LogSponsorshipTelemetry(
            sponsor, 15, std::wstring((context.empty() ? code : context).c_str()), 0, std::wstring());
}

} // namespace qf::app
