// The HUD layer as the game reaches it so far: which of its parts are hidden.
// The world view fills in the layer itself; until then hiding only records
// the flag bits it was given.
#pragma once

#include <vector>

namespace qf::app {

class HUDLayer {
public:
    // Hides the HUD parts named by the flag bits (512: the parts hidden while
    // the appearance editor is open).
    void Hide(unsigned flags);

    // The bits of every Hide so far.
    unsigned GetHiddenFlags() const { return m_HiddenFlags; }
    // The flags of each Hide, oldest first.
    const std::vector<unsigned>& GetHideCalls() const { return m_HideCalls; }

private:
    unsigned m_HiddenFlags = 0;
    std::vector<unsigned> m_HideCalls;
};

} // namespace qf::app
