// Matching by user ID for FindNode.
#include "microedition/m3g/FindNodeVisitor.h"

#include "microedition/m3g/Node.h"

namespace m3g {

bool FindNodeVisitor::Visit(Node& node)
{
    if (node.GetUserID() != m_UserID)
        return false;
    m_Found = &node;
    return true;
}

} // namespace m3g
