/*
 * Moves images and text between memory and files, and runs external programs for their output. The
 * Chromium helpers share one argument list, add what they want from the page, and go through run,
 * so a nonzero exit status reaches their callers as nullopt. A dump comes back on standard output,
 * while a screenshot comes back through a PNG file that read_png decodes.
 */
#include "aesk_testing/uiengine/reference_tools.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>
#include <sstream>

#include "aesk_testing/temp_folder.h"
#include "hostos/spawn.h"

namespace uiengine_tests {

std::optional<Image> read_png(const std::filesystem::path& path) {
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds; `channels` receives the
    // file's own count and is not used.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return image;
}

bool write_png(const std::filesystem::path& path, const Image& image) {
    // The last argument is the row stride in bytes, so rows must be packed with no padding.
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> run(const std::vector<std::string>& argv) {
    const hostos::ProgramResult result = hostos::run_program(argv);
    // Output written before a failing exit is dropped, so callers never parse a partial result.
    if (result.exit_status != 0) return std::nullopt;
    return result.standard_output;
}

namespace {

// The result holds only the profile's path, so the caller must keep the folder alive until the
// program has ended. The scale factor of 1 makes one CSS pixel one image pixel, as comparisons by
// pixel need.
std::vector<std::string> chromium_arguments(const aesk_testing::TempFolder& profile) {
    return {"chromium",
            "--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--hide-scrollbars",
            "--force-device-scale-factor=1",
            "--log-level=3",
            // Pages read the fonts beside them, as the engine does.
            "--allow-file-access-from-files",
            "--user-data-dir=" + profile.path().string()};
}

}  // namespace

std::optional<std::string> chromium_dump_dom(const std::filesystem::path& html, int width, int height) {
    aesk_testing::TempFolder profile("chromium");
    auto argv = chromium_arguments(profile);
    // Both sizes must be positive; otherwise Chromium keeps its own default window.
    if (width > 0 && height > 0) argv.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    // Time enough for what the page waits for (fonts read from files); an
    // idle page is dumped at once.
    argv.push_back("--virtual-time-budget=10000");
    argv.push_back("--dump-dom");
    argv.push_back("file://" + html.string());
    return run(argv);
}

std::optional<Image> chromium_screenshot(const std::filesystem::path& html, int width, int height) {
    aesk_testing::TempFolder profile("chromium");
    const std::filesystem::path png = profile / "shot.png";
    auto argv = chromium_arguments(profile);
    argv.push_back("--screenshot=" + png.string());
    argv.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    argv.push_back("file://" + html.string());
    // Only the success of the run matters here, as the picture is in the file. It is read before
    // `profile` goes out of scope, since it lies in that folder.
    if (!run(argv)) return std::nullopt;
    return read_png(png);
}

}  // namespace uiengine_tests
