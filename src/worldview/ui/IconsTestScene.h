// The icons over people and objects under test: a scripted scene whose
// placed objects carry the figures the icons ask for (model, bounding box,
// centres, locator, cot state, plant slots) and which records what the icons'
// taps ask of the scene, over the published icon layouts.
#pragma once

#include "IconLayerTestSupport.h"

#include "worldview/ui/ClickableWorldspaceWidget.h"

#include "qf/PointerEvent.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "toolkit/LayoutLayerRoot.h"

#include <string>
#include <vector>

namespace qf::app {

// Holds the figures one placed object answers with, as plain public fields a test can change
// between frames. IconsTestScene gets back from an engine pointer to this type and reads the
// fields on every query, so a changed field shows in the next answer.
class IconTestObject : public WorldspaceTestObject {
public:
    // The gem and pelvis points are worked out once from the starting position: an object at (100,
    // 0, 10) gets its gem at (100, 30, 10) and its pelvis at (100, 10, 10). Moving the object
    // later doesn't move them. Only a person starts with a mood gem.
    IconTestObject(const char* id, const Vectormath::Aos::Point3& position, bool person = false)
        : WorldspaceTestObject(position), m_IsZeb(person)
    {
        m_ID = Symbol(id);
        m_HasModel = true;
        m_HasMoodGem = person;
        m_MoodGem = position + Vectormath::Aos::Vector3(0.0f, 30.0f, 0.0f);
        m_Pelvis = position + Vectormath::Aos::Vector3(0.0f, 10.0f, 0.0f);
    }

    bool m_IsZeb = false;
    float m_BBHeight = 40.0f;
    bool m_HasLocator = false;
    Vectormath::Aos::Point3 m_Locator{0.0f, 0.0f, 0.0f};
    bool m_ReadyForChild = false;
    bool m_InfantTimer = false;
    bool m_CanSpawn = false;
};

class IconsTestScene : public WorldspaceTestScene {
public:
    // The cast is unchecked, so each object handed to this scene must be an IconTestObject, not a
    // plain WorldspaceTestObject. Taking a void pointer lets map objects, zebs and cars share the
    // one lookup.
    static const IconTestObject* Icon(const void* object) { return static_cast<const IconTestObject*>(Of(object)); }
    static std::string Id(const void* object) { return object ? Icon(object)->m_ID.c_str() : "none"; }

    bool HasObjectModel(const MapObject* object) const override { return object && Icon(object)->m_HasModel; }
    // The zeb pointer is the same address under another type, which is why Id() and Icon() still
    // find the object behind it. It must never be dereferenced as a real ZebObject.
    const ZebObject* AsZebObject(const MapObject* object) const override
    {
        return (object && Icon(object)->m_IsZeb) ? reinterpret_cast<const ZebObject*>(object) : nullptr;
    }
    float GetWorldBBHeight(const MapObject* object) const override { return object ? Icon(object)->m_BBHeight : 0; }
    // Five units up here and one unit along x in GetObjectCentre: for an object at the origin the
    // two give (0, 5, 0) and (1, 0, 0), so a widget's place tells which one was used.
    Vectormath::Aos::Point3 GetMacroMapCenter(const MapObject* object) const override
    {
        return GetObjectPosition(object) + Vectormath::Aos::Vector3(0.0f, 5.0f, 0.0f);
    }
    Vectormath::Aos::Point3 GetObjectCentre(const MapObject* object) const override
    {
        return GetObjectPosition(object) + Vectormath::Aos::Vector3(1.0f, 0.0f, 0.0f);
    }
    // Only the request is recorded; m_BBHeight stays as the test set it.
    void CalculateZebBoundingBox(const ZebObject* zeb) override { m_Calls.push_back("box " + Id(zeb)); }
    bool GetUILocator(const MapObject* object, Vectormath::Aos::Point3& out) const override
    {
        if (!object || !Icon(object)->m_HasLocator)
            return false;
        // Written only on success; without a locator the caller's point keeps its old value.
        out = Icon(object)->m_Locator;
        return true;
    }
    bool IsTablet() const override { return m_Tablet; }
    bool IsInBuildMode() const override { return m_BuildMode; }
    bool ReadStateFlag(const MapObject* object, const char* field) const override
    {
        return object && std::string(field) == "infant_ready_for_maz" && Icon(object)->m_ReadyForChild;
    }
    ObjectTimer GetPersistentTimer(const MapObject* object, const Symbol& eventId) const override
    {
        ObjectTimer timer;
        timer.m_Running = object && eventId == Symbol("EVENT_INFANT_TIMER") && Icon(object)->m_InfantTimer;
        return timer;
    }

    // A null zeb is logged by Id() as "none", giving an entry such as "menu cot for none".
    void CreateContextMenu(const MapObject* object, const ZebObject* zeb) override
    {
        m_Calls.push_back("menu " + Id(object) + " for " + Id(zeb));
    }
    void ProcessInputForMapObject(const MapObject* object) override { m_Calls.push_back("tap " + Id(object)); }
    void CreateChildZeb(const MapObject* cot) override { m_Calls.push_back("child " + Id(cot)); }
    void AddBabyProgressDialog(const MapObject* cot) override { m_Calls.push_back("progress " + Id(cot)); }
    void AddNewBabyDialog(const MapObject* cot) override { m_Calls.push_back("new baby " + Id(cot)); }
    void FashionDesignIconTapped(const ZebObject* zeb, int result) override
    {
        m_Calls.push_back("fashion " + Id(zeb) + " " + std::to_string(result));
    }
    const MapObject* CarAsMapObject(const TownCarObject* car) const override
    {
        return reinterpret_cast<const MapObject*>(car);
    }
    // The entry is logged when the returned function runs, not when it is made. The car's name is
    // copied at creation, but the log is held by raw pointer, so the function must not be run
    // after this scene is gone.
    std::function<void()> MakeCarPrizePayment(const TownCarObject* car) const override
    {
        const std::string paid = "prize " + Id(car);
        std::vector<std::string>* calls = &const_cast<IconsTestScene*>(this)->m_Calls;
        return [calls, paid] { calls->push_back(paid); };
    }
    void SellMealFromStove(const MapObject* stove) override { m_Calls.push_back("meal " + Id(stove)); }
    Vectormath::Aos::Point3 GetPlantPosition(const MapObject* plant, int slot) const override
    {
        // Slots lie ten units apart along x: slot 0 is at the plant itself, slot 2 at x + 20.
        return GetObjectPosition(plant) + Vectormath::Aos::Vector3(float(slot) * 10.0f, 0.0f, 0.0f);
    }
    bool PlantCanSpawnMonster(const MapObject* plant) override { return plant && Icon(plant)->m_CanSpawn; }
    void PlantSellHarvest(const MapObject* plant, int slot) override
    {
        m_Calls.push_back("harvest " + Id(plant) + " " + std::to_string(slot));
    }

    bool m_Tablet = true;
    bool m_BuildMode = false;
    // Entries stay in call order and pile up until a test clears them.
    std::vector<std::string> m_Calls;
};

// The published layer with the scene above installed in place of the plain
// one.
class IconsTest : public PublishedIconLayerTest {
protected:
    // The layout a widget was made from.
    static std::string LayoutOf(const std::shared_ptr<WorldspaceWidget>& widget)
    {
        const auto root =
            widget ? std::dynamic_pointer_cast<scene2d_new::layouts::SubLayoutEntity>(widget->GetLayoutEntity())
                   : nullptr;
        return root ? std::string(root->m_LayoutName.c_str()) : std::string();
    }
    bool IsShown(const std::shared_ptr<WorldspaceWidget>& widget) const
    {
        // Only a direct child of the layer's root counts; a widget that has left the layer, or a
        // null one, is not shown.
        return widget && widget->GetParent() == static_cast<scene2d_new::Node*>(m_Layer->GetLayoutRoot().get());
    }
    // A finger on the widget's middle (in its own coordinates, as the
    // layer hands pointers on), pressed and lifted, after a frame has
    // placed it.
    void Tap(const std::shared_ptr<WorldspaceWidget>& widget)
    {
        Frame();
        const auto bounds = widget->GetBounds();
        const float x = float(bounds.width / 2);
        const float y = float(bounds.height / 2);
        // Press and release share one point with no frame between them, so no animation time
        // passes during the tap.
        widget->OnEvent(PointerEvent(EventPointerPress, x, y, 1));
        widget->OnEvent(PointerEvent(EventPointerRelease, x, y, 1));
    }

    IconsTestScene m_Icons;
};

} // namespace qf::app
