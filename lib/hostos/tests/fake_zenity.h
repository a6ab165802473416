#pragma once
// A stand-in for zenity, first on PATH for the life of a test: it records
// its arguments one per line in "args", then cancels, fails or prints the
// lines of "paths" joined by the separator it was given (zenity's own '|'
// by default). With "hold" present it writes "started" and waits for
// "release", so a test can look at the program while a dialog is open.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hostos_testing {

class FakeZenity {
public:
    FakeZenity() {
        std::string pattern = (std::filesystem::temp_directory_path() / "aesk-zenity-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
        put("zenity", script);
        chmod((folder_ / "zenity").c_str(), 0755);
        if (const char* path = std::getenv("PATH")) {
            saved_path_ = path;
        }
        setenv("PATH", (folder_.string() + ":" + saved_path_).c_str(), 1);
        setenv("FAKE_ZENITY_DIR", folder_.c_str(), 1);
    }
    ~FakeZenity() {
        setenv("PATH", saved_path_.c_str(), 1);
        unsetenv("FAKE_ZENITY_DIR");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    FakeZenity(const FakeZenity&) = delete;
    FakeZenity& operator=(const FakeZenity&) = delete;

    // The user picks these paths and accepts.
    void choose(const std::vector<std::string>& paths) {
        std::string list;
        for (const std::string& p : paths) {
            list += p + "\n";
        }
        put("paths", list);
        put("mode", "choose");
    }
    void cancel() { put("mode", "cancel"); }
    void fail() { put("mode", "fail"); }
    void hold() { put("hold", ""); }
    void release() { put("release", ""); }
    bool started() const { return std::filesystem::exists(folder_ / "started"); }

    // The arguments of the last run, without the program name.
    std::vector<std::string> arguments() const {
        std::ifstream in(folder_ / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    static constexpr const char* script = R"sh(#!/bin/sh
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

    void put(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    std::filesystem::path folder_;
    std::string saved_path_;
};

}  // namespace hostos_testing
