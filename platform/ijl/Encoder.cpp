#include "platform/ijl/Encoder.h"

#include <csetjmp>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/ijl/ErrorTrap.h"

namespace ijl {
namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// One destination for both targets: a fixed block (overflow is a failure) or a
// vector that grows.
struct Destination {
    jpeg_destination_mgr manager;  // first, so cinfo->dest leads back here
    unsigned char* block = nullptr;
    std::size_t capacity = 0;
    // libjpeg asks for more room as soon as the block is full, before it knows
    // whether another byte follows; this byte takes the next one, and only a
    // byte actually stored here means the data does not fit.
    unsigned char spill = 0;
    bool spilling = false;
    std::vector<unsigned char>* growable = nullptr;
    std::size_t length = 0;
};

void startSpill(Destination& destination) {
    destination.spilling = true;
    destination.manager.next_output_byte = &destination.spill;
    destination.manager.free_in_buffer = 1;
}

Destination& destinationOf(j_compress_ptr cinfo) { return *reinterpret_cast<Destination*>(cinfo->dest); }

j_common_ptr common(j_compress_ptr cinfo) { return reinterpret_cast<j_common_ptr>(cinfo); }

// Resizes without letting an exception cross libjpeg's C frames.
bool tryResize(std::vector<unsigned char>& bytes, std::size_t size) {
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

void startDestination(j_compress_ptr cinfo) {
    Destination& destination = destinationOf(cinfo);
    if (destination.growable == nullptr) {
        // libjpeg stores a byte before it checks the room left, so an empty
        // block must never be offered as it is.
        if (destination.capacity == 0) {
            startSpill(destination);
        } else {
            destination.manager.next_output_byte = destination.block;
            destination.manager.free_in_buffer = destination.capacity;
        }
        return;
    }
    if (!tryResize(*destination.growable, kFirstChunk)) {
        failOperation(common(cinfo), kIjlOutOfMemory);
    }
    destination.manager.next_output_byte = destination.growable->data();
    destination.manager.free_in_buffer = destination.growable->size();
}

// libjpeg calls this when the whole buffer is full.
boolean extendDestination(j_compress_ptr cinfo) {
    Destination& destination = destinationOf(cinfo);
    if (destination.growable == nullptr) {
        if (destination.spilling) {
            failOperation(common(cinfo), kIjlBufferTooSmall);
        }
        startSpill(destination);
        return TRUE;
    }
    const std::size_t used = destination.growable->size();
    if (!tryResize(*destination.growable, used * 2)) {
        failOperation(common(cinfo), kIjlOutOfMemory);
    }
    destination.manager.next_output_byte = destination.growable->data() + used;
    destination.manager.free_in_buffer = destination.growable->size() - used;
    return TRUE;
}

void finishDestination(j_compress_ptr cinfo) {
    Destination& destination = destinationOf(cinfo);
    if (destination.growable == nullptr) {
        // While spilling, the unused spill byte means the block is exactly full.
        destination.length =
            destination.spilling ? destination.capacity : destination.capacity - destination.manager.free_in_buffer;
        return;
    }
    destination.length = destination.growable->size() - destination.manager.free_in_buffer;
    destination.growable->resize(destination.length);  // shrinking never allocates
}

// libjpeg's calls into the destination.
void connect(Destination& destination) {
    destination.manager.init_destination = startDestination;
    destination.manager.empty_output_buffer = extendDestination;
    destination.manager.term_destination = finishDestination;
}

// Baseline JFIF, YCbCr at 4:2:0 (luma at full resolution, both chroma
// planes halved each way), taken from pixels in `input`'s colours.
void describe(jpeg_compress_struct& cinfo, int width, int height, J_COLOR_SPACE input, int quality) {
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    cinfo.write_JFIF_header = TRUE;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_set_quality(&cinfo, quality, TRUE);
}

bool fitsTheFormat(int width, int height) {
    return width <= static_cast<int>(JPEG_MAX_DIMENSION) && height <= static_cast<int>(JPEG_MAX_DIMENSION);
}

// One compression into `destination`: `describe` sets it up, `feed` hands
// over the picture's data and says false when it cannot.
template <class Describe, class Feed>
IjlStatus compress(Destination& destination, Describe describe, Feed feed) {
    connect(destination);

    ErrorTrap trap;
    trap.errorStatus = kIjlEncoderFailed;
    jpeg_compress_struct cinfo{};
    cinfo.err = armErrorTrap(trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return trap.status;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &destination.manager;
    describe(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const bool fed = feed(cinfo);
    if (fed) jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return fed ? kIjlOk : kIjlEncoderFailed;
}

IjlStatus encode(const BgrPicture& picture, int quality, Destination& destination) {
    if (!fitsTheFormat(picture.width, picture.height)) return kIjlUnsupported;
    return compress(
        destination,
        [&](jpeg_compress_struct& cinfo) { describe(cinfo, picture.width, picture.height, JCS_EXT_BGR, quality); },
        [&](jpeg_compress_struct& cinfo) {
            while (cinfo.next_scanline < cinfo.image_height) {
                JSAMPROW row = picture.row(static_cast<int>(cinfo.next_scanline));
                jpeg_write_scanlines(&cinfo, &row, 1);
            }
            return true;
        });
}

// Hands the planes over 16 rows of Y and 8 of each chroma plane at a time,
// each band once it is there; false when one never comes.
bool feedPlanes(jpeg_compress_struct& cinfo, const YccPlanes& planes, const std::function<bool(int band)>& bandReady) {
    JSAMPROW yRows[16], cbRows[8], crRows[8];
    JSAMPARRAY bands[3] = {yRows, cbRows, crRows};
    for (int band = 0; band * 16 < planes.height; ++band) {
        if (!bandReady(band)) return false;
        for (int r = 0; r < 16; ++r) yRows[r] = planes.y + planes.yStride * static_cast<std::size_t>(band * 16 + r);
        for (int r = 0; r < 8; ++r) {
            cbRows[r] = planes.cb + planes.cStride * static_cast<std::size_t>(band * 8 + r);
            crRows[r] = planes.cr + planes.cStride * static_cast<std::size_t>(band * 8 + r);
        }
        jpeg_write_raw_data(&cinfo, bands, 16);
    }
    return true;
}

}  // namespace

IjlStatus encodeIntoBlock(const BgrPicture& picture, int quality, unsigned char* block, std::size_t capacity,
                          std::size_t& length) {
    Destination destination{};
    destination.block = block;
    destination.capacity = capacity;
    const IjlStatus status = encode(picture, quality, destination);
    if (status == kIjlOk) {
        length = destination.length;
    }
    return status;
}

IjlStatus encodeToBuffer(const BgrPicture& picture, int quality, std::vector<unsigned char>& out) {
    Destination destination{};
    destination.growable = &out;
    const IjlStatus status = encode(picture, quality, destination);
    if (status != kIjlOk) {
        out.clear();
    }
    return status;
}

// ---- Compressions from planes --------------------------------------------

struct PlanesCompression::State {
    Destination destination{};
    std::vector<unsigned char> bytes;  // the data so far
    ErrorTrap trap;
    jpeg_compress_struct cinfo{};
    bool made = false;     // cinfo holds a compression
    bool started = false;  // ... described and started, its headers written
    int width = 0;
    int height = 0;
    int quality = 0;
    IjlStatus failure = kIjlEncoderFailed;  // why the last setting up failed

    ~State() { drop(); }
    void drop() {
        if (made) jpeg_destroy_compress(&cinfo);
        made = started = false;
    }
};

PlanesCompression::PlanesCompression() : state_(std::make_unique<State>()) {}

PlanesCompression::~PlanesCompression() = default;

bool PlanesCompression::preparedFor(int width, int height, int quality) const {
    const State& s = *state_;
    return s.started && s.width == width && s.height == height && s.quality == quality;
}

bool PlanesCompression::prepare(int width, int height, int quality) {
    State& s = *state_;
    s.drop();
    if (width % 16 != 0 || height % 16 != 0 || !fitsTheFormat(width, height)) return false;
    s.bytes = {};
    s.destination = Destination{};
    connect(s.destination);
    s.destination.growable = &s.bytes;
    s.trap = ErrorTrap{};
    s.trap.errorStatus = kIjlEncoderFailed;
    s.cinfo = jpeg_compress_struct{};
    s.cinfo.err = armErrorTrap(s.trap);
    if (setjmp(s.trap.jump) != 0) {
        s.failure = s.trap.status;
        s.drop();
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    s.made = true;
    s.cinfo.dest = &s.destination.manager;
    describe(s.cinfo, width, height, JCS_YCbCr, quality);
    s.cinfo.raw_data_in = TRUE;
    jpeg_start_compress(&s.cinfo, TRUE);
    s.started = true;
    s.width = width;
    s.height = height;
    s.quality = quality;
    return true;
}

IjlStatus PlanesCompression::compress(const YccPlanes& planes, int quality,
                                      const std::function<bool(int band)>& bandReady, std::vector<unsigned char>& out) {
    State& s = *state_;
    out.clear();
    if (planes.width % 16 != 0 || planes.height % 16 != 0 || !fitsTheFormat(planes.width, planes.height)) {
        s.drop();
        return kIjlUnsupported;
    }
    if (!preparedFor(planes.width, planes.height, quality) && !prepare(planes.width, planes.height, quality))
        return s.failure;
    if (setjmp(s.trap.jump) != 0) {
        s.drop();
        return s.trap.status;
    }
    if (!feedPlanes(s.cinfo, planes, bandReady)) {
        s.drop();
        return kIjlEncoderFailed;
    }
    jpeg_finish_compress(&s.cinfo);
    s.drop();
    out = std::move(s.bytes);
    s.bytes = {};
    return kIjlOk;
}

}  // namespace ijl
