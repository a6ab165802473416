#pragma once
// Slots in the stack frames (and one record) of game routines that the
// port's hooks read at their fixed points inside those routines.
#include <cstdint>

namespace translated::records {

// The front end's message poll: the received message lies at sp + 0x10.
struct FrontendPollFrame {
    static constexpr std::uint32_t message = 0x10;  // byte: the message's id
};

// The front end's send to a job: the message's record at sp + 0x10, and in
// the record s3 points to, the id of the job it went to.
struct JobSendFrame {
    static constexpr std::uint32_t message = 0x10;  // u32 the message
    static constexpr std::uint32_t job_id = 0x58;   // u32, from s3
};

// The terrain pass's far corner: its x component at sp + 0x40 (float),
// stored before the y and z components.
struct TerrainRangeFrame {
    static constexpr std::uint32_t far_corner_x = 0x40;
};

}  // namespace translated::records
