// A cot: its infant icon offers a new baby for lifestyle points, or, when no
// baby can come now, says why; a bought baby is built on the cot's timer.
#pragma once

#include "world/live/MapObjectBehaviour.h"

#include <string>

namespace qf::app {

class CotBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Cot;

    explicit CotBehaviour(MapObject& cot) : MapObjectBehaviour(cot, kKind) {}

    // A baby is ready for its creation or its timer runs.
    bool IsBuildingBaby() const;
    // Why the cot cannot offer a baby now (true with the text), and whether
    // buying one with lifestyle points is offered instead.
    bool GetDisabledString(std::wstring& text, bool& offerBuy) const;
    // The icon again: none while someone uses the cot or it plays its age
    // effect; else the infant icon, disabled with a tap that explains when
    // no baby can come.
    void Setup();
    void DisplayDisabledMessage();
    // Takes the points and starts the baby's timer; too few points show the
    // not-enough box, which sets the cot up again.
    void AddBabyForLP(int price);
};

} // namespace qf::app
