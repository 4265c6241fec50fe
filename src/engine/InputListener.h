#pragma once
// Sees every stylus event of a scene before the scene handles it (a slider follows a drag).

#include <cstdint>

class CInputListener {
public:
    virtual ~CInputListener() = default;
    virtual void OnInput(int type, int x, int y, std::uint32_t time) = 0;
};
