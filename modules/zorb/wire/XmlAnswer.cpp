/*
 * Parses an answer body into a libxml2 tree and reads elements and text out of it. The constructor
 * does all the parsing and lists the elements once; Nodes filters that list by name, and the
 * static readers then work on the node pointers it returns. Those pointers belong to the document,
 * which the destructor frees, so they must not be used after the XmlAnswer is gone, while the
 * returned strings are copies. Without a document the list is empty, and the static readers treat
 * a null node as one with no children or attributes.
 */
#include "zorb/wire/XmlAnswer.h"

#include "zorb/core/CoreRoutines.h"

#include "netlibs/RuckusLibraries.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace zorb {

namespace {

// Handlers that do nothing are needed because libxml2 takes a null generic handler as a request
// for its default, which prints to stderr.
void IgnoreGenericError(void*, const char*, ...) {}
void IgnoreStructuredError(void*, xmlErrorPtr) {}

} // namespace

XmlAnswer::XmlAnswer(std::string_view body)
{
    // The parser takes the length as an int, so a larger body is refused before the cast below
    // could change its size.
    if (body.empty() || body.size() > size_t(INT_MAX))
        return;
    const qf::ruckus::RuckusXml* xml = qf::ruckus::RuckusXml::Get();
    if (!xml) {
        PRINT_LOG("An XML answer cannot be read: no XML library");
        return;
    }
    // A function-local static is initialised once even when several threads arrive together, so
    // the parser is set up a single time.
    static const bool s_ParserReady = (xml->m_InitParser(), true);
    (void)s_ParserReady;
    // Per thread in libxml2: set on the thread that parses.
    xml->m_SetGenericErrorFunc(nullptr, &IgnoreGenericError);
    xml->m_SetStructuredErrorFunc(nullptr, &IgnoreStructuredError);
    // Without XML_PARSE_NOENT, XML_PARSE_DTDLOAD and XML_PARSE_HUGE: entities
    // stay references, no outside file or address is read, and the library's
    // size limits hold.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The length is given, so the body needs no ending zero. "answer.xml" only names the document;
    // no such file is opened.
    m_Document = xml->m_ReadMemory(body.data(), int(body.size()), "answer.xml", nullptr, options);
    if (!m_Document)
        return;
    // An explicit stack holds the nodes still to visit, so deep nesting uses heap memory and not
    // the call stack.
    std::vector<const xmlNode*> pending;
    if (const xmlNode* root = xml->m_DocGetRootElement(m_Document))
        pending.push_back(root);
    while (!pending.empty()) {
        const xmlNode* node = pending.back();
        pending.pop_back();
        m_Elements.push_back(node);
        // Children pushed last first, so that the first is walked next.
        const size_t mark = pending.size();
        // For a root a with children b and d, where b holds c, the stack becomes d, b after the
        // reversal; b is taken, then its child c, then d, which gives a, b, c, d. Only elements
        // are pushed, so the walk does not enter entity references, whose children lead to the
        // entity's declaration.
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                pending.push_back(child);
        }
        std::reverse(pending.begin() + std::ptrdiff_t(mark), pending.end());
    }
}

XmlAnswer::~XmlAnswer()
{
    // A document exists only if the library was found when it was parsed, so Get is not checked
    // for null here.
    if (m_Document)
        qf::ruckus::RuckusXml::Get()->m_FreeDoc(m_Document);
}

std::vector<const xmlNode*> XmlAnswer::Nodes(const char* name) const
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* node : m_Elements) {
        if (IsElement(node, name))
            found.push_back(node);
    }
    return found;
}

bool XmlAnswer::IsElement(const xmlNode* node, const char* name)
{
    // The match is exact and case-sensitive. For an element whose prefix is bound to a namespace,
    // libxml2 keeps the local name here, so the prefix takes no part.
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string XmlAnswer::TextOf(const xmlNode* node)
{
    std::string text;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        // Only direct children count: "one<b>two</b>three" gives "onethree". A reference left
        // unexpanded adds nothing.
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            text += reinterpret_cast<const char*>(child->content);
    }
    return text;
}

std::string XmlAnswer::AttributeOf(const xmlNode* node, const char* name)
{
    for (const xmlAttr* attribute = node ? node->properties : nullptr; attribute; attribute = attribute->next) {
        // An attribute keeps its value as child text nodes. The cast works because xmlAttr and
        // xmlNode share their leading fields, and TextOf reads nothing but children from the node
        // passed in.
        if (attribute->name && std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0)
            return TextOf(reinterpret_cast<const xmlNode*>(attribute));
    }
    return {};
}

std::string XmlAnswer::ChildText(const xmlNode* node, const char* name)
{
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        // The first match decides, even if its text is empty. HasChild tells an empty element from
        // an absent one.
        if (IsElement(child, name))
            return TextOf(child);
    }
    return {};
}

bool XmlAnswer::HasChild(const xmlNode* node, const char* name)
{
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (IsElement(child, name))
            return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> XmlAnswer::Children(const xmlNode* node)
{
    // A list of pairs keeps repeated names and their order, which a map would lose.
    std::vector<std::pair<std::string, std::string>> children;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && child->name)
            children.emplace_back(reinterpret_cast<const char*>(child->name), TextOf(child));
    }
    return children;
}

} // namespace zorb
