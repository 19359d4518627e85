// Bytes as a model file: assembled as an object, its locators cached, its
// boxes computed, every root switched to, its clips played for 20 steps with
// fades running, and unloaded.
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"

#include "FuzzFolder.h"

#include "microedition/m3g/Node.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Each input replaces the same model file in a mounted folder, and a fresh model is assembled from
// it after the object cache is emptied. The mount, the cache and the application last for the
// whole process, while the model lives for one input. Measured positions and fired triggers are
// summed into this volatile word, which keeps the compiler from dropping them.
volatile float g_ModelSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder s_Folder("modelassembly");
    // A static initialiser runs once per process, so the folder is mounted once and not again for
    // each input.
    static const bool s_Mounted = [] {
        std::filesystem::create_directories(s_Folder.GetRoot() + "/models");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(s_Folder.GetRoot().c_str()),
                                 "/published");
        return true;
    }();
    // Declared before the application, which is given its address; statics are destroyed in
    // reverse order, so the cache outlives it.
    static qf::m3g::ObjectCache s_Cache;
    static qf::app::test::CacheApplication s_Application(&s_Cache);
    (void)s_Mounted;
    if (!zt::FuzzFolder::WriteFile(s_Folder.GetRoot() + "/models/fuzzed.m3g", data, size))
        return 0;
    // Each input is a new file under the same name.
    s_Cache.ClearObjects();

    midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
    model->AssembleObject("fuzzed.m3g", "", qf::app::Symbol(), false, false);
    model->CacheLocators();
    model->CalculateBoundingBox(Vectormath::Aos::Matrix4::identity());
    model->CalculateZebBoundingBox();
    float sink = model->GetBoundingBoxMin().getX() + model->GetBoundingBoxMax().getZ();
    for (qf::app::SymbolConstant root : qf::app::Model::ROOT_USERIDS)
        model->SwitchRoot(qf::app::Symbol(root));
    for (int i = 0; i < model->GetHotspotCount(); ++i)
        sink += model->GetHotspot(i, true).getY();

    qf::app::AnimPlayer3D* player = model->GetAnimPlayer();
    // The callback holds a reference to the local sum, so it may fire only while this call is
    // running.
    model->SetTriggerCallback([&sink](const qf::app::Symbol& trigger) { sink += float(int(trigger)); });
    const char* const clips[] = {"ANIM_IDLE", "ANIM_DOOR_OPEN", "ANIM_TV", "ANIM_SPIN"};
    for (int step = 0; step < 20; ++step) {
        // Steps 0, 5, 10 and 15 start clips 0 to 3 in turn, so each gets five updates of 40 before
        // the next one replaces it.
        if (step % 5 == 0)
            player->StartAnim(qf::app::Symbol(clips[(step / 5) % 4]), qf::app::AnimPlayer3D::OPTION_LOOP);
        model->UpdateAnim(40, (step & 1) != 0);
    }
    model->Unload();
    g_ModelSink = sink;
    return 0;
}
