#pragma once
// What the front end's screens share: the speech sequence that speaks a run
// of clips with pauses, the grade table with its threshold record and the
// overlay data the grading reads, and the caption buffer of marked-up texts.
// The statistics graded are the progress record's MissionStatistics; the
// parts turned in pairs are ModelTreeNode records.
// address-check: overlay 1
#include <cstdint>

namespace translated::records {

// A run of speech clips spoken one after another, each followed by a pause
// (36 bytes, heap, option 0; not cleared when made: bytes 0x19 and 0x1F and
// the id slots past the count keep what the heap left there).
struct SpeechSequence {
    static constexpr std::uint32_t pause = 0x00;         // float, frame-time units after each clip
    static constexpr std::uint32_t pause_timer = 0x04;   // float
    static constexpr std::uint32_t clip_ids = 0x08;      // u16 each, in playing order
    static constexpr std::uint32_t clip_count = 0x18;    // u16
    static constexpr std::uint32_t next_clip = 0x1A;     // byte: index of the next clip to play
    static constexpr std::uint32_t volume = 0x1B;        // byte passed with every clip
    static constexpr std::uint32_t playing_slot = 0x1C;  // byte: the clip voice (1..8), 0 = none
    static constexpr std::uint32_t busy = 0x1D;          // byte: 1 from a clip's start until its pause ends
    static constexpr std::uint32_t stop_asked = 0x1E;    // byte
    static constexpr std::uint32_t fade_timer = 0x20;    // float
    static constexpr std::uint32_t size = 36;

    static constexpr std::uint32_t id_capacity = 8;
    static constexpr std::uint16_t list_end = 0xFFFF;  // ends a list of clip ids
    static constexpr std::uint32_t clip_id(std::uint32_t i) { return clip_ids + 2 * i; }
};

// The overlay data the sequences read.
struct SpeechSequenceData {
    static constexpr std::uint32_t fade_length = 0x80097290;   // float: a stop fades the level over it
    static constexpr std::uint32_t speech_level = 0x80097294;  // float: the level a new sequence sets
};

// One entry of the grade table, number 3n + g - 1 for index n and grade g
// (1..3): the five thresholds of that grade.
struct GradeTableEntry {
    static constexpr std::uint32_t limit = 0x00;                  // float, scaled by a multiplier
    static constexpr std::uint32_t minimum_destroyed = 0x04;      // u16
    static constexpr std::uint32_t minimum_percentage = 0x07;     // byte
    static constexpr std::uint32_t minimum_script_value = 0x09;   // byte
    static constexpr std::uint32_t minimum_items = 0x0B;          // byte
    static constexpr std::uint32_t size = 12;

    static constexpr std::uint32_t grades_per_index = 3;
};

// The thresholds of one grade as the comparison takes them (overlay data).
struct GradeThresholdRecord {
    static constexpr std::uint32_t address = 0x800BFE80;
    static constexpr std::uint32_t limit = 0x00;                 // u32: the statistics' elapsed_whole may not exceed it
    static constexpr std::uint32_t minimum_destroyed = 0x04;     // u16: of side1_destroyed_count
    static constexpr std::uint32_t minimum_percentage = 0x06;    // byte: of hits per shot
    static constexpr std::uint32_t minimum_script_value = 0x07;  // byte
    static constexpr std::uint32_t minimum_items = 0x08;         // byte: of items_collected
    static constexpr std::uint32_t size = 12;
};

// The grade table's heap block, 0 until it is loaded (or when it could not be).
inline constexpr std::uint32_t grade_table_block = 0x800BFE8C;

// The overlay data the grading reads, and the rules' fixed numbers.
struct GradeData {
    static constexpr std::uint32_t file_name = 0x800972A0;             // the grade table's file, zero-terminated
    static constexpr std::uint32_t grade_multiplier = 0x800972B0;      // float: the limit's scale when grading
    static constexpr std::uint32_t threshold_multiplier = 0x800972B4;  // float: when showing a grade's thresholds

    static constexpr std::uint32_t direct_index = 16;  // graded by the statistics' script_value alone
    static constexpr std::uint32_t rank_grades = 19;   // grades a rank sums
    static constexpr std::uint32_t all_met = 31;       // every one of the five threshold bits
    static constexpr std::uint32_t top_rank = 15;
    static constexpr std::uint32_t percentage_cap = 100;
};

// The visible part of a marked-up text, the first character dropped and the
// copy ended at '*' or '#' (overlay data); the carousel's caption ring
// follows it.
inline constexpr std::uint32_t caption_buffer = 0x800BE880;
inline constexpr std::uint32_t caption_buffer_size = 32;
inline constexpr std::uint32_t caption_ring = 0x800BE8A0;

}  // namespace translated::records
