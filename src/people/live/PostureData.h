// The people's posture table: for each posture its idle animation and, for
// each posture it can change to, the candidate steps (a transition
// animation, the posture it reaches, an animation for the object used and a
// posture event). One per process, read from "/published/data/postures.sb"
// while the game loads its data.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Array;
class BoundEnumLayout;
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

class ZebObject;

class PostureData {
public:
    // The bits of the table's "PostureFlags", as the program reads them.
    enum Flags : int {
        Male = 1,
        Female = 2,
        Infant = 4,
        PostureLeft = 8,
    };

    // One step of a posture change.
    struct PostureTransition {
        Symbol m_EndPosture;
        Symbol m_Anim;
        Symbol m_AnimSynced;
        Symbol m_PostureEvent;
    };

    PostureData();
    ~PostureData();
    PostureData(const PostureData&) = delete;
    PostureData& operator=(const PostureData&) = delete;

    static PostureData* GetInstance();

    // Loads the table at the path in place of the one held. A file that is
    // missing or does not read leaves no table (every posture change then
    // takes its target at once) and writes one line on the error channel,
    // once per path and run.
    void AddDatabase(const char* path);
    // Forgets the table.
    void Reset();
    // The path last added (empty when none was).
    const CString& GetPath() const { return m_Path; }
    bool HasDatabase() const { return m_Database != nullptr; }

    // The posture's "idle" (ANIM_IDLE without one); hugging and kissing give
    // their loops, female when the variation flags have Female.
    Symbol GetIdleAnimForPosture(const Symbol& posture, int variationFlags) const;
    // The first step from the current posture towards the target whose
    // conditions hold for the person (who is male or not) and the partner;
    // false when the table has none.
    bool ChangePosture(PostureTransition& out, const Symbol& current, const Symbol& target, const ZebObject* person,
                       bool male, const ZebObject* partner) const;
    // Whether a step's conditions hold: its "flags" on the person, its
    // "flags_sync" on the partner, and its animation on the person's model.
    static bool CheckAnimationTransition(const serialization::BoundEnumLayout& layout,
                                         const serialization::Object& step, const ZebObject* person, bool male,
                                         const ZebObject* partner);
    // The first element of the array whose `key` holds the symbol; the
    // empty handle when none does.
    static serialization::Object GetSymbolInArrayData(const serialization::Array& array, const Symbol& symbol,
                                                      const char* key);

private:
    std::shared_ptr<serialization::Database> m_Database;
    // The table's "PostureFlags" bound to Flags.
    std::unique_ptr<serialization::BoundEnumLayout> m_FlagLayout;
    CString m_Path;
};

} // namespace qf::app
