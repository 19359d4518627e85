// A list of the init and shutdown functions of every reflected class, each
// entry a static object linked in as the program starts, so that all types
// can be created or released in one pass.
#pragma once

namespace qf::reflect {

class StaticTypeRegisterNode {
public:
    using Function = void (*)();

    // Links the node at the head of the list.
    StaticTypeRegisterNode(Function init, Function shutdown);
    StaticTypeRegisterNode(const StaticTypeRegisterNode&) = delete;
    StaticTypeRegisterNode& operator=(const StaticTypeRegisterNode&) = delete;

    static const StaticTypeRegisterNode* GetHead();
    const StaticTypeRegisterNode* GetNext() const { return m_Next; }
    Function GetInitFunction() const { return m_Init; }
    Function GetShutdownFunction() const { return m_Shutdown; }

    // Runs every node's init function, or every shutdown function, in list order.
    static void InitAll();
    static void ShutdownAll();

private:
    Function m_Init;
    Function m_Shutdown;
    const StaticTypeRegisterNode* m_Next;
};

} // namespace qf::reflect
