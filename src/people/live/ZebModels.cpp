// The person's model: built in halves (the appearance prepared on the game
// thread, the model built on the loader's worker, finished on the game
// thread), the Moodgem over the player's person, and model upkeep.
//
// The worker half touches nothing but the prepared parameters and the model
// it builds into them: the person's model, tint, placement, runtime flags
// and the world are the game thread's, which animates and draws the person
// meanwhile. The built model becomes the person's in FinishThreadedLoad,
// once the loader has the task back.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"

#include "game/IGameApplication.h"
#include "house/live/Room.h"
#include "maz/MAZModelFactory.h"
#include "maz/MAZEditor_Simplified.h"
#include "savegame/ZebRecord.h"
#include "symbols/ZebSymbol.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/Moodgem.h"

#include <set>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// The gem floats this far above its anchor on the model.
constexpr float kMoodgemHeightAboveAnchor = 20.0f;

} // namespace

void ZebObject::ShowWornParts(Model& model, const MAZDescription& description)
{
    IGameApplication* application = GetApplication();
    const MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr;
    if (!factory)
        return;
    // The model carries a submesh for every variant of every part; a part's
    // record names its submesh. Only the worn variants show; submeshes no
    // part names (the eyes) are left as they are.
    const Symbol baseModel = description.GetBaseModel();
    std::set<std::string> partMeshes;
    std::set<std::string> worn;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        const vnstl::vector<MAZItem>* items = factory->GetItems(baseModel, *type);
        if (!items)
            continue;
        const Symbol wornPart = description.GetPart(*type);
        for (const MAZItem& item : *items) {
            const Symbol mesh = item.m_PartRecord.Get<Symbol>("mesh_user_id", Symbol());
            if (int32_t(mesh) == 0)
                continue;
            partMeshes.insert(mesh.c_str());
            if (item.m_Name == wornPart)
                worn.insert(mesh.c_str());
        }
    }
    for (::m3g::Mesh* mesh : model.GetMeshes()) {
        for (int index = 0; index < mesh->GetSubmeshCount(); ++index) {
            ::m3g::Submesh* submesh = mesh->GetSubmesh(index);
            const std::string name = submesh->GetName().c_str();
            if (partMeshes.count(name) != 0)
                submesh->SetVisible(worn.count(name) != 0);
        }
    }
}

void ZebObject::PrepareBackgroundLoadParams()
{
    m_ModelLoadingOrLoaded = true;
    // Hidden from here until the game thread finishes the model: the worker
    // never writes the runtime flags.
    SetRuntimeFlag(kRuntimeFlagHidden, true);
    // Parameters already prepared may be in the worker's hands: they stay
    // until FinishThreadedLoad lets them go.
    if (m_BackgroundLoadParams)
        return;
    auto params = std::make_unique<BackgroundLoadParams>();
    MAZEditor_Simplified editor = m_ZebRecord ? MAZEditor_Simplified(*m_ZebRecord, 0)
                                              : MAZEditor_Simplified(MAZDescription(), 0);
    params->m_AppearanceState = 0;
    params->m_Description = editor.GetDescription(MAZDescription::Default);
    if (IsWearingWorkClothes()) {
        MAZDescription outfit;
        bool isFullOutfit = false;
        GetWorkOutfit(outfit, isFullOutfit);
        if (isFullOutfit) {
            params->m_AppearanceState = 3;
            params->m_Description = editor.GetDescription(MAZDescription::Naked);
        } else {
            editor.ApplyOutfit(outfit);
            params->m_AppearanceState = 2;
            params->m_Description = editor.GetDescription(MAZDescription::Default);
        }
    }
    m_BackgroundLoadParams = std::move(params);
}

void ZebObject::LoadZebModelsBackgroundThread()
{
    if (m_ModelLoadStarted.load() && m_ModelLoaded.load())
        return;
    // Only what the game thread prepared is built: reading the record here
    // would race with the game thread.
    if (!m_BackgroundLoadParams)
        return;
    m_ModelLoadStarted.store(true);
    // Built beside the person, not in it: the game thread animates and
    // draws the person meanwhile.
    midp::ReferenceCountedPointer<Model> model(new Model());
    model->SetZebAppearance(m_BackgroundLoadParams->m_Description, m_BackgroundLoadParams->m_AppearanceState, 0);
    m_BackgroundLoadParams->m_Model = std::move(model);
    m_ModelLoaded.store(true);
}

void ZebObject::FinishThreadedLoad()
{
    if (m_ModelLoaded.load()) {
        // The worker has let go of the model: it becomes the person's, and
        // the parts are chosen here, on the game thread, from the
        // description it was built with.
        if (m_BackgroundLoadParams && m_BackgroundLoadParams->m_Model)
            TakeModel(std::move(m_BackgroundLoadParams->m_Model));
        if (Model* model = GetModel(); model && m_BackgroundLoadParams)
            ShowWornParts(*model, m_BackgroundLoadParams->m_Description);
        UpdateTint();
        MapObject::UpdateModel();
    } else {
        // Nothing was built (no parameters, or a task dropped before it
        // ran): a later load starts afresh.
        m_ModelLoadStarted.store(false);
    }
    m_BackgroundLoadParams.reset();
    ReloadGoalPrompt();
    SetRuntimeFlag(kRuntimeFlagZebLoading, false);
    m_InScene = true;
}

void ZebObject::LoadZebModelsGameThread()
{
    m_Active = true;
    IZebObject::Register(GetID(), this);

    Model* model = GetModel();
    ::m3g::Group* group = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetNode()) : nullptr;
    m_Moodgem.reset();
    m_Moodgem = std::make_unique<Moodgem>(group, CString("mood_gem.m3g"));
    if (model)
        model->CacheMeshes();
    UpdateTint();
    UpdateModel();
    if (IsPlayerZeb())
        StartPlayerBehaviour();
    else
        StartNPCBehaviour();

    if (const std::shared_ptr<Room> room = GetRoom()) {
        room->AddZeb(this);
        UpdateTint();
    }
    ReapplyBuffFX();
    if (m_ZebRecord) {
        if (const ZebWorld* world = GetZebWorld())
            m_ZebRecord->SetMapLocation(world->GetHouseID());
    }
    SetRuntimeFlag(kRuntimeFlagHidden, false);
}

void ZebObject::LoadZebModelsInCallingThread()
{
    PrepareBackgroundLoadParams();
    LoadZebModelsBackgroundThread();
    FinishThreadedLoad();
}

void ZebObject::UpdateModel()
{
    MapObject::UpdateModel();
    Model* model = GetModel();
    if (!m_Moodgem || !model || !IsPlayerZeb())
        return;
    ::m3g::Node* anchor = model->GetLocator(int(Symbol(USERID_MOOD_GEM_ANCHOR)));
    if (!anchor)
        return;
    // The gem hangs under the world's root: the anchor in world space.
    const Point3 anchorPosition = Model::GetLocatorPos(anchor, true);
    m_Moodgem->Update(Point3(anchorPosition.getX(), anchorPosition.getY() + kMoodgemHeightAboveAnchor,
                             anchorPosition.getZ()));
}

void ZebObject::ForceUpdateModel()
{
    // The worker may be building the model: the game thread keeps off it.
    if ((m_ModelLoadStarted.load() && !m_ModelLoaded.load()) || IsLoading() || !GetModel())
        return;
    const bool wasInView = IsInView();
    if (!wasInView)
        SetInView(true);
    UpdateModel();
    if (!wasInView)
        SetInView(false);
}

void ZebObject::UpdateAnim3D(int frameMS)
{
    MapObject::UpdateAnim3D(frameMS);
}

void ZebObject::DestroyModels()
{
    MapObject::DestroyModels();
    m_ModelLoadStarted.store(false);
    m_ModelLoaded.store(false);
    m_ModelLoadingOrLoaded = false;
}

} // namespace qf::app
