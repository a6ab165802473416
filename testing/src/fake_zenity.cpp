#include "aesk_testing/fake_zenity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hostos/environment.h"

namespace aesk_testing {

namespace {

// The wait for "release" is bounded so that a test that never releases
// ends with a failed dialog instead of hanging.
constexpr const char* script = R"sh(#!/bin/sh
d="$FAKE_ZENITY_DIR"
printf '%s\n' "$@" > "$d/args"
if [ -e "$d/hold" ]; then
  : > "$d/started"
  n=0
  while [ ! -e "$d/release" ]; do
    n=$((n + 1)); [ $n -gt 3000 ] && exit 5
    sleep 0.01
  done
fi
case "$(cat "$d/mode" 2>/dev/null)" in
  cancel) exit 1 ;;
  fail) exit 5 ;;
esac
sep='|'
for a in "$@"; do
  case "$a" in --separator=*) sep="${a#--separator=}" ;; esac
done
first=1
while IFS= read -r p; do
  if [ $first = 1 ]; then printf '%s' "$p"; first=0; else printf '%s%s' "$sep" "$p"; fi
done < "$d/paths"
printf '\n'
)sh";

}  // namespace

FakeZenity::FakeZenity() {
    put("zenity", script);
    chmod((folder_ / "zenity").c_str(), 0755);
    saved_path_ = hostos::environment_value("PATH").value_or("");
    hostos::set_environment("PATH", folder_.path().string() + ":" + saved_path_);
    hostos::set_environment("FAKE_ZENITY_DIR", folder_.path().string());
}

FakeZenity::~FakeZenity() {
    hostos::set_environment("PATH", saved_path_);
    hostos::set_environment("FAKE_ZENITY_DIR", std::nullopt);
}

void FakeZenity::absent(const std::vector<std::string>& kept) {
    std::filesystem::remove(folder_ / "zenity");
    for (const std::string& program : kept) {
        std::string rest = saved_path_;
        while (!rest.empty()) {
            const std::size_t end = rest.find(':');
            const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, end)) / program;
            if (access(candidate.c_str(), X_OK) == 0) {
                std::filesystem::create_symlink(candidate, folder_ / program);
                break;
            }
            rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        }
    }
    hostos::set_environment("PATH", folder_.path().string());
}

void FakeZenity::choose(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& p : paths) {
        list += p + "\n";
    }
    put("paths", list);
    put("mode", "choose");
}

void FakeZenity::cancel() { put("mode", "cancel"); }

void FakeZenity::fail() { put("mode", "fail"); }

void FakeZenity::hold() { put("hold", ""); }

void FakeZenity::release() { put("release", ""); }

bool FakeZenity::started() const { return std::filesystem::exists(folder_ / "started"); }

std::vector<std::string> FakeZenity::arguments() const {
    std::ifstream in(folder_ / "args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void FakeZenity::put(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
}

}  // namespace aesk_testing
