// What the world-anchored widgets and the icon layer ask of the game scene
// they are drawn over: the world's projection through the game camera and
// its storeys, whether the notification director shows a notification with
// given flags, and where a person's model points lie. The world view links no
// live target, so the game scene implements this and installs it while it
// runs; tests install scripted scenes. Without one installed, widgets find
// no camera and stay where they are.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <functional>

namespace m3g {
class Node;
}

namespace qf {
class RefCounted;
}

namespace qf::app {

class Action;
class MapObject;
class TownCarObject;
class ZebObject;

class IWorldspaceScene {
public:
    // The model points a widget can follow on a person.
    enum class ZebPoint {
        Pelvis,  // the model's hotspot 2, in world space
        MoodGem, // the model's locator USERID_MOOD_GEM_ANCHOR, in world space
    };

    virtual ~IWorldspaceScene();

    // Whether the world has an active camera; without one nothing is placed.
    virtual bool HasActiveCamera() const = 0;
    // Screen x and y of the world point and a depth that is negative behind
    // the camera.
    virtual Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const = 0;
    // Two points as CoordWorldToScreen maps them; a scene that reads its
    // camera once for both answers the same for less.
    virtual void CoordWorldToScreenPair(const Vectormath::Aos::Point3& first, const Vectormath::Aos::Point3& second,
                                        Vectormath::Aos::Point3& firstOut, Vectormath::Aos::Point3& secondOut) const
    {
        firstOut = CoordWorldToScreen(first);
        secondOut = CoordWorldToScreen(second);
    }
    // The storey the world shows, and the top storey of the lot.
    virtual int32_t GetCurrentFloor() const = 0;
    virtual int32_t GetTopFloor() const = 0;
    // The game camera's position (the translation of its transform).
    virtual Vectormath::Aos::Point3 GetCameraPosition() const { return Vectormath::Aos::Point3(0.0f); }
    // Whether the scene shows the town map.
    virtual bool IsMapMode() const { return false; }
    // A number that stays the same only while HasActiveCamera,
    // CoordWorldToScreen, GetCurrentFloor and GetTopFloor answer as they did
    // when it was handed out, so a widget may keep a placement made under
    // it. 0 promises nothing: widgets place themselves every time. Stamps
    // come from NewViewStamp, so two scenes never share one.
    virtual uint64_t GetViewStamp() const { return 0; }
    // A stamp never handed out before in this process (never 0).
    static uint64_t NewViewStamp();

    // The notification director's displayed notification.
    virtual bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const
    {
        (void)flags;
        return false;
    }
    virtual bool IsFullScreenNotificationDisplayed() const { return false; }

    // The placed object's id (a person's id for a person); empty for one
    // the scene does not know.
    virtual Symbol GetObjectID(const MapObject* object) const
    {
        (void)object;
        return Symbol();
    }
    virtual Symbol GetZebID(const ZebObject* zeb) const
    {
        (void)zeb;
        return Symbol();
    }
    // The placed object's position; the origin for one the scene does not
    // know.
    virtual Vectormath::Aos::Point3 GetObjectPosition(const MapObject* object) const
    {
        (void)object;
        return Vectormath::Aos::Point3(0.0f);
    }
    // The person's position (as a placed object's).
    virtual Vectormath::Aos::Point3 GetZebPosition(const ZebObject* zeb) const
    {
        (void)zeb;
        return Vectormath::Aos::Point3(0.0f);
    }
    // Whether the person has a model; whether it is active in the scene (its
    // models are loaded); and the point of its model, false when the model
    // lacks it.
    virtual bool HasModel(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    virtual bool IsActiveInScene(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    virtual bool GetModelPoint(const ZebObject* zeb, ZebPoint point, Vectormath::Aos::Point3& out) const
    {
        (void)zeb;
        (void)point;
        (void)out;
        return false;
    }
    // ---- What the busy bar asks ----
    // The completed fraction of the person's current action (negative:
    // nothing to show).
    virtual float GetActionCompletion(const ZebObject* zeb) const
    {
        (void)zeb;
        return -1.0f;
    }
    // Whether the game clock waits for the server's time.
    virtual bool IsWaitingForServerTime() const { return false; }
    // Whether the person is in view, and whether the house's roof is shown.
    virtual bool IsInView(const ZebObject* zeb) const
    {
        (void)zeb;
        return true;
    }
    virtual bool IsRoofVisible() const { return false; }
    // The z axis of the game camera's transform (towards the viewer).
    virtual Vectormath::Aos::Vector3 GetCameraAxisZ() const { return Vectormath::Aos::Vector3(0.0f, 0.0f, 1.0f); }
    // Whether a room wall lies on the ray within the distance.
    virtual bool FindWall(const Vectormath::Aos::Point3& from, const Vectormath::Aos::Vector3& direction,
                          float distance) const
    {
        (void)from;
        (void)direction;
        (void)distance;
        return false;
    }
    // The storey where the ray from the point through the other, clipped to
    // the floor, lands.
    virtual int32_t ClipToFloorStorey(const Vectormath::Aos::Point3& from, const Vectormath::Aos::Point3& through) const
    {
        (void)from;
        (void)through;
        return GetCurrentFloor();
    }

    // ---- What the icon layer asks ----
    // Whether a game scene exists (the installed scene says so by default).
    virtual bool HasGameScene() const { return true; }
    // The person as a placed object (the same object, as the icon layer's
    // tables key it).
    virtual const MapObject* AsMapObject(const ZebObject* zeb) const
    {
        (void)zeb;
        return nullptr;
    }
    // Whether the person's record has the platinum mood.
    virtual bool HasPlatinumMood(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    // The icon file of the person's current hobby; empty without one.
    virtual CString GetCurrentHobbyIcon(const ZebObject* zeb) const
    {
        (void)zeb;
        return CString();
    }

    // ---- What the motive panel asks ----
    // The level of the person's need (0.5 for one it lacks) and the average
    // of its needs.
    virtual float GetMotiveLevel(const ZebObject* zeb, const Symbol& motive) const
    {
        (void)zeb;
        (void)motive;
        return 0.5f;
    }
    virtual float GetMotiveAverage(const ZebObject* zeb) const
    {
        (void)zeb;
        return 0.5f;
    }

    // ---- What the mailbox portrait asks ----
    // The house the world shows, and the first occupant of a house (empty
    // without one).
    virtual Symbol GetHouseID() const { return Symbol(); }
    virtual Symbol GetFirstOccupantOfHouse(const Symbol& house) const
    {
        (void)house;
        return Symbol();
    }
    // The centre of the object, and the top of its world bounding box.
    virtual Vectormath::Aos::Point3 GetObjectCentre(const MapObject* object) const { return GetObjectPosition(object); }
    virtual float GetObjectTop(const MapObject* object) const
    {
        return GetObjectPosition(object).getY();
    }

    // ---- What the construction icon asks ----
    struct ObjectTimer {
        bool m_Running = false; // present and not finished
        int64_t m_Start = 0;    // UTC seconds
        int64_t m_Length = 0;   // whole seconds
    };
    virtual ObjectTimer GetPersistentTimer(const MapObject* object, const Symbol& eventId) const
    {
        (void)object;
        (void)eventId;
        return ObjectTimer();
    }
    // The boolean field of the object's state record; false when the
    // record, its state object or the field is missing.
    virtual bool ReadStateFlag(const MapObject* object, const char* field) const
    {
        (void)object;
        (void)field;
        return false;
    }
    // The server-corrected UTC clock, seconds.
    virtual int64_t NowUTC() const { return 0; }

    // ---- What the mood gem asks ----
    // Hangs the node under the world's root group; false when the scene has
    // no world to take it.
    virtual bool AddWorldNode(::m3g::Node* node)
    {
        (void)node;
        return false;
    }

    // The counted object behind a placed object or person, so that the icon
    // layer and its widgets can hold them weakly (null: held plainly).
    virtual const qf::RefCounted* AsRefCounted(const MapObject* object) const
    {
        (void)object;
        return nullptr;
    }
    virtual const qf::RefCounted* AsRefCounted(const ZebObject* zeb) const
    {
        (void)zeb;
        return nullptr;
    }

    // ---- What the HUD asks ----
    // The player's Zeb; null when there is none.
    virtual const ZebObject* GetPlayerZeb() const { return nullptr; }
    // The camera director's mode; 0 unless a developer tool changes it.
    virtual int32_t GetCameraMode() const { return 0; }

    // ---- What the Zeb tracker asks ----
    // Whether the person's model is still loading.
    virtual bool IsZebLoading(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    // Whether the person looks after a child now, or must look after a baby
    // in a cot.
    virtual bool IsBabysitting(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    virtual bool NeedsToTakeCareOfBabyInCot(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    // The action the person shows as what it is doing; null for none.
    virtual const Action* GetActionForDisplay(const ZebObject* zeb) const
    {
        (void)zeb;
        return nullptr;
    }
    // Queues the person's walk off the lot towards the destination.
    virtual void QueueLeaveArea(const ZebObject* zeb, const Symbol& destination)
    {
        (void)zeb;
        (void)destination;
    }
    // Calls the person of that id over to the current lot.
    virtual void CallOver(const Symbol& id) { (void)id; }
    // How many controllable people are active in the scene.
    virtual int32_t GetActiveControllableZebCount() const { return 0; }
    // A message box with a title and a text and no extra button.
    virtual void ShowMessage(const Symbol& title, const Symbol& body)
    {
        (void)title;
        (void)body;
    }
    // The notice for a person kept at home (an offer to go to its lot).
    virtual void ShowHouseboundMessage(const Symbol& zebId) { (void)zebId; }

    // ---- What the cupcake button asks ----
    // Whether the person may have a cupcake now (enough lifestyle points,
    // mood not above the limit), and the cupcake itself: charges the points
    // and fills the needs. Nothing for a person no longer in the scene.
    virtual bool CanCupcake(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }
    virtual void Cupcake(const ZebObject* zeb) { (void)zeb; }
    // The box offering the currency store when the player cannot pay.
    virtual void ShowBuyFailBox(const CString& context, const Symbol& title, const Symbol& body, const Symbol& buySound,
                                const Symbol& cancelSound)
    {
        (void)context;
        (void)title;
        (void)body;
        (void)buySound;
        (void)cancelSound;
    }

    // ---- What the icons over people and objects ask ----
    // Whether the placed object (a person included) has a model.
    virtual bool HasObjectModel(const MapObject* object) const
    {
        (void)object;
        return false;
    }
    // The placed object as a person; null for any other object.
    virtual const ZebObject* AsZebObject(const MapObject* object) const
    {
        (void)object;
        return nullptr;
    }
    // The height of the object's world bounding box, and its centre.
    virtual float GetWorldBBHeight(const MapObject* object) const
    {
        (void)object;
        return 0.0f;
    }
    virtual Vectormath::Aos::Point3 GetMacroMapCenter(const MapObject* object) const
    {
        return GetObjectPosition(object);
    }
    // The person's bounding box measured again from its posed model.
    virtual void CalculateZebBoundingBox(const ZebObject* zeb) { (void)zeb; }
    // The point the camera follows on the object.
    virtual Vectormath::Aos::Point3 GetCameraFollowPosition(const MapObject* object) const
    {
        return GetObjectPosition(object);
    }
    // The world position of the model's interface locator; false when the
    // model has none.
    virtual bool GetUILocator(const MapObject* object, Vectormath::Aos::Point3& out) const
    {
        (void)object;
        (void)out;
        return false;
    }
    // Whether the device is a tablet (the platform's device type).
    virtual bool IsTablet() const;
    // Whether the scene is in build mode.
    virtual bool IsInBuildMode() const { return false; }
    // What taps on the icons do: the object's interaction menu for the
    // person, a tap on the object itself, the cot's new child or its two
    // dialogs, and the fashion slot machine's result.
    virtual void CreateContextMenu(const MapObject* object, const ZebObject* zeb)
    {
        (void)object;
        (void)zeb;
    }
    virtual void ProcessInputForMapObject(const MapObject* object) { (void)object; }
    virtual void CreateChildZeb(const MapObject* cot) { (void)cot; }
    virtual void AddBabyProgressDialog(const MapObject* cot) { (void)cot; }
    virtual void AddNewBabyDialog(const MapObject* cot) { (void)cot; }
    virtual void FashionDesignIconTapped(const ZebObject* zeb, int result)
    {
        (void)zeb;
        (void)result;
    }
    // The town car as a placed object, and its prize's payment at the car's
    // type and its position now (the prize does not follow the car).
    virtual const MapObject* CarAsMapObject(const TownCarObject* car) const
    {
        (void)car;
        return nullptr;
    }
    virtual std::function<void()> MakeCarPrizePayment(const TownCarObject* car) const
    {
        (void)car;
        return {};
    }
    // The stove's meal: sold, and its two fire tests.
    virtual void SellMealFromStove(const MapObject* stove) { (void)stove; }
    virtual bool StoveCanStartFire(const MapObject* stove)
    {
        (void)stove;
        return false;
    }
    virtual bool StoveWillStartFire(const MapObject* stove)
    {
        (void)stove;
        return false;
    }
    // The plant's fruit: a slot's position, the fruit's picture, the two
    // monster tests and a slot's harvest sold.
    virtual Vectormath::Aos::Point3 GetPlantPosition(const MapObject* plant, int slot) const
    {
        (void)slot;
        return GetObjectPosition(plant);
    }
    virtual CString GetFruitIconPathForSeed(const MapObject* plant) const
    {
        (void)plant;
        return CString();
    }
    virtual bool PlantCanSpawnMonster(const MapObject* plant)
    {
        (void)plant;
        return false;
    }
    virtual bool PlantWillSpawnMonster(const MapObject* plant)
    {
        (void)plant;
        return false;
    }
    virtual void PlantSellHarvest(const MapObject* plant, int slot)
    {
        (void)plant;
        (void)slot;
    }

    // The installed scene; null while no game scene runs. In line: every
    // widget asks for it several times a frame.
    static IWorldspaceScene* Get() { return s_Installed; }
    // Installs the scene (null removes it). Game thread only; the caller
    // keeps it alive while installed.
    static void Install(IWorldspaceScene* scene);

private:
    static inline IWorldspaceScene* s_Installed = nullptr;
};

} // namespace qf::app
