// What the HUD asks of the careers' widgets, whose classes live with the
// careers' screens above the world view.
//
// What the info panel's career page asks of its rows: whether a row shows a
// job or a hobby (one shared, stateless set-up of each kind for the whole
// program) and what the row reads of the Zeb through it, and the row's fill
// for a Zeb. The row class itself lives with the careers' screens above the
// world view and implements ICareerItem; the page makes rows from layouts
// whose root widget class is that row.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Career;
class IZebObject;

class ICareerItemSetup {
public:
    // The career (or the hobby's career definition) the row shows; null
    // without one, and for a null Zeb.
    virtual const Career* GetCareerObject(const IZebObject* zeb) const = 0;
    // The level of the career or hobby.
    virtual int GetCareerLevel(const IZebObject* zeb) const = 0;
    // Whether the rows set up with it show hobbies rather than careers.
    virtual bool IsHobby() const = 0;
    // At the top level.
    virtual bool IsMaxed(const IZebObject* zeb) const = 0;
    // Towards the next level, 0 to 1, with a preview of the running study.
    virtual float GetProgress(const IZebObject* zeb) const = 0;
    // The chosen shift; -1 for none.
    virtual int GetOptionalStartTimeIndex(const IZebObject* zeb) const = 0;
    // The localized description of the career or hobby.
    virtual String GetDescription(const IZebObject* zeb) const = 0;
    // An icon in place of the career's; empty for none.
    virtual CString GetIconOverride(const IZebObject* zeb) const = 0;
    // The text of a row without a career (or hobby).
    virtual Symbol GetUnemployedTextId(const IZebObject* zeb) const = 0;
    // The collection whose timed live event the row's special button shows;
    // empty for none.
    virtual Symbol GetTimedEventCondition(const IZebObject* zeb) const
    {
        (void)zeb;
        return Symbol();
    }

protected:
    ~ICareerItemSetup() = default;
};

class CareerItemSetupForCareer final : public ICareerItemSetup {
public:
    const Career* GetCareerObject(const IZebObject* zeb) const override;
    int GetCareerLevel(const IZebObject* zeb) const override;
    bool IsHobby() const override { return false; }
    bool IsMaxed(const IZebObject* zeb) const override;
    float GetProgress(const IZebObject* zeb) const override;
    int GetOptionalStartTimeIndex(const IZebObject* zeb) const override;
    String GetDescription(const IZebObject* zeb) const override;
    CString GetIconOverride(const IZebObject* zeb) const override;
    Symbol GetUnemployedTextId(const IZebObject* zeb) const override;
    static const CareerItemSetupForCareer s_Instance;
};

class CareerItemSetupForHobby final : public ICareerItemSetup {
public:
    const Career* GetCareerObject(const IZebObject* zeb) const override;
    int GetCareerLevel(const IZebObject* zeb) const override;
    bool IsHobby() const override { return true; }
    bool IsMaxed(const IZebObject* zeb) const override;
    float GetProgress(const IZebObject* zeb) const override;
    int GetOptionalStartTimeIndex(const IZebObject* zeb) const override;
    String GetDescription(const IZebObject* zeb) const override;
    CString GetIconOverride(const IZebObject* zeb) const override;
    Symbol GetUnemployedTextId(const IZebObject* zeb) const override;
    Symbol GetTimedEventCondition(const IZebObject* zeb) const override;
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
