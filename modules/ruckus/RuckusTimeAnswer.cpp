// The time answer through libxml2 (loaded with the first answer,
// RuckusLibraries.h), set up so that a hostile answer can
// neither reach the network nor expand entities, and reads only the
// element's own text.
#include "ruckus/RuckusTimeAnswer.h"

#include "netlibs/RuckusLibraries.h"

#include <climits>
#include <cstring>
#include <string>

namespace qf::ruckus {

namespace {

bool TimeAnswerNameIs(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name
           && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A hostile answer must not fill the log: the parser's complaints go nowhere.
void TimeAnswerIgnoreGenericError(void*, const char*, ...) {}
void TimeAnswerIgnoreStructuredError(void*, xmlErrorPtr) {}

bool TimeAnswerIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Digits only, at most UINT64_MAX; white space around them is allowed.
bool TimeAnswerParseNumber(const std::string& text, uint64_t& value)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && TimeAnswerIsSpace(text[begin]))
        ++begin;
    while (end > begin && TimeAnswerIsSpace(text[end - 1]))
        --end;
    if (begin == end)
        return false;
    uint64_t result = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        if (result > (UINT64_MAX - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

} // namespace

bool ReadTimeAnswer(const char* bytes, size_t length, uint64_t& milliseconds)
{
    if (!bytes || length == 0 || length > size_t(INT_MAX))
        return false;
    const RuckusXml* xml = RuckusXml::Get();
    if (!xml)
        return false;
    // Once per process, before any thread parses.
    static const bool s_ParserReady = (xml->m_InitParser(), true);
    (void)s_ParserReady;
    // Per thread in libxml2: set on the thread that parses.
    xml->m_SetGenericErrorFunc(nullptr, &TimeAnswerIgnoreGenericError);
    xml->m_SetStructuredErrorFunc(nullptr, &TimeAnswerIgnoreStructuredError);
    // No XML_PARSE_NOENT (entities stay references), no DTD loading, no
    // network; errors go nowhere.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    xmlDoc* document = xml->m_ReadMemory(bytes, int(length), "time.xml", nullptr, options);
    if (!document)
        return false;
    bool found = false;
    std::string text;
    const xmlNode* root = xml->m_DocGetRootElement(document);
    if (TimeAnswerNameIs(root, "Time")) {
        for (const xmlNode* child = root->children; child && !found; child = child->next) {
            if (!TimeAnswerNameIs(child, "epochMilliseconds"))
                continue;
            found = true;
            // Only the element's own text and character data count.
            for (const xmlNode* part = child->children; part; part = part->next) {
                if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) && part->content)
                    text += reinterpret_cast<const char*>(part->content);
                else if (part->type != XML_COMMENT_NODE) {
                    found = false;
                    break;
                }
            }
        }
    }
    xml->m_FreeDoc(document);
    return found && TimeAnswerParseNumber(text, milliseconds);
}

} // namespace qf::ruckus
