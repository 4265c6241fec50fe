#pragma once
// The program entry, shared by the game and by test programs that bring scenes of their own.

// Registers every screen's scene; called once, before the frame runs.
using SceneRegistration = void (*)();

// Reads the command line, runs the application on this thread (the window thread) and returns
// the process's exit code: 0, 1 when the frame failed, 2 for bad input.
int ProgramMain(int argc, const char* const* argv, SceneRegistration registerScenes);
