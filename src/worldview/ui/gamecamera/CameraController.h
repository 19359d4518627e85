// One rule of the data-driven game camera: given the frame's camera state it
// adds a rotation, a displacement or writes the projection. Each controller
// keeps the values its file object gave it and the live values that the
// scene, the world and build mode change; Reset puts the file values back.
#pragma once

#include "qf/serialization/Object.h"

#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <memory>
#include <string>

namespace qf::app::gamecamera {

struct CameraData;

class CameraController {
public:
    CameraController() = default;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // Keeps the object and its "name".
    virtual void Load(const serialization::Object& object);
    virtual void Unload();
    // Copies the file values over the live ones.
    virtual void Reset() {}
    // Applies the controller to `data` for a frame of `dt` seconds; a bit set
    // that no caller interprets.
    virtual int Update(CameraData& data, float dt);
    virtual ~CameraController();

    const std::string& GetName() const { return m_Name; }

    // The controller that the object's struct type names ("DollyController",
    // ...), loaded from the object; null for any other struct type and for
    // an object without one.
    static std::shared_ptr<CameraController> CreateSerialized(const serialization::Object& object);

protected:
    // A missing or non-finite number reads as 0, a missing point as (0, 0, 0).
    static float ReadFloat(const serialization::Object& object, const char* key);
    static Vectormath::Aos::Vector3 ReadVector(const serialization::Object& object, const char* key);

    std::string m_Name;
    serialization::Object m_Object;
};

} // namespace qf::app::gamecamera
