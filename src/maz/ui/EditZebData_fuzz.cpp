// Feeds arbitrary bytes to the edit-Zeb shops' data as
// "/published/data/edit_zeb_data.sb", its sections' checksums made to match
// so that mutations reach the data behind them: each shop is looked up,
// every getter and every tab's fields are read under a few descriptions,
// and the camera configuration runs into a controller that only counts its
// calls.
#include "maz/ui/EditZebLayerData.h"

#include "worldview/ui/gamecamera/ICameraTransitionController.h"

#include "FuzzFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::EditZebLayerData;
using qf::app::MAZDescription;
using qf::app::OverridableDataObject;
using qf::app::Symbol;

// The summed lengths make the camera loader's output count as used: strlen walks each symbol up to
// its terminator, so a bad pointer handed over by the loader is really read.
class CountingCamera : public qf::app::ICameraTransitionController {
public:
    void AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation, bool) override
    {
        m_Length += std::strlen(from.c_str()) + std::strlen(to.c_str()) + std::strlen(animation.c_str());
    }
    void SetCameraAnimation(const Symbol& state) override { m_Length += std::strlen(state.c_str()); }
    void LoadAnimData3DForCameraScene(const std::string& path) override { m_Length += path.size(); }
    size_t m_Length = 0;
};

zt::FuzzFolder& EditZebFuzzFolder()
{
    // The lambda runs on the first call only, so the mount happens once per process. The folder is
    // not deleted, which keeps its path usable until the process ends.
    static zt::FuzzFolder* s_Folder = [] {
        auto* folder = new zt::FuzzFolder("edit-zeb-data");
        // The mount maps the folder's root to "/published", so "data" below it must exist before
        // the first input is written there.
        std::filesystem::create_directories(folder->GetRoot() + "/data");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString(folder->GetRoot().c_str()), "/published");
        return folder;
    }();
    return *s_Folder;
}

// Each field is asked for as a string, a symbol, a boolean and an array whatever type the input
// gave it, so mismatched types are exercised along with matching ones.
size_t ReadEverything(const OverridableDataObject& object)
{
    size_t length = 0;
    static const char* const kFields[] = { "background_scene", "camera_scene", "background_widget",
                                           "background_overlay_widget", "item_layout", "outfit_item_layout",
                                           "initial_camera_anim", "select_zeb_layout", "shop_layout",
                                           "tab_id", "icon", "label", "Visible", "list_packing", "target_desc" };
    for (const char* field : kFields) {
        length += object.GetCString(field).size();
        length += std::strlen(object.GetSymbol(field).c_str());
        length += object.GetBoolean(field, true) ? 1 : 0;
        length += object.GetArray(field).Size();
    }
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zt::FuzzFolder& folder = EditZebFuzzFolder();
    const std::vector<uint8_t> bytes = qf::serialization::WithMatchingChecksums(data, size);
    // The file has to be in place before any EditZebLayerData is built. If the write failed, going
    // on would test an earlier input's bytes under this input's name, so the run stops.
    if (!zt::FuzzFolder::WriteFile(folder.GetRoot() + "/data/edit_zeb_data.sb", bytes.data(), bytes.size()))
        std::abort();
    static const char* const kShops[] = { "SHOP_SALON", "SHOP_COSTUME", "SHOP_MAZ" };
    static const char* const kAges[][2] = { { "", "" }, { "adult", "female" }, { "toddler", "male" },
                                            { "infant", "female" } };
    size_t length = 0;
    for (const char* shop : kShops) {
        // One object serves all four descriptions, so switching the description on data already in
        // use is covered too, not just a first read.
        EditZebLayerData shopData { Symbol(shop) };
        for (const auto& zeb : kAges) {
            MAZDescription description;
            description.m_Age = Symbol(zeb[0]);
            description.m_Sex = Symbol(zeb[1]);
            shopData.SetMAZDescription(description);
            length += ReadEverything(shopData.GetShopData());
            // The enum results only feed the sum; a negative one wraps in size_t, which is well
            // defined.
            length += size_t(shopData.GetEnumValue("list_packing", shopData.m_ListPackingLayout));
            length += size_t(shopData.GetEnumValue("target_desc", shopData.m_DescriptionTypeLayout));
            length += shopData.GetCameraGroups().Size();
            const qf::serialization::Array tabs = shopData.GetArray("tabs");
            for (int i = 0; i < tabs.Size(); ++i) {
                // Tabs, and the parts inside them, are wrapped with the same description as the
                // shop, so their fields are read under it as well.
                const OverridableDataObject tab(tabs.GetObject(i), description);
                length += ReadEverything(tab);
                const qf::serialization::Array parts = tab.GetArray("parts");
                for (int j = 0; j < parts.Size(); ++j) {
                    const OverridableDataObject part(parts.GetObject(j), description);
                    length += ReadEverything(part);
                    length += size_t(part.GetEnumValue("list_packing", shopData.m_ListPackingLayout));
                    length += size_t(part.GetEnumValue("target_desc", shopData.m_DescriptionTypeLayout));
                }
            }
            // A new counter for each description starts at zero; a shared one would add its
            // earlier calls to the total again.
            CountingCamera camera;
            shopData.LoadCameraTransitions(camera);
            length += camera.m_Length;
        }
    }
    // The result depends on the sum, so the optimizer cannot drop the reads. Only a sum equal to
    // the largest size_t gives 1; otherwise the input returns 0.
    return length == size_t(-1) ? 1 : 0;
}
