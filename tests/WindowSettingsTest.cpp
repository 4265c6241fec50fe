// The window's scale and full screen as remembered in the real store between runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "RegistryFixture.h"
#include "TempDir.h"
#include "app/WindowSettings.h"
#include "platform/os/DataDir.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"
#include "stores/RegStore.h"

namespace {

// Reads the stored numbers directly, so that what was written can be checked apart from how
// ReadWindowSettings interprets it.
class WindowSettingsTest : public RegistryFixture {
protected:
    // -1: the value is missing.
    std::int32_t Stored(const char16_t* name) {
        // The -1 stands unless ReadNumber fills in a value.
        std::int32_t value = -1;
        CRegStore::ProductKey().ReadNumber(CStr(name), value);
        return value;
    }
};

// Scale and full screen are judged separately. A value not given on the command line is stored as
// the window was left; a given one only if it differs from what the window opened with. Opened at
// 5 by --scale and left at 5, the stored 3 stays; left at 4, 4 is stored.
TEST_F(WindowSettingsTest, ThePlayersWindowIsKeptAndACommandLineChoiceOnlyWhenChangedSince) {
    struct Case {
        const char* name;
        int storedScale, storedFullScreen;  // -1: none stored
        WindowSettings opened, left;
        bool scaleGiven, fullScreenGiven;
        int scale, fullScreen;  // stored afterwards
    };
    const Case cases[] = {
        {"a first run keeps what it opened with",
         -1,
         -1,
         {3, false},
         {3, false},
         false,
         false,
         3,
         0},
        {"a resized window", 3, 0, {3, false}, {2, false}, false, false, 2, 0},
        {"full screen by F11", 3, 0, {3, false}, {3, true}, false, false, 3, 1},
        {"--scale is for one run", 3, 0, {5, false}, {5, false}, true, false, 3, 0},
        {"--scale, then the player resized", 3, 0, {5, false}, {4, false}, true, false, 4, 0},
        {"--fullscreen is for one run", 3, 0, {3, true}, {3, true}, false, true, 3, 0},
        {"--window, then F11", 2, -1, {2, false}, {2, true}, false, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRegStore key = CRegStore::ProductKey();
        // Each case starts from an empty key, so that a -1 really means nothing is stored.
        key.DeleteTree();
        if (c.storedScale >= 0) key.WriteNumber(CStr(u"WINDOW_SCALE"), c.storedScale);
        if (c.storedFullScreen >= 0) key.WriteNumber(CStr(u"FULL_SCREEN"), c.storedFullScreen);
        RememberWindowSettings(c.opened, c.left, c.scaleGiven, c.fullScreenGiven);
        EXPECT_EQ(Stored(u"WINDOW_SCALE"), c.scale);
        EXPECT_EQ(Stored(u"FULL_SCREEN"), c.fullScreen);
        // The next run must read back the same values through the game's own reader.
        const WindowSettings read = ReadWindowSettings();
        EXPECT_EQ(read.scale, c.scale);
        EXPECT_EQ(read.fullScreen, c.fullScreen == 1);
    }
}

// A scale of 0 means none is remembered. Stored values outside the range, such as 17 or -2, read
// as 0 too.
TEST_F(WindowSettingsTest, NothingOrAScaleOutOfRangeReadsAsNone) {
    WindowSettings read = ReadWindowSettings();
    EXPECT_EQ(read.scale, 0);
    EXPECT_FALSE(read.fullScreen);
    for (int scale : {0, 17, -2}) {
        SCOPED_TRACE(scale);
        CRegStore::ProductKey().WriteNumber(CStr(u"WINDOW_SCALE"), scale);
        EXPECT_EQ(ReadWindowSettings().scale, 0);
    }
    // 16 is the highest scale accepted.
    CRegStore::ProductKey().WriteNumber(CStr(u"WINDOW_SCALE"), 16);
    EXPECT_EQ(ReadWindowSettings().scale, 16);
}

// A first start opens its window before it makes its store: reading the window's settings then
// finds none and makes no file.
TEST(WindowSettingsFirstStart, ReadsNoneAndMakesNoStore) {
    // Without the fixture, the test sets up the module instance and data directory itself, and no
    // store is open.
    SetModuleInstance(&CResourceModule::Program());
    TempDir dir;
    // The data path is shared by the whole process, so the old one is kept and put back at the
    // end.
    const std::string kept = CDataDir::Path();
    CDataDir::SetPath(dir.Path());
    const WindowSettings read = ReadWindowSettings();
    EXPECT_EQ(read.scale, 0);
    EXPECT_FALSE(read.fullScreen);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/registry.sqlite3"));
    // Once the store is there, it is read.
    ASSERT_TRUE(CRegistry::Instance().Open(dir.Path() + "/registry.sqlite3"));
    CRegStore::ProductKey().WriteNumber(CStr(u"WINDOW_SCALE"), 4);
    EXPECT_EQ(ReadWindowSettings().scale, 4);
    // The store is closed while its directory still exists; dir goes only when the test returns.
    CRegistry::Instance().Close();
    CDataDir::SetPath(kept);
}

}  // namespace
