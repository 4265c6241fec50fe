#pragma once
// How the store compares the names of its keys and values.

#include <string>

// ASCII letters without regard to case; every other byte as it is.
bool RegSameName(const std::string& a, const std::string& b);
