// Loads a fuzzed layout database into the process's layout cache and builds
// every layout it names through the game's whole table of widget classes;
// each tree then gets a press, a move and a release at its centre and two
// updates, then a stream of presses, moves, releases and cancels of three
// pointers that ends with every pointer up, after which no widget may still
// follow a pointer (nor may a gesture processor fed the same stream).
//
// Input: the layout database image.
#include "FuzzFolder.h"
#include "LayoutFactoryTestSupport.h"

#include "toolkit/GestureProcessor.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIToggle.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/Group.h"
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

// Three pointers over the tree, overlapping in time; each ends released or
// cancelled.
void LayoutFactoryFuzzGestures(qf::scene2d_new::layouts::Widget& root, qf::app::GestureProcessor& gestures)
{
    const auto bounds = root.GetBounds();
    const float w = static_cast<float>(bounds.width);
    const float h = static_cast<float>(bounds.height);
    struct Step {
        char m_Kind; // p press, m move, r release, c cancel, u update
        float m_X;   // in thirds of the width
        float m_Y;   // in thirds of the height
        int32_t m_Pointer;
    };
    const Step steps[] = {
        {'p', 1.5f, 1.5f, 0}, {'p', 0.5f, 1.5f, 1}, {'m', 1.0f, 1.5f, 0}, {'m', 0.2f, 1.0f, 0},
        {'u', 0, 0, 0},       {'p', 2.5f, 0.5f, 2}, {'m', 2.0f, 1.5f, 1}, {'r', 2.0f, 1.5f, 1},
        {'m', 2.9f, 1.5f, 2}, {'c', 2.9f, 1.5f, 0}, {'u', 0, 0, 0},       {'p', 1.5f, 1.5f, 1},
        {'r', 2.9f, 0.5f, 2}, {'m', 1.6f, 1.5f, 1}, {'c', 1.6f, 1.5f, 1}, {'p', 0.5f, 0.5f, 0},
        {'r', 0.5f, 0.5f, 0}, {'u', 0, 0, 0},
    };
    for (const Step& step : steps) {
        const float x = step.m_X * w / 3.0f;
        const float y = step.m_Y * h / 3.0f;
        switch (step.m_Kind) {
        case 'p':
            gestures.OnEvent(qf::PointerPressEvent(x, y, step.m_Pointer));
            root.SendEvent(qf::PointerPressEvent(x, y, step.m_Pointer));
            break;
        case 'm':
            gestures.OnEvent(qf::PointerMoveEvent(x, y, step.m_Pointer));
            root.SendEvent(qf::PointerMoveEvent(x, y, step.m_Pointer));
            break;
        case 'r':
            gestures.OnEvent(qf::PointerReleaseEvent(x, y, step.m_Pointer));
            root.SendEvent(qf::PointerReleaseEvent(x, y, step.m_Pointer));
            break;
        case 'c':
            gestures.OnEvent(qf::PointerCancelEvent(x, y, step.m_Pointer));
            root.SendEvent(qf::PointerCancelEvent(x, y, step.m_Pointer));
            break;
        default:
            gestures.OnUpdate(qf::Timestep(16));
            root.OnUpdate(qf::Timestep(16));
            break;
        }
    }
}

// Whether a widget below `node` (or the node itself) still follows a pointer.
bool LayoutFactoryFuzzFollowsAPointer(const qf::scene2d_new::NodePtr& node)
{
    if (const auto* button = dynamic_cast<const qf::app::UIButton*>(node.get()); button && button->GetTrackedPointer() != -1)
        return true;
    if (const auto* toggle = dynamic_cast<const qf::app::UIToggle*>(node.get()); toggle && toggle->GetPointerId() != -1)
        return true;
    if (const auto* list = dynamic_cast<const qf::app::PagedScrollList*>(node.get()); list && list->GetPointerId() != -1)
        return true;
    if (const auto* group = dynamic_cast<const qf::scene2d_new::Group*>(node.get())) {
        for (const qf::scene2d_new::NodePtr& child : group->GetChildren()) {
            if (LayoutFactoryFuzzFollowsAPointer(child))
                return true;
        }
    }
    return false;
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
        qf::app::GestureProcessor gestures;
        LayoutFactoryFuzzGestures(*root, gestures);
        if (LayoutFactoryFuzzFollowsAPointer(root) || gestures.GetPointerCount() != 0)
            __builtin_trap();
    }
    return 0;
}
