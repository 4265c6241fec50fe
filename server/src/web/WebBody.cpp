/*
 * Makes the compressed forms of a body on demand. Each form has its own once-flag, so threads
 * asking together wait for one compression and then read a string that no longer changes. An empty
 * string covers every case without a usable form: body too short, compression failed, or result no
 * smaller.
 */
#include "web/WebBody.h"

#include <brotli/encode.h>
#include <zlib.h>

namespace {

constexpr int kGzipWindow = 15 + 16;  // 16: a gzip header, not zlib's
constexpr int kBrotliQuality = 5;     // a table of 10,000 rows in a few milliseconds

std::string GzipOf(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // deflateBound covers the worst case, so a single Z_FINISH call can complete the stream; any
    // other outcome counts as failure.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    return done ? out : std::string();
}

std::string BrotliOf(const std::string& text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
    // Zero means the bound does not fit in a size_t.
    if (size == 0) return {};
    std::string out(size, '\0');
    // size goes in as the buffer's capacity and comes back as the bytes written.
    if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                               reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        return {};
    out.resize(size);
    return out;
}

}  // namespace

const std::string& CWebBody::Gzip() const {
    std::call_once(gzipOnce_, [this] {
        if (plain_.size() < kMinCompressed) return;
        gzip_ = GzipOf(plain_);
        if (gzip_.size() >= plain_.size()) gzip_.clear();
    });
    return gzip_;
}

const std::string& CWebBody::Brotli() const {
    std::call_once(brotliOnce_, [this] {
        if (plain_.size() < kMinCompressed) return;
        brotli_ = BrotliOf(plain_);
        if (brotli_.size() >= plain_.size()) brotli_.clear();
    });
    return brotli_;
}
