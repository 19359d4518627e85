// What the world-anchored widgets, the icon layer and the mood gem ask of the
// game scene, answered from the scene's real world, people, placed objects,
// game camera, house and notification director. The scene installs it while
// a visit runs (from its start to its end).
#pragma once

#include "worldview/ui/IWorldspaceScene.h"

#include <memory>

namespace qf::app {

// Lets interface code question and steer a running game scene through IWorldspaceScene. An object
// is tied to one SceneGame for its whole life, and callers pass in the object or person they mean
// on each call, so nothing about the subject is remembered here. The const methods are the
// questions, while the requests, such as queueing a walk out of the area or opening a context
// menu, are non-const. The only state besides the scene is a ViewStamp, held by pointer so that
// its layout stays out of the header.
class SceneGame;

class SceneWorldspace final : public IWorldspaceScene {
public:
    // Keeps a reference, not a copy or a share of ownership, so the scene must outlive this
    // object.
    explicit SceneWorldspace(SceneGame& scene);
    // Has to be defined where ViewStamp is complete, because destroying the unique_ptr deletes it.
    // A destructor defaulted here would not compile in files that see only the declaration.
    ~SceneWorldspace() override;

    bool HasActiveCamera() const override;
    Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const override;
    void CoordWorldToScreenPair(const Vectormath::Aos::Point3& first, const Vectormath::Aos::Point3& second,
                                Vectormath::Aos::Point3& firstOut, Vectormath::Aos::Point3& secondOut) const override;
    int32_t GetCurrentFloor() const override;
    int32_t GetTopFloor() const override;
    // Read from the world's screen mapping, its storeys and its camera each
    // time, so that no writer has to report a change.
    uint64_t GetViewStamp() const override;
    Vectormath::Aos::Point3 GetCameraPosition() const override;
    bool IsMapMode() const override;
    bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const override;
    bool IsFullScreenNotificationDisplayed() const override;

    Symbol GetObjectID(const MapObject* object) const override;
    Symbol GetZebID(const ZebObject* zeb) const override;
    Vectormath::Aos::Point3 GetObjectPosition(const MapObject* object) const override;
    Vectormath::Aos::Point3 GetZebPosition(const ZebObject* zeb) const override;
    bool HasModel(const ZebObject* zeb) const override;
    bool IsActiveInScene(const ZebObject* zeb) const override;
    // Gives two results, the bool and the point in `out`. Test the bool first and do not count on
    // `out` after false.
    bool GetModelPoint(const ZebObject* zeb, ZebPoint point, Vectormath::Aos::Point3& out) const override;

    float GetActionCompletion(const ZebObject* zeb) const override;
    bool IsWaitingForServerTime() const override;
    bool IsInView(const ZebObject* zeb) const override;
    bool IsRoofVisible() const override;
    Vectormath::Aos::Vector3 GetCameraAxisZ() const override;
    bool FindWall(const Vectormath::Aos::Point3& from, const Vectormath::Aos::Vector3& direction,
                  float distance) const override;
    int32_t ClipToFloorStorey(const Vectormath::Aos::Point3& from,
                              const Vectormath::Aos::Point3& through) const override;

    // Constant, because an object of this class cannot be built without a scene.
    bool HasGameScene() const override { return true; }
    // Code that has only forward declarations of the two classes cannot convert between their
    // pointers itself. AsZebObject goes the other way.
    const MapObject* AsMapObject(const ZebObject* zeb) const override;
    bool HasPlatinumMood(const ZebObject* zeb) const override;
    CString GetCurrentHobbyIcon(const ZebObject* zeb) const override;

    float GetMotiveLevel(const ZebObject* zeb, const Symbol& motive) const override;
    float GetMotiveAverage(const ZebObject* zeb) const override;
    bool IsZebLoading(const ZebObject* zeb) const override;
    bool IsBabysitting(const ZebObject* zeb) const override;
    const Action* GetActionForDisplay(const ZebObject* zeb) const override;
    bool NeedsToTakeCareOfBabyInCot(const ZebObject* zeb) const override;
    void QueueLeaveArea(const ZebObject* zeb, const Symbol& destination) override;
    void CallOver(const Symbol& id) override;
    int32_t GetActiveControllableZebCount() const override;
    void ShowMessage(const Symbol& title, const Symbol& body) override;
    void ShowHouseboundMessage(const Symbol& zebId) override;
    bool CanCupcake(const ZebObject* zeb) const override;
    void Cupcake(const ZebObject* zeb) override;
    void ShowBuyFailBox(const CString& context, const Symbol& title, const Symbol& body, const Symbol& buySound,
                        const Symbol& cancelSound) override;

    Symbol GetHouseID() const override;
    Symbol GetFirstOccupantOfHouse(const Symbol& house) const override;
    Vectormath::Aos::Point3 GetObjectCentre(const MapObject* object) const override;
    float GetObjectTop(const MapObject* object) const override;

    ObjectTimer GetPersistentTimer(const MapObject* object, const Symbol& eventId) const override;
    // The field is chosen by a string at run time, so the compiler cannot catch a misspelt name.
    bool ReadStateFlag(const MapObject* object, const char* field) const override;
    int64_t NowUTC() const override;
    const ZebObject* GetPlayerZeb() const override;
    int32_t GetCameraMode() const override;

    bool HasObjectModel(const MapObject* object) const override;
    const ZebObject* AsZebObject(const MapObject* object) const override;
    float GetWorldBBHeight(const MapObject* object) const override;
    Vectormath::Aos::Point3 GetMacroMapCenter(const MapObject* object) const override;
    // Returns nothing and is not const, so a caller gets no box back from the call itself.
    void CalculateZebBoundingBox(const ZebObject* zeb) override;
    Vectormath::Aos::Point3 GetCameraFollowPosition(const MapObject* object) const override;
    bool GetUILocator(const MapObject* object, Vectormath::Aos::Point3& out) const override;
    bool IsInBuildMode() const override;
    void CreateContextMenu(const MapObject* object, const ZebObject* zeb) override;
    void ProcessInputForMapObject(const MapObject* object) override;
    void CreateChildZeb(const MapObject* cot) override;
    void AddBabyProgressDialog(const MapObject* cot) override;
    void AddNewBabyDialog(const MapObject* cot) override;
    void FashionDesignIconTapped(const ZebObject* zeb, int result) override;
    const MapObject* CarAsMapObject(const TownCarObject* car) const override;
    // The callable takes no arguments, so whatever it needs is bound when it is made. A caller may
    // run it long after this call returns, so check that what it uses still exists then.
    std::function<void()> MakeCarPrizePayment(const TownCarObject* car) const override;
    void SellMealFromStove(const MapObject* stove) override;
    // Not const, although it reads as a question, so it cannot be called through a const interface
    // pointer.
    bool StoveCanStartFire(const MapObject* stove) override;
    bool StoveWillStartFire(const MapObject* stove) override;
    Vectormath::Aos::Point3 GetPlantPosition(const MapObject* plant, int slot) const override;
    CString GetFruitIconPathForSeed(const MapObject* plant) const override;
    bool PlantCanSpawnMonster(const MapObject* plant) override;
    bool PlantWillSpawnMonster(const MapObject* plant) override;
    void PlantSellHarvest(const MapObject* plant, int slot) override;
    bool AddWorldNode(::m3g::Node* node) override;

    // The overload is picked by the pointer's static type, so a bare nullptr is ambiguous and
    // needs a typed pointer.
    const qf::RefCounted* AsRefCounted(const MapObject* object) const override;
    const qf::RefCounted* AsRefCounted(const ZebObject* zeb) const override;

private:
    struct ViewStamp;

    SceneGame& m_Scene;
    // A unique_ptr does not pass its constness on, so const methods can still update the ViewStamp
    // behind it.
    std::unique_ptr<ViewStamp> m_ViewStamp;
};

} // namespace qf::app
