// The scene's part in the people's careers: whether a person may leave for
// work now, sending it, the building where a career is worked, quitting, and
// the end-of-work-day box. Refusals are told to the player by message boxes,
// except for people without a career.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::app {

class Career;
class MapObject;
class SceneGame;
class ZebObject;

class SceneWork {
public:
    // The house that holds a placed object; empty for none.
    using HouseForObject = std::function<Symbol(MapObject*)>;

    SceneWork(SceneGame& scene, HouseForObject houseForObject);

    // True when the person may go to work now; otherwise the box that says
    // why has been shown (none for a busy or housebound person without a
    // career). A person already at work passes after its progress panel.
    bool CheckGoToWorkConditions(ZebObject* zeb);
    // A person in the lot walks off by an exit of the house shown; one
    // elsewhere is at work at once. A career's shift gets its finished-work
    // alarm.
    void GotoWork(ZebObject* zeb);
    // A random placed object of the career's workplace type; for a teacher
    // without one, a house other than the player's home, one with children
    // when there is such a house. Null when none is found.
    MapObject* FindCareerRabbitHole(const Career* career);
    // The quit-job confirmation; refused while the person is on its way to
    // work, nothing without a career.
    void ShowQuitJob(ZebObject* zeb);
    // The confirmation's yes: the job ends unless the person is on its way
    // to work.
    void QuitJobYes(ZebObject* zeb);
    // The text with the person's name for {0} and its career's workplace for
    // {1}; empty without a career.
    String CreateQuitMessage(const ZebObject* zeb, const Symbol& textId) const;
    // The end-of-work-day box on the game layer, whose yes hands the person
    // control; nothing without a career.
    void PostPayMessageBox(ZebObject* zeb, int pay, int xp);

private:
    SceneGame& m_Scene;
    HouseForObject m_HouseForObject;
};

} // namespace qf::app
