// The game's alarms: local notifications that the game schedules and records
// in the save. This is the value half: the description of one recorded alarm,
// which the save fills and the scheduler sorts by date.
#pragma once

#include "VNStdC/DateTime.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Alarm {
public:
    // One alarm as the save records it. Copied and assigned field by field.
    struct AlarmData {
        CString m_AlarmId;
        Symbol m_Type;
        Symbol m_SceneId;
        Symbol m_ZebId;
        String m_Message;
        VN::StdC::DateTime m_Date;
    };
};

} // namespace qf::app
