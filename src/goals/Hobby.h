// A view over one object of a Zeb's "hobbies": which hobby and how far the
// Zeb has come in it.
#pragma once

#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Hobby {
public:
    explicit Hobby(const serialization::Object& object) : m_Object(object) {}

    // Starts the hobby: "hobbyid", level 0 and progress 0.
    void Setup(const Symbol& hobbyId);
    // Whether the object exists in the database.
    bool IsValid() const { return m_Object.IsValid(); }
    // "hobbyid"; empty when absent.
    Symbol GetID() const;
    // "level"; -1 when absent.
    int GetCurrentLevel() const;
    // ---- queue: "progress" towards the next level; 0 when absent ----
    float GetProgress() const;

    // ---- money, experience and rewards: a step of training ----
    // Where a step of training leaves a hobby: its id, level and progress,
    // and whether the step gained a level.
    struct NextState {
        Symbol m_Hobby;
        int m_Level = 0;
        float m_Progress = 0.0f;
        bool m_LevelledUp = false;
    };
    // Writes the state's level and progress when it is this entry's hobby;
    // a state of another hobby changes nothing.
    void ApplyState(const NextState& state);
    // ---- end money, experience and rewards ----

private:
    serialization::Object m_Object;
};

} // namespace qf::app
