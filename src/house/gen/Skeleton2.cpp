// The roof skeleton: a wavefront simulation over the outline's edge planes,
// then one face traced per outline edge.
#include "house/gen/Skeleton2.h"

#include "house/gen/HGGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace qf::app {

using Vectormath::Aos::Vector3;

namespace {

// Builds a roof plan by moving an outline's edges inwards and upwards until they meet, then
// tracing faces around the result. Each ring becomes a group of linked wavefront vertices. The
// constructor repeatedly takes the first event in height order, adds arcs to its node, retires or
// replaces vertices, and computes all events anew. Outline edges and arcs form one graph, reached
// through the edges attached to base vertices, and faces are traced only once the wavefront has
// stopped. The skeleton owns its vertices, edges, events and groups through raw pointers.
constexpr float kTwoPi = 6.2831855f;
// Events whose points lie closer than this are one event.
constexpr float kMergeRadius = 0.1f;
// Slack for the side tests in `FindIntersection`: an event often lies exactly on a bisector, where
// rounding could give either sign.
constexpr float kWedgeTolerance = 0.01f;
constexpr float kSameHeight = 0.01f;
constexpr float kBaseSnap = 0.01f;
// Serves as both a cosine slack and a distance: edges are joined when their directions differ by
// less than about 8 degrees (cosine above 0.99) and they lie within 0.01 of one line.
constexpr float kRedundant = 0.01f;
constexpr float kTurnTolerance = 0.001f;
constexpr unsigned int kMaxSurfaceCorners = 32;
// Corners closer than this to the corner before them repeat it.
constexpr float kRepeatedCorner = 0.01f;

// Positive when `b` points to the left of `a` in the plan; height is ignored.
float SkeletonPlanCross(const Vector3& a, const Vector3& b)
{
    return a.getX() * b.getY() - a.getY() * b.getX();
}

Vector3 SkeletonUnit(const Vector3& v)
{
    return Vectormath::Aos::normalize(v);
}

// The angle of `d` from the x axis, counter-clockwise, in [0, 2 pi).
float SkeletonAngleFromX(const Vector3& d)
{
    // `acos` covers only half a turn, so directions with negative y are mirrored: (0, -1, 0) gives
    // 2 pi - pi / 2, three quarters of a turn.
    const float angle = std::acos(d.getX());
    return d.getY() >= 0.0f ? angle : kTwoPi - angle;
}

// The ring without repeated corners. An edge of no length has no direction,
// so its ends would get no bisector into the roof and the wavefront would
// never close over them: one repeated corner would cost the whole roof.
std::vector<Vector3> SkeletonRingWithoutRepeats(const std::vector<Vector3>& ring)
{
    std::vector<Vector3> kept;
    for (const Vector3& corner : ring)
        if (kept.empty() || !(Vectormath::Aos::length(corner - kept.back()) < kRepeatedCorner))
            kept.push_back(corner);
    // The ring closes on itself, so end corners that repeat the first are dropped too; at least
    // one corner stays.
    while (kept.size() > 1 && Vectormath::Aos::length(kept.back() - kept.front()) < kRepeatedCorner)
        kept.pop_back();
    return kept;
}

} // namespace

// Works in passes because edges need both end vertices and bisectors need both neighbouring edges.
// Edge `i` runs from corner `i` to the next, so vertex 0 of four has edge 0 going out and edge 3
// coming in. An empty ring leaves an empty group.
Skeleton2::Group::Group(Skeleton2& skeleton, const std::vector<Vector3>& ring, int id) : m_Id(id)
{
    const std::size_t n = ring.size();
    if (n == 0)
        return;
    std::vector<Vertex*> vertices(n);
    for (std::size_t i = 0; i < n; ++i) {
        vertices[i] = new Vertex;
        vertices[i]->m_Position = ring[i];
        // An outline corner is its own base, the graph node that arcs attach to; later wavefront
        // vertices point to the node of their event instead.
        vertices[i]->m_Base = vertices[i];
    }
    std::vector<Edge*> edges(n);
    for (std::size_t i = 0; i < n; ++i)
        edges[i] = skeleton.AddEdge(vertices[i], vertices[(i + 1) % n], true);
    for (std::size_t i = 0; i < n; ++i) {
        Vertex* v = vertices[i];
        v->m_OutEdge = edges[i];
        v->m_InEdge = edges[(i + n - 1) % n];
        v->m_Next = vertices[(i + 1) % n];
        v->m_Prev = vertices[(i + n - 1) % n];
        v->m_Group = this;
        m_Vertices.push_back(v);
        skeleton.m_Vertices.push_back(v);

        const Vector3 in = v->m_InEdge->m_Direction;
        const Vector3 out = v->m_OutEdge->m_Direction;
        // For a corner with `in` (0, -1) and `out` (1, 0) this points along (1, 1), into the roof.
        // A straight corner has no difference to normalise, but `RemoveRedundantVertices` joins
        // its edges before any event is sought.
        Vector3 bisector = SkeletonUnit(out - in);
        // At a reflex corner the difference points out of the roof region.
        if (SkeletonPlanCross(in, out) < 0.0f)
            bisector = -bisector;
        v->m_OutEdge->m_StartBisector = bisector;
        v->m_InEdge->m_EndBisector = bisector;
    }
}

Skeleton2::Skeleton2(const Poly2& polygon, bool withHoles) : m_Outline(polygon)
{
    m_Groups.push_back(new Group(*this, SkeletonRingWithoutRepeats(polygon.m_Points), 0));
    std::uint64_t corners = polygon.size();
    if (withHoles)
        for (std::size_t k = 0; k < polygon.m_Holes.size(); ++k) {
            m_Groups.push_back(
                new Group(*this, SkeletonRingWithoutRepeats(polygon.m_Holes[k].m_Points), static_cast<int>(k + 1)));
            corners += polygon.m_Holes[k].size();
        }

    // A simple outline settles in far fewer events; damaged input (from a
    // replaced save) must not keep the wavefront going for ever.
    const std::uint64_t maxEvents = corners * corners + 16;
    std::uint64_t handled = 0;
    CalculateIntersectionPoints();
    while (!m_Intersections.empty()) {
        // The faces are still traced after this stop, so a failed skeleton may hold some surfaces.
        if (handled == maxEvents) {
            m_Failed = true;
            break;
        }
        ++handled;
        Intersection* event = m_Intersections.front();
        // An event is remembered by the edges that met, not by its vertices: the replacement
        // vertices carry the same edges, and the event would otherwise be found again.
        std::set<Edge*> edges;
        for (Vertex* v : event->m_VertexSet)
            edges.insert(v->m_OutEdge);
        m_ResolvedEdgeSets.insert(edges);
        // The order matters: `Resolve` reads the sorted chains and puts new vertices into the old
        // groups, and `MergeGroups` then moves them along with the rest. The recalculation after
        // that deletes this event, so it must come last.
        SortVertexChains(*event);
        Resolve(*event);
        MergeGroups(*event);
        CalculateIntersectionPoints();
    }
    DiscardIntersections();

    // Result 0 means that no face starts at this edge: it is an arc, or an earlier trace already
    // walked it.
    for (Edge* edge : m_Edges) {
        Poly2 surface;
        const int traced = FindSurfaceBounds(edge, surface);
        if (traced == 1)
            m_Surfaces.push_back(std::move(surface));
        else if (traced == 2)
            m_Failed = true;
    }
}

// Joined edges are kept only in `m_MergedEdges` and each vertex is entered once in `m_Vertices`,
// so nothing is deleted twice.
Skeleton2::~Skeleton2()
{
    DiscardIntersections();
    for (Edge* edge : m_Edges)
        delete edge;
    for (Edge* edge : m_MergedEdges)
        delete edge;
    for (Vertex* vertex : m_Vertices)
        delete vertex;
    for (Group* group : m_Groups)
        delete group;
}

Skeleton2::Edge* Skeleton2::AddEdge(Vertex* start, Vertex* end, bool boundary)
{
    Edge* edge = new Edge;
    edge->m_Start = start;
    edge->m_End = end;
    edge->m_Boundary = boundary;
    const Vector3 span = end->m_Position - start->m_Position;
    const float length = Vectormath::Aos::length(span);
    // An edge of no length gets a zero direction and so fails the validity test below; face
    // tracing then passes over it.
    edge->m_Direction = length > 0.0f ? span / length : Vector3(0.0f);
    const float lengthSqr = Vectormath::Aos::lengthSqr(edge->m_Direction);
    edge->m_Valid = lengthSqr >= 0.99f && lengthSqr <= 1.01f;
    const Vector3 d = edge->m_Direction;
    // The plane rises at 45 degrees to the left of an outline edge: along (1, 0) the normal is (0,
    // -1, 1) scaled, so height equals the distance from the edge. The roof region must therefore
    // lie on the left.
    edge->m_PlaneNormal =
        Vector3(d.getY(), -d.getX(), 1.0f) / std::sqrt(d.getX() * d.getX() + d.getY() * d.getY() + 1.0f);
    start->m_AttachedEdges.push_back(edge);
    end->m_AttachedEdges.push_back(edge);
    m_Edges.push_back(edge);
    return edge;
}

void Skeleton2::AddArc(Vertex* from, Vertex* to)
{
    AddEdge(from, to, false);
}

void Skeleton2::DiscardIntersections()
{
    for (Intersection* event : m_Intersections)
        delete event;
    m_Intersections.clear();
}

// Events are rebuilt from nothing each time, because resolving one changes the rings. Each live
// vertex supplies two neighbouring edges, its own and its predecessor's, and these are tried
// against further edges of the ring and of later groups.
void Skeleton2::CalculateIntersectionPoints()
{
    DiscardIntersections();
    RemoveRedundantVertices(kRedundant);

    // A ring walk never needs more steps than there are vertices; the bound
    // only matters if damaged input ever broke a ring.
    const std::size_t maxSteps = m_Vertices.size();
    for (std::size_t g = 0; g < m_Groups.size(); ++g) {
        for (Vertex* v : m_Groups[g]->m_Vertices) {
            if (v->m_Done)
                continue;
            std::size_t steps = 0;
            for (Vertex* w = v->m_Next; w != v->m_Prev && w != v && steps < maxSteps; w = w->m_Next, ++steps)
                if (!w->m_Done)
                    CalculateIntersectionPoint(v->m_Prev, v, w);
            for (std::size_t later = g + 1; later < m_Groups.size(); ++later)
                for (Vertex* u : m_Groups[later]->m_Vertices)
                    if (!u->m_Done)
                        CalculateIntersectionPoint(v->m_Prev, v, u);
        }
    }

    for (auto it = m_Intersections.begin(); it != m_Intersections.end();) {
        std::set<Edge*> edges;
        for (Vertex* v : (*it)->m_VertexSet)
            edges.insert(v->m_OutEdge);
        if (m_ResolvedEdgeSets.count(edges) != 0) {
            delete *it;
            it = m_Intersections.erase(it);
        } else {
            ++it;
        }
    }

    // Copied to a vector because `stable_sort` needs random access, which a list lacks. Events at
    // nearly equal height go by fewest vertices, and remaining ties keep the order they were found
    // in.
    std::vector<Intersection*> events(m_Intersections.begin(), m_Intersections.end());
    std::stable_sort(events.begin(), events.end(), [](const Intersection* a, const Intersection* b) {
        if (std::fabs(a->m_Point.getZ() - b->m_Point.getZ()) < kSameHeight)
            return a->m_VertexSet.size() < b->m_VertexSet.size();
        return a->m_Point.getZ() < b->m_Point.getZ();
    });
    m_Intersections.assign(events.begin(), events.end());
}

void Skeleton2::CalculateIntersectionPoint(Vertex* a, Vertex* b, Vertex* c)
{
    Vector3 point;
    if (!FindIntersection(a, b, c, point))
        return;
    // Nearby points join the first event found, which keeps its own point. The four corner triples
    // of a square all give the same apex and so become one event with four vertices.
    for (Intersection* event : m_Intersections)
        if (Vectormath::Aos::length(event->m_Point - point) < kMergeRadius) {
            AddVertices(*event, a, b, c);
            return;
        }
    Intersection* event = new Intersection;
    event->m_Point = point;
    AddVertices(*event, a, b, c);
    m_Intersections.push_back(event);
}

// Accepts the meeting point of three edge planes only if, in the plan, it lies between the
// bisectors at both ends of each edge and on the edge's left. Planes are endless, so without these
// tests edges would meet beyond the part of the roof they cover.
bool Skeleton2::FindIntersection(const Vertex* a, const Vertex* b, const Vertex* c, Vector3& point)
{
    const Edge* edges[3] = {a->m_OutEdge, b->m_OutEdge, c->m_OutEdge};
    if (!HGTriPlaneIntersection(edges[0]->m_Start->m_Position, edges[0]->m_PlaneNormal,
                                edges[1]->m_Start->m_Position, edges[1]->m_PlaneNormal,
                                edges[2]->m_Start->m_Position, edges[2]->m_PlaneNormal, point))
        return false;
    for (const Edge* edge : edges) {
        const Vector3 s = edge->m_Start->m_Position;
        const Vector3 e = edge->m_End->m_Position;
        const Vector3 d1 = SkeletonUnit(Vector3(point.getX() - s.getX(), point.getY() - s.getY(), -s.getZ()));
        const Vector3 d2 = SkeletonUnit(Vector3(point.getX() - e.getX(), point.getY() - e.getY(), -e.getZ()));
        // Written so that an undefined direction fails the test.
        if (!(SkeletonPlanCross(d1, edge->m_StartBisector) >= -kWedgeTolerance))
            return false;
        if (!(SkeletonPlanCross(d2, edge->m_EndBisector) <= kWedgeTolerance))
            return false;
        if (!(SkeletonPlanCross(d1, edge->m_Direction) <= kWedgeTolerance))
            return false;
    }
    return point.getZ() > 0.0f;
}

void Skeleton2::AddVertices(Intersection& event, Vertex* a, Vertex* b, Vertex* c)
{
    for (Vertex* v : {a, b, c}) {
        // Triples share vertices, so only the first insertion queues a vertex for chaining; a
        // second entry would put it into a chain twice.
        if (event.m_VertexSet.insert(v).second)
            event.m_Unchained.push_back(v);
        event.m_GroupSet.insert(v->m_Group);
    }
}

bool Skeleton2::AttemptToAddVertexToChain(Intersection& event)
{
    for (auto it = event.m_Unchained.begin(); it != event.m_Unchained.end(); ++it) {
        Vertex* v = *it;
        for (std::list<Vertex*>& chain : event.m_Chains) {
            if (chain.front() == v->m_Next) {
                chain.push_front(v);
            } else if (chain.back()->m_Next == v) {
                chain.push_back(v);
            } else {
                continue;
            }
            // Returns after one vertex because the erase invalidates `it`, and the longer chain
            // may now accept a vertex passed over earlier.
            event.m_Unchained.erase(it);
            return true;
        }
    }
    return false;
}

// Groups the event's vertices into runs of ring neighbours. A new chain starts only when no
// waiting vertex fits an existing one, so chains never need joining afterwards. They are then
// ordered by angle around the event, which `Resolve` relies on for pairing.
void Skeleton2::SortVertexChains(Intersection& event)
{
    while (!event.m_Unchained.empty()) {
        if (AttemptToAddVertexToChain(event))
            continue;
        event.m_Chains.push_back({event.m_Unchained.front()});
        event.m_Unchained.pop_front();
    }

    const Vector3 p = event.m_Point;
    const auto angle = [&p](const std::list<Vertex*>& chain) {
        const Vector3 v = chain.front()->m_Position;
        return SkeletonAngleFromX(SkeletonUnit(Vector3(v.getX() - p.getX(), v.getY() - p.getY(), -p.getZ())));
    };
    std::vector<std::pair<float, std::list<Vertex*>>> sorted;
    for (std::list<Vertex*>& chain : event.m_Chains)
        sorted.emplace_back(angle(chain), std::move(chain));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    event.m_Chains.clear();
    for (auto& entry : sorted)
        event.m_Chains.push_back(std::move(entry.second));
}

Skeleton2::Vertex* Skeleton2::FindBaseVertex(const Vector3& point)
{
    // Only base nodes are matched; wavefront vertices can sit at the same point but carry no arcs.
    for (Vertex* v : m_Vertices)
        if (v->m_Base == v && Vectormath::Aos::length(v->m_Position - point) < kBaseSnap)
            return v;
    Vertex* node = new Vertex;
    node->m_Position = point;
    node->m_Base = node;
    // The node belongs to no ring, and being done keeps `RemoveRedundantVertices` from following
    // its links.
    node->m_Done = true;
    m_Vertices.push_back(node);
    return node;
}

// Turns an event into arcs and new wavefront vertices. For a chain A, B, C followed by D, the
// vertices B and C end here with an arc each, while A and D stay live and a new vertex is linked
// between them.
void Skeleton2::Resolve(Intersection& event)
{
    Vertex* base = FindBaseVertex(event.m_Point);
    if (event.m_Chains.empty())
        return;

    if (event.m_Chains.size() == 1 && event.m_Chains.front().front()->m_Prev == event.m_Chains.front().back()) {
        // The whole ring meets here: it closes.
        for (Vertex* v : event.m_Chains.front()) {
            v->m_Done = true;
            AddArc(base, v->m_Base);
        }
        return;
    }

    std::vector<Vertex*> firsts;
    std::vector<Vertex*> afters;
    for (const std::list<Vertex*>& chain : event.m_Chains) {
        for (auto it = std::next(chain.begin()); it != chain.end(); ++it) {
            (*it)->m_Done = true;
            AddArc((*it)->m_Base, base);
        }
        firsts.push_back(chain.front());
        afters.push_back(chain.back()->m_Next);
    }
    const std::size_t n = firsts.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vertex* first = firsts[i];
        // Each chain's first vertex is linked to the vertex after the previous chain by angle. One
        // chain pairs with itself and shortens the ring; two chains pair crosswise, which splits
        // one ring or joins two.
        Vertex* next = afters[(i + n - 1) % n];
        Vertex* wave = new Vertex;
        wave->m_Position = event.m_Point;
        wave->m_Base = base;
        wave->m_Prev = first;
        wave->m_Next = next;
        // The new vertex lies between the two edges that survive on either side of it, so its next
        // events use those edges' planes.
        wave->m_InEdge = first->m_OutEdge;
        wave->m_OutEdge = next->m_InEdge;
        wave->m_Group = first->m_Group;
        first->m_Next = wave;
        next->m_Prev = wave;
        first->m_Group->m_Vertices.push_back(wave);
        m_Vertices.push_back(wave);
    }
}

// Once an event links rings of different groups, their vertices must share one group, or later
// searches would treat one ring as two. The emptied groups stay in `m_Groups` and are freed with
// the rest.
void Skeleton2::MergeGroups(Intersection& event)
{
    if (event.m_GroupSet.size() < 2)
        return;
    Group* target = *event.m_GroupSet.begin();
    for (auto it = std::next(event.m_GroupSet.begin()); it != event.m_GroupSet.end(); ++it) {
        for (Vertex* v : (*it)->m_Vertices) {
            v->m_Group = target;
            target->m_Vertices.push_back(v);
        }
        (*it)->m_Vertices.clear();
    }
}

void Skeleton2::RemoveRedundantVertices(float tolerance)
{
    for (Vertex* v : m_Vertices) {
        if (v->m_Done)
            continue;
        if (v->m_Next == v->m_Prev) {
            // A ring of two is a ridge.
            v->m_Done = true;
            // Marking the partner as well keeps the same ridge from being added again when the
            // loop reaches it.
            v->m_Next->m_Done = true;
            AddArc(v->m_Base, v->m_Next->m_Base);
            continue;
        }
        Edge* in = v->m_InEdge;
        Edge* out = v->m_OutEdge;
        // Both tests are needed: parallel edges on separate lines pass the first but not the
        // second.
        if (!(Vectormath::Aos::dot(in->m_Direction, out->m_Direction) > 1.0f - tolerance &&
              HGDistanceToLine(out->m_Start->m_Position, in->m_Start->m_Position, in->m_End->m_Position) <
                  tolerance))
            continue;
        // The joined edge spans both originals, with the outer bisector of each, so the side tests
        // cover the whole length. It serves the wavefront alone; the originals stay in the graph
        // for tracing.
        Edge* joined = new Edge;
        joined->m_Start = in->m_Start;
        joined->m_End = out->m_End;
        joined->m_Direction = in->m_Direction;
        joined->m_PlaneNormal = in->m_PlaneNormal;
        joined->m_Valid = in->m_Valid;
        joined->m_StartBisector = in->m_StartBisector;
        joined->m_EndBisector = out->m_EndBisector;
        m_MergedEdges.push_back(joined);
        v->m_Done = true;
        v->m_Prev->m_Next = v->m_Next;
        v->m_Next->m_Prev = v->m_Prev;
        v->m_Prev->m_OutEdge = joined;
        v->m_Next->m_InEdge = joined;
    }
}

// Walks the graph from an outline edge, taking the sharpest left turn at each node, until it comes
// back to that edge. This keeps the face on the left. Result 1 is a closed face, 2 a failed trace
// and 0 no start.
int Skeleton2::FindSurfaceBounds(Edge* first, Poly2& surface)
{
    if (!first->m_Boundary)
        return 0;
    Edge* current = first;
    Vertex* near = first->m_Start;
    for (;;) {
        // Arcs are stored in either direction, so the far end is whichever one the walk did not
        // come from.
        Vertex* pivot = current->m_Start == near ? current->m_End : current->m_Start;
        const Vector3 travel = pivot->m_Position - near->m_Position;
        const Vector3 u = SkeletonUnit(Vector3(travel.getX(), travel.getY(), 0.0f));
        Edge* chosen = nullptr;
        float chosenAngle = 0.0f;
        float chosenLengthSqr = 0.0f;
        for (Edge* candidate : pivot->m_AttachedEdges) {
            if (candidate == current || !candidate->m_Valid)
                continue;
            const Vertex* other = candidate->m_Start == pivot ? candidate->m_End : candidate->m_Start;
            const Vector3 leaving = other->m_Position - pivot->m_Position;
            const Vector3 w = SkeletonUnit(Vector3(leaving.getX(), leaving.getY(), 0.0f));
            // Rounding can push the product just past 1, where `acos` has no result.
            const float k = std::max(-1.0f, std::min(1.0f, Vectormath::Aos::dot(w, -u)));
            float angle = std::acos(k);
            // Travelling along (1, 0), a left turn to (0, 1) scores 3 pi / 2, straight on pi and a
            // right turn pi / 2, so the largest angle is the leftmost way.
            if (SkeletonPlanCross(u, w) > 0.0f)
                angle = kTwoPi - angle;
            const float lengthSqr = Vectormath::Aos::lengthSqr(leaving);
            // A clearly larger angle wins outright; one larger by no more than the tolerance, or
            // equal, wins only if its edge is longer.
            if (chosen == nullptr || angle > chosenAngle + kTurnTolerance ||
                (angle >= chosenAngle && lengthSqr > chosenLengthSqr)) {
                chosen = candidate;
                chosenAngle = angle;
                chosenLengthSqr = lengthSqr;
            }
        }
        if (chosen == nullptr)
            return 2;
        // Height is dropped here, so the surface is the face's outline on the plan.
        surface.push_back(Vector3(near->m_Position.getX(), near->m_Position.getY(), 0.0f));
        near = pivot;
        current = chosen;
        // Outline edges joined across a straight corner share a face; clearing the flag keeps the
        // second one from tracing it again.
        chosen->m_Boundary = false;
        // Ends a walk that circles without meeting its first edge, which would otherwise never
        // stop.
        if (surface.size() > kMaxSurfaceCorners)
            return 2;
        if (chosen == first)
            return 1;
    }
}

} // namespace qf::app
