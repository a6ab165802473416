/*
 * Supplies the constants that the mission scripts read: floats, a short byte list and name texts,
 * each as a row of address, value and reason. The function only gathers the rows and writes no
 * emulated memory itself. The numbers come from MissionScriptData, so a test can work out its
 * expectations from the same constants, while the names are spelled out here.
 */
#include "aesk_testing/translated/mission_script_data.h"

#include "records/mission_core.h"
#include "records/mission_scripts.h"

namespace translated::testing {

std::vector<GameDatum> mission_script_data_values() {
    using namespace translated::records;
    using D = MissionScriptData;
    // The values are tied to each other. NamedObjectData::far_distance is the answer for a missing
    // object, so the first script's watch distance and the eighth's second reach stay below it,
    // while the first reach lets a missing object count as reached. Waits and pauses differ from
    // their neighbours, which lets a test tell which one a script took. A changed constant has to
    // keep these relations.
    std::vector<GameDatum> d = {
        float_datum(MissionScriptOne::script_float, D::script_one_float, "the script's float"),
        float_datum(MissionScriptOne::watch_after, D::watch_after, "the watch begins after two seconds"),
        float_datum(MissionScriptOne::watch_distance, D::watch_distance, "below the far answer: a missing object is far"),
        float_datum(MissionScriptOne::swap_after, D::swap_after, "apart from the watch and the pause"),
        float_datum(MissionScriptOne::pause_length, D::pause_length, "above both openings of timer 7"),
        float_datum(MissionScriptOne::line_wait, D::line_wait, "a wait no other line has"),
        float_datum(MissionScriptSeven::script_float, D::script_seven_float, "the script's float"),
        float_datum(NamedObjectData::far_distance, D::far_distance, "farther than the watch distance"),
        float_datum(MissionScriptThree::script_float, D::script_three_float, "the script's float"),
        float_datum(MissionScriptThree::pause_length, D::warning_pause, "a pause shorter than either stage"),
        float_datum(MissionScriptThree::first_stage_after, D::first_stage_after, "the first stage before the second"),
        float_datum(MissionScriptThree::second_stage_after, D::second_stage_after, "apart from the first stage"),
        float_datum(MissionScriptFour::script_float, D::script_four_float, "the script's float"),
        float_datum(MissionScriptFour::chain_line_wait, D::chain_line_wait, "a wait no other line has"),
        float_datum(MissionScriptSix::sequence_wait, D::sequence_wait, "a wait no other line has"),
        float_datum(MissionScriptSix::loss_wait, D::loss_wait, "apart from the sequence's"),
        float_datum(MissionScriptEight::first_reach, D::first_reach, "the far answer: a missing object has been reached"),
        float_datum(MissionScriptEight::second_reach, D::second_reach, "below the far answer"),
        float_datum(MissionScriptEight::zone_inside, D::zone_inside, "apart from both proximities"),
        float_datum(MissionScriptEight::zone_hold, D::zone_hold, "a hold-off of whole frames at either frame time"),
        {MissionScriptThree::cleared_list, D::cleared[0], 1, "two bytes no other step of the script sets"},
        {MissionScriptThree::cleared_list + 1, D::cleared[1], 1, "the second, not next to the first"},
        {MissionScriptThree::cleared_list + 2, D::cleared[2], 1, "the list's end"}};
    // No two names in this function are alike, so a script that reads from the wrong address shows
    // up by the name it asks for.
    add_text(d, MissionScriptOne::watched_name, "tower", "a name the script reads");
    add_text(d, MissionScriptOne::final_camera, "finale", "a name the script reads");
    add_text(d, MissionScriptTwo::sequence_name, "gate", "a name the script reads");
    add_text(d, MissionScriptSeven::sequence_name, "convoy", "a name the script reads");
    add_text(d, MissionScriptThree::sequence_name, "bridge", "a name the script reads");
    // Both arrays are indexed by branch and need at least MissionScriptThree::branches names;
    // entry k of one belongs with entry k of the other.
    const char* const announcements[] = {"north", "south", "east"};
    const char* const arrivals[] = {"arrive-n", "arrive-s", "arrive-e"};
    add_text(d, MissionScriptEight::sequence_name, "anthem", "a name the script reads");
    add_text(d, MissionScriptEight::first_name, "beacon", "a name the script reads");
    add_text(d, MissionScriptEight::second_name, "relay", "a name the script reads");
    add_text(d, MissionScriptEight::loss_camera, "wreck", "a name the script reads");
    add_text(d, MissionScriptEight::zone_name, "pylon", "a name the script reads");
    add_text(d, MissionScriptSix::sequence_camera, "cove", "a name the script reads");
    add_text(d, MissionScriptSix::sequence_name, "lagoon", "a name the script reads");
    add_text(d, MissionScriptFive::branch_camera, "docks", "a name the script reads");
    add_text(d, MissionScriptFive::paced_first, "pier", "a name the script reads");
    add_text(d, MissionScriptFive::move_target, "harbour", "a name the script reads");
    add_text(d, MissionScriptFive::paced_second, "crane", "a name the script reads");
    add_text(d, MissionScriptFive::paced_third, "silo", "a name the script reads");
    add_text(d, MissionScriptFive::branch_worn_first, "tug", "a name the script reads");
    add_text(d, MissionScriptFive::branch_worn_second, "barge", "a name the script reads");
    add_text(d, MissionScriptFour::lost_first, "dam", "a name the script reads");
    add_text(d, MissionScriptFour::lost_second, "depot", "a name the script reads");
    add_text(d, MissionScriptFour::worn_first, "hangar", "a name the script reads");
    add_text(d, MissionScriptFour::worn_second, "radar", "a name the script reads");
    // The four chains' names differ only in their last letter, which follows the order of the
    // chains.
    add_text(d, MissionScriptFour::camera_first_chain, "chain-a", "a name the script reads");
    add_text(d, MissionScriptFour::camera_second_chain, "chain-b", "a name the script reads");
    add_text(d, MissionScriptFour::camera_third_chain, "chain-c", "a name the script reads");
    add_text(d, MissionScriptFour::camera_fourth_chain, "chain-d", "a name the script reads");
    // Both kinds of camera name step by the same stride. Branch 1 gets "south" one stride past
    // announcement_camera and "arrive-s" one stride past arrival_camera. A longer name still has
    // to fit, with its terminator, before the next text in memory, or the two rows would overlap.
    for (std::uint32_t k = 0; k < MissionScriptThree::branches; ++k) {
        add_text(d, MissionScriptThree::announcement_camera + MissionScriptThree::camera_stride * k, announcements[k], "a name the script reads");
        add_text(d, MissionScriptThree::arrival_camera + MissionScriptThree::camera_stride * k, arrivals[k], "a name the script reads");
    }
    return d;
}

}  // namespace translated::testing
