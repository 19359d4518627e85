// The more-games panel's offline copy of a 200 KB page naming 50 images that
// are already on disc (each looked up there, pointed at its file, scripts and
// handlers left out, the page written out again), against libxml2 parsing the
// same page alone.
#include "BenchSupport.h"

#include "zorb/core/Preferences.h"
#include "zorb/store/panelui/PVQPageCopy.h"

#include "netlibs/RuckusHtml.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds one HTML page in memory, fills the images folder to match it, and times two ways of
// reading it. SaveEveryImage runs the copy once with nothing reported on disc to learn the file
// names, then writes a small file under each, so that OnDisc can answer true for them in the timed
// loop. Both benchmarks read the one string held by Page, and the ratio registered at the end
// compares their times.
constexpr int kImages = 50;
constexpr size_t kPageBytes = 200 * 1024;

std::string ImageAddress(int i)
{
    return "http://127.0.0.1:8079/assets/moregames/game_" + std::to_string(i) + ".png";
}

const std::string& Page()
{
    // Built on the first call and kept. Images 0 to 9 go into the style sheet and 10 to 49 into
    // img tags, so the 50 addresses are distinct and the copy meets both forms.
    static const std::string page = [] {
        std::string html = "<!DOCTYPE html><html><head><title>More games</title><style>";
        for (int i = 0; i < kImages / 5; ++i)
            html += ".banner" + std::to_string(i) + "{background-image:url('" + ImageAddress(i) + "')}";
        html += "</style><script>window.onorientationchange = function () {};</script></head>"
                "<body onload=\"start()\"><ul>";
        for (int i = kImages / 5; i < kImages; ++i)
            html += "<li><a href=\"http://127.0.0.1:8079/games/" + std::to_string(i) + "?p=" + std::to_string(i) +
                    "\" onclick=\"count()\"><img src=\"" + ImageAddress(i) + "\">Game " + std::to_string(i) +
                    "</a></li>";
        html += "</ul>";
        // The rest is the games' descriptions.
        int paragraph = 0;
        // Stops with the paragraph that reaches 204,800 bytes, so the page can run over by part of
        // a paragraph, plus the closing tags.
        while (html.size() < kPageBytes)
            html += "<p class=\"about\">Game " + std::to_string(paragraph++) +
                    ": a day in a small town, with friends to meet, gardens to grow and a fair at the weekend.</p>";
        return html + "</body></html>";
    }();
    return page;
}

std::string ImagesFolder()
{
    return zorb::GetPreferenceFolder(true) + "/images";
}

// Every image of the page on disc, as after a first showing.
bool SaveEveryImage()
{
    // std::ofstream makes no folders, so this one has to exist before the first file is opened.
    std::filesystem::create_directories(ImagesFolder());
    const zorb::PVQPageCopy first = zorb::MakePageCopy(Page(), [](const std::string&) { return false; });
    for (const zorb::PVQPageImage& image : first.images)
        std::ofstream(ImagesFolder() + "/" + image.fileName) << "png";
    return first.parsed && first.images.size() == size_t(kImages);
}

bool OnDisc(const std::string& fileName)
{
    // With an error_code, a file that is not there gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(ImagesFolder() + "/" + fileName, error);
}

void BM_PanelPageCopy(benchmark::State& state)
{
    if (!SaveEveryImage()) {
        state.SkipWithError("the page's images could not be saved");
        return;
    }
    for (auto _ : state) {
        const zorb::PVQPageCopy copy = zorb::MakePageCopy(Page(), &OnDisc);
        benchmark::DoNotOptimize(copy.html.size());
    }
}
BENCHMARK(BM_PanelPageCopy)->Unit(benchmark::kMicrosecond);

void BM_PanelPageParsedAlone(benchmark::State& state)
{
    const qf::ruckus::RuckusHtml* html = qf::ruckus::RuckusHtml::Get();
    if (!html) {
        state.SkipWithError("libxml2 could not be loaded");
        return;
    }
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    for (auto _ : state) {
        xmlDoc* document = html->m_ReadMemory(Page().data(), int(Page().size()), nullptr, nullptr, options);
        benchmark::DoNotOptimize(document);
        // Freeing the tree is part of the measured time; without it each iteration would leak a
        // document.
        html->m_FreeDoc(document);
    }
}
BENCHMARK(BM_PanelPageParsedAlone)->Unit(benchmark::kMicrosecond);

// The bound is on the first time over the second: beside a parse of 1,000 microseconds the copy
// may take 1,500.
const zt::bench::RegisterRatio s_PageCopyRatio("panel page copy of 200 KB with 50 images on disc / libxml2 parse alone",
                                               "BM_PanelPageCopy", "BM_PanelPageParsedAlone", zt::bench::AtMost(1.5));

} // namespace
