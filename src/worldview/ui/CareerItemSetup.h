// What the HUD asks of the careers' widgets, whose classes live with the
// careers' screens above the world view.
//
// What the info panel's career page asks of its rows: whether a row shows a
// job or a hobby (one shared, stateless set-up of each kind for the whole
// program), and the row's fill for a Zeb. The row class itself lives with the
// careers' screens above the world view and implements ICareerItem; the page
// makes rows from layouts whose root widget class is that row.
#pragma once

namespace qf::app {

class IZebObject;

class ICareerItemSetup {
public:
    // Whether the rows set up with it show hobbies rather than careers.
    virtual bool IsHobby() const = 0;

protected:
    ~ICareerItemSetup() = default;
};

class CareerItemSetupForCareer final : public ICareerItemSetup {
public:
    bool IsHobby() const override { return false; }
    static const CareerItemSetupForCareer s_Instance;
};

class CareerItemSetupForHobby final : public ICareerItemSetup {
public:
    bool IsHobby() const override { return true; }
    static const CareerItemSetupForHobby s_Instance;
};

class ICareerItem {
public:
    // Fills the row for the Zeb (not owned; null: a row without a Zeb).
    virtual void Setup(const ICareerItemSetup& setup, IZebObject* zeb) = 0;

protected:
    ~ICareerItem() = default;
};

// What the Zeb tracker's row asks of its go-to-work button: which Zeb it
// sends to work.
class ICareerGoToWorkButton {
public:
    // The Zeb (not owned; null: no Zeb); the button refreshes at once.
    virtual void SetZeb(IZebObject* zeb) = 0;

protected:
    ~ICareerGoToWorkButton() = default;
};

} // namespace qf::app
