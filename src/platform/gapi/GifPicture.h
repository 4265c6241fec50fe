#pragma once
// The program's own GIF reader: the first picture of a GIF file, as colours (red lowest, no
// alpha), the size of that picture. The program's pictures are all GIFs, read on every start
// before the first frame; a reader of its own needs no image library loaded for them and reads
// them several times faster. Interlaced pictures and local colour tables are read; extensions
// are skipped. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CGifPicture {
public:
    // True when the bytes start like a GIF file.
    static bool IsGif(const void* bytes, std::size_t size);

    // Reads the first picture. False, with the reason, when the file is damaged or cut short;
    // the picture is then left empty.
    bool Read(const void* bytes, std::size_t size, std::string& reason);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }  // row by row

private:
    // The picture whose descriptor starts at at; palette holds the file's colours, if any.
    bool ReadFrame(const std::uint8_t* at, const std::uint8_t* end, const std::uint32_t* palette,
                   std::string& reason);
    void Paint(const std::vector<std::uint8_t>& indices, const std::uint32_t* palette,
               bool interlaced);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};
