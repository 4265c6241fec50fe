/*
 * Both readers copy the stream's buffer byte for byte, whitespace included, and binary mode keeps
 * line ends as they are on disk.
 */
#include "FileText.h"

#include <fstream>
#include <iterator>

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}
