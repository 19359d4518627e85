// Loads a fuzzed layout database into the process's layout cache and builds
// every layout it names through the game's whole table of widget classes;
// each tree then gets a press, a move and a release at its centre and two
// updates.
//
// Input: the layout database image.
#include "FuzzFolder.h"
#include "LayoutFactoryTestSupport.h"

#include "toolkit/UILayoutFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Widget.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char kLayoutFactoryFuzzMount[] = "/fuzzfactory";
// Enough names to reach every kind of tree, few enough to keep a run fast.
constexpr size_t kLayoutFactoryFuzzMaxLayouts = 64;

// The process's folder, mounted, and the application whose factory holds
// the whole table.
const std::string& LayoutFactoryFuzzFolder()
{
    static zt::FuzzFolder s_Folder("layoutfactory");
    static qf::app::LayoutFactoryTestApplication* s_Application = [] {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), s_Folder.GetRoot().c_str(),
                                 kLayoutFactoryFuzzMount);
        return new qf::app::LayoutFactoryTestApplication();
    }();
    (void)s_Application;
    return s_Folder.GetRoot();
}

// The names the database's "Layouts" array gives, as the cache reads them.
std::vector<qf::CString> LayoutFactoryFuzzNames(const qf::CString& path)
{
    std::vector<qf::CString> names;
    qf::serialization::Database database(path);
    const qf::serialization::Array layouts = database.GetRoot().GetArray("Layouts");
    const int count = layouts.Size();
    for (int i = 0; i < count && names.size() < kLayoutFactoryFuzzMaxLayouts; ++i) {
        const char* name = layouts.GetObject(i).Get("name", "");
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

void LayoutFactoryFuzzTouch(qf::scene2d_new::layouts::Widget& root)
{
    const auto bounds = root.GetBounds();
    const float x = static_cast<float>(bounds.width) / 2.0f;
    const float y = static_cast<float>(bounds.height) / 2.0f;
    root.SendEvent(qf::PointerPressEvent(x, y, 0));
    root.SendEvent(qf::PointerMoveEvent(x + 3.0f, y + 3.0f, 0));
    root.SendEvent(qf::PointerReleaseEvent(x + 3.0f, y + 3.0f, 0));
    root.OnUpdate(qf::Timestep(16));
    root.OnUpdate(qf::Timestep(16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string& folder = LayoutFactoryFuzzFolder();
    if (!zt::FuzzFolder::WriteFile(folder + "/layouts.sb", data, size))
        return 0;
    const qf::CString path = qf::CString(kLayoutFactoryFuzzMount) + "/layouts.sb";
    qf::scene2d_new::layouts::LayoutCache* cache = qf::scene2d_new::layouts::LayoutCache::GetLayoutCache();
    // Only this input's layouts are registered while it runs.
    cache->Clear();
    cache->LoadLayouts(path, false);
    for (const qf::CString& name : LayoutFactoryFuzzNames(path)) {
        const std::shared_ptr<qf::scene2d_new::layouts::Widget> root = qf::app::UILayoutFactory::CreateLayout(name);
        if (!root)
            __builtin_trap();
        LayoutFactoryFuzzTouch(*root);
    }
    return 0;
}
