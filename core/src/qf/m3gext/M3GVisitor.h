// A walk over a scene tree's nodes that stops at the first node the visitor
// accepts. Classes are told apart by their cast IDs only, so the walk costs
// no run-time type information.
#pragma once

namespace m3g {
class Node;
}

namespace qf::m3gext {

class M3GVisitor {
public:
    // True to stop the walk: the node is the one sought.
    virtual bool Visit(::m3g::Node& node) = 0;

    // Visits `root`, then (for groups, worlds included) each child in order,
    // depth first; with `includeSkeletons`, a skinned mesh's skeleton too.
    // True as soon as the visitor accepted a node.
    static bool Apply(M3GVisitor& visitor, ::m3g::Node& root, bool includeSkeletons);

protected:
    ~M3GVisitor() = default;
};

} // namespace qf::m3gext
