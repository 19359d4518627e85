// The controller base and the table that makes controllers from their file
// objects' struct type names.
#include "worldview/ui/gamecamera/CameraController.h"

#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/FramingController.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/OrthographicController.h"
#include "worldview/ui/gamecamera/PerspectiveController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "qf/serialization/Struct.h"

#include <cmath>
#include <cstring>

namespace qf::app::gamecamera {

namespace {

// Turns a serialized object into a live camera controller. CreateSerialized looks up the object's
// struct type name in a fixed table, calls that row's factory and then runs the virtual Load, so a
// derived class reads its own values before the caller gets the pointer. The base part keeps the
// object and its name, and offers number readers that keep infinities and NaN out of the camera
// state.
template <class T>
std::shared_ptr<CameraController> MakeCameraController()
{
    return std::make_shared<T>();
}

struct CameraControllerKind {
    const char* m_Name;
    std::shared_ptr<CameraController> (*m_Make)();
};

// The match is exact and case-sensitive. A new controller class needs a row here, or
// CreateSerialized returns null for its objects.
constexpr CameraControllerKind kCameraControllerKinds[] = {
    {"PerspectiveController", &MakeCameraController<PerspectiveController>},
    {"OrthographicController", &MakeCameraController<OrthographicController>},
    {"YawController", &MakeCameraController<YawController>},
    {"PitchController", &MakeCameraController<PitchController>},
    {"OffsetController", &MakeCameraController<OffsetController>},
    {"DollyController", &MakeCameraController<DollyController>},
    {"BoomSplineController", &MakeCameraController<BoomSplineController>},
    {"FramingController", &MakeCameraController<FramingController>},
};

} // namespace

CameraController::~CameraController() = default;

void CameraController::Load(const serialization::Object& object)
{
    m_Object = object;
    m_Name = object.Get<const char*>("name", "");
}

// Drops only the object; m_Name is a string of its own, so GetName still answers afterwards.
void CameraController::Unload()
{
    m_Object = serialization::Object();
}

int CameraController::Update(CameraData&, float)
{
    return 0;
}

std::shared_ptr<CameraController> CameraController::CreateSerialized(const serialization::Object& object)
{
    if (!object.IsValid())
        return nullptr;
    const serialization::Struct type = object.GetStruct();
    const char* name = type.IsValid() ? type.GetName() : nullptr;
    // strcmp must not be given a null name.
    if (!name)
        return nullptr;
    for (const CameraControllerKind& kind : kCameraControllerKinds) {
        if (std::strcmp(kind.m_Name, name) == 0) {
            std::shared_ptr<CameraController> controller = kind.m_Make();
            controller->Load(object);
            return controller;
        }
    }
    return nullptr;
}

float CameraController::ReadFloat(const serialization::Object& object, const char* key)
{
    // A camera file may come from a download: an infinite or undefined
    // number would spread through every later frame, so it reads as 0.
    const float value = object.Get<float>(key, 0.0f);
    // Only NaN and the infinities are replaced; huge or negative finite values pass through, and a
    // caller that divides by the result must handle 0.
    return std::isfinite(value) ? value : 0.0f;
}

// Each component is filtered on its own: (NaN, 5, 2) reads as (0, 5, 2).
Vectormath::Aos::Vector3 CameraController::ReadVector(const serialization::Object& object, const char* key)
{
    const serialization::Object point = object.GetObject(key);
    return Vectormath::Aos::Vector3(ReadFloat(point, "x"), ReadFloat(point, "y"), ReadFloat(point, "z"));
}

} // namespace qf::app::gamecamera
