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

} // namespace qf::app
