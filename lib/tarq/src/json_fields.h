#pragma once
// How preset fields meet nlohmann-json: every field is read with value() and
// its own "missing" default, so the library's conversion rules and error
// texts are the ones the presets report; vectors are arrays of numbers read
// with the range-checked at().
#include <cstddef>

#include <nlohmann/json.hpp>

#include "tarq/vector_types.h"


namespace Tarq {

using json = nlohmann::json;

template <std::size_t N>
void readLanes(const json &j, float (&lanes)[N]) {
    for (std::size_t i = 0; i < N; i++) {
        lanes[i] = j.at(i).get<float>();
    }
}

inline void from_json(const json &j, float3 &v) {
    float l[3];
    readLanes(j, l);
    v = {l[0], l[1], l[2]};
}

inline void from_json(const json &j, float3A &v) {
    float l[3];
    readLanes(j, l);
    v = {l[0], l[1], l[2], 0.0f};
}

inline void from_json(const json &j, float4 &v) {
    float l[4];
    readLanes(j, l);
    v = {l[0], l[1], l[2], l[3]};
}

inline void to_json(json &j, const float3 &v) { j = json::array({double(v.x), double(v.y), double(v.z)}); }

inline void to_json(json &j, const float3A &v) { j = json::array({double(v.x), double(v.y), double(v.z)}); }

inline void to_json(json &j, const float4 &v) {
    j = json::array({double(v.x), double(v.y), double(v.z), double(v.w)});
}

// Visitors over a record's field table: visit(key, pointer to member, value
// when the key is absent, ...).
template <typename Record>
struct FieldReader {
    const json &source;
    Record &record;

    template <typename T, typename Missing, typename... Rest>
    void operator()(const char *key, T Record::*member, const Missing &missing, Rest...) const {
        record.*member = source.value(key, T(missing));
    }
};

template <typename Record>
struct FieldWriter {
    json &target;
    const Record &record;

    template <typename T, typename Missing, typename... Rest>
    void operator()(const char *key, T Record::*member, const Missing &, Rest...) const {
        target[key] = record.*member;
    }
};

}  // namespace Tarq
