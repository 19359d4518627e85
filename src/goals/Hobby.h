// A view over one object of a Zeb's "hobbies": which hobby, how far the Zeb
// has come in it, and the rule by which training turns into levels. Copies
// share the saved object; writes go straight into the save.
//
// The operations that read the hobby's definition (the progress step, the
// icon, the description, whether it is maxed) are compiled with the game
// definitions, whose career factory they ask (HobbyDefinition.cpp there).
#pragma once

#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Career;

class Hobby {
public:
    explicit Hobby(const serialization::Object& object) : m_Object(object) {}

    // Starts the hobby: "hobbyid", level 0 and progress 0.
    void Setup(const Symbol& hobbyId);
    // Back to level 0, progress 0, keeping the id.
    void Reset();
    // Writes "level" as given.
    void SetLevel(int level);
    // Whether the object exists in the database.
    bool IsValid() const { return m_Object.IsValid(); }
    // "hobbyid"; empty when absent.
    Symbol GetID() const;
    // "level"; -1 when absent.
    int GetCurrentLevel() const;
    // "progress" towards the next level; 0 when absent.
    float GetProgress() const;

    // Where a step of training leaves a hobby: its id, level and progress,
    // and whether the step gained a level.
    struct NextState {
        Symbol m_Hobby;
        int m_Level = 0;
        float m_Progress = 0.0f;
        bool m_LevelledUp = false;
    };
    // One step of training in `hobbyId` from this entry (from level 0,
    // progress 0 when the entry is another hobby's or empty): progress grows
    // by amount x factor x the level's skill rate below the top level, and a
    // full bar gains exactly one level, dropping the excess. Writes nothing.
    NextState GetNextState(const Symbol& hobbyId, float amount, float factor) const;
    // Writes the state's level and progress when it is this entry's hobby;
    // a state of another hobby changes nothing.
    void ApplyState(const NextState& state);

    // The definition of this entry's hobby, in `career`; false (and null)
    // when the career factory has none.
    bool GetCareer(const Career*& career) const;
    // The definition's icon; empty without a definition.
    CString GetIconFilename() const;
    // The localised description; the text of the empty id without a
    // definition.
    String GetDescription() const;
    // The level is the definition's last (or beyond); false without one.
    bool IsMaxed() const;

private:
    serialization::Object m_Object;
};

} // namespace qf::app
