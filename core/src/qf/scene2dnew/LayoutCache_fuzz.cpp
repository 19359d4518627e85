// Loads a fuzzed font database and a fuzzed layout database into a layout
// cache, with a real font file as the only file font, asks for every layout
// the database names (on demand, then preloaded), and updates and draws each
// tree a few times into a renderer that records its calls: no GL is called.
//
// Input: the font database image's length (4 bytes, little-endian), that
// image, then the layout database image.
#include "FuzzFolder.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/RendererTestSupport.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/Widget.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char kLayoutCacheFuzzMount[] = "/fuzzlayouts";

// The process's folder, mounted, with the font file every seed's faces name.
const std::string& LayoutCacheFuzzFolder()
{
    static zt::FuzzFolder s_Folder("layoutcache");
    static const bool s_Ready = [] {
        std::ifstream font(ZT_FUZZ_FONT_FILE, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
        zt::FuzzFolder::WriteFile(s_Folder.GetRoot() + "/ZtFuzz.ttf", reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size());
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), s_Folder.GetRoot().c_str(),
                                 kLayoutCacheFuzzMount);
        return true;
    }();
    (void)s_Ready;
    return s_Folder.GetRoot();
}

// The names the layout database's "Layouts" array gives, as the cache reads them.
std::vector<qf::CString> LayoutCacheFuzzNames(const qf::CString& path)
{
    std::vector<qf::CString> names;
    qf::serialization::Database database(path);
    const qf::serialization::Array layouts = database.GetRoot().GetArray("Layouts");
    const int count = layouts.Size();
    for (int i = 0; i < count && names.size() < 64; ++i) {
        const char* name = layouts.GetObject(i).Get("name", "");
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

void LayoutCacheFuzzExercise(qf::scene2d_new::layouts::LayoutCache& cache, const std::vector<qf::CString>& names)
{
    boost::intrusive_ptr<::m3g::test::RecordingRenderer> renderer(new ::m3g::test::RecordingRenderer());
    qf::SpriteGraphics sprites;
    sprites.Bind(renderer.get());
    for (const qf::CString& name : names) {
        const std::shared_ptr<qf::scene2d_new::layouts::Widget> widget = cache.GetLayout(name, -1.0f, 200.0f);
        if (!widget)
            __builtin_trap();
        if (const auto root = std::dynamic_pointer_cast<qf::scene2d_new::layouts::SubLayoutEntity>(
                widget->GetLayoutEntity())) {
            for (const auto& clip : root->GetChildClips())
                widget->SetAnimation(clip.m_Name, 0.0f, false, 1.0f);
        }
        for (int frame = 0; frame < 3; ++frame) {
            widget->OnUpdate(qf::Timestep(frame == 0 ? 0 : 250));
            widget->OnPrepare(sprites);
            widget->OnDraw(sprites);
            sprites.Flush();
        }
    }
    sprites.Unbind();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    uint32_t fontSize = 0;
    std::memcpy(&fontSize, data, 4);
    if (fontSize > size - 4)
        return 0;
    const std::string& folder = LayoutCacheFuzzFolder();
    if (!zt::FuzzFolder::WriteFile(folder + "/fonts.sb", data + 4, fontSize) ||
        !zt::FuzzFolder::WriteFile(folder + "/layouts.sb", data + 4 + fontSize, size - 4 - fontSize))
        return 0;
    const qf::CString mount(kLayoutCacheFuzzMount);
    const qf::CString layoutsPath = mount + "/layouts.sb";
    const std::vector<qf::CString> names = LayoutCacheFuzzNames(layoutsPath);
    for (bool preload : {false, true}) {
        qf::scene2d_new::layouts::LayoutCache cache;
        cache.LoadFonts(mount + "/fonts.sb", mount);
        cache.LoadLayouts(layoutsPath, preload);
        LayoutCacheFuzzExercise(cache, names);
    }
    return 0;
}
