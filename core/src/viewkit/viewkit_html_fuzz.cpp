// Any bytes as a server's page in the web view: its text and links come out
// whole (every run in a block, every link run naming a link) and nothing
// crashes, hangs or reads past the page.
#include "viewkit/WebView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string html(reinterpret_cast<const char*>(data), size);
    qf::ui::WebView view(qf::ui::MakeRect(0, 0, 320, 480));
    view.loadHTMLString(html, "http://127.0.0.1:8080/kotan/page.html");
    const qf::ui::HtmlPage& page = view.page();
    for (const auto& block : page.blocks) {
        if (block.empty())
            std::abort();
        for (const qf::ui::HtmlRun& run : block)
            if (run.text.empty() || run.link >= static_cast<int>(page.links.size()))
                std::abort();
    }
    if (view.text().find("  ") != std::string::npos || view.linkViews().size() != page.links.size())
        std::abort();
    for (size_t i = 0; i < page.links.size(); ++i)
        if (!view.tapLink(i) || view.requestAddress() != page.links[i].address)
            std::abort();
    return 0;
}
