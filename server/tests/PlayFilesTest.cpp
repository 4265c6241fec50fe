// The browser's game as the server hands it out: types, entity tags, the gzip copies and who
// gets them, the isolation headers and the policy on every reply, and the answers for what is
// not there. The files are a small folder of our own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempDir.h"
#include "web/PlayFiles.h"

namespace {

// Names are compared exactly, so case counts, and the first match wins. A missing header and an
// empty one both give "", which is how the tests below check that a header is absent.
std::string Header(const PlayReply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers)
        if (n == name) return v;
    return "";
}

class PlayFilesTest : public testing::Test {
protected:
    void SetUp() override {
        Write("index.html", "<!doctype html><title>Frothex</title>");
        // The length is given because the bytes begin with a NUL: built from the bare literal, the
        // string would stop there and be empty.
        Write("frothex.wasm", std::string("\0asm\1\0\0\0", 8));
        Write("frothex.js", "var Module;");
        // Not real gzip data, only a text that differs from the plain script, so a test can tell
        // from the body which of the two files went out.
        Write("frothex.js.gz", "GZIP-OF-JS");
        // It must exist in the folder: the 404 for it then shows a refusal, not just a file that
        // was not found.
        Write("notes.txt", "not a file of the game");
        std::string error;
        ASSERT_TRUE(files_.Load(dir_.Path(), error)) << error;
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load looks at the folder.
        std::ofstream(dir_.Path() + "/" + name, std::ios::binary) << bytes;
    }
    TempDir dir_;
    CPlayFiles files_;
};

TEST_F(PlayFilesTest, EachFileComesWithItsTypeTagAndTheIsolationHeaders) {
    const struct {
        const char* path;
        const char* type;
        // A std::string, not a char pointer like its neighbours, because the wasm body holds NUL
        // bytes and has to be compared by length.
        std::string body;
    } cases[] = {
        {"/play/", "text/html; charset=utf-8", "<!doctype html><title>Frothex</title>"},
        {"/play/index.html", "text/html; charset=utf-8", "<!doctype html><title>Frothex</title>"},
        {"/play/frothex.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
        {"/play/frothex.js", "text/javascript; charset=utf-8", "var Module;"},
    };
    for (const auto& c : cases) {
        const PlayReply reply = files_.Answer(c.path, "", "");
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_STREQ(reply.contentType, c.type) << c.path;
        EXPECT_EQ(std::string(reply.body), c.body) << c.path;
        EXPECT_EQ(Header(reply, "Cross-Origin-Opener-Policy"), "same-origin") << c.path;
        EXPECT_EQ(Header(reply, "Cross-Origin-Embedder-Policy"), "require-corp") << c.path;
        EXPECT_NE(Header(reply, "Content-Security-Policy").find("'wasm-unsafe-eval'"),
                  std::string::npos)
            << c.path;
        const std::string tag = Header(reply, "ETag");
        // Stops here on an empty tag: the second request would then be the same as the first, and
        // the missing 304 would point at the wrong cause.
        ASSERT_FALSE(tag.empty()) << c.path;
        const PlayReply again = files_.Answer(c.path, "", tag);
        EXPECT_EQ(again.status, 304) << c.path;
        EXPECT_TRUE(again.body.empty()) << c.path;
    }
}

TEST_F(PlayFilesTest, TheGzipCopyGoesOnlyToClientsThatTakeIt) {
    // The rows cover the name in other letter case, a weight above zero, the wildcard, and a
    // weight of zero, which names gzip but refuses it.
    const struct {
        const char* acceptEncoding;
        bool gzip;
    } cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"*", true},
        {"gzip;q=0", false},
        {"deflate", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const PlayReply reply = files_.Answer("/play/frothex.js", c.acceptEncoding, "");
        EXPECT_EQ(Header(reply, "Content-Encoding"), c.gzip ? "gzip" : "") << c.acceptEncoding;
        EXPECT_EQ(std::string(reply.body), c.gzip ? "GZIP-OF-JS" : "var Module;")
            << c.acceptEncoding;
        // Expected on the plain replies too: a shared cache that stored either form without it
        // could hand that form to a client that asked for the other.
        EXPECT_EQ(Header(reply, "Vary"), "Accept-Encoding");
    }
    // A file without a copy goes out as it is, whatever the client takes.
    EXPECT_EQ(Header(files_.Answer("/play/frothex.wasm", "gzip", ""), "Content-Encoding"), "");
}

TEST_F(PlayFilesTest, WhatIsNotTheGameIsNotServed) {
    const PlayReply bare = files_.Answer("/play", "", "");
    EXPECT_EQ(bare.status, 308);
    EXPECT_EQ(Header(bare, "Location"), "/play/");
    // The first two are in the folder and still refused, the third is not there, the fourth climbs
    // out of the folder, and the last only shares its first letters with /play.
    for (const char* path : {"/play/notes.txt", "/play/frothex.js.gz", "/play/missing.js",
                             "/play/../server.sqlite3", "/playground"})
        EXPECT_EQ(files_.Answer(path, "", "").status, 404) << path;

    // A failed Load must leave an object that still answers, with a 404 whose body tells the
    // reason.
    CPlayFiles none;
    std::string error;
    EXPECT_FALSE(none.Load(dir_.Path() + "/nowhere", error));
    EXPECT_FALSE(error.empty());
    const PlayReply missing = none.Answer("/play/", "", "");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(std::string(missing.body).find("not installed"), std::string::npos);
}

}  // namespace
