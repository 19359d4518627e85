// A person's sea sickness: the nauseous state the rocking lot starts, the
// vomit that follows it with its puddle, and what the state restores when
// it ends (the animation, the person state and the facing it interrupted).
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class ZebObject;

class ZebSeaSickness {
public:
    // The person is reached through its public members only.
    explicit ZebSeaSickness(ZebObject& person);

    // Accepts only standing, idle adults and tweens outside pools.
    bool Start();
    void StartVomit();
    // The handler of the sea-sick person state.
    void Update(int frameMS);

private:
    // What sea sickness restores when it ends.
    struct Restore {
        Symbol m_Anim;
        uint32_t m_AnimFlags = 0;
        Symbol m_State;
        float m_Facing = 0.0f;
        // Cleared when vomiting starts, set once the puddle is placed.
        bool m_Vomited = false;
    };

    ZebObject& m_Person;
    Restore m_Restore;
};

} // namespace qf::app
