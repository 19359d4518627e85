// A page of HTML text read for showing: its text in blocks, each block a
// run of plain text and links, with every link's address made absolute from
// the page's base address. Nothing the page names is fetched.
#pragma once

#include <string>
#include <vector>

namespace qf::ui {

struct HtmlRun {
    std::string text;
    // Index into the page's links; -1 for plain text.
    int link = -1;
};

struct HtmlLink {
    std::string text;
    // The href made absolute from the base address (as written when it
    // cannot be resolved, or without a base).
    std::string address;
};

struct HtmlPage {
    // Paragraphs, list items, headings, table rows and line breaks each start
    // a block; blank blocks are dropped. White space inside a block is
    // collapsed to single spaces, as a browser shows it.
    std::vector<std::vector<HtmlRun>> blocks;
    std::vector<HtmlLink> links;

    // The blocks' text joined by "\n", link texts in place.
    std::string text() const;

    // Parses `html` (UTF-8, or the charset it declares) with libxml2's HTML
    // parser: lenient, no network, no entities beyond HTML's own, scripts and
    // styles left out. A page that cannot be parsed (or no parser loaded)
    // reads as empty; `parsed` tells the two apart.
    static HtmlPage Parse(const std::string& html, const std::string& baseAddress, bool* parsed = nullptr);
};

} // namespace qf::ui
