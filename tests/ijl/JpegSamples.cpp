/*
 * Makes sample JPEGs with libjpeg and inspects finished ones, independently of the codec under
 * test. In makeJpeg and readPlainHeader a libjpeg error jumps back through a Trap, and the
 * function destroys its libjpeg object and returns an empty result. headerMarkers and hasJfifApp0
 * do without libjpeg and step through the marker segments themselves.
 */
#include "tests/ijl/JpegSamples.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace ijltest {
namespace {

// The manager has to stay the first member: libjpeg hands back only a pointer to it, and jumpOut
// casts that pointer to the whole Trap.
struct Trap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, and its default handler ends the process, which
// would take the test run with it.
[[noreturn]] void jumpOut(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->jump, 1); }

void quiet(j_common_ptr) {}

jpeg_error_mgr* arm(Trap& trap) {
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jumpOut;
    trap.manager.output_message = quiet;
    return &trap.manager;
}

// Reorders the blue-green-red pixels into what libjpeg expects. A pixel stored as 10, 20, 30
// becomes 30, 20, 10 in colour, 20 in grey, and 225, 235, 245, 0 in CMYK, where black stays
// unused.
std::vector<unsigned char> samplesFor(const Picture& picture, SampleColour colour) {
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    std::vector<unsigned char> samples;
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = &picture.bgr[i * 3];
        switch (colour) {
        case SampleColour::Colour:
            samples.insert(samples.end(), {p[2], p[1], p[0]});
            break;
        case SampleColour::Grey:
            samples.push_back(p[1]);
            break;
        case SampleColour::Cmyk:
            samples.insert(samples.end(),
                           {static_cast<unsigned char>(255 - p[2]), static_cast<unsigned char>(255 - p[1]),
                            static_cast<unsigned char>(255 - p[0]), 0});
            break;
        }
    }
    return samples;
}

}  // namespace

std::vector<unsigned char> makeJpeg(const Picture& picture, const SampleOptions& options) {
    std::vector<unsigned char> samples = samplesFor(picture, options.colour);
    const int components = options.colour == SampleColour::Grey ? 1 : options.colour == SampleColour::Cmyk ? 4 : 3;

    Trap trap;
    jpeg_compress_struct cinfo{};
    cinfo.err = arm(trap);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Set before the first libjpeg call, since any of them may raise an error. The zeroed struct
    // lets the destroy call work even if creation itself failed.
    if (setjmp(trap.jump) != 0) {
        // The destination may have moved its buffer; leave it rather than guess.
        jpeg_destroy_compress(&cinfo);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = components;
    cinfo.in_color_space = options.colour == SampleColour::Grey   ? JCS_GRAYSCALE
                           : options.colour == SampleColour::Cmyk ? JCS_CMYK
                                                                  : JCS_RGB;
    // Needs the input colour space set above, and resets sampling, scan script and restart
    // settings, so every option below has to come after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.colour == SampleColour::Colour) {
        cinfo.comp_info[0].h_samp_factor = options.lumaH;
        cinfo.comp_info[0].v_samp_factor = options.lumaV;
    }
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    // Counted in rows of MCUs; zero leaves restart markers out.
    cinfo.restart_in_rows = options.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = samples.data() + rowBytes * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer and size in `out` and
    // `outSize`, so the copy has to wait until after it. Destroying the compressor does not
    // release that buffer, hence the separate free.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> jpeg(out, out + outSize);
    std::free(out);
    return jpeg;
}

std::optional<PlainHeader> readPlainHeader(const std::vector<unsigned char>& jpeg) {
    if (jpeg.empty()) {
        return std::nullopt;
    }
    Trap trap;
    jpeg_decompress_struct cinfo{};
    cinfo.err = arm(trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    // TRUE makes a stream holding only tables an error, so that too ends as nullopt.
    jpeg_read_header(&cinfo, TRUE);
    PlainHeader header;
    header.width = static_cast<int>(cinfo.image_width);
    header.height = static_cast<int>(cinfo.image_height);
    header.components = cinfo.num_components;
    header.progressive = cinfo.progressive_mode != FALSE;
    header.jfif = cinfo.saw_JFIF_marker != FALSE;
    for (int c = 0; c < cinfo.num_components; ++c) {
        header.sampling.emplace_back(cinfo.comp_info[c].h_samp_factor, cinfo.comp_info[c].v_samp_factor);
    }
    jpeg_destroy_decompress(&cinfo);
    return header;
}

// Lists marker codes in file order, from SOI up to and including SOS, where entropy-coded data
// begins. Input without SOI gives an empty list; a damaged or cut segment chain ends the list
// early.
std::vector<unsigned char> headerMarkers(const std::vector<unsigned char>& jpeg) {
    std::vector<unsigned char> markers;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return markers;
    }
    markers.push_back(0xD8);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const unsigned char marker = jpeg[at + 1];
        markers.push_back(marker);
        if (marker == kSos) {
            break;
        }
        // The big-endian length counts its own two bytes but not the marker's. An APP0 at offset 2
        // with length 16 therefore puts the next marker at 20.
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        at += 2 + length;
    }
    return markers;
}

bool hasJfifApp0(const std::vector<unsigned char>& jpeg) {
    std::size_t at = 2;
    // Nine bytes cover the marker, the length and the five identifier bytes compared below, whose
    // closing zero counts too.
    while (at + 9 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != kSos) {
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (jpeg[at + 1] == kApp0 && std::memcmp(&jpeg[at + 4], "JFIF\0", 5) == 0) {
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace ijltest
