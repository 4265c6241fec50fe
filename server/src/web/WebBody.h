#pragma once
// A reply body that never changes once made, shared by every reply that sends it (a 304 sends
// none and copies nothing), with its gzip and brotli forms made once, the first time a client
// accepts one. Any thread may call. DEPENDENCIES: zlib, libbrotli.

#include <mutex>
#include <string>

class CWebBody {
public:
    explicit CWebBody(std::string text) : plain_(std::move(text)) {}

    const std::string& Plain() const { return plain_; }
    // Empty when that form would not be smaller, or could not be made.
    const std::string& Gzip() const;
    const std::string& Brotli() const;

    // Bodies below this go out as they are: compressing them saves less than it costs.
    static constexpr std::size_t kMinCompressed = 256;

private:
    const std::string plain_;
    mutable std::once_flag gzipOnce_;
    mutable std::string gzip_;
    mutable std::once_flag brotliOnce_;
    mutable std::string brotli_;
};
