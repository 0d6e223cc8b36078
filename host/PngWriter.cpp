/*
 * Encodes a 32-bit surface as an 8-bit RGB PNG through libpng, one row at a time. The path form
 * only opens the file and passes its descriptor on; the descriptor form owns it from that moment
 * and closes it on success and on failure alike.
 */
#include "host/PngWriter.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/pixels/Surface.h"

namespace host {

win32::Result<void> writePng(const win32::pixels::Surface& surface, const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return win32::Failure{std::strerror(errno)};
    win32::Result<void> written = writePng(surface, fd);
    // The open has already created or emptied the file, so after a failure nothing worth keeping
    // is left under this name.
    if (!written) std::filesystem::remove(path);
    return written;
}

win32::Result<void> writePng(const win32::pixels::Surface& surface, int fd) {
    FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        const int err = errno;
        ::close(fd);
        return win32::Failure{std::strerror(err)};
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error in a later call by jumping back to this setjmp, which then returns
    // non-zero. So this one branch cleans up after a failed set-up and after a failure in
    // mid-picture.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        const int err = errno;
        std::fclose(f);
        return win32::Failure{err != 0 ? std::strerror(err) : "cannot encode the picture"};
    }
    errno = 0;  // a failed write leaves its reason here
    png_init_io(png, f);
    const auto w = static_cast<png_uint_32>(surface.width());
    const auto h = static_cast<png_uint_32>(surface.height());
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    for (png_uint_32 y = 0; y < h; ++y) {
        const std::uint8_t* src = surface.row(static_cast<int>(y));
        for (png_uint_32 x = 0; x < w; ++x) {
            // Surface pixels are four bytes, blue first: 10 20 30 and a fourth go out as 30 20 10,
            // the fourth dropped.
            row[x * 3] = src[x * 4 + 2];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Complete on the disk before it takes the place of an earlier picture.
    const bool flushed = std::fflush(f) == 0 && ::fsync(fd) == 0;
    // Kept because fclose may overwrite errno; fclose is tested first below so that it runs even
    // after a failed flush.
    const int err = errno;
    if (std::fclose(f) != 0 || !flushed) return win32::Failure{std::strerror(flushed ? errno : err)};
    return {};
}

}  // namespace host
