#pragma once
// The whole of a file a test reads back (a log, a page, a shot, an export): empty when the file
// cannot be read.

#include <string>
#include <vector>

std::string ReadFileText(const std::string& path);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
