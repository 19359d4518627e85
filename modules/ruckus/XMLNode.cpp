// XML answers through libxml2 (loaded with the first answer,
// RuckusLibraries.h), set up so that a hostile answer can neither reach the
// network nor expand entities.
#include "ruckus/XMLNode.h"

#include "netlibs/RuckusLibraries.h"

#include <climits>
#include <cstring>

namespace qf::ruckus {

namespace {

bool XmlIsElement(const xmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE && node->name;
}

void XmlIgnoreGenericError(void*, const char*, ...) {}
void XmlIgnoreStructuredError(void*, xmlErrorPtr) {}

bool XmlIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// A null name matches the first child element. Without a match the result is an empty node, on
// which the lookups and GetValue() work too, so a chain of lookups needs no check at each step.
XMLNode XMLNode::operator[](const char* name) const
{
    if (!m_Node)
        return XMLNode();
    for (const xmlNode* child = m_Node->children; child; child = child->next) {
        if (XmlIsElement(child) && (!name || std::strcmp(reinterpret_cast<const char*>(child->name), name) == 0))
            return XMLNode(child);
    }
    return XMLNode();
}

// Joins only the direct text and CDATA children; comments and nested elements are skipped, so
// "12", a comment and "34" read as "1234".
std::string XMLNode::GetValue() const
{
    std::string text;
    if (!m_Node)
        return text;
    for (const xmlNode* part = m_Node->children; part; part = part->next) {
        if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) && part->content)
            text += reinterpret_cast<const char*>(part->content);
    }
    return text;
}

// True even for an empty node, so a caller can't tell a missing element from an empty one here.
bool XMLNode::GetValue(std::string* out) const
{
    *out = GetValue();
    return true;
}

// On false, `out` keeps its old value: it is written only after the last digit has passed.
bool XMLNode::GetValue(unsigned long long* out) const
{
    const std::string text = GetValue();
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && XmlIsSpace(text[begin]))
        ++begin;
    while (end > begin && XmlIsSpace(text[end - 1]))
        --end;
    if (begin == end)
        return false;
    unsigned long long result = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const unsigned long long digit = (unsigned long long)(c - '0');
        // Tests before multiplying, as the product would wrap. With result 1844674407370955161, a
        // digit 5 still passes and gives ULLONG_MAX; a digit 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (result > (ULLONG_MAX - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    *out = result;
    return true;
}

bool XMLNode::GetAttribute(const char* name, std::string* out) const
{
    // Only elements have the `properties` field; the node from XMLDocument::GetNode is really an
    // xmlDoc and must stop here.
    if (!XmlIsElement(m_Node))
        return false;
    for (const xmlAttr* attribute = m_Node->properties; attribute; attribute = attribute->next) {
        if (!attribute->name || std::strcmp(reinterpret_cast<const char*>(attribute->name), name) != 0)
            continue;
        // Cleared only on a match: a missing attribute leaves `out` alone, an empty one gives an
        // empty string and true.
        out->clear();
        for (const xmlNode* part = attribute->children; part; part = part->next) {
            if (part->content)
                *out += reinterpret_cast<const char*>(part->content);
        }
        return true;
    }
    return false;
}

std::string XMLNode::GetName() const
{
    return XmlIsElement(m_Node) ? std::string(reinterpret_cast<const char*>(m_Node->name)) : std::string();
}

XMLNode XMLNode::GetNextElement() const
{
    if (!m_Node)
        return XMLNode();
    // Skips text and comments between siblings; the name of the element found may differ from this
    // one's.
    for (const xmlNode* next = m_Node->next; next; next = next->next) {
        if (XmlIsElement(next))
            return XMLNode(next);
    }
    return XMLNode();
}

XMLDocument::~XMLDocument()
{
    Clear();
}

// Frees the whole tree, so each XMLNode taken from it dangles afterwards, also when Parse or the
// destructor calls this.
void XMLDocument::Clear()
{
    if (m_Document)
        RuckusXml::Get()->m_FreeDoc(m_Document);
    // Keeps a second Clear, such as the destructor's, from freeing the tree twice.
    m_Document = nullptr;
}

bool XMLDocument::Parse(const char* bytes, size_t length)
{
    // Comes before the checks, so a failed Parse leaves no document instead of the previous one.
    Clear();
    // The parser takes the length as an int, so a larger one must not reach the cast below.
    if (!bytes || length == 0 || length > size_t(INT_MAX))
        return false;
    const RuckusXml* xml = RuckusXml::Get();
    if (!xml)
        return false;
    // Once per process, before any thread parses.
    static const bool s_ParserReady = (xml->m_InitParser(), true);
    (void)s_ParserReady;
    // Per thread in libxml2: set on the thread that parses.
    xml->m_SetGenericErrorFunc(nullptr, &XmlIgnoreGenericError);
    xml->m_SetStructuredErrorFunc(nullptr, &XmlIgnoreStructuredError);
    // No XML_PARSE_NOENT (entities stay references), no DTD loading, no
    // network.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    m_Document = xml->m_ReadMemory(bytes, int(length), "answer.xml", nullptr, options);
    return m_Document != nullptr;
}

XMLNode XMLDocument::GetNode() const
{
    // A document starts with the same fields as a node: its children are
    // the top-level elements.
    return XMLNode(reinterpret_cast<const xmlNode*>(m_Document));
}

} // namespace qf::ruckus
