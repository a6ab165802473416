// A benchmark case that needs a process of its own (services that start
// once per process and cannot start again): every run of the case goes to a
// forked child, which sets up, times the iterations asked for and reports;
// the parent replays the child's time as its own iterations (the case must
// use UseManualTime). So a program of such cases runs whole, with
// repetitions too.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "hostos/process.h"

namespace aesk_bench {

// What the case's body has in the child.
class ChildCase {
public:
    explicit ChildCase(benchmark::IterationCount iterations) : iterations_(iterations) {}

    benchmark::IterationCount iterations() const { return iterations_; }

    // Times `iterations()` calls of `step`; a step that returns false ends
    // the case with `why` as its error.
    template <typename Step>
    void time(Step&& step, const char* why) {
        const auto start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount i = 0; i < iterations_; i++) {
            if (!step()) {
                skip(why);
                return;
            }
        }
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // For a body that times its iterations itself (CPU time, say): the
    // total over all of them.
    void record(double total_seconds) { seconds_ = total_seconds; }

    void skip(const std::string& why) { error_ = why; }

    // What `time` took; negative before it or when it failed.
    double seconds() const { return error_.empty() ? seconds_ : -1; }

    // Plain numbers the parent sets as the case's counters.
    std::map<std::string, double> counters;

    // The report, one marked line each, on standard output.
    void report() const {
        std::ostringstream out;
        out.precision(17);
        out << '\n';
        if (!error_.empty()) {
            out << marker << " error " << error_ << '\n';
        } else {
            out << marker << " seconds " << seconds_ << '\n';
            for (const auto& [name, value] : counters) {
                out << marker << " counter " << name << ' ' << value << '\n';
            }
        }
        std::fputs(out.str().c_str(), stdout);
        std::fflush(stdout);
    }

    static constexpr const char* marker = "[aesk-bench-child]";

private:
    benchmark::IterationCount iterations_;
    double seconds_ = -1;
    std::string error_;
};

// Runs `body(ChildCase&)` in a child for as many iterations as the state
// asks, then replays them. A child that reports no time, ends by a signal
// or exits with an error fails the case with its last output.
template <typename Body>
void run_case_in_child(benchmark::State& state, Body&& body) {
    const benchmark::IterationCount iterations = state.max_iterations;
    const hostos::ChildResult result = hostos::run_in_child([&] {
        ChildCase child(iterations);
        body(child);
        child.report();
    });
    double seconds = -1;
    std::string error;
    std::map<std::string, double> counters;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string mark, kind;
        if (!(words >> mark >> kind) || mark != ChildCase::marker) {
            continue;
        }
        if (kind == "error") {
            std::getline(words >> std::ws, error);
        } else if (kind == "seconds") {
            words >> seconds;
        } else if (kind == "counter") {
            std::string name;
            double value = 0;
            if (words >> name >> value) {
                counters[name] = value;
            }
        }
    }
    if (error.empty() && (result.exit_code != 0 || seconds < 0)) {
        const std::string tail = result.output.size() > 400 ? result.output.substr(result.output.size() - 400) : result.output;
        error = result.signal != 0 ? "the case's process ended by signal " + std::to_string(result.signal)
                                   : "the case's process exited with " + std::to_string(result.exit_code);
        error += " without a time; its last output: " + tail;
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double each = seconds / double(iterations);
    for (auto _ : state) {
        state.SetIterationTime(each);
    }
    for (const auto& [name, value] : counters) {
        state.counters[name] = value;
    }
}

}  // namespace aesk_bench
