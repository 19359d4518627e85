// The HUD's tutorial guide, one for the application, which creates it at
// start-up. For now it is only made and reachable; the tutorial's steps come
// with the HUD.
#pragma once

namespace qf::app {

class HUDTutorial {
public:
    // Becomes the instance while it lives.
    HUDTutorial();
    ~HUDTutorial();
    HUDTutorial(const HUDTutorial&) = delete;
    HUDTutorial& operator=(const HUDTutorial&) = delete;

    // The application's tutorial; null before it is made.
    static HUDTutorial* GetInstance() { return s_Instance; }

private:
    static HUDTutorial* s_Instance;
};

} // namespace qf::app
