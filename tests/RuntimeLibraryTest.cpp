#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "GamePortStub.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"

// The game on a system without libcurl, SDL_mixer or SDL_image: the real game, with the libraries'
// files covered by /dev/null in a mount namespace of its own, so that the loader fails as it does
// where they are not installed.

namespace {

const char* const kUnshare = "/usr/bin/unshare";
const std::string kToLogin = kPastIntro + "tap 160 128\nwait 300\ntap 105 221\nwait 300\n";
const std::string kLogIn = "text ann\nkey Tab\ntext pw\nkey Return\n";

// The file the loader opens for a soname here, links followed. The library stays loaded: what
// its constructors allocated would count as leaked once it was gone.
std::string LibraryFile(const char* soname) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) return {};
    link_map* map = nullptr;
    std::string file;
    char real[PATH_MAX];
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && realpath(map->l_name, real)) file = real;
    return file;
}

// The unshare command that runs what follows with these files hidden; as an ordinary user in a
// user namespace of its own, where it may mount.
std::vector<std::string> Hiding(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"--mount", "--propagation", "private"};
    if (geteuid() != 0) args.push_back("--map-root-user");
    args.insert(args.end(),
                {"sh", "-c",
                 "while [ \"$1\" != -- ]; do mount --bind /dev/null \"$1\" || exit 99; shift; "
                 "done; shift; exec \"$@\"",
                 "sh"});
    args.insert(args.end(), files.begin(), files.end());
    args.push_back("--");
    return args;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class RuntimeLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        curl_ = LibraryFile("libcurl.so.4");
        gnutls_ = LibraryFile("libcurl-gnutls.so.4");
        mixer_ = LibraryFile("libSDL2_mixer-2.0.so.0");
        image_ = LibraryFile("libSDL2_image-2.0.so.0");
        ASSERT_FALSE(curl_.empty() || gnutls_.empty() || mixer_.empty() || image_.empty())
            << "libcurl4, libcurl3-gnutls, libsdl2-mixer-2.0-0 and libsdl2-image-2.0-0 are "
               "needed (tools/deps.sh)";
        const ProgramResult probe = RunProgram(kUnshare, [&] {
            std::vector<std::string> args = Hiding({mixer_});
            args.push_back("/bin/true");
            return args;
        }());
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no mount namespace here to hide a library in: " << probe.output;
    }
    // The game with these library files hidden, playing the script.
    ProgramResult PlayWithout(const std::vector<std::string>& files, const std::string& script,
                              const std::string& server) {
        const std::string path = game_.Dir() + "/script.txt";
        std::ofstream(path) << script;
        std::vector<std::string> args = Hiding(files);
        args.insert(args.end(), {FROTHEX_BINARY, "--headless", "--data-dir", game_.Dir(),
                                 "--script", path, "--fast", "--server", server});
        return RunProgram(kUnshare, args);
    }
    bool ShowsStatus(const char* shot, const char* message) {
        return ShowsText(*game_.Shot(shot), Rect{21, 81, 299, 159}, CStr(message), 160, 120,
                         kAnchorCentre, kAnchorCentre);
    }

    CScriptedGame game_;
    std::string curl_, gnutls_, mixer_, image_;
};

}  // namespace

TEST_F(RuntimeLibraryTest, WithoutLibcurlTheGameSaysSoAndAsksNoServer) {
    CGamePortStub server([](const FormFields&) { return StubReply{200, "STATE=OK%"}; });
    const ProgramResult r = PlayWithout(
        {curl_, gnutls_}, kToLogin + kLogIn + "wait 2000\n" + game_.ShotLine("sync.png"),
        server.Address());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus("sync.png", "ERROR: libcurl is missing!"));
    EXPECT_TRUE(server.Requests().empty());
    // Once, with the loader's own reason for the first name it tried.
    EXPECT_EQ(Count(r.output, "frothex: cannot use libcurl ("), 1) << r.output;
    EXPECT_NE(r.output.find("libcurl.so.4: file too short): the game cannot go online"),
              std::string::npos)
        << r.output;
}

TEST_F(RuntimeLibraryTest, TheGnutlsBuildOfLibcurlServesWhenTheOtherIsMissing) {
    CGamePortStub server([](const FormFields&) { return StubReply{200, "no state in here"}; });
    const ProgramResult r =
        PlayWithout({curl_}, kToLogin + kLogIn + "wait 6000\n", server.Address());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<FormFields> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << r.output;
    EXPECT_EQ(requests[0].at("login"), "ann");
    EXPECT_EQ(r.output.find("cannot use libcurl"), std::string::npos) << r.output;
}

TEST_F(RuntimeLibraryTest, WithoutTheMixerTheGamePlaysSilentlyAndSaysWhyOnce) {
    const ProgramResult r =
        PlayWithout({mixer_}, kPastIntro + "tap 160 128\nwait 2000\n" + game_.ShotLine("menu.png"),
                    "127.0.0.1:9");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Count(r.output, "frothex: cannot use SDL_mixer ("), 1) << r.output;
    EXPECT_NE(r.output.find("file too short): the game plays without sound"), std::string::npos)
        << r.output;
    EXPECT_GT(game_.Shot("menu.png")->GetWidth(), 0);
}

// The game's pictures are its own GIFs: it plays a level all the same, and only the shot, which
// needs the library to be written, fails the run.
TEST_F(RuntimeLibraryTest, WithoutTheImageLibraryTheGamePlaysAndOnlyItsShotsFail) {
    const std::string script = kPastIntro + "tap 160 60\nwait 3000\n" + game_.ShotLine("table.png");
    const ProgramResult r = PlayWithout({image_}, script, "127.0.0.1:9");
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_EQ(Count(r.output, "frothex: cannot use SDL_image ("), 1) << r.output;
    EXPECT_NE(r.output.find("the game runs without its window icon and saves no shots"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("1 shot of the script could not be written"), std::string::npos)
        << r.output;
}
