// A named, ordered list of camera controllers: each frame the active profile
// runs them in order over a fresh camera state. One controller may sit in
// several profiles and then shares its state between them.
#pragma once

#include "qf/serialization/Object.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::app::gamecamera {

class CameraController;
struct CameraData;

class CameraProfile {
public:
    using ControllerMap = std::unordered_map<std::string, std::shared_ptr<CameraController>>;

    CameraProfile() = default;
    virtual ~CameraProfile();

    // Reads "name" and the controllers named by "ControllerList" from
    // `controllers`; an entry naming no controller there is skipped.
    void Load(const serialization::Object& object, const ControllerMap& controllers);

    // Runs every controller in order; the OR of their results.
    int Update(CameraData& data, float dt);

    // The first controller of class T, or null.
    template <class T>
    std::shared_ptr<T> GetController() const
    {
        for (const std::shared_ptr<CameraController>& controller : m_Controllers) {
            if (auto typed = std::dynamic_pointer_cast<T>(controller))
                return typed;
        }
        return nullptr;
    }

    const std::string& GetName() const { return m_Name; }
    const std::vector<std::shared_ptr<CameraController>>& GetControllers() const { return m_Controllers; }

private:
    std::string m_Name;
    std::vector<std::shared_ptr<CameraController>> m_Controllers;
};

} // namespace qf::app::gamecamera
