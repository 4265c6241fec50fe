#include "app/Entry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Resources.h"
#include "app/WindowSettings.h"
#include "engine/Scene.h"
#include "online/GameServer.h"
#include "platform/os/Clock.h"
#include "platform/os/DataDir.h"
#include "platform/os/Script.h"
#include "platform/os/ScriptRunner.h"
#include "platform/os/Window.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ResourceIds.h"
#include "platform/resources/ResourceModule.h"
#include "screens/Synchronization.h"
#include "sound/Sound.h"
#include "stores/Settings.h"

namespace {

// --export-registry and --import-registry do their work and end the program.
int RunRegistryCommand(const CommandLine& options) {
    CRegistry& registry = CRegistry::Instance();
    if (!registry.IsOpen()) {
        std::fprintf(stderr, "frothex: cannot open the settings in %s\n", CDataDir::Path().c_str());
        return 1;
    }
    if (!options.importRegistry.empty()) {
        std::string error;
        if (!CRegFile::ImportFile(registry, options.importRegistry,
                                  LoadText(kStringProductKey).ToUtf8(), error)) {
            std::fprintf(stderr, "frothex: %s; nothing was imported\n", error.c_str());
            return 2;
        }
    }
    if (!options.exportRegistry.empty()) {
        const std::string text = CRegFile::Export(registry, LoadText(kStringProductKey).ToUtf8());
        if (options.exportRegistry == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            std::ofstream out(options.exportRegistry, std::ios::binary);
            out << text;
            if (!out) {
                std::fprintf(stderr, "frothex: %s: cannot write the file\n",
                             options.exportRegistry.c_str());
                return 1;
            }
        }
    }
    return 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "frothex: %s\n%s", message.c_str(), CommandLine::Usage());
    return 2;
}

}  // namespace

int ProgramMain(int argc, const char* const* argv, SceneRegistration registerScenes) {
    CommandLine options;
    std::string error;
    if (!options.Parse(argc, argv, error)) return Fail(error);
    if (options.help) {
        std::printf("Frothex %s, a card game\n\nUsage: frothex [OPTION]...\n%s", FROTHEX_VERSION,
                    CommandLine::Options());
        return 0;
    }
    if (options.version) {
        std::printf("Frothex %s\n", FROTHEX_VERSION);
        return 0;
    }
    std::unique_ptr<CScriptRunner> script;
    if (!options.scriptPath.empty()) {
        CScript parsed;
        if (!parsed.Load(options.scriptPath, error)) {
            std::fprintf(stderr, "frothex: %s\n", error.c_str());
            return 2;
        }
        script = std::make_unique<CScriptRunner>(parsed.Commands(), options.fast);
    }

    if (!options.dataDir.empty()) CDataDir::SetPath(options.dataDir);
    if (CDataDir::Path().empty()) {
        std::fprintf(stderr,
                     "frothex: no home directory: HOME is unset and the password "
                     "database has none; give --data-dir\n");
        return 2;
    }
    if (!options.server.empty()) SetGameServerOverride(CStr::FromUtf8(options.server));
    SetModuleInstance(&CResourceModule::Program());
    if (!options.exportRegistry.empty() || !options.importRegistry.empty())
        return RunRegistryCommand(options);
    if (options.headless) CWindow::UseDummyDrivers();
    if (options.fast) {
        CClock::UseVirtualTime(options.hasEpoch ? options.epoch : CClock::LocalSeconds());
        CClock::LimitVirtualTime(0);
        if (options.hungRequestMs) CSynchronization::SetHungRequestMs(options.hungRequestMs);
    }

    AppConfig config;
    config.instance = ModuleInstance();
    config.windowName = u"Frothex";
    config.framesPerSecond = 30;
    config.iconId = kIconWindow;
    config.scale = options.scale;
    config.fullScreen = options.fullScreen;
    config.headless = options.headless;
    // A window without a screen has nothing to remember.
    const bool remembers = !options.headless;
    const bool fullScreenGiven = options.fullScreen || options.window;
    // The video system starts while this is the program's only thread: without a session bus
    // it forks the bus's launcher, and a child forked while another thread allocates can hang
    // for ever before it runs the launcher.
    const bool videoStarted = CWindow::StartVideo();
    // A game nobody can see would still hold the one-copy lock against the next launch. A
    // driver the player named in SDL_VIDEODRIVER is the player's choice.
    const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
    if (!options.headless && videoStarted && !(chosenDriver && *chosenDriver) &&
        CWindow::RunsUnseen()) {
        std::fprintf(stderr,
                     "frothex: no display could be opened; start the game in a desktop "
                     "session (DISPLAY or WAYLAND_DISPLAY set), or give --headless\n");
        CWindow::StopVideo();
        return 1;
    }
    // The frames never wait for the store: another program's lock on it delays the saves.
    CRegistry::Instance().WriteBehind(true);
    if (remembers) {
        const WindowSettings remembered = ReadWindowSettings();
        config.rememberedScale = remembered.scale;
        if (!fullScreenGiven) config.fullScreen = remembered.fullScreen;
    }

    if (registerScenes) registerScenes();
    HRESULT result;
    int failedShots = 0;
    {
        CGameApp app(config);
        CScriptRunner* runner = script.get();
        app.SetScript(std::move(script));
        result = app.Run();
        if (runner) failedShots = runner->FailedShots();
        WindowSettings left;
        if (remembers && app.ClosingWindowState(left.scale, left.fullScreen))
            RememberWindowSettings({app.OpenedScale(), config.fullScreen}, left, options.scale > 0,
                                   fullScreenGiven);
        DestroyAllScenes();  // those a run that never reached its frames left behind
        // Failures before the window exists have no box to show them in.
        if (result < 0 && !app.ErrorShown() && !app.ErrorText().IsEmpty())
            std::fprintf(stderr, "frothex: %s\n", app.ErrorText().ToUtf8().c_str());
    }
    ReleaseAllResources();
    SoundShutdown();
    CRegistry::Instance().Close();  // the journal goes back into the file the player copies
    if (videoStarted) CWindow::StopVideo();
    if (result < 0) return 1;
    // A frame the script asked for and did not get fails the run, told after the script.
    if (failedShots > 0) {
        std::fprintf(stderr, "frothex: %d shot%s of the script could not be written\n", failedShots,
                     failedShots == 1 ? "" : "s");
        return 3;
    }
    return 0;
}
