// The straight skeleton of a house outline, cut into the faces of a hip
// roof: every outline edge rises inward at 45 degrees, and each face is
// bounded by its eave and the lines where neighbouring roof planes meet.
// A wavefront of moving corners is simulated event by event; units are plan
// tiles and a point's z is its height above the eaves.
#pragma once

#include "house/gen/Poly2.h"

#include "vectormath/Vector3.h"

#include <list>
#include <set>
#include <vector>

namespace qf::app {

class Skeleton2 {
public:
    struct Edge;
    struct Group;

    struct Vertex {
        Vectormath::Aos::Vector3 m_Position;
        // No longer on the wavefront.
        bool m_Done = false;
        Group* m_Group = nullptr;
        // The wavefront edges that leave and enter it.
        Edge* m_OutEdge = nullptr;
        Edge* m_InEdge = nullptr;
        // Its neighbours on the wavefront ring.
        Vertex* m_Next = nullptr;
        Vertex* m_Prev = nullptr;
        // The skeleton edges that start or end at it.
        std::list<Edge*> m_AttachedEdges;
        // The vertex standing for its position in the skeleton graph.
        Vertex* m_Base = nullptr;
    };

    struct Edge {
        // The base vertices of its ends.
        Vertex* m_Start = nullptr;
        Vertex* m_End = nullptr;
        // An outline edge whose face is still to be traced.
        bool m_Boundary = false;
        Vectormath::Aos::Vector3 m_Direction;
        // The normal of the 45-degree roof plane through the edge.
        Vectormath::Aos::Vector3 m_PlaneNormal;
        // False for an edge of zero length.
        bool m_Valid = false;
        // Unit vectors into the roof region at its two ends.
        Vectormath::Aos::Vector3 m_StartBisector;
        Vectormath::Aos::Vector3 m_EndBisector;
    };

    // One input ring: the outline (id 0) or a hole.
    struct Group {
        // Makes the ring's vertices and boundary edges inside `skeleton`.
        Group(Skeleton2& skeleton, const std::vector<Vectormath::Aos::Vector3>& ring, int id);

        std::list<Vertex*> m_Vertices;
        int m_Id = 0;
    };

    struct GroupSorter {
        bool operator()(const Group* a, const Group* b) const { return a->m_Id < b->m_Id; }
    };

    // One event: the wavefront corners that meet at one point.
    struct Intersection {
        std::list<std::list<Vertex*>> m_Chains;
        Vectormath::Aos::Vector3 m_Point;
        std::set<Vertex*> m_VertexSet;
        std::set<Group*, GroupSorter> m_GroupSet;
        // In the order first added.
        std::list<Vertex*> m_Unchained;
    };

    // Builds the skeleton of `polygon` (counter-clockwise, its holes
    // clockwise) and traces its faces; without `withHoles` only the outer
    // ring is used.
    Skeleton2(const Poly2& polygon, bool withHoles);
    ~Skeleton2();
    Skeleton2(const Skeleton2&) = delete;
    Skeleton2& operator=(const Skeleton2&) = delete;

    Poly2 m_Outline;
    // One polygon per roof face, corners at height 0: the eave first (corner
    // 0 to 1), then counter-clockwise along the skeleton.
    std::vector<Poly2> m_Surfaces;
    // Some face could not be traced, or the wavefront did not settle.
    bool m_Failed = false;
    // The outline edges first, in polygon order, then the skeleton arcs.
    std::list<Edge*> m_Edges;
    // Edges joining two collinear wavefront edges; attached to no vertex.
    std::list<Edge*> m_MergedEdges;
    std::list<Vertex*> m_Vertices;
    // The pending events, lowest first.
    std::list<Intersection*> m_Intersections;
    std::vector<Group*> m_Groups;
    // The out-edge sets of the events already handled.
    std::set<std::set<Edge*>> m_ResolvedEdgeSets;

private:
    Edge* AddEdge(Vertex* start, Vertex* end, bool boundary);
    void AddArc(Vertex* from, Vertex* to);
    void DiscardIntersections();
    void CalculateIntersectionPoints();
    void CalculateIntersectionPoint(Vertex* a, Vertex* b, Vertex* c);
    static bool FindIntersection(const Vertex* a, const Vertex* b, const Vertex* c,
                                 Vectormath::Aos::Vector3& point);
    static void AddVertices(Intersection& event, Vertex* a, Vertex* b, Vertex* c);
    static void SortVertexChains(Intersection& event);
    static bool AttemptToAddVertexToChain(Intersection& event);
    void Resolve(Intersection& event);
    Vertex* FindBaseVertex(const Vectormath::Aos::Vector3& point);
    void MergeGroups(Intersection& event);
    void RemoveRedundantVertices(float tolerance);
    // 0: not a boundary edge; 1: traced into m_Surfaces' next face; 2: failed.
    int FindSurfaceBounds(Edge* first, Poly2& surface);
};

} // namespace qf::app
