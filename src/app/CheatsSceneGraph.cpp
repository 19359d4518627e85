// The cheats that look into what the scene shows: a person's model as a
// menu tree (one folder per node with its rendering switch and transform
// read-outs), a camera reset and a speech-bubble test. The inspector's
// entries hold their node, so they stay valid after the model is rebuilt.
#include "app/SceneGame.h"

#include "app/Cheats.h"
#include "data/IconManager.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <functional>

namespace qf::app {
namespace {

using debug::DebugMenu;
using NodeRef = midp::ReferenceCountedPointer<::m3g::Node>;

} // namespace

CString DebugM3GGetTranslation(::m3g::Node* node)
{
    // Zeroed so that a null node reads "0, 0, 0" instead of printing unset memory.
    float xyz[3] = {};
    if (node)
        node->GetTranslation(xyz);
    return Format(CString("{0}, {1}, {2}"), xyz[0], xyz[1], xyz[2]);
}

CString DebugM3GGetScale(::m3g::Node* node)
{
    float xyz[3] = {};
    if (node)
        node->GetScale(xyz);
    return Format(CString("{0}, {1}, {2}"), xyz[0], xyz[1], xyz[2]);
}

CString DebugM3GGetOrientation(::m3g::Node* node)
{
    // A null node gives four zeros, which cannot be mistaken for a real orientation, as a rotation
    // quaternion has length 1.
    float xyzw[4] = {};
    if (node)
        node->GetOrientationQuat(xyzw);
    return Format(CString("{0}, {1}, {2}, {3}"), xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

// Registers one folder for the node and then calls itself for the children, passing its own folder
// as their path, so the menu nests as the model does.
void AddDebugM3GNode(::m3g::Node* node, const CString& path)
{
    if (!node)
        return;
    // Each lambda copies this counted reference, so the node lives until its entries are removed.
    const NodeRef held(node);
    void* address = node;
    // A node without a name gets its address as folder name, which keeps unnamed siblings apart.
    const CString name = node->GetName().empty() ? Format(CString("{0}"), address) : node->GetName();
    const CString base = path + name + "/";
    // The explicit std::function types choose the switch overload of DebugMenu::Add.
    DebugMenu::Add((base + "* Rendering Enabled").c_str(), std::function<bool()>([held] {
                       return held->IsRenderingEnabled();
                   }),
                   std::function<void(bool)>([held](bool on) { held->SetRenderingEnable(on); }));
    // Address and type are fixed text in the item's name, so choosing the item has nothing to do.
    // The transforms below are read anew through their functions.
    DebugMenu::Add((base + Format(CString("{0}"), address)).c_str(), std::function<void()>([] { DebugVoid(); }));
    DebugMenu::Add((base + Format(CString("* Type = {0}"), node->GetM3GCastID())).c_str(),
                   std::function<void()>([] { DebugVoid(); }));
    DebugMenu::AddCString((base + "* Translation").c_str(), [held] { return DebugM3GGetTranslation(held.get()); });
    DebugMenu::AddCString((base + "* Scale").c_str(), [held] { return DebugM3GGetScale(held.get()); });
    DebugMenu::AddCString((base + "* Orientation").c_str(), [held] { return DebugM3GGetOrientation(held.get()); });
    // The cast gives null for a node that is not a group, which ends the recursion; a null child
    // is caught at the top of the call.
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node))
        for (int index = 0; index < group->GetChildCount(); ++index)
            AddDebugM3GNode(group->GetChild(index), base);
}

void AddDebugM3GCheats(SceneGame& scene, const Symbol& id, const CString& prefix)
{
    // Done before the model is looked up, so the old tree and its node references go even when
    // there is no model to replace them.
    DebugMenu::Remove((prefix + "M3G Node").c_str());
    const ZebObject* zeb = scene.GetZeb(id);
    const Model* model = zeb ? zeb->GetModel() : nullptr;
    ::m3g::Node* root = model ? model->GetNode() : nullptr;
    if (!root) {
        log::info.GetStream() << "Cheats: Debug M3G: " << id.c_str() << " has no model in the scene\n";
        return;
    }
    AddDebugM3GNode(root, prefix + "M3G Node/");
}

void SceneGame::ReloadCamera()
{
    if (!m_ZebWorld)
        return;
    // The camera is reset before the stored mode is applied, so that the reset does not undo the
    // mode. Without a camera the mode is still applied.
    if (const std::shared_ptr<gamecamera::Camera>& camera = m_ZebWorld->GetGameCamera())
        camera->Reset();
    m_ZebWorld->ApplyCameraMode(m_ZebWorld->GetStoredMode());
}

void SceneGame::DebugSpamSpeechBubbles()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    IconLayer* icons = gameLayer ? gameLayer->GetIconLayer() : nullptr;
    if (!icons)
        return;
    const ZebObject* player = GetPlayerZebObject();
    // One bubble per known icon, all for the player, which puts the whole icon set through the
    // layer in one go.
    for (const Symbol& icon : icons->GetIconManager().GetIconSymbols())
        icons->AddSpeech(icon, player, 3.0f, 0.0f);
}

} // namespace qf::app
