#pragma once
// Runs the real binaries for the integration tests (the shared runner), and decodes the frames
// their scripts' shots wrote.

#include <memory>
#include <string>

#include "FileText.h"
#include "ProgramRun.h"

class CGapiSurface;
// A frame a script's shot wrote, decoded; empty (0 by 0) when it cannot be read.
std::unique_ptr<CGapiSurface> LoadShot(const std::string& path);
