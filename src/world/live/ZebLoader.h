// The person-model loader: builds a person's model and places the person in
// the lot, at once or on its next update, and keeps the scene's count of
// loads in progress. On the town map it places nobody.
#pragma once

#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <functional>
#include <vector>

namespace qf::app {

class MapObject;

class ZebLoader {
public:
    using Completion = std::function<void()>;

    static ZebLoader* GetInstance();

    // Loads the person and places it at the point with the facing. A
    // background load waits for the next Update; nothing happens on the
    // town map or for an id the scene does not hold.
    void LoadZeb(const Symbol& id, const Vectormath::Aos::Point3& point, int facing, Completion completion,
                 bool background);
    // The same, placing the person at the object's first walkable interest
    // point, else at the object's own position.
    void LoadZebOnObjectInterestPoint(const Symbol& id, MapObject* object, Completion completion, bool background);
    // Builds the person's model without placing it (a background build waits
    // for the next Update).
    void PreloadZebModel(const Symbol& id, bool background);
    // Runs the background loads queued before this call.
    void Update();

    int GetPendingCount() const { return static_cast<int>(m_Pending.size()); }
    // Forgets the queued loads, lowering the scene's count for each.
    void Reset();

private:
    struct Load {
        Symbol m_ID;
        Vectormath::Aos::Point3 m_Point;
        int m_Facing = 0;
        qf::Ref<MapObject> m_Support;
        bool m_OnInterestPoint = false;
        bool m_Place = true;
        Completion m_Completion;
    };

    void Start(Load load, bool background);
    static void Finish(const Load& load);

    std::vector<Load> m_Pending;
};

} // namespace qf::app
