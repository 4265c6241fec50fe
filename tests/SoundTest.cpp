/*
 * Tests sound effects, music, the resource caches and the string table against resources built in
 * memory, so no sound files are needed. The fixture fills a module, makes it the program's own and
 * starts the sound output; each test then plays through the sound classes and reads the result
 * from CSoundOutput's counters and state. Some tests sleep in real time, because songs advance on
 * the mixer's thread. The last test stands apart from the fixture: it sends the output to a file
 * and looks at the bytes written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "FileText.h"
#include "SoundFixtures.h"
#include "TempDir.h"
#include "app/Resources.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/os/Clock.h"
#include "platform/resources/ResourceModule.h"
#include "platform/soundkit/SoundOutput.h"
#include "sound/MusicTrack.h"
#include "sound/Sound.h"
#include "sound/SoundEffect.h"

namespace {

const unsigned char kTinyGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00, 0x00,
    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x02, 0x00, 0x00, 0x08, 0x08, 0x00, 0x01, 0x04, 0x10, 0x30, 0x40, 0x60, 0x40, 0x00, 0x3B};

// Every test gets a new fixture and so its own module_, which means a resource added inside one
// test is absent from the others.
class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        // Two seconds is long enough for these waves to be still sounding when a test counts the
        // voices.
        module_.Add("WAVE", 105, MakeWave(11025, 2000));
        module_.Add("WAVE", 101, MakeWave(8000, 2000));
        // Seven bytes: the RIFF tag is right, but the data ends before any format or sample chunk.
        module_.Add("WAVE", 66, {'R', 'I', 'F', 'F', 1, 2, 3});  // damaged
        module_.Add("PTMOD", 106, MakeModule());
        module_.Add("GIF", 2, std::vector<unsigned char>(kTinyGif, kTinyGif + sizeof kTinyGif));
        // One string a line: its id, a tab, then the text.
        const std::string strings = "10\tSoftware\\qorvel\\Frothex\n13\tlocalhost\n";
        module_.Add("strings", 0, std::vector<unsigned char>(strings.begin(), strings.end()));
        SetModuleInstance(&module_);
        SoundStartup();
        ASSERT_TRUE(CSoundOutput::IsOpen());
    }
    void TearDown() override {
        // The cached sounds go while the output is still open, and module_ itself lives until
        // after TearDown.
        ReleaseAllResources();
        SoundShutdown();
        SetModuleInstance(nullptr);
    }
    CResourceModule module_;
};

TEST_F(SoundTest, EightVoicesAndTheNinthPlayIsDropped) {
    CSoundEffect click(&module_, 101, CStr(u"WAVE"));
    ASSERT_FALSE(click.IsEmpty());
    // The plays follow at once on each other, so the first eight voices are all busy when the
    // ninth is asked for.
    for (int i = 0; i < 9; ++i)
        click.Play(false);
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 8);
    StopAllEffects();
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 0);
}

TEST_F(SoundTest, VolumeIsCappedAndZeroSilencesBoth) {
    struct Case {
        int set, effects, music;
    };
    // 100 is cut to 64 and -5 is raised to 0. Each case starts from the volume the one before it
    // left.
    for (const Case& c : {Case{100, 64, 64}, Case{32, 32, 32}, Case{0, 0, 0}, Case{-5, 0, 0}}) {
        SetVolume(c.set);
        EXPECT_EQ(CSoundOutput::GetSampleVolume(), c.effects) << c.set;
        EXPECT_EQ(CSoundOutput::GetMusicVolume(), c.music) << c.set;
    }
}

TEST_F(SoundTest, MusicPlaysOnceAtATimeAndStartsAgainAfterStop) {
    CMusicTrack tune(&module_, 106, CStr(u"PTMOD"));
    ASSERT_FALSE(tune.IsEmpty());
    // The tests compare with a count taken beforehand, so starts made earlier do not matter.
    const int starts = CSoundOutput::ModuleStarts();
    tune.Play(true);
    EXPECT_TRUE(CSoundOutput::IsModulePlaying());
    tune.Play(true);
    EXPECT_EQ(CSoundOutput::ModuleStarts(), starts + 1) << "playing again changes nothing";
    StopMusic();
    EXPECT_FALSE(CSoundOutput::IsModulePlaying());
    tune.Play(false);
    EXPECT_EQ(CSoundOutput::ModuleStarts(), starts + 2) << "from the beginning again";
}

// The song ends on the mixer's thread and the output starts it again from another.
TEST_F(SoundTest, ARepeatingTuneGoesOnAfterItsSongEnds) {
    // One pattern of 64 rows at one tick a row; at tempo 255 a tick lasts 2.5 / 255 s, so the song
    // takes about 0.63 s.
    module_.Add("PTMOD", 107, MakeModule(true));
    CMusicTrack tune(&module_, 107, CStr(u"PTMOD"));
    ASSERT_FALSE(tune.IsEmpty());
    tune.Play(false);
    ASSERT_TRUE(CSoundOutput::IsModulePlaying());
    CClock::RealSleep(1500);
    ASSERT_FALSE(CSoundOutput::IsModulePlaying()) << "the song is shorter than that";
    const int starts = CSoundOutput::ModuleStarts();
    tune.Play(true);
    // Long enough for the song to end twice, so playing on here needs more than one restart.
    CClock::RealSleep(1500);
    EXPECT_TRUE(CSoundOutput::IsModulePlaying()) << "started again as it ended";
    EXPECT_EQ(CSoundOutput::ModuleStarts(), starts + 1) << "a restart is not a new start";
    StopMusic();
    // Leaves time for a late restart to show itself.
    CClock::RealSleep(100);
    EXPECT_FALSE(CSoundOutput::IsModulePlaying()) << "and not restarted once stopped";
}

TEST_F(SoundTest, DestroyingAnyEffectStopsEveryEffect) {
    CSoundEffect menuTune(&module_, 105, CStr(u"WAVE"));
    menuTune.Play(true);
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 1);
    { CSoundEffect other(&module_, 101, CStr(u"WAVE")); }
    // The other effect never played, yet its destructor silenced menuTune, which is still alive
    // and was set to repeat.
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 0);
}

TEST_F(SoundTest, MissingOrDamagedSoundsStayEmptyAndPlayNothing) {
    CSoundEffect missing(&module_, 999, CStr(u"WAVE"));
    CSoundEffect damaged(&module_, 66, CStr(u"WAVE"));
    // Id 107 is not in the fixture's module; only the repeating-tune test adds it.
    CMusicTrack noTune(&module_, 107, CStr(u"PTMOD"));
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_TRUE(damaged.IsEmpty());
    EXPECT_TRUE(noTune.IsEmpty());
    missing.Play(false);
    damaged.Play(true);
    noTune.Play(true);
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 0);
    EXPECT_FALSE(CSoundOutput::IsModulePlaying());
}

TEST_F(SoundTest, CachesLoadOnceAndKeepKindsApart) {
    CGapiSurface* surface = GetSurface(2, u"GIF", false);
    EXPECT_EQ(GetSurface(2, u"GIF", true), surface);
    EXPECT_EQ(surface->GetColorKey(), 0u) << "the second call's key flag has no effect";
    EXPECT_EQ(surface->GetWidth(), 3);
    CGapiBitmapFont* font = GetFont(2, u"GIF", 0);
    // The font is a surface too and comes from the same resource, but the caches must hand out a
    // separate object. The cast lets the two pointers be compared as one type.
    EXPECT_NE(static_cast<CGapiSurface*>(font), surface);
    EXPECT_EQ(GetFont(2, u"GIF", 0), font);

    ReleaseSurface(77);  // not cached: nothing changes
    EXPECT_EQ(GetSurface(2, u"GIF", false), surface);

    CSoundEffect* effect = GetSoundEffect(101, u"WAVE");
    EXPECT_EQ(GetSoundEffect(101, u"WAVE"), effect);
    EXPECT_EQ(GetMusicTrack(106, u"PTMOD"), GetMusicTrack(106, u"PTMOD"));
}

TEST_F(SoundTest, AnEffectHeldBySomeoneOutlivesTheCaches) {
    CSoundEffect* effect = GetSoundEffect(105, u"WAVE");
    effect->AddRef();  // a toggle button keeps it
    ReleaseAllResources();
    // The cache held one reference and the test added another; releasing the caches leaves the
    // test's own.
    EXPECT_EQ(effect->References(), 1);
    effect->Play(false);
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 1);
    // This gives up the last reference, so the pointer must not be used afterwards. The next line
    // has to load the effect afresh, as the caches were emptied.
    effect->Release();
    EXPECT_NE(GetSoundEffect(105, u"WAVE"), nullptr);
}

TEST_F(SoundTest, TextsComeFromTheStringTable) {
    EXPECT_TRUE(LoadText(10) == u"Software\\qorvel\\Frothex");
    EXPECT_TRUE(LoadText(13) == u"localhost");
    // An id without an entry gives an empty text.
    EXPECT_TRUE(LoadText(14).IsEmpty());
    EXPECT_EQ(CResourceModule::Program().String(10), "Software\\qorvel\\Frothex");
    EXPECT_EQ(CResourceModule::Program().String(13), "localhost");
}

// The whole path from resource to output, through SDL's disk audio driver.
TEST(SoundOutputToDisk, EffectAndTuneReachTheOutput) {
    TempDir dir;
    const std::string file = dir.Path() + "/out.raw";
    // SDL reads these variables when the audio device is opened, so they must be set before
    // SoundStartup.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    CResourceModule module;
    module.Add("WAVE", 109, MakeWave(11025, 300));
    module.Add("PTMOD", 106, MakeModule());
    SoundStartup();
    ASSERT_TRUE(CSoundOutput::IsOpen());
    {
        // The inner block destroys both sounds before the output is shut down.
        CSoundEffect cheer(&module, 109, CStr(u"WAVE"));
        CMusicTrack tune(&module, 106, CStr(u"PTMOD"));
        cheer.Play(false);
        tune.Play(true);
        // The output runs in real time: the 300 ms wave plays out and the tune is heard for the
        // whole wait.
        CClock::RealSleep(600);
    }
    SoundShutdown();
    // Later tests in this process then open the dummy driver and do not write to the file.
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::vector<unsigned char> bytes = ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 2000u);
    int loud = 0;
    // A byte counts as loud when it is more than 10 away from 128: 139 counts, 138 does not. Over
    // a twentieth must be loud, so 4000 bytes need at least 201.
    for (unsigned char b : bytes)
        loud += std::abs(static_cast<int>(b) - 128) > 10;
    EXPECT_GT(loud, static_cast<int>(bytes.size()) / 20) << "the written samples are not silent";
}

}  // namespace
