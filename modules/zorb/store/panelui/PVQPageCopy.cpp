// The copy is made from the page as the service sent it: its CSS background
// images are found in the text (as the page writes them), its `<img>`
// elements, scripts and handlers in libxml2's tree of it, which is then
// written out again as the copy.
#include "zorb/store/panelui/PVQPageCopy.h"

#include "netlibs/RuckusHtml.h"

#include "VNCrypto/MD5.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <set>

namespace zorb {

namespace {

// Makes the offline copy in two passes that share one Images list. PointBackgroundImages edits the
// page's text first; MakePageCopy then parses the result, and CleanTree drops scripts and handlers
// and repoints `<img>` sources before the tree is written out. An image is listed whether or not
// its file is saved, but its address changes only when isSaved accepts its file name. The passes
// must run in this order, since the tree is built from the edited text.
constexpr const char* kBackgroundImage = "background-image:url(";

bool NamesNetworkImage(const std::string& address)
{
    return address.find("http") != std::string::npos;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text would be found at every position and the loop would not end.
    if (from.empty())
        return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // The search resumes after the inserted text. Without this, turning "&" into "&amp;" would
        // find its own "&" again and never finish.
        at += to.size();
    }
}

std::string EscapeAmpersands(const std::string& address)
{
    std::string escaped = address;
    ReplaceAll(escaped, "&", "&amp;");
    return escaped;
}

// The set decides whether an image is new and the list keeps the order of first sight. Since the
// name is a digest of the exact address, a quoted CSS address and the same one unquoted in an
// `<img>` are two entries.
struct Images {
    std::vector<PVQPageImage> list;
    std::set<std::string> names;

    // The image's file name; it joins the list the first time.
    std::string Add(const std::string& address)
    {
        const std::string name = PVQImageFileName(address);
        if (names.insert(name).second)
            list.push_back({address, name});
        return name;
    }
};

// Step one, on the text: every "background-image:url(ADDRESS)".
void PointBackgroundImages(std::string& html, Images& images, const std::function<bool(const std::string&)>& isSaved)
{
    // All addresses are gathered before any is replaced, because replacing changes the text's
    // length and would spoil the positions found.
    std::vector<std::string> addresses;
    const std::string marker = kBackgroundImage;
    size_t at = html.find(marker);
    while (at != std::string::npos) {
        const size_t from = at + marker.size();
        const size_t end = html.find(')', from);
        const size_t next = html.find(marker, from);
        // An address runs to its ")" only within its own piece of the page.
        if (end != std::string::npos && (next == std::string::npos || end < next))
            addresses.push_back(html.substr(from, end - from));
        at = next;
    }
    for (const std::string& address : addresses) {
        if (!NamesNetworkImage(address))
            continue;
        const std::string name = images.Add(address);
        if (!isSaved(name))
            continue;
        const std::string local = "'images/" + name + "'";
        ReplaceAll(html, address, local);
        // The same address may also stand in the page with its "&" written as "&amp;". Without an
        // "&" in it, this pass finds nothing left to replace.
        ReplaceAll(html, EscapeAmpersands(address), local);
    }
}

bool IsNamed(const xmlNode* node, const char* name)
{
    if (!node->name)
        return false;
    const char* have = reinterpret_cast<const char*>(node->name);
    size_t i = 0;
    // Only the node's name is lowered, so `name` must be given in lower case. The loop stops at
    // the shorter name, and the last check refuses a mere prefix.
    for (; have[i] && name[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(have[i])) != name[i])
            return false;
    return have[i] == '\0' && name[i] == '\0';
}

// Takes every attribute whose name begins with "on", in any case, instead of a list of known
// events. The second letter is read only after the first has matched, so a one-letter name is not
// overrun.
bool IsHandler(const xmlAttr* attribute)
{
    const char* name = reinterpret_cast<const char*>(attribute->name);
    return name && (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N');
}

// Step two, on the tree: scripts and handlers out, `<img>` sources pointed
// at their files. Walked without recursion: a page may nest deeply.
void CleanTree(const qf::ruckus::RuckusHtml& html, xmlDoc* document, Images& images,
               const std::function<bool(const std::string&)>& isSaved)
{
    // Scripts are only noted during the walk and freed after it, because the walk still needs
    // their `next` and `parent` links.
    std::vector<xmlNode*> scripts;
    // The document is a node of the tree's kind: its children are the
    // page's top level.
    xmlNode* const top = reinterpret_cast<xmlNode*>(document);
    xmlNode* node = top->children;
    while (node) {
        bool descend = true;
        if (node->type == XML_ELEMENT_NODE) {
            if (IsNamed(node, "script")) {
                scripts.push_back(node);
                // Going no deeper keeps a script inside another off the list; freeing the outer
                // one frees its children too, so the inner would be freed twice.
                descend = false;
            } else {
                for (xmlAttr* attribute = node->properties; attribute;) {
                    // Read before the removal, which frees the attribute along with its link.
                    xmlAttr* next = attribute->next;
                    if (IsHandler(attribute))
                        html.m_RemoveProp(attribute);
                    attribute = next;
                }
                if (IsNamed(node, "img")) {
                    const xmlChar* srcName = reinterpret_cast<const xmlChar*>("src");
                    if (xmlChar* value = html.m_GetProp(node, srcName)) {
                        // The value is a buffer of its own that must be freed, so it is copied
                        // first. Entities are already decoded here: "&amp;" in the page arrives as
                        // "&".
                        const std::string address = reinterpret_cast<const char*>(value);
                        (*html.m_Free)(value);
                        if (NamesNetworkImage(address)) {
                            const std::string name = images.Add(address);
                            if (isSaved(name)) {
                                const std::string local = "images/" + name;
                                html.m_SetProp(node, srcName, reinterpret_cast<const xmlChar*>(local.c_str()));
                            }
                        }
                    }
                }
            }
        }
        if (descend && node->children) {
            node = node->children;
            continue;
        }
        // With no child to enter, climb until a node has a next sibling. Reaching the document
        // ends the walk.
        while (node && node != top && !node->next)
            node = node->parent;
        if (!node || node == top)
            break;
        node = node->next;
    }
    for (xmlNode* script : scripts) {
        // Freeing a node does not take it out of its tree, so it is unlinked first.
        html.m_UnlinkNode(script);
        html.m_FreeNode(script);
    }
}

} // namespace

std::string PVQImageFileName(const std::string& address)
{
    VN::Crypto::MD5::MD5_CTX context;
    VN::Crypto::MD5::MD5Init(&context);
    VN::Crypto::MD5::MD5Update(&context, address.data(), address.size());
    uint8_t digest[16];
    VN::Crypto::MD5::MD5Final(&context, digest);
    std::string name;
    char hex[3];
    for (uint8_t byte : digest) {
        // Two digits and the closing zero fill the three characters. The padding keeps a byte such
        // as 0x0A as "0A", so the name is always 32 long.
        std::snprintf(hex, sizeof hex, "%02X", byte);
        name += hex;
    }
    return name;
}

PVQPageCopy MakePageCopy(const std::string& page, const std::function<bool(const std::string&)>& isSaved)
{
    PVQPageCopy copy;
    const qf::ruckus::RuckusHtml* html = qf::ruckus::RuckusHtml::Get();
    // The parser takes the length as an int, so a larger page is refused before the cast below
    // could cut it.
    if (!html || page.empty() || page.size() > static_cast<size_t>(INT_MAX))
        return copy;
    Images images;
    std::string text = page;
    PointBackgroundImages(text, images, isSaved);
    // Recovery builds a tree even from broken markup, NONET keeps the parser off the network, and
    // the last two silence its messages.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    xmlDoc* document = html->m_ReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options);
    if (!document)
        return copy;
    CleanTree(*html, document, images, isSaved);
    xmlChar* written = nullptr;
    int size = 0;
    html->m_DumpMemory(document, &written, &size);
    // The written text is a separate buffer, so the tree can go now; that buffer is released once
    // copied.
    html->m_FreeDoc(document);
    if (!written)
        return copy;
    copy.html.assign(reinterpret_cast<const char*>(written), size > 0 ? static_cast<size_t>(size) : 0);
    (*html->m_Free)(written);
    // Set only here, so every earlier return hands back an unparsed copy with no text and no
    // images.
    copy.parsed = true;
    copy.images = std::move(images.list);
    return copy;
}

} // namespace zorb
