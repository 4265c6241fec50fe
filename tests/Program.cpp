/*
 * Reads a shot's file and decodes it into a surface, left empty without bytes.
 */
#include "Program.h"

#include "platform/gapi/GapiSurface.h"

std::unique_ptr<CGapiSurface> LoadShot(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    auto shot = std::make_unique<CGapiSurface>();
    if (!bytes.empty()) shot->CreateSurface(bytes.data(), bytes.size());
    return shot;
}
