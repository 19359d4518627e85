// Test support for the model layer: small scene trees built in code (groups,
// meshes with positions and blended appearances), an object cache that hands
// out trees by path and records what was asked, and an application that
// registers it.
#pragma once

#include "world/model/Model.h"
#include "world/model/VisualDumpTreeInterface.h"

#include "game/IGameApplication.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/m3g/ObjectCache.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

inline ::m3g::Group* AddGroup(::m3g::Group* parent, const char* name)
{
    auto* group = new ::m3g::Group();
    if (name)
        group->SetName(name);
    if (parent)
        parent->AddChild(group);
    return group;
}

// An appearance with a compositing mode of that blending (none for 0).
inline ::m3g::Appearance* MakeAppearance(int blending = 0, int userID = 0)
{
    auto* appearance = new ::m3g::Appearance();
    if (blending != 0) {
        auto* mode = new ::m3g::CompositingMode();
        mode->SetBlending(blending);
        appearance->SetCompositingMode(mode);
    }
    appearance->SetUserID(userID);
    return appearance;
}

// A mesh over the points (x, y, z each) with one submesh per appearance.
inline ::m3g::Mesh* AddMesh(::m3g::Group* parent, const char* name, const std::vector<float>& points,
                            const std::vector<::m3g::Appearance*>& appearances, uint32_t defaultColour = 0xFFFFFFFFu)
{
    auto* buffer = new ::m3g::VertexBuffer();
    if (!points.empty()) {
        auto* positions = new ::m3g::VertexArray(int(points.size() / 3), 3, ::m3g::VertexArray::FLOAT);
        positions->Set(0, int(points.size() / 3), points.data());
        const float bias[3] = {0.0f, 0.0f, 0.0f};
        buffer->SetPositions(positions, 1.0f, bias);
    }
    buffer->SetDefaultColor(defaultColour);
    auto* mesh = new ::m3g::Mesh();
    mesh->SetVertexBuffer(buffer);
    for (::m3g::Appearance* appearance : appearances)
        mesh->AddSubmesh(midp::ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(nullptr, appearance)));
    if (name)
        mesh->SetName(name);
    if (parent)
        parent->AddChild(mesh);
    return mesh;
}

inline ::m3g::Appearance* AppearanceOf(const ::m3g::Mesh* mesh, int submesh = 0)
{
    return ::m3g::m3g_cast<::m3g::Appearance>(mesh->GetSubmesh(submesh)->GetAppearance());
}

// Hands out what the test files under each path; records every path asked.
class TreeCache : public qf::m3g::ObjectCache {
public:
    std::map<std::string, std::function<qf::m3g::Object3DVector()>> m_Files;
    std::vector<std::string> m_Paths;

protected:
    qf::m3g::Object3DVector LoadFile(const CString& path) override
    {
        m_Paths.emplace_back(path.c_str());
        const auto found = m_Files.find(path.c_str());
        return found == m_Files.end() ? qf::m3g::Object3DVector() : found->second();
    }
};

// Registered for its lifetime, also when a test stops early.
class CacheApplication final : public IGameApplication {
public:
    explicit CacheApplication(qf::m3g::ObjectCache* cache) : m_Cache(cache) { RegisterApplication(this); }
    ~CacheApplication() { DeregisterApplication(this); }
    CacheApplication(const CacheApplication&) = delete;
    CacheApplication& operator=(const CacheApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return m_Factory; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return m_Cache; }

    MAZModelFactory* m_Factory = nullptr;

private:
    qf::m3g::ObjectCache* m_Cache;
};

// A person stub over a model: a root holding the joints "J_head",
// "J_right_knee" and "J_pelvis" at the points given, assembled as an object
// and then given a person's locators (its hotspots by joint name) and box.
inline void AssemblePersonStub(Model& model, const Model::Point3& head, const Model::Point3& knee,
                               const Model::Point3& pelvis)
{
    midp::ReferenceCountedPointer<::m3g::Group> person(AddGroup(nullptr, "person"));
    const std::pair<const char*, Model::Point3> joints[] = {{"J_head", head}, {"J_right_knee", knee}, {"J_pelvis", pelvis}};
    for (const auto& [name, at] : joints)
        AddGroup(person.get(), name)->SetTranslation(at.getX(), at.getY(), at.getZ());
    model.AssembleObject(person.get(), false, false);
    model.CacheZebLocators();
}

// Records what a visual tree dump draws, one text line per call.
class RecordingVisualDump final : public VisualDumpTreeInterface {
public:
    std::vector<std::string> m_Calls;
    std::vector<std::string> m_Highlighted;

    bool IsHighlight(const ::m3g::Node* node) override
    {
        for (const std::string& name : m_Highlighted) {
            if (name == node->GetName().c_str())
                return true;
        }
        return false;
    }
    void DrawTransform(const ::m3g::Transform& transform) override
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        transform.GetTranslate(&x, &y, &z);
        m_Calls.push_back("transform " + Point(x, y, z));
    }
    void DrawMarker(const float* position, const Colour& colour) override
    {
        m_Calls.push_back("marker " + Point(position[0], position[1], position[2]) + " " + Text(colour));
    }
    void DrawLine(const float* from, const float* to, const Colour& colour) override
    {
        m_Calls.push_back("line " + Point(from[0], from[1], from[2]) + " " + Point(to[0], to[1], to[2]) + " " +
                          Text(colour));
    }
    void DrawText(const char* text, const float* position) override
    {
        m_Calls.push_back(std::string("text ") + text + " " + Point(position[0], position[1], position[2]));
    }

private:
    static std::string Point(float x, float y, float z)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "(%g %g %g)", double(x), double(y), double(z));
        return text;
    }
    static std::string Text(const Colour& colour)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "rgba(%d %d %d %d)", colour.m_Red, colour.m_Green, colour.m_Blue,
                      colour.m_Alpha);
        return text;
    }
};

} // namespace qf::app::test
