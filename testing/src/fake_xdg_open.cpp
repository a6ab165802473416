#include "aesk_testing/fake_xdg_open.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "hostos/environment.h"

namespace aesk_testing {

namespace {

// Written to a side file and renamed, so a reader never sees half a list.
constexpr const char* script = R"sh(#!/bin/sh
d="$FAKE_XDG_OPEN_DIR"
printf '%s\n' "$@" > "$d/args.part"
mv "$d/args.part" "$d/args"
)sh";

}  // namespace

FakeXdgOpen::FakeXdgOpen() {
    std::ofstream(folder_ / "xdg-open", std::ios::binary) << script;
    chmod((folder_ / "xdg-open").c_str(), 0755);
    saved_path_ = hostos::environment_value("PATH").value_or("");
    hostos::set_environment("PATH", folder_.path().string() + ":" + saved_path_);
    hostos::set_environment("FAKE_XDG_OPEN_DIR", folder_.path().string());
}

FakeXdgOpen::~FakeXdgOpen() {
    hostos::set_environment("PATH", saved_path_);
    hostos::set_environment("FAKE_XDG_OPEN_DIR", std::nullopt);
}

bool FakeXdgOpen::ran() const { return std::filesystem::exists(folder_ / "args"); }

std::vector<std::string> FakeXdgOpen::arguments() const {
    std::ifstream in(folder_ / "args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace aesk_testing
