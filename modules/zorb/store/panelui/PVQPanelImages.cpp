// Read through the engine's file namespace, as the panel's strings are.
#include "zorb/store/panelui/PVQPanelImages.h"

#include "zorb/core/BundleFile.h"
#include "zorb/store/PVQController.h"

#include "viewkit/ImageView.h"

namespace zorb {

namespace {

// The panel's pictures are bars and buttons: a few kilobytes each.
constexpr size_t kLargestPanelPicture = size_t(4) << 20;

} // namespace

std::shared_ptr<qf::ui::Image> PVQPanelImage(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return nullptr;
    const std::optional<std::string> bytes = ReadBundleFile(GetPanelBundleFolder() + "/" + name, kLargestPanelPicture);
    if (!bytes)
        return nullptr;
    return qf::ui::Image::imageWithData(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

} // namespace zorb
