// The flight's steps where single and double precision mix, against their
// C transcriptions built for the console's processor and run under qemu:
// the stick's square curve, the pitch compensation of a banked turn and
// the bank limit's roll must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_player/tests/mips/flight_reference_cases.h"
#include "mission_player/tests/mission_flight_fixture.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"

namespace {

using namespace translated::records;
using mission_flight_test::FlightTest;
using R = ObjectStateRecord;

class FlightReference : public aesk_testing::MipsReferenceTest<FlightTest> {
protected:
    FlightReference() : MipsReferenceTest(QEMU_MIPS, FLIGHT_REFERENCE_ELF, "the flight's") {}

    // Rolled about the forward axis by GLM, level otherwise.
    void roll(float degrees) {
        const glm::dmat4 t = glm::rotate(glm::dmat4(1.0), glm::radians(double(degrees)), glm::dvec3(0, 0, 1));
        float m[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[3 * r + c] = static_cast<float>(t[c][r]);
        orient(m);
        put(record + R::attitude, {0, 0, 0});
    }
    // The bank the flight measures on that orientation: with the stick
    // centred it levels the roll by -bank (dt 1, every multiplier 1).
    std::uint32_t measured_bank(float degrees) {
        roll(degrees);
        stick(0, 0);
        fly(1.0f);
        return std::bit_cast<std::uint32_t>(-field(R::attitude_step + 8));
    }
};

TEST_F(FlightReference, TheCasesUseTheBenchsConstants) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(field(R::dead_zone_x)), flight_constants[0]);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(field(R::bank_limit)), flight_constants[1]);
    EXPECT_EQ(read_u32(FlightConstants::banked_yaw_scale), flight_constants[2]);
    EXPECT_EQ(read_u32(FlightConstants::compensation_scale), flight_constants[3]);
    EXPECT_EQ(read_u32(FlightConstants::compensation_scale + 4), flight_constants[4]);
}

TEST_F(FlightReference, TheSquareCurveGivesTheTranscriptionsBits) {
    write_double(FlightConstants::dead_band, 0.0);
    for (int i = 0; i < SQUARE_CASE_COUNT; ++i) {
        reset();
        write_double(FlightConstants::dead_band, 0.0);
        stick(std::bit_cast<float>(square_cases[i]), 0);
        fly(1.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(field(R::attitude_step + 8)), ref("square" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(FlightReference, ThePitchCompensationGivesTheTranscriptionsBits) {
    for (int i = 0; i < COMPENSATION_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        reset();
        options(option_linear_stick);
        const float degrees = static_cast<float>(compensation_cases[i][0]);
        const std::uint32_t bank = measured_bank(degrees);
        // The bank is -roll, to the arcsine's precision.
        EXPECT_NEAR(std::bit_cast<float>(bank), -degrees, 2e-2);
        roll(degrees);
        stick(std::bit_cast<float>(compensation_cases[i][2]), 0);
        fly(std::bit_cast<float>(compensation_cases[i][3]));
        // The stick's pitch is 0: the step is the compensation's negative.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(-field(R::attitude_step + 4)), ref("compensation" + std::to_string(i)))
            << "bank bits 0x" << std::hex << bank;
        EXPECT_EQ(bank, compensation_cases[i][1]) << "the case's bank";
    }
}

TEST_F(FlightReference, TheBankLimitsRollGivesTheTranscriptionsBits) {
    for (int i = 0; i < LIMIT_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        reset();
        options(option_linear_stick);
        const float degrees = static_cast<float>(limit_cases[i][0]);
        const std::uint32_t bank = measured_bank(degrees);
        roll(degrees);
        stick(std::bit_cast<float>(limit_cases[i][2]), 0);
        fly(std::bit_cast<float>(limit_cases[i][3]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(field(R::attitude_step + 8)), ref("limit" + std::to_string(i)))
            << "bank bits 0x" << std::hex << bank;
        EXPECT_EQ(bank, limit_cases[i][1]) << "the case's bank";
    }
}

}  // namespace
