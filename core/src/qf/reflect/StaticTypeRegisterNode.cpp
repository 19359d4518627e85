// The list head is constant-initialised, so nodes may link themselves in
// during static initialisation in any order.
#include "qf/reflect/StaticTypeRegisterNode.h"

namespace qf::reflect {

namespace {
constinit const StaticTypeRegisterNode* s_Head = nullptr;
}

StaticTypeRegisterNode::StaticTypeRegisterNode(Function init, Function shutdown)
    : m_Init(init), m_Shutdown(shutdown), m_Next(s_Head)
{
    s_Head = this;
}

const StaticTypeRegisterNode* StaticTypeRegisterNode::GetHead()
{
    return s_Head;
}

void StaticTypeRegisterNode::InitAll()
{
    for (const StaticTypeRegisterNode* node = s_Head; node; node = node->m_Next) {
        if (node->m_Init)
            node->m_Init();
    }
}

void StaticTypeRegisterNode::ShutdownAll()
{
    for (const StaticTypeRegisterNode* node = s_Head; node; node = node->m_Next) {
        if (node->m_Shutdown)
            node->m_Shutdown();
    }
}

} // namespace qf::reflect
