// The person's model: built in halves (the appearance prepared on the game
// thread, the model built on the loader's worker, finished on the game
// thread), the Moodgem over the player's person, model upkeep, and whether
// and where the person is seen.
//
// The worker half touches nothing but the prepared parameters and the model
// it builds into them: the person's model, tint, placement, runtime flags
// and the world are the game thread's, which animates and draws the person
// meanwhile. The built model becomes the person's in FinishThreadedLoad,
// once the loader has the task back.
#include "people/live/ZebModels.h"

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
#include "symbols/Tweaks.h"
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

void ZebModels::ShowWornParts(Model& model, const MAZDescription& description)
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

void ZebModels::PrepareBackgroundLoadParams()
{
    m_Person.m_ModelLoadingOrLoaded = true;
    // Hidden from here until the game thread finishes the model: the worker
    // never writes the runtime flags.
    m_Person.SetRuntimeFlag(MapObject::kRuntimeFlagHidden, true);
    // Parameters already prepared may be in the worker's hands: they stay
    // until FinishThreadedLoad lets them go.
    if (m_BackgroundLoadParams)
        return;
    auto params = std::make_unique<BackgroundLoadParams>();
    const ZebRecord* record = m_Person.GetZebRecord();
    MAZEditor_Simplified editor = record ? MAZEditor_Simplified(*record, 0) : MAZEditor_Simplified(MAZDescription(), 0);
    params->m_AppearanceState = 0;
    params->m_Description = editor.GetDescription(MAZDescription::Default);
    if (m_Person.IsWearingWorkClothes()) {
        MAZDescription outfit;
        bool isFullOutfit = false;
        m_Person.GetWorkOutfit(outfit, isFullOutfit);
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

void ZebModels::LoadZebModelsBackgroundThread()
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

void ZebModels::FinishThreadedLoad()
{
    if (m_ModelLoaded.load()) {
        // The worker has let go of the model: it becomes the person's, and
        // the parts are chosen here, on the game thread, from the
        // description it was built with.
        if (m_BackgroundLoadParams && m_BackgroundLoadParams->m_Model)
            m_Person.TakeModel(std::move(m_BackgroundLoadParams->m_Model));
        if (Model* model = m_Person.GetModel(); model && m_BackgroundLoadParams)
            ShowWornParts(*model, m_BackgroundLoadParams->m_Description);
        m_Person.UpdateTint();
        m_Person.MapObject::UpdateModel();
    } else {
        // Nothing was built (no parameters, or a task dropped before it
        // ran): a later load starts afresh.
        m_ModelLoadStarted.store(false);
    }
    m_BackgroundLoadParams.reset();
    m_Person.ReloadGoalPrompt();
    m_Person.SetRuntimeFlag(MapObject::kRuntimeFlagZebLoading, false);
    m_Person.m_InScene = true;
}

void ZebModels::LoadZebModelsGameThread()
{
    m_Person.m_Active = true;
    IZebObject::Register(m_Person.GetID(), &m_Person);

    Model* model = m_Person.GetModel();
    ::m3g::Group* group = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetNode()) : nullptr;
    m_Person.m_Moodgem.reset();
    m_Person.m_Moodgem = std::make_unique<Moodgem>(group, CString("mood_gem.m3g"));
    if (model)
        model->CacheMeshes();
    m_Person.UpdateTint();
    m_Person.UpdateModel();
    if (m_Person.IsPlayerZeb())
        m_Person.StartPlayerBehaviour();
    else
        m_Person.StartNPCBehaviour();

    if (const std::shared_ptr<Room> room = m_Person.GetRoom()) {
        room->AddZeb(&m_Person);
        m_Person.UpdateTint();
    }
    m_Person.ReapplyBuffFX();
    if (ZebRecord* record = m_Person.GetZebRecord()) {
        if (const ZebWorld* world = m_Person.GetZebWorld())
            record->SetMapLocation(world->GetHouseID());
    }
    m_Person.SetRuntimeFlag(MapObject::kRuntimeFlagHidden, false);
}

void ZebModels::LoadZebModelsInCallingThread()
{
    m_Person.PrepareBackgroundLoadParams();
    m_Person.LoadZebModelsBackgroundThread();
    m_Person.FinishThreadedLoad();
}

void ZebModels::UpdateModel()
{
    m_Person.MapObject::UpdateModel();
    Model* model = m_Person.GetModel();
    Moodgem* gem = m_Person.GetMoodgem();
    if (!gem || !model || !m_Person.IsPlayerZeb())
        return;
    ::m3g::Node* anchor = model->GetLocator(int(Symbol(USERID_MOOD_GEM_ANCHOR)));
    if (!anchor)
        return;
    // The gem hangs under the world's root: the anchor in world space.
    const Vectormath::Aos::Point3 anchorPosition = Model::GetLocatorPos(anchor, true);
    gem->Update(Vectormath::Aos::Point3(anchorPosition.getX(), anchorPosition.getY() + kMoodgemHeightAboveAnchor,
                                        anchorPosition.getZ()));
}

void ZebModels::ForceUpdateModel()
{
    // The worker may be building the model: the game thread keeps off it.
    if ((m_ModelLoadStarted.load() && !m_ModelLoaded.load()) || m_Person.IsLoading() || !m_Person.GetModel())
        return;
    const bool wasInView = m_Person.IsInView();
    if (!wasInView)
        m_Person.SetInView(true);
    m_Person.UpdateModel();
    if (!wasInView)
        m_Person.SetInView(false);
}

void ZebModels::DestroyModels()
{
    m_Person.MapObject::DestroyModels();
    m_ModelLoadStarted.store(false);
    m_ModelLoaded.store(false);
    m_Person.m_ModelLoadingOrLoaded = false;
}

void ZebModels::UpdateInView()
{
    bool inView = !m_Person.IsHidden();
    const ZebWorld* world = m_Person.GetZebWorld();
    if (inView && world) {
        const int32_t shown = world->GetCurrentFloor();
        float height = m_Person.GetPos().getY();
        bool onStairs = false;
        if (OnStairsSpanning(shown)) {
            const MapObject* stairs = m_Person.GetZebActionArg1();
            onStairs = stairs->IsType(Symbol(OBJECT_ABSTRACT_STAIRS_BEND)) ||
                       stairs->IsType(Symbol(OBJECT_ABSTRACT_STAIRS_SPIRAL)) ||
                       stairs->IsType(Symbol(OBJECT_ABSTRACT_STAIRS_STRAIGHT));
            if (!onStairs && m_Person.GetModel())
                height = m_Person.GetModel()->GetLocatorPos(int(Symbol(USERID_CAMERA_FOLLOW_TARGET)), true).getY() +
                         float(Tweaks::ZEB_FOLLOW_HEIGHT);
        }
        inView = onStairs || WorldToFloor(height) <= shown;
    }
    const bool changed = inView != m_Person.IsInView();
    m_Person.SetInView(inView);
    if (Moodgem* gem = m_Person.GetMoodgem(); changed && gem && m_Person.IsPlayerZeb())
        gem->SetVisible(m_Person.IsInView());
}

bool ZebModels::OnStairsSpanning(int32_t storey) const
{
    const MapObject* stairs = m_Person.GetZebActionArg1();
    if (m_Person.GetZebActionID() != ACTION_USE_STAIRS || !stairs)
        return false;
    const Footprint& footprint = stairs->GetFootprint();
    return storey >= footprint.m_Floor && storey < footprint.m_Floor + footprint.m_FloorCount;
}

Vectormath::Aos::Point3 ZebModels::GetCameraFollowPosition() const
{
    const ZebWorld* world = m_Person.GetZebWorld();
    const bool onStairs = world && OnStairsSpanning(world->GetCurrentFloor());
    Model* model = m_Person.GetModel();
    ::m3g::Node* target = model ? model->GetLocator(int(Symbol(USERID_CAMERA_FOLLOW_TARGET))) : nullptr;
    if ((m_Person.IsInView() || onStairs) && target) {
        Vectormath::Aos::Point3 position = Model::GetLocatorPos(target, true);
        position.setY(position.getY() + float(Tweaks::ZEB_FOLLOW_HEIGHT));
        return position;
    }
    return m_Person.GetPos();
}

// ---- The person's model and view operations ----

void ZebObject::PrepareBackgroundLoadParams() { m_Models->PrepareBackgroundLoadParams(); }
void ZebObject::LoadZebModelsBackgroundThread() { m_Models->LoadZebModelsBackgroundThread(); }
void ZebObject::FinishThreadedLoad() { m_Models->FinishThreadedLoad(); }
void ZebObject::LoadZebModelsGameThread() { m_Models->LoadZebModelsGameThread(); }
void ZebObject::LoadZebModelsInCallingThread() { m_Models->LoadZebModelsInCallingThread(); }
bool ZebObject::IsModelLoadStarted() const { return m_Models->IsModelLoadStarted(); }
bool ZebObject::IsModelLoaded() const { return m_Models->IsModelLoaded(); }
void ZebObject::UpdateModel() { m_Models->UpdateModel(); }
void ZebObject::ForceUpdateModel() { m_Models->ForceUpdateModel(); }
void ZebObject::UpdateAnim3D(int frameMS) { MapObject::UpdateAnim3D(frameMS); }
void ZebObject::DestroyModels() { m_Models->DestroyModels(); }
void ZebObject::UpdateInView() { m_Models->UpdateInView(); }
ZebObject::Point3 ZebObject::GetCameraFollowPosition() const { return m_Models->GetCameraFollowPosition(); }

} // namespace qf::app
