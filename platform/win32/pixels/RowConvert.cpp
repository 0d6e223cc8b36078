/*
 * Converts rows of pixels between four bytes and three bytes each, dropping the fourth byte one
 * way and writing it as 0 the other. Each public function picks a path by the processor's vector
 * level: a masked permute loop that finishes the row by itself, or a shuffle loop that does whole
 * groups of sixteen and returns how many pixels it did. The word loops then take what is left, or
 * the whole row where no vector path applies. No state is kept here between calls.
 */
#include "platform/win32/pixels/RowConvert.h"

#include <cstring>

#include "platform/win32/pixels/VectorLevel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#include <tmmintrin.h>
// The vector paths need x86-64 intrinsics and the gnu::target attribute; without this macro just
// the word loops are built.
#define FOLIVEX_ROW_SHUFFLE 1
#endif

namespace win32::pixels {

namespace {

// Copying through memcpy allows any alignment, which 24-bit pixels need because they start at
// multiples of three bytes.
inline std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Four pixels at a time: four 32-bit words become three, and back. The
// words are little-endian, so a pixel's blue byte is its word's lowest.
void narrowWords(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, src += 16, dst += 12) {
        const std::uint32_t a = load(src), b = load(src + 4), c = load(src + 8), d = load(src + 12);
        // The three output words hold B0 G0 R0 B1, then G1 R1 B2 G2, then R2 B3 G3 R3, lowest byte
        // first.
        store(dst, (a & 0x00FFFFFFu) | (b << 24));
        store(dst + 4, ((b >> 8) & 0x0000FFFFu) | (c << 16));
        store(dst + 8, ((c >> 16) & 0x000000FFu) | (d << 8));
    }
    // The last one to three pixels go byte by byte, since a word store here would run past the end
    // of the row.
    for (; i < n; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

void widenWords(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4, src += 12, dst += 16) {
        const std::uint32_t p = load(src), q = load(src + 4), r = load(src + 8);
        store(dst, p & 0x00FFFFFFu);
        // Pixel 1 straddles two words: its blue is the top byte of p, its green and red are the
        // low half of q.
        store(dst + 4, (p >> 24) | ((q & 0x0000FFFFu) << 8));
        store(dst + 8, (q >> 16) | ((r & 0x000000FFu) << 16));
        store(dst + 12, r >> 8);
    }
    for (; i < n; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
    }
}

#if defined(FOLIVEX_ROW_SHUFFLE)

// Sixteen pixels at a time with byte shuffles: exactly 64 bytes read and 48
// written, or the other way round, so nothing beyond the row is touched.
[[gnu::target("ssse3")]] int narrowShuffled(const std::uint8_t* src, std::uint8_t* dst, int n) {
    // An index of -1 yields a zero byte, so each register ends in four zeros and its neighbour can
    // be merged in with a plain OR.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int i = 0;
    for (; i + 16 <= n; i += 16, src += 64, dst += 48) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), pack);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)), pack);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32)), pack);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48)), pack);
        // The 12-byte groups fill 16-byte stores as 12 + 4, 8 + 8 and 4 + 12 bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16),
                         _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32),
                         _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return i;
}

[[gnu::target("ssse3")]] int widenShuffled(const std::uint8_t* src, std::uint8_t* dst, int n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 16 <= n; i += 16, src += 48, dst += 64) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(v0, spread));
        // Pixels 4 to 7 start at byte 12, across v0 and v1; the next groups start at bytes 24 and
        // 36, hence the shifts by 8 and 4.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_shuffle_epi8(_mm_alignr_epi8(v1, v0, 12), spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), _mm_shuffle_epi8(_mm_alignr_epi8(v2, v1, 8), spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), _mm_shuffle_epi8(_mm_srli_si128(v2, 4), spread));
    }
    return i;
}

// The whole row, sixteen pixels a step, with byte permutes over 64-byte
// registers; the last step's loads and stores are masked to the row, so
// nothing past either row is read or written.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void narrowPermuted(const std::uint8_t* src, std::uint8_t* dst, int n) {
    alignas(64) std::uint8_t order[64];
    // Output byte 5, the red of pixel 1, comes from input byte 1 * 4 + 2 = 6.
    for (int j = 0; j < 64; ++j) order[j] = static_cast<std::uint8_t>(j < 48 ? (j / 3) * 4 + j % 3 : 0);
    const __m512i pack = _mm512_load_si512(order);
    for (int i = 0; i < n; i += 16, src += 64, dst += 48) {
        const int k = n - i < 16 ? n - i : 16;
        // A full step needs its own case because shifting a 64-bit mask by 64 is undefined. With k
        // = 5, in covers 20 bytes and out 15.
        const __mmask64 in = k == 16 ? ~__mmask64{0} : (__mmask64{1} << (4 * k)) - 1;
        const __mmask64 out = (__mmask64{1} << (3 * k)) - 1;
        _mm512_mask_storeu_epi8(dst, out, _mm512_maskz_permutexvar_epi8(out, pack, _mm512_maskz_loadu_epi8(in, src)));
    }
}

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void widenPermuted(const std::uint8_t* src, std::uint8_t* dst, int n) {
    alignas(64) std::uint8_t order[64];
    // Output byte 6 comes from input byte 1 * 3 + 2 = 5. Every fourth entry is a filler index
    // whose result the colours mask clears.
    for (int j = 0; j < 64; ++j) order[j] = static_cast<std::uint8_t>((j / 4) * 3 + (j % 4 < 3 ? j % 4 : 0));
    const __m512i spread = _mm512_load_si512(order);
    // Every fourth byte, the unused one, is 0.
    const __mmask64 colours = 0x7777777777777777ULL;
    for (int i = 0; i < n; i += 16, src += 48, dst += 64) {
        const int k = n - i < 16 ? n - i : 16;
        const __mmask64 in = (__mmask64{1} << (3 * k)) - 1;
        const __mmask64 out = k == 16 ? ~__mmask64{0} : (__mmask64{1} << (4 * k)) - 1;
        // The store mask includes the fourth bytes, so they are written as 0 rather than left as
        // they were.
        _mm512_mask_storeu_epi8(dst, out,
                                _mm512_maskz_permutexvar_epi8(colours, spread, _mm512_maskz_loadu_epi8(in, src)));
    }
}

// The permute functions are compiled for their own instruction sets whatever the build targets, so
// they must be called only after this check.
bool canPermute() { return vectorLevel() >= VectorLevel::Avx512; }

bool canShuffle() { return vectorLevel() >= VectorLevel::Ssse3; }

#endif

}  // namespace

void rowBgrx32ToBgr24(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int done = 0;
#if defined(FOLIVEX_ROW_SHUFFLE)
    if (canPermute()) {
        narrowPermuted(src, dst, n);
        return;
    }
    if (canShuffle()) done = narrowShuffled(src, dst, n);
#endif
    // With n = 37 the shuffle loop returns 32, and the remaining 5 pixels start at source byte 128
    // and destination byte 96.
    narrowWords(src + static_cast<std::size_t>(done) * 4, dst + static_cast<std::size_t>(done) * 3, n - done);
}

void rowBgr24ToBgrx32(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int done = 0;
#if defined(FOLIVEX_ROW_SHUFFLE)
    if (canPermute()) {
        widenPermuted(src, dst, n);
        return;
    }
    // If this is skipped, done stays 0 and the word loop converts the whole row.
    if (canShuffle()) done = widenShuffled(src, dst, n);
#endif
    widenWords(src + static_cast<std::size_t>(done) * 3, dst + static_cast<std::size_t>(done) * 4, n - done);
}

}  // namespace win32::pixels
