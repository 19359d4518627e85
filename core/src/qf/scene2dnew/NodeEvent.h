// The notices of a group's child list: a child added (19) or removed (20),
// which the group sends itself, and a subtree about to be dropped (21), which
// it sends each child.
#pragma once

#include "qf/Event.h"

#include <memory>

namespace qf::scene2d_new {

class Node;

template <int32_t ID, const wchar_t* NAME>
class NodeEvent : public BaseEvent<ID, NAME> {
public:
    explicit NodeEvent(std::shared_ptr<Node> node) : m_Node(std::move(node)) {}

    std::shared_ptr<Node> m_Node;
};

using NodeAddEvent = NodeEvent<EventNodeAdd, _NodeAddEventName>;
using NodeRemoveEvent = NodeEvent<EventNodeRemove, _NodeRemoveEventName>;
using NodeDisposeEvent = NodeEvent<EventNodeDispose, _NodeDisposeEventName>;

} // namespace qf::scene2d_new
