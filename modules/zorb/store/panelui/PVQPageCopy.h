// The offline copy of a more-games panel page: the page with every image it
// names from the network (CSS background images and `<img>` elements)
// pointing at its file in the Caches folder's "images" once that file is
// there, and without the page's scripts and event handlers, which must never
// run with a local folder as the page's base.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zorb {

// What the panel page says when the service behind it failed: such a page is
// never kept.
inline constexpr const char* kPanelHttpErrorText = "HTTP ERROR";

// The file name an image address is kept under: the MD5 of its UTF-8 bytes as
// 32 upper-case hexadecimal digits.
std::string PVQImageFileName(const std::string& address);

struct PVQPageImage {
    // As the page names it (a CSS address with its quotes).
    std::string address;
    std::string fileName;
};

struct PVQPageCopy {
    // False when the page could not be read (or libxml2 is missing): there
    // is no copy then.
    bool parsed = false;
    std::string html;
    // Each image the page names with "http" in its address, once, in the
    // page's order (background images first).
    std::vector<PVQPageImage> images;
};

// The copy of `html`; `isSaved(fileName)` says whether an image's file is on
// disc, and only those images are pointed at their files (the others keep
// their remote addresses, so the copy never names a missing file).
PVQPageCopy MakePageCopy(const std::string& html, const std::function<bool(const std::string&)>& isSaved);

} // namespace zorb
