// The visitor behind Node::FindNode: accepts the first node with a user ID.
#pragma once

#include "qf/m3gext/M3GVisitor.h"

#include <cstdint>

namespace m3g {

class Node;

class FindNodeVisitor : public qf::m3gext::M3GVisitor {
public:
    explicit FindNodeVisitor(int32_t userID) : m_UserID(userID), m_Found(nullptr) {}

    bool Visit(Node& node) override;

    // The node found, or null.
    Node* GetFound() const { return m_Found; }

private:
    int32_t m_UserID;
    Node* m_Found;
};

} // namespace m3g
