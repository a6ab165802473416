#pragma once
// A stand-in for zenity, first on PATH for the life of a test: it records
// its arguments one per line in "args", then cancels, fails or prints the
// lines of "paths" joined by the separator it was given (zenity's own '|'
// by default). With "hold" present it writes "started" and waits for
// "release", so a test can look at the program while a dialog is open.
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"

namespace aesk_testing {

class FakeZenity {
public:
    FakeZenity();
    ~FakeZenity();
    FakeZenity(const FakeZenity&) = delete;
    FakeZenity& operator=(const FakeZenity&) = delete;

    // The user picks these paths and accepts.
    void choose(const std::vector<std::string>& paths);
    void cancel();
    void fail();
    void hold();
    // No zenity at all: PATH holds only the stand-in's own folder until the
    // stand-in goes, so that an installed zenity is not found either; the
    // folder holds links to the `kept` programs (found on PATH first) and
    // nothing else.
    void absent(const std::vector<std::string>& kept = {});
    void release();
    bool started() const;

    // The arguments of the last run, without the program name.
    std::vector<std::string> arguments() const;

private:
    void put(const std::string& name, const std::string& text) const;

    TempFolder folder_{"zenity"};
    std::string saved_path_;
};

}  // namespace aesk_testing
