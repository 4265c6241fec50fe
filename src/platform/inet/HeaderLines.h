#pragma once
// A request's extra headers as its caller gives them: "Name: value" lines separated by CR LF
// (or LF). Both the desktop's and the browser's requests take them line by line.

#include <string>
#include <vector>

// The lines without their line ends; empty lines are left out.
std::vector<std::string> HeaderLines(const std::string& headers);
