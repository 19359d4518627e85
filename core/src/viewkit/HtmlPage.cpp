// Reads a page's text and links out of libxml2's HTML tree. libxml2 is
// loaded with the first page by its library name: linked into the program it
// and the libraries it brings would load at every start.
#include "viewkit/HtmlPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace qf::ui {

namespace {

// Function pointers looked up by name at run time; decltype takes their types from the headers
// without linking against the library.
struct HtmlParser {
    decltype(&xmlInitParser) m_InitParser = nullptr;
    decltype(&htmlReadMemory) m_ReadMemory = nullptr;
    decltype(&xmlFreeDoc) m_FreeDoc = nullptr;
    decltype(&xmlBuildURI) m_BuildURI = nullptr;
    // libxml2 exports xmlFree as a variable holding a function pointer, so the lookup yields the
    // variable's address and a call goes through one more dereference.
    xmlFreeFunc* m_Free = nullptr;

    // Null when the library or one of its calls is missing.
    static const HtmlParser* Get()
    {
        // A static local is initialised once even when threads race here. A failed load is
        // remembered as null too and not tried again.
        static const HtmlParser* s_Loaded = Load();
        return s_Loaded;
    }

private:
    template <class Function>
    static bool Find(void* library, const char* name, Function& into)
    {
        into = reinterpret_cast<Function>(dlsym(library, name));
        return into != nullptr;
    }

    static const HtmlParser* Load()
    {
        // The handle is not closed after a successful load, because the pointers found in it are
        // used for the rest of the process.
        void* library = dlopen(ZT_XML2_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static HtmlParser s_Parser;
        HtmlParser& p = s_Parser;
        // The last test reads the variable behind xmlFree, which must hold a function before
        // anything can be freed through it.
        if (!Find(library, "xmlInitParser", p.m_InitParser) || !Find(library, "htmlReadMemory", p.m_ReadMemory) ||
            !Find(library, "xmlFreeDoc", p.m_FreeDoc) || !Find(library, "xmlBuildURI", p.m_BuildURI) ||
            !Find(library, "xmlFree", p.m_Free) || !*p.m_Free)
            return nullptr;
        p.m_InitParser();
        return &p;
    }
};

// ASCII white space alone; the bytes of a UTF-8 no-break space count as text and are kept.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// An exact comparison is enough, since libxml2's HTML parser lower-cases the tag names it knows.
bool NameIs(const xmlNode* node, const char* name)
{
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Walk does not go down into these elements, so everything below them is left out as well.
bool IsHidden(const xmlNode* node)
{
    for (const char* name : {"head", "script", "style", "title", "template"})
        if (NameIs(node, name))
            return true;
    return false;
}

bool StartsBlock(const xmlNode* node)
{
    static const char* const s_Blocks[] = {"address", "article", "aside", "blockquote", "br", "dd", "div", "dl",
                                           "dt", "fieldset", "figure", "footer", "form", "h1", "h2", "h3",
                                           "h4", "h5", "h6", "header", "hr", "li", "main", "nav", "ol",
                                           "p", "pre", "section", "table", "td", "th", "tr", "ul"};
    for (const char* name : s_Blocks)
        if (NameIs(node, name))
            return true;
    return false;
}

// Null means no href at all, so the anchor is no link. An href without a value gives an empty
// string and still makes one. The result points into the tree and lives no longer than the
// document.
const xmlChar* Href(const xmlNode* node)
{
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
        if (attribute->name && std::strcmp(reinterpret_cast<const char*>(attribute->name), "href") == 0)
            return attribute->children && attribute->children->content ? attribute->children->content
                                                                        : reinterpret_cast<const xmlChar*>("");
    return nullptr;
}

// Collects text into blocks of runs, collapsing white space across runs.
class PageWriter {
public:
    explicit PageWriter(HtmlPage& page) : m_Page(page) {}

    // Safe to repeat: an empty block is not stored, so nested block tags leave no blank entries.
    // Dropping the pending space keeps a block from ending in white space.
    void BreakBlock()
    {
        if (!m_Block.empty())
            m_Page.blocks.push_back(std::move(m_Block));
        // A moved-from vector has no promised content; clearing it makes it empty for certain.
        m_Block.clear();
        m_PendingSpace = false;
    }

    void SetLink(int link) { m_Link = link; }

    // White space is only noted, and written as one space once a visible character follows. For
    // "Hello " and then a link " world", the block becomes the plain run "Hello " and the link run
    // "world", and the link's own text is "world".
    void AddText(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            if (IsSpace(*c)) {
                m_PendingSpace = true;
                if (m_Link >= 0)
                    m_LinkPendingSpace = true;
                continue;
            }
            if (m_PendingSpace && !m_Block.empty())
                AddSpace();
            m_PendingSpace = false;
            // A new run starts when the link changes, so each run belongs to one link or to none.
            if (m_Block.empty() || m_Block.back().link != m_Link)
                m_Block.push_back(HtmlRun{std::string(), m_Link});
            m_Block.back().text += *c;
            if (m_Link >= 0) {
                std::string& linkText = m_Page.links[static_cast<size_t>(m_Link)].text;
                if (m_LinkPendingSpace && !linkText.empty())
                    linkText += ' ';
                m_LinkPendingSpace = false;
                linkText += *c;
            }
        }
    }

    // Clears the link's pending space, so white space at its end does not reach the next link's
    // text.
    void EndLink()
    {
        m_Link = -1;
        m_LinkPendingSpace = false;
    }

private:
    // The space between two runs goes to plain text, so that a link's text
    // is its words alone.
    void AddSpace()
    {
        // Called with a block that is not empty. Between two different links neither may take the
        // space, so it becomes a plain run of its own.
        HtmlRun& last = m_Block.back();
        if (last.link == m_Link || last.link < 0)
            last.text += ' ';
        else
            m_Block.push_back(HtmlRun{" ", -1});
    }

    HtmlPage& m_Page;
    std::vector<HtmlRun> m_Block;
    // An index into the page's links, -1 outside a link; unlike a pointer it stays valid when that
    // vector grows.
    int m_Link = -1;
    bool m_PendingSpace = false;
    // Kept apart from the block's flag, which a block break resets: in a link holding "one " and
    // then a paragraph "two", the link's text still becomes "one two".
    bool m_LinkPendingSpace = false;
};

// Falls back to the address as written when there is no base or the library cannot build one.
std::string Resolve(const HtmlParser& parser, const xmlChar* href, const std::string& base)
{
    const std::string written(reinterpret_cast<const char*>(href));
    if (base.empty())
        return written;
    xmlChar* built = parser.m_BuildURI(href, reinterpret_cast<const xmlChar*>(base.c_str()));
    if (!built)
        return written;
    // Copied before the library's string is given back through its own free function.
    std::string address(reinterpret_cast<const char*>(built));
    (*parser.m_Free)(built);
    return address;
}

// Depth first without recursion: a page may nest as deep as it likes.
void Walk(const HtmlParser& parser, xmlNode* root, const std::string& base, HtmlPage& page)
{
    PageWriter writer(page);
    // The anchor now open. While it is set, an anchor nested inside starts no link of its own, and
    // its text goes to the outer one.
    const xmlNode* link = nullptr;
    xmlNode* node = root->children;
    while (node) {
        bool descend = false;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                writer.AddText(reinterpret_cast<const char*>(node->content));
        } else if (node->type == XML_ELEMENT_NODE && !IsHidden(node)) {
            // The break comes before the element's text, and the climb below breaks again after
            // it, so text on either side of a block stays apart.
            if (StartsBlock(node))
                writer.BreakBlock();
            if (!link && NameIs(node, "a")) {
                if (const xmlChar* href = Href(node)) {
                    page.links.push_back(HtmlLink{std::string(), Resolve(parser, href, base)});
                    writer.SetLink(static_cast<int>(page.links.size() - 1));
                    link = node;
                }
            }
            descend = node->children != nullptr;
            // An anchor without children is not passed on the way up, so its link has to be closed
            // here.
            if (!descend && link == node) {
                writer.EndLink();
                link = nullptr;
            }
        }
        if (descend) {
            node = node->children;
            continue;
        }
        // Leave every finished element on the way up to the next sibling.
        while (node && node != root && !node->next) {
            // Going up to the parent means its last child is done, which is the moment to close
            // the parent's link and block.
            node = node->parent;
            if (node == link) {
                writer.EndLink();
                link = nullptr;
            }
            if (node && node->type == XML_ELEMENT_NODE && StartsBlock(node))
                writer.BreakBlock();
        }
        if (!node || node == root)
            break;
        node = node->next;
    }
    // Stores text still open at the end, as when the page's last words stand in no block element.
    writer.BreakBlock();
}

} // namespace

// Joins the runs of a block as they are, since their spaces were placed during the walk, and puts
// a line break between blocks.
std::string HtmlPage::text() const
{
    std::string out;
    for (const auto& block : blocks) {
        if (!out.empty())
            out += '\n';
        for (const HtmlRun& run : block)
            out += run.text;
    }
    return out;
}

HtmlPage HtmlPage::Parse(const std::string& html, const std::string& baseAddress, bool* parsed)
{
    HtmlPage page;
    // Cleared first, so each early return below reports failure along with an empty page.
    if (parsed)
        *parsed = false;
    const HtmlParser* parser = HtmlParser::Get();
    // htmlReadMemory takes its length as an int; a longer page would overflow the cast below.
    if (!parser || html.size() > static_cast<size_t>(INT32_MAX))
        return page;
    // libxml2 keeps one parser state per call, but its first set-up and its
    // error hooks are process-wide: one page at a time.
    static std::mutex s_Lock;
    std::lock_guard<std::mutex> hold(s_Lock);
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    htmlDocPtr doc = parser->m_ReadMemory(html.data(), static_cast<int>(html.size()),
                                          baseAddress.empty() ? nullptr : baseAddress.c_str(), "UTF-8", options);
    if (!doc)
        return page;
    if (parsed)
        *parsed = true;
    // libxml2 lays out a document's first fields like a node's, so the document can serve as the
    // root of the walk.
    Walk(*parser, reinterpret_cast<xmlNode*>(doc), baseAddress, page);
    // The page holds its own copies of text and addresses, so the tree can go now.
    parser->m_FreeDoc(doc);
    return page;
}

} // namespace qf::ui
