#pragma once
// libjpeg as the outside reference of the picture decoder's and the
// pictures' tests and benchmarks: the raw component planes of a file (float
// inverse transform, no upsampling), its RGB pixels without fancy
// upsampling, and the encoders that make the fixture files from images the
// tests write. Header only: the programs that include it link libjpeg.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"

namespace picture_test {

using Bytes = std::vector<std::uint8_t>;

// An 8-bit image, one or three channels per pixel, row after row.
struct Image {
    std::uint32_t width = 0, height = 0, channels = 1;
    Bytes pixels;
    std::uint8_t at(std::uint32_t x, std::uint32_t y, std::uint32_t ch = 0) const {
        return pixels[(static_cast<std::size_t>(y) * width + x) * channels + ch];
    }
};

struct Plane {
    std::uint32_t width = 0, height = 0;
    Bytes samples;
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return samples[static_cast<std::size_t>(y) * width + x]; }
};

struct Decoded {
    bool ok = false;
    std::string error;
    std::vector<Plane> planes;  // raw components
    Image rgb;                  // or grey
};

namespace detail {
struct ErrorExit {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
inline void error_exit(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorExit*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}
}  // namespace detail

// raw: the component planes (raw_data_out); else the pixels, RGB for a
// colour file, without fancy upsampling. Both with the float transform.
inline Decoded decode(const Bytes& file, bool raw) {
    Decoded out;
    jpeg_decompress_struct info{};
    detail::ErrorExit err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = detail::error_exit;
    err.mgr.emit_message = [](j_common_ptr, int) {};
    std::vector<std::vector<Bytes>> rows_store;
    if (setjmp(err.jump) != 0) {
        out.error = err.message;
        jpeg_destroy_decompress(&info);
        return out;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_FLOAT;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    if (raw) {
        info.raw_data_out = TRUE;
        info.out_color_space = info.jpeg_color_space;
        jpeg_start_decompress(&info);
        const int n = info.num_components;
        std::vector<Bytes> full(n);
        std::vector<std::uint32_t> stride(n), rows(n);
        for (int c = 0; c < n; ++c) {
            const jpeg_component_info& ci = info.comp_info[c];
            stride[c] = ci.width_in_blocks * DCTSIZE;
            rows[c] = (ci.height_in_blocks + ci.v_samp_factor) * DCTSIZE;
            full[c].assign(static_cast<std::size_t>(stride[c]) * rows[c], 0);
        }
        const int group = info.max_v_samp_factor * DCTSIZE;
        std::uint32_t row = 0;
        while (info.output_scanline < info.output_height) {
            std::vector<std::vector<JSAMPROW>> pointers(n);
            std::vector<JSAMPARRAY> arrays(n);
            for (int c = 0; c < n; ++c) {
                const int crow = info.comp_info[c].v_samp_factor * DCTSIZE;
                for (int y = 0; y < crow; ++y) {
                    const std::uint32_t r = row / info.max_v_samp_factor * info.comp_info[c].v_samp_factor + y;
                    pointers[c].push_back(full[c].data() + static_cast<std::size_t>(std::min(r, rows[c] - 1)) * stride[c]);
                }
                arrays[c] = pointers[c].data();
            }
            jpeg_read_raw_data(&info, arrays.data(), group);
            row += group;
        }
        for (int c = 0; c < n; ++c) {
            const jpeg_component_info& ci = info.comp_info[c];
            Plane p;
            p.width = ci.downsampled_width;
            p.height = ci.downsampled_height;
            for (std::uint32_t y = 0; y < p.height; ++y) {
                const std::uint8_t* src = full[c].data() + static_cast<std::size_t>(y) * stride[c];
                p.samples.insert(p.samples.end(), src, src + p.width);
            }
            out.planes.push_back(std::move(p));
        }
    } else {
        jpeg_start_decompress(&info);
        out.rgb.width = info.output_width;
        out.rgb.height = info.output_height;
        out.rgb.channels = static_cast<std::uint32_t>(info.output_components);
        out.rgb.pixels.assign(static_cast<std::size_t>(out.rgb.width) * out.rgb.height * out.rgb.channels, 0);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.rgb.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.rgb.width * out.rgb.channels;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.ok = true;
    return out;
}

inline Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_netpbm(const std::string& path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    out << (image.channels == 3 ? "P6" : "P5") << "\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
}

// The file an encoder makes of the image: `command` names the tool and its
// options, the input and output paths are added ({in} and {out}).
inline Bytes encode(const Image& image, const std::string& command) {
    aesk_testing::TempFolder folder{"picture_decoder"};
    const std::string in = (folder / (image.channels == 3 ? "in.ppm" : "in.pgm")).string();
    const std::string out = (folder / "out.jpg").string();
    write_netpbm(in, image);
    std::string line = command;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}}) {
        const std::size_t at = line.find(key);
        if (at != std::string::npos) line.replace(at, key.size(), value);
    }
    const aesk_testing::ShellResult ran = aesk_testing::shell_run(line);
    EXPECT_EQ(ran.exit_code, 0) << line;
    return read_file(out);
}

// cjpeg with the given options ("-sample 2x2 -quality 90 -optimize").
inline Bytes cjpeg(const Image& image, const std::string& options) {
    return encode(image, "cjpeg " + options + " -outfile {out} {in}");
}

// A picture with detail at every scale: gradients, stripes and a
// pseudo-random texture, so that every coefficient position is used.
inline Image pattern(std::uint32_t width, std::uint32_t height, std::uint32_t channels, std::uint32_t seed) {
    Image image{width, height, channels, {}};
    image.pixels.resize(static_cast<std::size_t>(width) * height * channels);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                state = state * 1103515245u + 12345u;
                const std::uint32_t noise = (state >> 16) & 63;
                const std::uint32_t v = (x * (3 + ch) + y * (5 - ch) + ((x / 4 + y / 3 + ch) % 2) * 60 + noise) % 256;
                image.pixels[(static_cast<std::size_t>(y) * width + x) * channels + ch] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return image;
}

}  // namespace picture_test
