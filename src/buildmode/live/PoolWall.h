// One rim stretch of a pool, as a pool resize drags it: the pool and the
// stretch's index in its edge list, and the poolside objects that stand
// along it and must travel with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class MapObject;
class Pool;

struct PoolWall {
    std::shared_ptr<Pool> m_Pool;
    int32_t m_EdgeIndex = 0;

    // A pool wall names a stretch exactly when it has a pool.
    explicit operator bool() const { return m_Pool != nullptr; }

    // Empties `out`, then appends every placed object of the registered
    // scene, in the scene's order, that is poolside and stands along the
    // stretch. Nothing for a wall without a pool or an index outside the
    // pool's edges.
    void CollectObjects(std::vector<MapObject*>& out) const;
};

} // namespace qf::app
