// Read-only access to an XML answer of the back-end: a node of a parsed
// document (or none), its first child of a name and its text. A node is valid
// only as long as the document it came from.
#pragma once

#include <memory>
#include <string>

struct _xmlNode;
struct _xmlDoc;

namespace qf::ruckus {

class XMLNode {
public:
    XMLNode() = default;
    explicit XMLNode(const _xmlNode* node) : m_Node(node) {}

    bool IsEmpty() const { return m_Node == nullptr; }
    // The first child element named exactly `name` (any name for null); an
    // empty node when there is none or this node is empty.
    XMLNode operator[](const char* name) const;
    // The node's own text (its text and character-data children); empty for
    // an empty node.
    std::string GetValue() const;
    bool GetValue(std::string* out) const;
    // The text as a base-10 unsigned 64-bit number: white space around the
    // digits allowed, nothing else; false, `out` untouched, otherwise.
    bool GetValue(unsigned long long* out) const;
    // The value of the attribute `name`; false when it has none.
    bool GetAttribute(const char* name, std::string* out) const;
    // The node's element name; empty for an empty node.
    std::string GetName() const;
    // The next sibling element.
    XMLNode GetNextElement() const;

private:
    const _xmlNode* m_Node = nullptr;
};

// One parsed XML answer. Entities are not substituted, no DTD is loaded and
// nothing is fetched; the parser's complaints go nowhere.
class XMLDocument {
public:
    XMLDocument() = default;
    ~XMLDocument();
    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    // False (the document empty) when the bytes are not a well-formed
    // document or libxml2 cannot be loaded.
    bool Parse(const char* bytes, size_t length);
    void Clear();
    // The document itself, whose children are its top-level elements.
    XMLNode GetNode() const;

private:
    _xmlDoc* m_Document = nullptr;
};

} // namespace qf::ruckus
