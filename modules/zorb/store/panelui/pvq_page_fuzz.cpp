// Any bytes as a more-games panel page: its offline copy (the images it
// names, its scripts and handlers left out) and every line of it read as a
// link for its telemetry. Each image is named once, by its address's MD5,
// and the copy reads as a page again; never a crash.
#include "zorb/store/panelui/PVQLinks.h"
#include "zorb/store/panelui/PVQPageCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

bool EvenNames(const std::string& name)
{
    return !name.empty() && (name.back() - '0') % 2 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string page(reinterpret_cast<const char*>(data), size);
    const zorb::PVQPageCopy copy = zorb::MakePageCopy(page, &EvenNames);
    std::set<std::string> names;
    for (const zorb::PVQPageImage& image : copy.images) {
        Check(image.address.find("http") != std::string::npos);
        Check(image.fileName == zorb::PVQImageFileName(image.address));
        Check(names.insert(image.fileName).second);
    }
    if (copy.parsed)
        Check(zorb::MakePageCopy(copy.html, &EvenNames).parsed);
    // Each line as a tapped link and as the page's own address.
    size_t from = 0;
    while (from <= page.size()) {
        size_t end = page.find('\n', from);
        if (end == std::string::npos)
            end = page.size();
        const std::string line = page.substr(from, end - from);
        const zorb::PVQLinkTelemetry telemetry = zorb::TappedLinkTelemetry(zorb::ParseLinkQuery(line));
        Check(telemetry.event == zorb::kPanelFeaturedTappedEvent || telemetry.event == zorb::kPanelSidebarTappedEvent ||
              telemetry.event == zorb::kPanelGameTappedEvent);
        if (const auto fragment = zorb::FragmentTelemetry(line, "you"))
            Check(fragment->event == zorb::kPanelFragmentEvent && !fragment->value1.empty());
        zorb::IsPanelWebLink(line);
        from = end + 1;
    }
    return 0;
}
