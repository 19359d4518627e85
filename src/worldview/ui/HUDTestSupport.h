// For the HUD widgets' tests: a widget that records the last clip it was
// asked to play, and tells which clip a button state plays.
#pragma once

#include "qf/scene2dnew/Node.h"

#include <string>

namespace qf::app {

template <class Base>
class ClipRecorder final : public Base {
public:
    using Base::Base;
    bool SetAnimation(qf::Symbol name, float time, bool reversed, float speed) override
    {
        m_Clip = name.c_str();
        return Base::SetAnimation(name, time, reversed, speed);
    }
    // The clip the button plays in that state (buttons only).
    std::string ClipOf(int state)
    {
        m_Clip.clear();
        this->UpdateAnimation(state);
        return m_Clip;
    }
    std::string m_Clip;
};

} // namespace qf::app
