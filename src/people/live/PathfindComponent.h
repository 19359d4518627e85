// A person's path following over the world grid. The movement work builds
// planning, stepping, intention marks and reservations; until then a person
// keeps no path and cancelling has nothing to drop.
#pragma once

namespace qf::app {

class ZebObject;
class ZebWorld;

class PathfindComponent {
public:
    PathfindComponent(ZebWorld* world, ZebObject* person) : m_World(world), m_Person(person) {}
    PathfindComponent(const PathfindComponent&) = delete;
    PathfindComponent& operator=(const PathfindComponent&) = delete;

    ZebWorld* GetWorld() const { return m_World; }
    ZebObject* GetPerson() const { return m_Person; }
    // Drops the planned path and its marks.
    void Cancel() {}

private:
    ZebWorld* m_World;
    ZebObject* m_Person;
};

} // namespace qf::app
