// A person's model and how it is seen: built in halves (the appearance
// prepared on the game thread, the model built on the loader's worker,
// finished on the game thread), the worn parts shown, the Moodgem placed over
// the player's person, whether the person shows on the storey in view, and
// where the camera follows it.
#pragma once

#include "maz/MAZDescription.h"
#include "microedition/ReferenceCountedPointer.h"
#include "vectormath/Point3.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qf::app {

class Model;
class ZebObject;

class ZebModels {
public:
    // The person is reached through its public members only.
    explicit ZebModels(ZebObject& person) : m_Person(person) {}
    ZebModels(const ZebModels&) = delete;
    ZebModels& operator=(const ZebModels&) = delete;

    // Loading in halves.
    void PrepareBackgroundLoadParams();
    // On the loader's worker: touches nothing but the prepared parameters
    // and the model it builds into them.
    void LoadZebModelsBackgroundThread();
    void FinishThreadedLoad();
    void LoadZebModelsGameThread();
    void LoadZebModelsInCallingThread();
    bool IsModelLoadStarted() const { return m_ModelLoadStarted.load(); }
    bool IsModelLoaded() const { return m_ModelLoaded.load(); }

    // Model upkeep.
    void UpdateModel();
    void ForceUpdateModel();
    void DestroyModels();
    // Of the submeshes that the base model's part records name, shows those
    // of the worn parts and hides the other variants.
    static void ShowWornParts(Model& model, const MAZDescription& description);

    // The view: shown on the storey in view, and the camera's target.
    void UpdateInView();
    Vectormath::Aos::Point3 GetCameraFollowPosition() const;

private:
    // The appearance a background load builds from, prepared on the game
    // thread, and the model the worker builds from it: the worker's alone
    // until FinishThreadedLoad makes it the person's.
    struct BackgroundLoadParams {
        MAZDescription m_Description;
        int m_AppearanceState = 0;
        midp::ReferenceCountedPointer<Model> m_Model;
    };

    // The current action uses stairs whose footprint spans the storey.
    bool OnStairsSpanning(int32_t storey) const;

    ZebObject& m_Person;
    // Written by the loader's worker, read by the game thread.
    std::atomic<bool> m_ModelLoadStarted{false};
    std::atomic<bool> m_ModelLoaded{false};
    std::unique_ptr<BackgroundLoadParams> m_BackgroundLoadParams;
};

} // namespace qf::app
