// The character-creation screen's 3-D preview: the room scene and the Zeb on
// its turntable (a baby on its cot), the per-age camera with a shot per
// panel, the two-pass drawing under the panels, the finger-driven turntable
// with its inertia, the idle and persona clips and the voice lines.
#include "maz/ui/MAZLayer.h"

#include "game/IGameApplication.h"
#include "maz/MAZEditorUI.h"
#include "maz/ui/EditZebLayerData.h"
#include "maz/ui/ZebVoice.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/LogBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "savegame/Persona.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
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

// Builds the preview world, draws it beneath the panels and keeps it moving. Setup3D assembles
// world, room, Zeb, turntable and cameras in an order where later steps need earlier ones, and
// starts by releasing the previous world. Pointer events change m_Angle directly while a finger is
// down; UpdateTurntableVelocity measures the speed and lets the turntable coast after release, and
// UpdatePreview turns the angle into the node's rotation. UpdatePreview also falls back to the
// idle clip whenever the model's player has stopped, which is how a persona's clip gives way to
// idling. OnDraw needs an active camera, so without a camera scene only the layout is drawn.
constexpr const char* kRoomScene = "/published/models/env_maz.m3g";
constexpr const char* kMirrorPlaneScene = "/published/models/support_maz_mirrorplane.m3g";
constexpr const char* kMirrorScene = "/published/models/support_maz_mirror.m3g";
constexpr const char* kCotModel = "/object_maz_cot.m3g";

// The idle loops; a persona's clip plays once.
constexpr uint32_t kIdleOptions = AnimPlayer3D::OPTION_LOOP | AnimPlayer3D::OPTION_RESTART |
                                  AnimPlayer3D::OPTION_BLEND_IN | AnimPlayer3D::OPTION_KEEP_OUTGOING;
constexpr uint32_t kOnceOptions =
    AnimPlayer3D::OPTION_RESTART | AnimPlayer3D::OPTION_BLEND_IN | AnimPlayer3D::OPTION_KEEP_OUTGOING;

// Null when there is no application, and callers have to allow for it.
qf::m3g::ObjectCache* GetCache()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetObjectCache() : nullptr;
}

::m3g::Node* FirstNode(const qf::m3g::Object3DVector& objects)
{
    return objects.empty() ? nullptr : ::m3g::m3g_cast<::m3g::Node>(objects[0].get());
}

// Rounds halves upwards on both sides of zero: 10.5 gives 11 and -10.5 gives -10. A plain cast
// would cut towards zero, making the pixel around zero twice as wide as the others.
int RoundX(float x)
{
    return int(std::floor(x + 0.5f));
}

} // namespace

::m3g::Node* MAZLayer::GetRoomNode(const Symbol& userID) const
{
    // The map is filled by Setup3D from the room's group locators, so a lookup before that, or for
    // a name the room lacks, gives null.
    const auto found = m_NodeMap.find(int(userID));
    return found != m_NodeMap.end() ? found->second : nullptr;
}

// ---- set-up ------------------------------------------------------------------

void MAZLayer::Setup3D()
{
    // The room's root is taken out of the old world here, before Setup3DBackground hangs it in the
    // new one.
    ReleasePreview();
    auto* background = new ::m3g::Background();
    background->SetColorClearEnable(false);
    m_World = new ::m3g::World();
    m_World->SetBackground(background);
    Setup3DBackground();

    m_ZebModel = new Model();
    m_World->AddChild(m_ZebModel->GetNode());
    m_ZebModel->SetTriggerCallback([this](const Symbol& trigger) { OnAnimTrigger(trigger); });

    // Refilled only after Setup3DBackground has set m_EnvironmentRoot; clearing first drops nodes
    // of an earlier room. The standing point and the cot's locator are both looked up here below.
    m_NodeMap.clear();
    for (const auto& [name, group] : MeshUtil::GetGroupLocators(m_EnvironmentRoot.get()))
        m_NodeMap[int(name)] = group;
    if (::m3g::Node* origin = GetRoomNode(Symbol(USERID_LOCATOR_ZEB_ORIGIN))) {
        origin->GetTranslation(m_StandingPoint);
    } else {
        log::warn.GetStream() << "MAZLayer: the room has no " << "USERID_LOCATOR_ZEB_ORIGIN; the Zeb stands at the origin\n";
    }

    // The turntable is slipped in between the world and the Zeb's root. The root's parent is read
    // before the root is orphaned, and the root is orphaned before it joins the turntable, because
    // an M3G node can have only one parent.
    m_Turntable = new ::m3g::Group();
    ::m3g::Node* root = m_ZebModel->GetNode();
    if (::m3g::Group* parent = root->GetParent() ? root->GetParent()->AsGroup() : nullptr)
        parent->AddChild(m_Turntable.get());
    ModelManager::OrphanNode(root);
    m_Turntable->AddChild(root);

    if (!IsCurrentZebInfant()) {
        m_Turntable->SetTranslation(m_StandingPoint[0], m_StandingPoint[1], m_StandingPoint[2]);
    } else {
        // A baby lies on the cot instead of standing at m_StandingPoint. The cot is hung on the
        // room's locator first, so that the bench top's world transform below already includes
        // where the locator stands.
        m_CotModel = new Model();
        m_CotModel->AssembleObject(CString(kCotModel), CString(), Symbol(), false, false);
        ::m3g::Node* cotRoot = m_CotModel->GetNode();
        auto* locator = ::m3g::m3g_cast<::m3g::Group>(GetRoomNode(Symbol(USERID_COT_LOCATOR)));
        if (cotRoot && locator) {
            ModelManager::OrphanNode(cotRoot);
            locator->AddChild(cotRoot);
        } else {
            log::warn.GetStream() << "MAZLayer: the room has no cot locator; the baby lies at the origin\n";
        }
        if (::m3g::Node* bench = m_CotModel->GetLocator(int(Symbol(USERID_NODE_BENCHTOP_01)))) {
            if (const ::m3g::Transform* world = bench->CalculateWorldTransform())
                m_Turntable->SetTransform(world);
        }
    }
    if (AnimPlayer3D* player = m_ZebModel->GetAnimPlayer())
        player->SetBlendInAllowed(false);

    // A layer without height gets a square aspect instead of a division by zero.
    const float aspect = GetHeight() > 0 ? float(GetWidth()) / float(GetHeight()) : 1.0f;
    if (m_CameraSceneRoot) {
        m_PreviewCamera = std::make_shared<gamecamera::GameCameraMAZ>(*m_CameraSceneRoot, aspect);
        if (::m3g::Camera* camera = m_PreviewCamera->GetCameraNode()) {
            m_World->AddChild(camera);
            m_World->SetActiveCamera(camera);
        }
        // The shop's camera data is chosen by the age being edited, as the
        // camera scene is.
        EditZebLayerData shop { Symbol(SHOP_MAZ) };
        if (m_Editor)
            shop.SetMAZDescription(m_Editor->GetMAZDescription());
        shop.LoadCameraTransitions(*m_PreviewCamera);
    } else {
        log::warn.GetStream() << "MAZLayer: no camera scene \"" << m_Setup.GetCameraSceneFilename()
                                 << "\"; the preview has no camera\n";
    }

    // Layer pixels, (0, 0) at the top left and y downwards, to clip space.
    const float width = GetWidth() > 0 ? float(GetWidth()) : 1.0f;
    const float height = GetHeight() > 0 ? float(GetHeight()) : 1.0f;
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector4;
    // The four vectors are the matrix's columns, so x becomes 2x / width - 1 and y becomes 1 - 2y
    // / height. On a 480 by 320 layer, pixel (120, 80) lands at (-0.5, 0.5) and the bottom right
    // corner at (1, -1). The size is read once here, so the matrix fits only the size the layer
    // has during set-up.
    const Matrix4 pixels(Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -2.0f / height, 0.0f, 0.0f),
                         Vector4(0.0f, 0.0f, -1.0f, 0.0f), Vector4(-1.0f, 1.0f, 0.0f, 1.0f));
    m_OverlayCamera = new ::m3g::Camera();
    m_OverlayCamera->SetGeneric(pixels);
}

// Needs m_World to exist already. It puts the clear layer under this one, hangs the room in the
// world and finds the camera scene's root, from which Setup3D then makes the preview camera. When
// the room scene can't be had it returns before all of that.
void MAZLayer::Setup3DBackground()
{
    qf::m3g::ObjectCache* cache = GetCache();
    const qf::m3g::Object3DVector objects = cache ? cache->GetObjects(CString(kRoomScene)) : qf::m3g::Object3DVector();
    // A missing cache also ends here, since it leaves the list empty; that is why the uses of the
    // cache further down don't test it again.
    if (objects.empty()) {
        log::warn.GetStream() << "MAZLayer: no room scene " << kRoomScene << "; the Zeb stands in nothing\n";
        return;
    }
    // Made once and used again by later set-ups. It has to clear the colour because the world's
    // own background has colour clearing turned off.
    if (!m_ClearLayer) {
        auto clear = std::make_shared<ClearBackgroundLayer>("MAZLayerClear");
        clear->m_ClearColor = true;
        clear->m_ClearDepth = true;
        clear->m_ClearStencil = true;
        m_ClearLayer = clear;
    }
    // Taken out of whatever stack still holds it before it goes in below this layer, so that a
    // repeated set-up doesn't leave it in two places.
    if (LayerStack* stack = GetStack()) {
        if (LayerStack* holder = m_ClearLayer->GetStack())
            holder->Remove(m_ClearLayer);
        stack->InsertBelow(*this, m_ClearLayer);
    }
    m_EnvironmentRoot = FirstNode(objects);
    m_EnvironmentAnimation = new AnimPlayer3D();
    if (m_EnvironmentRoot) {
        m_EnvironmentAnimation->SetNode(m_EnvironmentRoot.get());
        m_EnvironmentAnimation->StartAnim(Symbol(ANIM_MAZ_IDLE), AnimPlayer3D::OPTION_LOOP);
    }
    m_CameraSceneRoot = FirstNode(cache->GetObjects(m_Setup.GetCameraSceneFilename()));
    if (m_EnvironmentRoot) {
        ModelManager::OrphanNode(m_EnvironmentRoot.get());
        m_World->AddChild(m_EnvironmentRoot.get());
    }
    if (!cache->GetObjects(CString(kMirrorPlaneScene)).empty())
        cache->GetObjects(CString(kMirrorScene));
}

// Also runs at the start of the first set-up, so each member may still be null. The two scene
// roots are kept but detached, ready to be hung in another world. With m_World gone, OnDraw skips
// the 3-D part until Setup3D has run again.
void MAZLayer::ReleasePreview()
{
    m_World.reset();
    if (m_EnvironmentRoot)
        ModelManager::OrphanNode(m_EnvironmentRoot.get());
    if (m_CameraSceneRoot)
        ModelManager::OrphanNode(m_CameraSceneRoot.get());
    if (m_ClearLayer) {
        if (LayerStack* holder = m_ClearLayer->GetStack())
            holder->Remove(m_ClearLayer);
    }
}

// ---- drawing -------------------------------------------------------------------

void MAZLayer::EnableBackground(bool on)
{
    // With on true the shell and the sky show and the opaque meshes and floor hide; with on false
    // it is the other way round. For a baby all four stay hidden in both passes.
    const bool infant = IsCurrentZebInfant();
    const struct {
        const SymbolConstant& m_ID;
        bool m_Shell;
    } meshes[] = {
        { USERID_MESH_OPAQUE, false },
        { USERID_MESH_FLOOR, false },
        { USERID_MESH_MAZROOM, true },
        { USERID_MESH_SKYDOME, true },
    };
    for (const auto& mesh : meshes) {
        if (::m3g::Node* node = GetRoomNode(Symbol(mesh.m_ID)))
            node->SetRenderingEnable(!infant && mesh.m_Shell == on);
    }
}

void MAZLayer::OnDraw(SpriteGraphics& graphics)
{
    ::m3g::Renderer* renderer = graphics.GetRenderer();
    ::m3g::Camera* camera = m_World ? m_World->GetActiveCamera() : nullptr;
    if (renderer && camera) {
        // The sprite batch lets go of the renderer before the 3-D passes and takes it back once
        // they are done.
        graphics.Unbind();
        ::m3g::Transform cameraToWorld;
        // Rendering a single node, unlike rendering a world, doesn't pick a camera by itself, so
        // the first pass needs the camera and its place in the world set by hand.
        camera->GetTransformTo(m_World.get(), &cameraToWorld);
        renderer->SetCamera(camera, &cameraToWorld);
        // The room's shell and sky first, then the whole world over them:
        // the world's background clears depth only.
        EnableBackground(true);
        if (m_EnvironmentRoot)
            renderer->Render(m_EnvironmentRoot.get(), nullptr);
        // Switched before the world is rendered, or the shell and sky would be drawn again with
        // fresh depth and could cover the Zeb.
        EnableBackground(false);
        renderer->Render(m_World.get());
        // Rendering the world leaves its own camera in force; the panels are laid out in pixels
        // and need the overlay camera back before they draw.
        renderer->SetCamera(m_OverlayCamera.get(), nullptr);
        graphics.Bind(renderer);
    }
    LayoutLayer::OnDraw(graphics);
}

// ---- per frame -------------------------------------------------------------------

void MAZLayer::UpdatePreview(float stepMs)
{
    // Fractions of a millisecond are dropped for clips and camera: 16.7 becomes 16.
    const int32_t step = int32_t(stepMs);
    if (!s_PauseModelAnimation) {
        // A player that isn't animating has either not begun or finished a one-time clip, and both
        // cases start the idle loop.
        AnimPlayer3D* player = m_ZebModel ? m_ZebModel->GetAnimPlayer() : nullptr;
        if (player && (player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING) == 0)
            StartSexSpecificAnimation();
        if (m_ZebModel)
            m_ZebModel->UpdateAnim(step, false);
        if (m_EnvironmentAnimation)
            m_EnvironmentAnimation->UpdateAnim(step, false);
    }
    // A rotation about the vertical axis, as a quaternion built from half the angle: 0 gives (0,
    // 0, 0, 1), no turn, and pi gives (0, 1, 0, 0), half a turn. A baby's turntable keeps the
    // bench top's transform.
    if (m_Turntable && !IsCurrentZebInfant())
        m_Turntable->SetOrientation(Vectormath::Aos::Quat(0.0f, std::sin(m_Angle / 2.0f), 0.0f, std::cos(m_Angle / 2.0f)));
    if (m_PreviewCamera)
        m_PreviewCamera->Update(Timestep(step));
}

// While a finger is down this only measures, since OnPointerMove already turns m_Angle. Moving 12
// pixels on a 480 wide layer in a 33 ms step gives 12 / 480 / 0.033, about 0.76 times the
// sensitivity, in radians per second.
void MAZLayer::UpdateTurntableVelocity(float stepMs)
{
    const float width = float(GetWidth());
    if (m_TrackedPointer >= 0) {
        // A step of 0 ms measures nothing: the last velocity stays.
        if (stepMs > 0.0f && width > 0.0f)
            m_AngularVelocity = float(m_LatestX - m_PreviousX) * Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY /
                                (width * stepMs / 1000.0f);
    } else if (m_AngularVelocity != 0.0f) {
        // Coasting after release: the speed loses a share of itself proportional to the step, so a
        // fast spin slows by more than a slow one.
        m_Angle += m_AngularVelocity * stepMs / 1000.0f;
        m_AngularVelocity -= m_AngularVelocity * Tweaks::MAZ_ZEB_ROTATION_FRICTION * stepMs / 1000.0f;
    }
}

// ---- the turntable's pointer -------------------------------------------------------

bool MAZLayer::OnPointerPress(const PointerPressEvent& press)
{
    // The first finger owns the turntable until its release or cancel; further presses return true
    // as well but change nothing.
    if (m_TrackedPointer < 0) {
        m_TrackedPointer = press.m_Pointer;
        // Equal positions make the first measured movement zero, and the cleared velocity stops a
        // turntable that was still coasting.
        m_PreviousX = m_LatestX = RoundX(press.m_X);
        m_AngularVelocity = 0.0f;
    }
    return true;
}

bool MAZLayer::OnPointerMove(const PointerMoveEvent& move)
{
    // The second test keeps an event with a negative pointer from matching the -1 that means no
    // finger.
    if (move.m_Pointer != m_TrackedPointer || m_TrackedPointer < 0)
        return false;
    m_PreviousX = m_LatestX;
    m_LatestX = RoundX(move.m_X);
    // A drag across the whole width turns the Zeb by the sensitivity in radians; 48 pixels of 480
    // give a tenth of that.
    if (GetWidth() > 0)
        m_Angle += float(m_LatestX - m_PreviousX) / float(GetWidth()) * Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY;
    return false;
}

bool MAZLayer::OnPointerRelease(const PointerReleaseEvent& release)
{
    // The velocity is left as last measured, and the turntable coasts on with it.
    if (release.m_Pointer == m_TrackedPointer)
        m_TrackedPointer = -1;
    return false;
}

bool MAZLayer::OnPointerCancel(const PointerCancelEvent& cancel)
{
    // A cancel with every field zero ends every gesture.
    const bool all = cancel.m_X == 0.0f && cancel.m_Y == 0.0f && cancel.m_Pointer == 0;
    if (m_TrackedPointer >= 0 && (cancel.m_Pointer == m_TrackedPointer || all)) {
        m_TrackedPointer = -1;
        m_PreviousX = m_LatestX;
        // Unlike a release, a cancel stops the turntable dead.
        m_AngularVelocity = 0.0f;
    }
    return false;
}

// ---- camera and clips ---------------------------------------------------------------

Symbol MAZLayer::GetCameraShotForPanel(const Symbol& panel)
{
    // An empty panel has id 0 and matches no category, so it gets the empty symbol, as do panels
    // without a shot of their own.
    const int id = panel;
    if (id != 0 && (id == CATEGORY_DNA || id == CATEGORY_TOPS || id == CATEGORY_PANTS || id == CATEGORY_SHOES ||
                    id == CATEGORY_OUTFIT))
        return Symbol(AC_MAZCAMERA_IDLE_FULLHEIGHT);
    if (id != 0 && id == CATEGORY_HAIR_AND_FACE)
        return Symbol(AC_MAZCAMERA_IDLE_HEADANDHAIR);
    return Symbol();
}

void MAZLayer::SetCameraForPanel(const Symbol& panel)
{
    if (m_PreviewCamera)
        m_PreviewCamera->SetCameraAnimation(GetCameraShotForPanel(panel));
}

void MAZLayer::StartSexSpecificAnimation()
{
    AnimPlayer3D* player = m_ZebModel ? m_ZebModel->GetAnimPlayer() : nullptr;
    if (!player)
        return;
    Symbol clip(ANIM_IDLE);
    const MAZDescription* record = m_Editor ? &m_Editor->GetMAZDescription() : nullptr;
    // Only adults have an idle per sex; other ages, and a screen without an editor, use the common
    // one.
    if (record && record->m_Age == MAZDescription::AgeAdult)
        clip = record->m_Sex == MAZDescription::SexMale ? Symbol(ANIM_MALE_MAZ_IDLE) : Symbol(ANIM_FEMALE_MAZ_IDLE);
    m_VoiceHandle.Stop();
    player->StartAnim(clip, kIdleOptions);
}

// An empty or unknown persona returns before anything is touched, so the running clip and voice
// line carry on. Otherwise the voice is stopped along with the clip it belonged to.
void MAZLayer::SetPersonaAnim(const Symbol& persona)
{
    AnimPlayer3D* player = m_ZebModel ? m_ZebModel->GetAnimPlayer() : nullptr;
    if (!player || persona == Symbol())
        return;
    const TraitData* traits = TraitData::GetInstance();
    const Persona* definition = traits ? traits->GetPersona(persona) : nullptr;
    if (!definition)
        return;
    const bool male = m_Editor && m_Editor->GetMAZDescription().m_Sex == MAZDescription::SexMale;
    m_VoiceHandle.Stop();
    player->StartAnim(definition->GetAnim(male), kOnceOptions);
}

// Called through the trigger callback that Setup3D gives the model. A trigger without a
// vocalisation is silent, and the editor is needed because the description goes along with the
// line.
void MAZLayer::OnAnimTrigger(const Symbol& trigger)
{
    const Vocalisation* vocalisation = ZebVoice::FindTriggerVocalisation(trigger);
    if (vocalisation && m_Editor)
        ZebVoice::Speak(*vocalisation, m_Editor->GetMAZDescription(), m_VoiceHandle, [this] { ResetMusicVolume(); });
}

void MAZLayer::ResetMusicVolume()
{
    ZebVoice::RestoreMusic(m_VoiceHandle);
}

} // namespace qf::app
