#pragma once
// A stand-in for xdg-open, first on PATH for the life of a test: each run
// records its arguments one per line in "args" and ends at once, so a test
// sees exactly what the program handed over and no file browser opens.
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"

namespace aesk_testing {

class FakeXdgOpen {
public:
    FakeXdgOpen();
    ~FakeXdgOpen();
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    // Whether it has run since it was made.
    bool ran() const;
    // The arguments of the last run, without the program name.
    std::vector<std::string> arguments() const;

private:
    TempFolder folder_{"xdg_open"};
    std::string saved_path_;
};

}  // namespace aesk_testing
