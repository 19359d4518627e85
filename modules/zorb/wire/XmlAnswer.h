// An XML answer of the maker's services read with the process's libxml2
// (loaded on first use, as the back-end client's answers are): no network,
// no entities expanded and no outside document loaded, its error output
// silenced. Elements are found by name anywhere in the document, as the
// node paths "//name" find them, and read by their children's names.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorb {

class XmlAnswer {
public:
    // Any bytes: a body that is not XML (or without the library) has no
    // elements.
    explicit XmlAnswer(std::string_view body);
    ~XmlAnswer();
    XmlAnswer(const XmlAnswer&) = delete;
    XmlAnswer& operator=(const XmlAnswer&) = delete;

    bool IsParsed() const { return m_Document != nullptr; }
    // Every element named `name`, in document order.
    std::vector<const xmlNode*> Nodes(const char* name) const;

    // The text under a node, its text and CDATA children joined.
    static std::string TextOf(const xmlNode* node);
    // The attribute's text, empty when absent.
    static std::string AttributeOf(const xmlNode* node, const char* name);
    // The text of the first element child named `name`, empty when absent.
    static std::string ChildText(const xmlNode* node, const char* name);
    // Whether the node has an element child named `name`.
    static bool HasChild(const xmlNode* node, const char* name);
    // Each element child's name and text, in order.
    static std::vector<std::pair<std::string, std::string>> Children(const xmlNode* node);
    static bool IsElement(const xmlNode* node, const char* name);

private:
    xmlDocPtr m_Document = nullptr;
    // Every element in document order, walked once without recursion.
    std::vector<const xmlNode*> m_Elements;
};

} // namespace zorb
