/*
 * Holds the expected results for eight mission scripts as constant data, keyed by routine address.
 * A script's table names its set-up routine, the registrations that routine makes, and the lines
 * queued by the set-up and by each event. Routines that run after a delay are listed among the
 * events, while the delays sit in separate lists for scripts 3 to 6. To follow a delayed line,
 * look up the first routine in the timed list and then the second one in the events. The tables
 * are inline constants, so several test sources can include them without duplicate definitions.
 */
#pragma once
// Each script's event registrations in the order its set-up makes them
// (routine, byte variable, byte value, word variable, threshold), the
// lines its set-up queues, and the lines each event's routine queues
// (clip, and its wait or the overlay address the wait is read from).
#include <cstdint>
#include <vector>

namespace mission_scripts_test {

// A row uses one of two conditions and leaves the other pair at 0. {0x800F36B8, 7, 1, 0, 0} waits
// on byte 7 with value 1, while {0x800F3698, 0, 0, 13, 2} waits on word 13 with threshold 2. The
// threshold is the only signed field.
struct Registration {
    std::uint32_t routine, b, v, c;
    std::int32_t t;
};
// A timed entry as an event's routine leaves it: its routine and delay.
struct TimedRegistration {
    std::uint32_t routine;
    float seconds;
    // Equality compares the delay exactly, with no tolerance. The delays in the lists below are
    // whole or half seconds, which a float holds without rounding.
    bool operator==(const TimedRegistration&) const = default;
};
// An event's routine and the timed entries it registers.
struct EventTimed {
    // The routine need not be a registered event: it can be the set-up itself, as in script 5, or
    // a routine that another timed entry started, as in script 4.
    std::uint32_t routine;
    std::vector<TimedRegistration> timed;
};
// The wait belongs to this queueing, not to the clip: in script 2 clip 540 waits 1.0 from one
// event and 0.0 from another. When wait_at is not 0, the rows keep 0.0 in wait, so that 0.0 is
// only a filler.
struct Line {
    std::uint32_t clip;
    float wait;
    std::uint32_t wait_at;  // 0: the wait above
};
// An empty list is a result in itself: the routine is known and queues nothing. Keep such rows
// when editing.
struct EventLines {
    std::uint32_t routine;
    std::vector<Line> lines;
};
// In these tables the events begin with the registered routines in registration order, followed by
// routines reached in other ways, such as timed entries.
struct ScriptTables {
    std::uint32_t set_up;
    std::vector<Registration> registrations;
    std::vector<Line> set_up_lines;
    std::vector<EventLines> events;
};

// The three lines of the second event share one overlay address for their wait, so a change to
// that float moves them all.
inline const ScriptTables script_1{
    0x800F2C50,
    {{0x800F34F4, 0, 0, 1, 21}, {0x800F34AC, 0, 0, 20, 1}},
    {},
    {
        {0x800F34F4, {}},
        {0x800F34AC, {{622, 0.0f, 0x8009A824}, {328, 0.0f, 0x8009A824}, {624, 0.0f, 0x8009A824}}},
    }};

// Word 13 is registered twice, at thresholds 2 and 3, each with its own routine and line. The
// set-up also queues two lines before any event happens.
inline const ScriptTables script_2{
    0x800F3560,
    {{0x800F3698, 0, 0, 13, 2}, {0x800F3758, 0, 0, 13, 3}, {0x800F36B8, 7, 1, 0, 0}, {0x800F36F4, 0, 0, 10, 1}, {0x800F3714, 0, 0, 50, 1}, {0x800F3734, 5, 1, 0, 0}, {0x800F3778, 14, 1, 0, 0}},
    {{47, 2.0f, 0}, {256, 0.0f, 0}},
    {
        {0x800F3698, {{11, 0.0f, 0}}},
        {0x800F3758, {{556, 0.5f, 0}}},
        {0x800F36B8, {{76, 0.0f, 0}, {668, 3.0f, 0}}},
        {0x800F36F4, {{540, 1.0f, 0}}},
        {0x800F3714, {{77, 0.5f, 0}}},
        {0x800F3734, {{504, 0.3f, 0}}},
        {0x800F3778, {{540, 0.0f, 0}, {77, 2.0f, 0}}},
    }};

inline const ScriptTables script_7{
    0x800F5F8C,
    {{0x800F603C, 0, 0, 20, 1}, {0x800F606C, 0, 0, 21, 1}, {0x800F6088, 0, 0, 13, 1}, {0x800F60A4, 127, 1, 0, 0}},
    {},
    {
        {0x800F603C, {{99, 1.0f, 0}, {257, 1.6f, 0}}},
        {0x800F606C, {{336, 0.0f, 0}}},
        {0x800F6088, {{662, 0.0f, 0}}},
        {0x800F60A4, {}},
    }};

// Bytes 4 to 6 share one clip, bytes 64 to 66 another, and bytes 1 to 3 the same three clips.
// Bytes 61 to 63 share clips too, but only the first has waits other than 0. The three word events
// at threshold 4 are silent themselves; their lines sit in the last three rows.
inline const ScriptTables script_3{
    0x800F3890,
    {{0x800F428C, 0, 0, 61, 1}, {0x800F42AC, 4, 1, 0, 0}, {0x800F42CC, 5, 1, 0, 0}, {0x800F42EC, 6, 1, 0, 0}, {0x800F430C, 64, 1, 0, 0},
     {0x800F432C, 65, 1, 0, 0}, {0x800F434C, 66, 1, 0, 0}, {0x800F436C, 1, 1, 0, 0}, {0x800F43B0, 2, 1, 0, 0}, {0x800F43F4, 3, 1, 0, 0},
     {0x800F4438, 61, 1, 0, 0}, {0x800F4470, 62, 1, 0, 0}, {0x800F44B4, 63, 1, 0, 0}, {0x800F44F8, 0, 0, 11, 4}, {0x800F455C, 0, 0, 12, 4},
     {0x800F45C0, 0, 0, 13, 4}},
    {},
    {
        {0x800F428C, {{164, 0.0f, 0}}},
        {0x800F42AC, {{313, 0.0f, 0}}},
        {0x800F42CC, {{313, 0.0f, 0}}},
        {0x800F42EC, {{313, 0.0f, 0}}},
        {0x800F430C, {{501, 0.0f, 0}}},
        {0x800F432C, {{501, 0.0f, 0}}},
        {0x800F434C, {{501, 0.0f, 0}}},
        {0x800F436C, {{312, 0.0f, 0}, {495, 0.0f, 0}, {269, 1.0f, 0}}},
        {0x800F43B0, {{312, 0.0f, 0}, {495, 0.0f, 0}, {269, 1.0f, 0}}},
        {0x800F43F4, {{312, 0.0f, 0}, {495, 0.0f, 0}, {269, 1.0f, 0}}},
        {0x800F4438, {{83, 3.0f, 0}, {37, 0.5f, 0}}},
        {0x800F4470, {{83, 0.0f, 0}, {37, 0.0f, 0}}},
        {0x800F44B4, {{83, 0.0f, 0}, {37, 0.0f, 0}}},
        {0x800F44F8, {}},
        {0x800F455C, {}},
        {0x800F45C0, {}},
        {0x800F451C, {{285, 0.0f, 0}, {483, 0.5f, 0}}},
        {0x800F4580, {{285, 0.0f, 0}, {483, 0.5f, 0}}},
        {0x800F45E4, {{285, 0.0f, 0}, {483, 0.5f, 0}}},
    }};
// Each silent word event starts its own routine 1.5 seconds later, and that routine queues clips
// 285 and 483.
inline const std::vector<EventTimed> script_3_timed{
    {0x800F44F8, {{0x800F451C, 1.5f}}}, {0x800F455C, {{0x800F4580, 1.5f}}}, {0x800F45C0, {{0x800F45E4, 1.5f}}}};

// The first 17 events follow the registrations; the remaining 12 are the routines started by the
// timed list below.
inline const ScriptTables script_4{
    0x800F4660,
    {{0x800F4F20, 0, 0, 25, 2}, {0x800F4FE4, 26, 1, 0, 0}, {0x800F5024, 28, 1, 0, 0}, {0x800F4F00, 0, 0, 18, 2}, {0x800F4CD0, 0, 0, 5, 1},
     {0x800F4AF4, 0, 0, 29, 6}, {0x800F4BD0, 0, 0, 3, 1},  {0x800F4C78, 0, 0, 4, 1},   {0x800F4CB0, 0, 0, 10, 1}, {0x800F4E74, 0, 0, 14, 4},
     {0x800F4EB0, 17, 1, 0, 0}, {0x800F4CFC, 0, 0, 19, 8}, {0x800F4FAC, 0, 0, 21, 2},  {0x800F505C, 36, 1, 0, 0}, {0x800F5080, 37, 1, 0, 0},
     {0x800F50A4, 38, 1, 0, 0}, {0x800F50C8, 0, 0, 111, 3}},
    {},
    {
        {0x800F4F20, {}},
        {0x800F4FE4, {{755, 2.0f, 0}}},
        {0x800F5024, {{294, 0.0f, 0}, {295, 0.0f, 0}}},
        {0x800F4F00, {}},
        {0x800F4CD0, {{316, 0.0f, 0}, {91, 2.5f, 0}}},
        {0x800F4AF4, {}},
        {0x800F4BD0, {{257, 0.0f, 0}}},
        {0x800F4C78, {{629, 0.0f, 0}, {564, 0.0f, 0}}},
        {0x800F4CB0, {{563, 0.0f, 0}}},
        {0x800F4E74, {{92, 0.0f, 0}}},
        {0x800F4EB0, {{3, 0.0f, 0}, {2, 0.0f, 0}, {143, 0.0f, 0}}},
        {0x800F4CFC, {}},
        {0x800F4FAC, {{670, 0.0f, 0}}},
        {0x800F505C, {}},
        {0x800F5080, {}},
        {0x800F50A4, {}},
        {0x800F50C8, {}},
        {0x800F4B18, {{90, 0.5f, 0}, {565, 0.0f, 0}}},
        {0x800F4BB0, {}},
        {0x800F4C0C, {{653, 0.0f, 0}, {282, 0.2f, 0}, {259, 0.0f, 0}, {495, 0.0f, 0}}},
        {0x800F4D20, {{4, 0.0f, 0x8009A958}, {566, 0.0f, 0x8009A958}}},
        {0x800F4D84, {}},
        {0x800F4E48, {}},
        {0x800F4A10, {{488, 0.0f, 0}, {486, 0.0f, 0}, {342, 0.0f, 0}, {141, 1.0f, 0}, {1, 0.0f, 0}, {317, 0.0f, 0}, {142, 0.0f, 0}}},
        {0x800F4E28, {}},
        {0x800F4E08, {}},
        {0x800F5004, {{671, 0.0f, 0}}},
        {0x800F4DEC, {}},
        {0x800F4F44, {{5, 0.0f, 0}}},
    }};
// Entries can chain: 0x800F4CFC starts a routine after 3 seconds, which starts another after 5,
// which starts a last one after 8, about 16 seconds in all. The last row is not sorted by delay
// (15, 16, 20, 6), and comparing vectors depends on order.
inline const std::vector<EventTimed> script_4_timed{
    {0x800F4F20, {{0x800F4F44, 3.0f}}},
    {0x800F4AF4, {{0x800F4B18, 3.0f}}},
    {0x800F4BD0, {{0x800F4C0C, 6.0f}}},
    {0x800F4E74, {{0x800F4A10, 5.0f}}},
    {0x800F4CFC, {{0x800F4D20, 3.0f}}},
    {0x800F4B18, {{0x800F4BB0, 2.0f}}},
    {0x800F4D20, {{0x800F4D84, 5.0f}}},
    {0x800F4D84, {{0x800F4E48, 8.0f}}},
    {0x800F4A10, {{0x800F4E28, 15.0f}, {0x800F4E08, 16.0f}, {0x800F5004, 20.0f}, {0x800F4DEC, 6.0f}}},
};

inline const ScriptTables script_5{
    0x800F5140,
    {{0x800F5554, 10, 1, 0, 0}, {0x800F5650, 30, 1, 0, 0}, {0x800F57D0, 2, 1, 0, 0}, {0x800F5670, 12, 1, 0, 0}, {0x800F5570, 0, 0, 15, 1},
     {0x800F55C0, 0, 0, 15, 2}, {0x800F5610, 0, 0, 15, 3}, {0x800F5630, 0, 0, 29, 2}, {0x800F577C, 3, 1, 0, 0}, {0x800F57B0, 4, 1, 0, 0}},
    {{674, 2.0f, 0}},
    {
        {0x800F5554, {{10, 0.0f, 0}}},
        {0x800F5650, {{39, 1.0f, 0}}},
        {0x800F57D0, {{254, 1.0f, 0}}},
        {0x800F5670, {{568, 0.0f, 0}, {48, 0.0f, 0}, {322, 0.0f, 0}}},
        {0x800F5570, {{11, 1.0f, 0}, {673, 0.0f, 0}}},
        {0x800F55C0, {{51, 0.5f, 0}, {673, 0.0f, 0}}},
        {0x800F5610, {{52, 1.0f, 0}}},
        {0x800F5630, {{40, 0.75f, 0}}},
        {0x800F577C, {{39, 2.0f, 0}}},
        {0x800F57B0, {{50, 2.0f, 0}}},
        {0x800F56F4, {}},
        {0x800F5748, {}},
        {0x800F57F0, {}},
        {0x800F5800, {}},
        {0x800F5810, {}},
        {0x800F5834, {}},
        {0x800F5858, {}},
    }};
// The first key is the set-up routine, so its entry starts without any event.
inline const std::vector<EventTimed> script_5_timed{
    {0x800F5140, {{0x800F5800, 7.0f}}},
    {0x800F5670, {{0x800F56F4, 2.0f}, {0x800F5748, 7.0f}}},
};

// In the first event two of the eight lines read their wait from the same overlay address, and the
// others carry it here.
inline const ScriptTables script_6{
    0x800F58D0,
    {{0x800F5A1C, 35, 1, 0, 0}, {0x800F5B0C, 0, 0, 2, 1}, {0x800F5B28, 0, 0, 2, 2}, {0x800F5B48, 0, 0, 2, 3}, {0x800F5B68, 32, 1, 0, 0},
     {0x800F5B88, 4, 1, 0, 0}, {0x800F5BF0, 2, 1, 0, 0}, {0x800F5C40, 40, 1, 0, 0}, {0x800F5C70, 31, 1, 0, 0}, {0x800F5C90, 51, 1, 0, 0}},
    {},
    {
        {0x800F5A1C, {{14, 1.5f, 0}, {15, 0.0f, 0x8009A9F0}, {327, 0.0f, 0}, {574, 0.0f, 0}, {328, 0.0f, 0}, {220, 0.0f, 0},
                      {329, 0.0f, 0x8009A9F0}, {675, 8.0f, 0}}},
        {0x800F5B0C, {{11, 0.0f, 0}}},
        {0x800F5B28, {{11, 1.0f, 0}}},
        {0x800F5B48, {{349, 1.0f, 0}}},
        {0x800F5B68, {{175, 1.0f, 0}}},
        {0x800F5B88, {}},  // byte 40 is 0 on a fresh mission: silent
        {0x800F5BF0, {{569, 0.0f, 0}, {324, 1.0f, 0}, {570, 0.0f, 0}, {325, 0.0f, 0}}},
        {0x800F5C40, {{13, 1.0f, 0}}},
        {0x800F5C70, {{355, 1.0f, 0}}},
        {0x800F5C90, {{676, 1.0f, 0}}},
        {0x800F5CB0, {}},
    }};
inline const std::vector<EventTimed> script_6_timed{{0x800F5A1C, {{0x800F5CB0, 10.0f}}}};

inline const ScriptTables script_8{
    0x800F697C,
    {{0x800F6AB8, 10, 1, 0, 0}, {0x800F6AD4, 12, 1, 0, 0}, {0x800F6AF0, 14, 1, 0, 0}, {0x800F6B0C, 0, 0, 5, 2}},
    {},
    {
        {0x800F6AB8, {{263, 0.0f, 0}}},
        {0x800F6AD4, {{204, 0.0f, 0}}},
        {0x800F6AF0, {{228, 0.0f, 0}}},
        {0x800F6B0C, {{620, 0.0f, 0}, {348, 0.0f, 0}}},
    }};

}  // namespace mission_scripts_test
