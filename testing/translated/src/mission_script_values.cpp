/*
 * Gives four words for each landed mission script, stored from index 0 of the mission's row in the
 * routine table; their order is the table's own, so it must not be changed.
 */
#include "aesk_testing/translated/mission_script_values.h"

#include "records/mission_core.h"

namespace translated::testing {

std::vector<GameDatum> mission_routine_values() {
    using records::MissionRoutineTable;
    std::vector<GameDatum> d;
    for (const MissionScriptRow& row : landed_mission_scripts) {
        const MissionRoutines& r = row.routines;
        add_words(d, MissionRoutineTable::at(row.mission, 0), {r.set_up, r.resume, r.end, r.frame},
                  "the mission script's set-up, resume, end and frame");
    }
    return d;
}

}  // namespace translated::testing
