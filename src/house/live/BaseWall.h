// What every wall of a house shares: how it currently appears as the camera
// turns and storeys change.
#pragma once

namespace qf::app {

class BaseWall {
public:
    static constexpr int kHidden = 0;
    static constexpr int kCutDown = 1;
    static constexpr int kShown = 2;

    explicit BaseWall(int appearance = kShown) : m_Appearance(appearance) {}
    virtual ~BaseWall() = default;

    // 0 hidden, 1 cut down, 2 and above shown.
    virtual int WallAppearance() const { return m_Appearance; }
    void SetWallAppearance(int appearance) { m_Appearance = appearance; }

private:
    int m_Appearance = kShown;
};

} // namespace qf::app
