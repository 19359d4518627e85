// The edit-Zeb screens' stage: the background scene and its clear and 3D
// layers, the world with the Zeb (an infant in its cot) and the animated
// camera, the camera states per age, how an edit of the appearance reaches
// the model, turning the Zeb under the finger with its fling, the idle clips
// and the Zeb's voice.
#include "maz/ui/EditZebLayer.h"
#include "maz/ui/Model3DRenderLayer.h"
#include "maz/ui/ZebVoice.h"

#include "game/IGameApplication.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/LogBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "sound/AudioData.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/ClearBackgroundLayer.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "worldview/ui/gamecamera/GameCameraMAZ.h"

#include <cmath>

namespace qf::app {

namespace {

// Keeps one character model on a 3D stage in step with the edited description, the frame clock and
// the pointer. Setup3D builds the world, the stage group, the model and the cameras, and the other
// methods work on those members. A change of description either alters the model in place or
// reassembles it and hangs it in the scene anew for its age. Pointer events change the shared
// angle m_ZebRotation, UpdateRotationSpeed measures a speed from them and spins on after release,
// and UpdateStage puts the angle on the model's root node. OnDraw renders the world first and the
// 2D layer over it.
constexpr const char* kStageCotModel = "/object_maz_cot.m3g";
// The Zeb's idle: looping, restarted, over the clips it blends from.
constexpr uint32_t kStageIdleOptions =
    AnimPlayer3D::OPTION_LOOP | AnimPlayer3D::OPTION_RESTART | AnimPlayer3D::OPTION_KEEP_OUTGOING;
// The model flags every build and change of the Zeb passes.
constexpr int kStageModelFlags = 2;

::m3g::Node* FirstStageSceneNode(const CString& path)
{
    IGameApplication* application = GetApplication();
    qf::m3g::ObjectCache* cache = application ? application->GetObjectCache() : nullptr;
    if (!cache || path.empty())
        return nullptr;
    const qf::m3g::Object3DVector objects = cache->GetObjects(path);
    return objects.empty() ? nullptr : ::m3g::m3g_cast<::m3g::Node>(objects[0].get());
}

bool StageSceneYieldsObjects(const CString& path)
{
    // FirstStageSceneNode gives null both for an empty scene and for a first object that is no
    // node. This check sees only the empty one, and that is the case in which Setup3DBackground
    // gives up.
    IGameApplication* application = GetApplication();
    qf::m3g::ObjectCache* cache = application ? application->GetObjectCache() : nullptr;
    return cache && !path.empty() && !cache->GetObjects(path).empty();
}

int NearestStagePixel(float x)
{
    // Halves go up on both sides of zero: 424.4 gives 424, 2.5 gives 3 and -1.5 gives -1.
    return int(std::floor(x + 0.5f));
}

void DetachStageNode(::m3g::Node* node)
{
    // Accepts null so that callers can pass the root of a model that has none. An m3g node has at
    // most one parent, so it must leave the old one before AddChild hangs it elsewhere.
    if (node)
        ModelManager::OrphanNode(node);
}

} // namespace

// ---- building the stage ----------------------------------------------------------

void EditZebLayer::Setup3D()
{
    auto* background = new ::m3g::Background();
    // The backdrop is drawn by a separate layer below this one; a colour clear when this world
    // renders would wipe it out.
    background->SetColorClearEnable(false);
    m_World = new ::m3g::World();
    m_World->SetBackground(background);
    // Has to run between these steps: it hands m_World to the backdrop's layer, and it loads
    // m_CameraSceneNode, which the camera code further down tests.
    Setup3DBackground();

    // Zeb and cot both hang under this group, so setting its transform moves them together.
    m_StageGroup = new ::m3g::Group();
    m_World->AddChild(m_StageGroup.get());

    m_ZebModel = new Model();
    m_StageGroup->AddChild(m_ZebModel->GetNode());
    m_ZebModel->SetTriggerCallback([this](const Symbol& trigger) { OnModelAnimTrigger(trigger); });
    if (AnimPlayer3D* player = m_ZebModel->GetAnimPlayer())
        player->SetBlendInAllowed(true);

    // The node is also missing when the background scene had no objects, because Setup3DBackground
    // then returns before it loads the camera scene. Without a camera SetCamera changes nothing.
    if (m_CameraSceneNode) {
        // A layer without a height yet gets the aspect 1 instead of a division by zero.
        const float aspect = GetHeight() > 0 ? float(GetWidth()) / float(GetHeight()) : 1.0f;
        m_Camera = std::make_shared<gamecamera::GameCameraMAZ>(*m_CameraSceneNode, aspect);
        if (::m3g::Camera* camera = m_Camera->GetCameraNode()) {
            m_World->AddChild(camera);
            m_World->SetActiveCamera(camera);
        }
        m_LayerData.LoadCameraTransitions(*m_Camera);
        m_Camera->m_EventCallback = [this](const Symbol& trigger) { OnCameraAnimTrigger(trigger); };
    } else {
        log::warn.GetStream() << GetName() << ": no camera scene \"" << m_LayerData.GetCameraSceneFilename()
                              << "\"; the stage has no camera\n";
    }

    // The layer's pixels, y downwards as in the 2D scene, to clip space:
    // the orthographic projection of the pixel rectangle with y flipped.
    const float width = GetWidth() > 0 ? float(GetWidth()) : 1.0f;
    const float height = GetHeight() > 0 ? float(GetHeight()) : 1.0f;
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector4;
    // The vectors are columns, the last one being the translation. On a layer 480 wide, x = 0
    // gives -1 and x = 480 gives 2 / 480 * 480 - 1 = 1.
    const Matrix4 ortho(Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 2.0f / height, 0.0f, 0.0f),
                        Vector4(0.0f, 0.0f, -1.0f, 0.0f), Vector4(-1.0f, -1.0f, 0.0f, 1.0f));
    const Matrix4 flip(Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -1.0f, 0.0f, 0.0f),
                       Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    m_2DCamera = new ::m3g::Camera();
    // The projection applies first and the flip second: the pixel row y = 0 becomes -1 and then 1,
    // the top edge. In the other order y would run from -1 to -3, off the screen.
    m_2DCamera->SetGeneric(flip * ortho);
}

void EditZebLayer::Setup3DBackground()
{
    const CString backgroundPath = m_LayerData.GetBackgroundSceneFilename();
    if (!StageSceneYieldsObjects(backgroundPath)) {
        log::warn.GetStream() << GetName() << ": no background scene \"" << backgroundPath
                              << "\"; the stage has no backdrop\n";
        // The camera scene, the two layers below and the locators are skipped as well, so there is
        // nothing to place the Zeb by.
        return;
    }
    m_BackgroundSceneNode = FirstStageSceneNode(backgroundPath);
    m_BackgroundAnimation = new AnimPlayer3D();
    // The scene can hold objects and still have no node as its first; the player then stays
    // without a node and a clip.
    if (m_BackgroundSceneNode) {
        m_BackgroundAnimation->SetNode(m_BackgroundSceneNode.get());
        m_BackgroundAnimation->StartAnim(Symbol(ANIM_MAZ_IDLE), AnimPlayer3D::OPTION_LOOP);
    }
    m_CameraSceneNode = FirstStageSceneNode(m_LayerData.GetCameraSceneFilename());

    if (LayerStack* stack = GetStack()) {
        auto clear = std::make_shared<ClearBackgroundLayer>("EditZebClear");
        clear->m_ClearColor = true;
        clear->m_ClearDepth = true;
        clear->m_ClearStencil = true;
        m_ClearLayer = clear;
        // The clear goes in before the backdrop so that the backdrop lies above it; drawn the
        // other way round, the clear would erase the backdrop.
        stack->InsertBelow(*this, m_ClearLayer);
        auto background3D = std::make_shared<Model3DRenderLayer>("MAZBackground3DLayer");
        background3D->m_World = m_World;
        background3D->m_Node = m_BackgroundSceneNode;
        m_Background3DLayer = background3D;
        stack->InsertBelow(*this, m_Background3DLayer);
    }

    // Emptied first so that no locator of an earlier scene stays. The keys are the symbols'
    // integer values, which GetLocator uses for its search.
    m_Locators.clear();
    for (const auto& [name, group] : MeshUtil::GetGroupLocators(m_BackgroundSceneNode.get()))
        m_Locators[int32_t(name)] = group;
}

::m3g::Node* EditZebLayer::GetLocator(const Symbol& locatorId) const
{
    const auto found = m_Locators.find(int32_t(locatorId));
    return found != m_Locators.end() ? found->second : nullptr;
}

// ---- cameras and placing ----------------------------------------------------------

void EditZebLayer::SetCamera(const Symbol& cameraId)
{
    auto group = m_Cameras.find(GetMAZDescription(MAZDescription::Default).m_Age);
    if (group == m_Cameras.end())
        group = m_Cameras.find(Symbol());
    if (group == m_Cameras.end())
        return;
    // The cameras without an age stand in for a missing age, never for a
    // missing id.
    const auto camera = group->second.find(cameraId);
    // An age that has its own cameras but not this id leaves the camera as it is, even if the
    // ageless group knows the id.
    if (camera != group->second.end() && m_Camera)
        m_Camera->SetCameraAnimation(camera->second.m_State);
}

void EditZebLayer::MoveZebToLocator(const Symbol& locatorId, float rotation)
{
    ::m3g::Node* locator = GetLocator(locatorId);
    // An unknown locator changes neither the place nor the stored rotation.
    if (!locator || !m_StageGroup)
        return;
    // The stage group is a direct child of the world, so the locator's world transform can serve
    // as the group's own transform.
    if (const ::m3g::Transform* world = locator->CalculateWorldTransform())
        m_StageGroup->SetTransform(world);
    m_ZebRotation = rotation;
    if (::m3g::Node* root = m_ZebModel ? m_ZebModel->GetNode() : nullptr) {
        const float turn = IsInfant() ? 0.0f : m_ZebRotation;
        // A unit quaternion about the y axis takes half the angle, in radians: a quarter turn,
        // about 1.571, gives roughly (0, 0.707, 0, 0.707).
        root->SetOrientation(Vectormath::Aos::Quat(0.0f, std::sin(turn / 2.0f), 0.0f, std::cos(turn / 2.0f)));
    }
}

// ---- the model ------------------------------------------------------------------

MAZDescription EditZebLayer::GetModelDescription() const
{
    if (m_ClothingVisible || !m_Editor)
        return GetMAZDescription(MAZDescription::Default);
    // The clothes come off a copy of the editor, so hiding them leaves the player's edit
    // untouched.
    MAZEditor_New undressed(*m_Editor);
    undressed.ApplyModifications(nullptr, 0);
    undressed.ApplyOutfit(GetMAZDescription(MAZDescription::Naked), MAZDescription::Default);
    return undressed.GetMAZDescription(MAZDescription::Default);
}

void EditZebLayer::AssembleZebModel(int flags)
{
    if (!m_ZebModel)
        return;
    m_ZebModel->AssembleZeb(GetModelDescription(), uint32_t(flags));
    StartSexSpecificAnimation();
    AnimPlayer3D* player = m_ZebModel->GetAnimPlayer();
    if (player && !player->IsAnimating())
        StartSexSpecificAnimation();
    // The first pose is applied at once.
    m_ZebModel->UpdateAnim(1, false);
    // The backdrop moves on by the same 1 ms as the Zeb.
    if (m_BackgroundAnimation)
        m_BackgroundAnimation->UpdateAnim(1, false);
}

void EditZebLayer::ModifyZebModel(int flags)
{
    // Only a model that already holds a Zeb can be changed in place, which keeps its position and
    // its running clip. After an Unload, or before the first build, it has to be assembled in
    // full.
    if (m_ZebModel && m_ZebModel->GetAssemblyKind() == Model::KIND_ZEB)
        m_ZebModel->ModifyZeb(GetModelDescription(), uint32_t(flags));
    else
        AssembleZebModel(flags);
}

void EditZebLayer::SetClothingVisible(bool visible)
{
    if (visible == m_ClothingVisible)
        return;
    // Must be set before the call below, which reads it through GetModelDescription.
    m_ClothingVisible = visible;
    ModifyZebModel(kStageModelFlags);
}

void EditZebLayer::OnDescriptionChanged(MAZEditor_New& editor)
{
    (void)editor;
    // Copied before SetMAZDescription overwrites it; the texture release and the choice between
    // altering and rebuilding both compare old with new.
    const MAZDescription previous = m_LayerData.GetMAZDescription();
    // With the clothes hidden this is the undressed look, and that is also what the layer data
    // receives.
    const MAZDescription current = GetModelDescription();
    m_LayerData.SetMAZDescription(current);
    if (!m_ZebModel)
        return;
    if (IGameApplication* application = GetApplication()) {
        if (const MAZModelFactory* factory = application->GetMAZModelFactory())
            factory->UncacheTextures(previous, current);
    }
    // A description lacking its age or sex cannot be built. Once it is complete again, the age or
    // sex differs from the stored one and the path below assembles the model afresh.
    if (current.m_Age == Symbol() || current.m_Sex == Symbol()) {
        m_ZebModel->Unload();
        return;
    }
    // A new hair ends here, and the Zeb keeps its place and turn. A change from woman to man goes
    // on to a rebuild and a new placing.
    if (current.m_Age == previous.m_Age && current.m_Sex == previous.m_Sex) {
        ModifyZebModel(kStageModelFlags);
        return;
    }
    AssembleZebModel(kStageModelFlags);
    PlaceZebForAge(current);
}

// Rehangs the model's root for its age: an infant goes under the cot's bed, which hangs under the
// stage group, while other ages hang directly under the stage group. Needs m_ZebModel to be set,
// which OnDescriptionChanged checks beforehand.
void EditZebLayer::PlaceZebForAge(const MAZDescription& description)
{
    ::m3g::Node* zebRoot = m_ZebModel->GetNode();
    if (description.m_Age != MAZDescription::AgeInfant) {
        // The cot only leaves the scene; the model is kept and reused for the next infant.
        if (m_CotModel)
            DetachStageNode(m_CotModel->GetNode());
        // The root may still hang in the cot's bed from the time as an infant.
        DetachStageNode(zebRoot);
        if (m_StageGroup && zebRoot)
            m_StageGroup->AddChild(zebRoot);
        // Passing the present angle back in keeps it through the move: a Zeb turned by 0.7 still
        // is after a change of sex.
        MoveZebToLocator(Symbol(USERID_LOCATOR_ZEB_SELECTIONPREVIEW), m_ZebRotation);
        return;
    }
    // Built when the first infant needs it, then kept.
    if (!m_CotModel) {
        m_CotModel = new Model();
        m_CotModel->AssembleObject(CString(kStageCotModel), CString(), Symbol(), false, false);
    }
    ::m3g::Node* cotRoot = m_CotModel->GetNode();
    DetachStageNode(cotRoot);
    if (m_StageGroup && cotRoot)
        m_StageGroup->AddChild(cotRoot);
    DetachStageNode(zebRoot);
    ::m3g::Node* bench = m_CotModel->GetLocator(int32_t(Symbol(USERID_NODE_BENCHTOP_01)));
    ::m3g::Group* bed = bench ? bench->AsGroup() : nullptr;
    if (!bed) {
        // Leaving the infant out would show an empty cot: it lies at the
        // cot's own root instead (or on the stage when the cot has none).
        log::warn.GetStream() << GetName() << ": the cot has no group USERID_NODE_BENCHTOP_01; the infant lies at the "
                              << "cot's root\n";
        bed = cotRoot ? cotRoot->AsGroup() : nullptr;
        if (!bed)
            bed = m_StageGroup.get();
    }
    if (bed && zebRoot)
        bed->AddChild(zebRoot);
    // Moves the stage group, so the cot travels along with the infant in it.
    MoveZebToLocator(Symbol(USERID_ZEB_SELECTION_COT_LOCATOR), 0.0f);
}

void EditZebLayer::StartSexSpecificAnimation()
{
    AnimPlayer3D* player = m_ZebModel ? m_ZebModel->GetAnimPlayer() : nullptr;
    if (!player)
        return;
    const MAZDescription description = GetMAZDescription(MAZDescription::Default);
    Symbol clip(ANIM_IDLE);
    // Only adults have a clip per sex; an adult whose sex is not male gets the female one.
    if (description.m_Age == MAZDescription::AgeAdult)
        clip = description.m_Sex == MAZDescription::SexMale ? Symbol(ANIM_MALE_MAZ_IDLE) : Symbol(ANIM_FEMALE_MAZ_IDLE);
    // Speech begun by the outgoing clip must not run on into the new one.
    m_VoiceHandle.Stop();
    player->StartAnim(clip, kStageIdleOptions);
}

// ---- drawing ----------------------------------------------------------------------

void EditZebLayer::EnableBackground()
{
    if (!m_BackgroundSceneNode)
        return;
    ::m3g::Object3D* found = m_BackgroundSceneNode->Find(int32_t(Symbol(USERID_MESH_OPAQUE)));
    // Asked again at each draw, so the mesh follows a change of age without being told of it.
    if (auto* opaque = found ? ::m3g::m3g_cast<::m3g::Node>(found) : nullptr)
        opaque->SetRenderingEnable(!IsInfant());
}

void EditZebLayer::OnDraw(SpriteGraphics& graphics)
{
    ::m3g::Renderer* renderer = graphics.GetRenderer();
    ::m3g::Camera* camera = m_World ? m_World->GetActiveCamera() : nullptr;
    if (renderer && camera) {
        // The sprite graphics let go of the renderer while the world is drawn with its own camera,
        // and are bound again afterwards.
        graphics.Unbind();
        ::m3g::Transform cameraToWorld;
        camera->GetTransformTo(m_World.get(), &cameraToWorld);
        renderer->SetCamera(camera, &cameraToWorld);
        EnableBackground();
        renderer->Render(m_World.get());
        // Without a transform the 2D camera sits at the origin, so the sprites that follow are
        // placed in layer pixels.
        renderer->SetCamera(m_2DCamera.get(), nullptr);
        graphics.Bind(renderer);
    }
    // The 2D content is drawn even when the stage has no camera.
    LayoutLayer::OnDraw(graphics);
}

// ---- per frame ------------------------------------------------------------------------

void EditZebLayer::AdvanceStageAnimations(int32_t stepMs)
{
    AnimPlayer3D* player = m_ZebModel ? m_ZebModel->GetAnimPlayer() : nullptr;
    // Starts the idle again when a clip has run out. The kind check keeps an unloaded model from
    // being given a clip.
    if (player && m_ZebModel->GetAssemblyKind() == Model::KIND_ZEB && !player->IsAnimating())
        StartSexSpecificAnimation();
    if (m_ZebModel)
        m_ZebModel->UpdateAnim(stepMs, false);
    if (m_BackgroundAnimation)
        m_BackgroundAnimation->UpdateAnim(stepMs, false);
}

void EditZebLayer::UpdateStage(int32_t stepMs)
{
    if (::m3g::Node* root = m_ZebModel ? m_ZebModel->GetNode() : nullptr) {
        const float turn = IsInfant() ? 0.0f : m_ZebRotation;
        // Pointer moves and the fling change only the number m_ZebRotation; this write makes the
        // turn visible, and an infant stays at angle 0 whatever the number is.
        root->SetOrientation(Vectormath::Aos::Quat(0.0f, std::sin(turn / 2.0f), 0.0f, std::cos(turn / 2.0f)));
    }
    if (m_Camera)
        m_Camera->Update(Timestep(stepMs));
}

void EditZebLayer::UpdateRotationSpeed(int32_t stepMs)
{
    const float width = float(GetWidth());
    const float seconds = float(stepMs) * 0.001f;
    // While the finger is down the move events do the turning, and only the speed is measured
    // here. With a width of 480, a sensitivity of 1.5 and 24 pixels in 20 ms it is 24 / (480 *
    // 0.02) * 1.5 = 3.75 radians per second.
    if (m_TrackedPointer >= 0) {
        // A step of 0 ms measures nothing: the last speed stays.
        if (seconds > 0.0f && width > 0.0f)
            m_RotationSpeed = float(m_CurrentPointerX - m_PreviousPointerX) / (width * seconds) *
                              Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY;
    } else if (m_RotationSpeed != 0.0f) {
        // Turns by the old speed before the friction lowers it. From 3.75, a step of 33 ms adds
        // about 0.124 to the angle.
        m_ZebRotation += m_RotationSpeed * seconds;
        // Scales the speed by 1 - seconds * friction: with a friction of 0.9 and 33 ms, 3.75 falls
        // to about 3.64. The product has to stay below 1, or the spin would stop dead or reverse.
        m_RotationSpeed -= seconds * m_RotationSpeed * Tweaks::MAZ_ZEB_ROTATION_FRICTION;
    }
}

// ---- turning under the finger ----------------------------------------------------------

bool EditZebLayer::OnPointerPressEvent(const PointerPressEvent& press)
{
    // The first finger keeps the turn; further presses are answered with true but change nothing.
    if (m_TrackedPointer < 0) {
        m_TrackedPointer = press.m_Pointer;
        // Both positions start equal, so a press without a move measures the speed 0.
        m_PreviousPointerX = m_CurrentPointerX = NearestStagePixel(press.m_X);
        // Touching the Zeb halts a fling still running.
        m_RotationSpeed = 0.0f;
    }
    return true;
}

bool EditZebLayer::OnPointerMoveEvent(const PointerMoveEvent& move)
{
    if (m_TrackedPointer < 0 || move.m_Pointer != m_TrackedPointer)
        return false;
    m_PreviousPointerX = m_CurrentPointerX;
    m_CurrentPointerX = NearestStagePixel(move.m_X);
    // A drag across the whole width turns by the sensitivity in radians, whatever the layer's
    // size: 24 of 480 pixels at 1.5 give 0.075.
    if (GetWidth() > 0)
        m_ZebRotation += float(m_CurrentPointerX - m_PreviousPointerX) / float(GetWidth()) *
                         Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY;
    return false;
}

bool EditZebLayer::OnPointerReleaseEvent(const PointerReleaseEvent& release)
{
    // The speed is left as last measured, and that is what carries the fling on in
    // UpdateRotationSpeed.
    if (m_TrackedPointer >= 0 && release.m_Pointer == m_TrackedPointer)
        m_TrackedPointer = -1;
    return false;
}

bool EditZebLayer::OnPointerCancelEvent(const PointerCancelEvent& cancel)
{
    // Unlike a release, a cancel also drops the speed, so the Zeb stops where it is.
    if (m_TrackedPointer >= 0 && cancel.m_Pointer == m_TrackedPointer) {
        m_TrackedPointer = -1;
        m_PreviousPointerX = m_CurrentPointerX;
        m_RotationSpeed = 0.0f;
    }
    return false;
}

// ---- the voice ---------------------------------------------------------------------

void EditZebLayer::OnModelAnimTrigger(const Symbol& trigger)
{
    // Triggers that name no vocalisation pass without a sound. The description is read at this
    // moment, so the voice fits the present age and sex.
    if (const Vocalisation* vocalisation = ZebVoice::FindTriggerVocalisation(trigger))
        ZebVoice::Speak(*vocalisation, GetMAZDescription(MAZDescription::Default), m_VoiceHandle,
                        [this] { ResetMusicVolume(); });
}

void EditZebLayer::ResetMusicVolume()
{
    ZebVoice::RestoreMusic(m_VoiceHandle);
}

} // namespace qf::app
