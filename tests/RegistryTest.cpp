#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "FileText.h"
#include "RegistryFixture.h"
#include "StoreLock.h"
#include "TempDir.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/RegTransaction.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"
#include "platform/soundkit/SoundOutput.h"
#include "stores/RegStore.h"
#include "stores/Settings.h"
#include "stores/TournamentTable.h"

namespace {

const char* const kProduct = "Software\\qorvel\\Frothex";

class RegistryTest : public RegistryFixture {
protected:
    // Gives the raw byte count of a stored value. A failed query gives 99999, so that a missing
    // value cannot pass for an empty one, which has 0 bytes.
    static std::size_t StoredBytes(const char* path, const char* name) {
        RegType type;
        std::vector<unsigned char> data;
        return CRegistry::Instance().QueryValue(path, name, type, data) ? data.size() : 99999;
    }
    const std::string file_ = RegistryFile();
    // Constructing this object creates no key in the store: the enumeration test finds none until
    // a value is written below it.
    CRegStore key_{CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex\\Test")};
};

TEST_F(RegistryTest, StringsAreStoredWithoutATerminator) {
    ASSERT_TRUE(key_.WriteString(CStr("A"), CStr("abc")));
    // Three UTF-16 units of two bytes make 6; a stored terminator would make it 8.
    EXPECT_EQ(StoredBytes("Software\\qorvel\\Frothex\\Test", "A"), 6u);
    CStr read("unchanged");
    ASSERT_TRUE(key_.ReadString(CStr("a"), read)) << "names compare without case";
    EXPECT_TRUE(read == u"abc");
    ASSERT_TRUE(key_.WriteString(CStr("EMPTY"), CStr()));
    EXPECT_EQ(StoredBytes("Software\\qorvel\\Frothex\\Test", "EMPTY"), 0u);
    ASSERT_TRUE(key_.ReadString(CStr("EMPTY"), read));
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(RegistryTest, LongStringsNeedTheirLength) {
    // The last character differs from the rest, so a read that loses or repeats the end of the
    // text cannot compare equal.
    std::u16string text(1500, u'x');
    text[1499] = u'z';
    ASSERT_TRUE(key_.WriteString(CStr("SCORE_LOG"), CStr(text.c_str())));
    CStr read("unchanged");
    // The plain read refuses a text this long and does not cut it short; the caller's string must
    // stay untouched. ReadStringOfLength takes the length in characters without a terminator: 1499
    // is one too few, 1500 is just enough.
    EXPECT_FALSE(key_.ReadString(CStr("SCORE_LOG"), read));
    EXPECT_TRUE(read == u"unchanged");
    EXPECT_FALSE(key_.ReadStringOfLength(CStr("SCORE_LOG"), read, 1499));
    ASSERT_TRUE(key_.ReadStringOfLength(CStr("SCORE_LOG"), read, 1500));
    EXPECT_TRUE(read == text.c_str());
}

TEST_F(RegistryTest, MissingValuesLeaveTheCallersDefault) {
    std::int32_t number = 7;
    EXPECT_FALSE(key_.ReadNumber(CStr("NOPE"), number));
    EXPECT_EQ(number, 7);
    // A negative number shows that the sign survives the four stored bytes.
    ASSERT_TRUE(key_.WriteNumber(CStr("N"), -5));
    ASSERT_TRUE(key_.ReadNumber(CStr("N"), number));
    EXPECT_EQ(number, -5);
    CStr read("kept");
    // Here the whole key is missing, not just the value, and the caller's default must survive in
    // the same way.
    EXPECT_FALSE(
        CRegStore(CRegStore::kCurrentUser, CStr("No\\Such\\Key")).ReadString(CStr("A"), read));
    EXPECT_TRUE(read == u"kept");
}

TEST_F(RegistryTest, EnumerationAndDeletingATreeTwoLevelsDeep) {
    CStr name;
    EXPECT_FALSE(key_.EnumSubKey(0, name)) << "no such key yet";
    // The order is neither alphabetical nor numeric. A sorted listing would begin with "10" and
    // fail the comparison below.
    const char* children[] = {"b", "A", "10", "2"};
    for (const char* child : children) {
        CRegStore sub(CRegStore::kCurrentUser, key_.Path() + CStr("\\") + CStr(child));
        ASSERT_TRUE(sub.WriteNumber(CStr("V"), 1));
        // Gives each child a key of its own, so that DeleteTree has to go below the first level.
        ASSERT_TRUE(CRegStore(CRegStore::kCurrentUser, sub.Path() + CStr("\\deep"))
                        .WriteNumber(CStr("V"), 2));
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(key_.EnumSubKey(i, name));
        EXPECT_TRUE(name == CStr(children[i])) << "in the order they were made";
    }
    // The index one past the last child fails, which is how a caller counting up from 0 finds the
    // end.
    EXPECT_FALSE(key_.EnumSubKey(4, name));
    std::vector<CStr> names;
    ASSERT_TRUE(key_.ListSubKeys(names));
    ASSERT_EQ(names.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(names[i] == CStr(children[i])) << "listed in the order they were made";
    EXPECT_FALSE(CRegStore(CRegStore::kCurrentUser, CStr("No\\Such")).ListSubKeys(names));
    // This key exists but has no children, and the answer is the same as for a key that does not
    // exist.
    EXPECT_FALSE(
        CRegStore(CRegStore::kCurrentUser, key_.Path() + CStr("\\b\\deep")).EnumSubKey(0, name));

    ASSERT_TRUE(key_.DeleteTree());
    EXPECT_FALSE(CRegistry::Instance().KeyExists("Software\\qorvel\\Frothex\\Test"));
    // Only the key itself and what lies below it may go; the parent has to stay.
    EXPECT_TRUE(CRegistry::Instance().KeyExists("Software\\qorvel\\Frothex"));
    EXPECT_FALSE(key_.DeleteTree()) << "a key that does not exist";
}

TEST_F(RegistryTest, FirstStartWritesTheSixSettings) {
    gSettings = GameSettings();
    // A value that is not the default: the 50 expected below can then only come from ReadSettings
    // and not from the freshly made struct.
    gSettings.soundVolume = 0;
    ReadSettings();
    // The exact text fixes the names, their order and the defaults as written to the store. The
    // volume shows as 00000032, which is hexadecimal for 50.
    const std::string text = CRegFile::Export(CRegistry::Instance(), "Software\\qorvel\\Frothex");
    EXPECT_EQ(text,
              "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n"
              "\"MUSIC_ONOFF\"=dword:00000001\n\"EFFECTS_ONOFF\"=dword:00000001\n"
              "\"SOUND_VOLUME\"=dword:00000032\n\"BURST_CARDS\"=dword:00000001\n"
              "\"FLYING_CARDS\"=dword:00000000\n\"CURRENT_TORNAMENT_ID\"=dword:00000000\n\n");
    EXPECT_EQ(gSettings.soundVolume, 50);
    // The level runs on another scale than the stored volume: 50 gives 32 here and 100 gives 64
    // below, which fits volume * 64 / 100.
    EXPECT_EQ(VolumeLevel(gSettings), 32);

    CRegStore product(CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex"));
    product.WriteNumber(CStr("MUSIC_ONOFF"), 0);
    product.WriteNumber(CStr("SOUND_VOLUME"), 100);
    product.WriteNumber(CStr("CURRENT_TORNAMENT_ID"), 42);
    ReadSettings();
    EXPECT_FALSE(gSettings.musicOn);
    // This value was not rewritten above, so it still holds the 1 from the first start: the second
    // read must not reset what is already stored.
    EXPECT_TRUE(gSettings.effectsOn);
    EXPECT_EQ(gSettings.currentTournamentId, 42);
    EXPECT_EQ(VolumeLevel(gSettings), 64);
    // gSettings is global and would otherwise carry these values into later tests.
    gSettings = GameSettings();
}

TEST_F(RegistryTest, ExportImportExportGivesTheSameText) {
    CRegStore product(CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex"));
    // The text holds what the quoted form must escape, a quote and a backslash, and one character
    // outside ASCII. The tab and line break further down cannot go in a quoted line at all and
    // force the hex form.
    product.WriteString(CStr("USER_ALIAS"), CStr(u"J\u00f6 \"quoted\" \\ back"));
    product.WriteNumber(CStr("SOUND_VOLUME"), -1);
    CRegStore row(CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex\\Tournaments\\0\\0"));
    row.WriteString(CStr("SCORE_LOG"), CStr(u"A1/B1\tline\nbreak"));
    const std::string first = CRegFile::Export(CRegistry::Instance(), "Software\\qorvel\\Frothex");
    EXPECT_NE(first.find("hex(1):"), std::string::npos) << "control characters go as bytes";

    TempDir other;
    // Points the shared registry at a new, empty store, so whatever the second export shows can
    // only have come from the import.
    ASSERT_TRUE(CRegistry::Instance().Open(other.Path() + "/registry.sqlite3"));
    std::string error;
    ASSERT_TRUE(CRegFile::Import(CRegistry::Instance(), first, "backup.reg", kProduct, error))
        << error;
    EXPECT_EQ(CRegFile::Export(CRegistry::Instance(), "Software\\qorvel\\Frothex"), first);
}

// A key below the product key, depth keys from the root.
std::string Nested(std::size_t depth) {
    // The product path is already three keys deep, so the loop starts at 3: Nested(5) adds "\k"
    // twice. A depth of 3 or less gives the product path itself.
    std::string path = kProduct;
    for (std::size_t i = 3; i < depth; ++i)
        path += "\\k";
    return path;
}

TEST_F(RegistryTest, AMalformedImportChangesNothingAndNamesTheLine) {
    key_.WriteNumber(CStr("KEEP"), 1);
    // Exported from "Software" and not from the product key, so that a key wrongly made beside the
    // product key would show up as well.
    const std::string before = CRegFile::Export(CRegistry::Instance(), "Software");
    using namespace std::string_literals;
    const std::string head = "REGEDIT4\n[Software\\qorvel\\Frothex\\New]\n\"A\"=dword:00000002\n";
    // The error is only the start of the expected message, because some cases leave out its tail.
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"REGEDIT5\n", "in.reg:1: the first line must read REGEDIT4"},
        {"REGEDIT4\n\"A\"=dword:1\n", "in.reg:2: a value before any [key]"},
        {head + "\"B\"=dword:xyz\n", "in.reg:4: dword: takes one to eight hexadecimal digits"},
        {head + "\"B\"=\"open\n", "in.reg:4: a string value needs"},
        {"REGEDIT4\n[Software\\qorvel\\Frothex\\New\n", "in.reg:2: a key line is [path]"},
        {head + "A=dword:1\n", "in.reg:4: a value line is"},
        {head + "\"B\0C\"=dword:00000001\n"s, "in.reg:4: a NUL character in a quoted text"},
        {head + "\"B\"=\"b\0c\"\n"s, "in.reg:4: a NUL character in a quoted text"},
        {head + "[Software\\qorvel\\Frothex\\N\0w]\n"s, "in.reg:4: a NUL character in a key name"},
        {head + "[-Software\\qorvel\\Frothex\\New]\n",
         "in.reg:4: [-Software\\qorvel\\Frothex\\New] would delete a key"},
        {head + "[HKEY_LOCAL_MACHINE\\Software\\qorvel\\Frothex]\n\"B\"=dword:00000001\n",
         "in.reg:4: [HKEY_LOCAL_MACHINE\\Software\\qorvel\\Frothex] lies outside "
         "Software\\qorvel\\Frothex"},
        {head + "[Software\\qorvel\\FrothexTwo]\n",
         "in.reg:4: [Software\\qorvel\\FrothexTwo] lies"},
        {head + "[Software]\n", "in.reg:4: [Software] lies outside"},
        {head + "\"B\"=\"a\\qb\"\n", "in.reg:4: unknown escape \\q"},
        {head + "\"B\"=hex(1):41,00,\\\r\n  4x,00\r\n", "in.reg:4: malformed hex bytes"},
        {head + "\"B\"=\"caf\xe9\"\n", "in.reg:4: a quoted text that is not valid UTF-8"},
        {head + "\"\xc0\xaf\"=dword:00000001\n", "in.reg:4: a quoted text that is not valid UTF-8"},
        {head + "[Software\\qorvel\\Frothex\\\xed\xa0\x80]\n",
         "in.reg:4: a key name that is not valid UTF-8"},
        {head + "\"B\"=\"\xf4\x90\x80\x80\"\n", "in.reg:4: a quoted text that is not valid UTF-8"},
        {head + "[" + Nested(CRegFile::kMaxKeyDepth + 1) + "]\n",
         "in.reg:4: a key more than 64 keys deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_FALSE(CRegFile::Import(CRegistry::Instance(), c.text, "in.reg", kProduct, error));
        // rfind with position 0 can match only at the start, so this is a prefix test and the line
        // number must be right too.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(CRegFile::Export(CRegistry::Instance(), "Software"), before);
        // These would be new keys at the root, beside "Software", where the export compared above
        // does not look.
        for (const char* stray : {"HKEY_LOCAL_MACHINE", "-Software"})
            EXPECT_FALSE(CRegistry::Instance().KeyExists(stray)) << stray;
    }
}

// At the limits an import is taken: the deepest key and every kind of UTF-8 character.
TEST_F(RegistryTest, AnImportAtTheLimitsIsTaken) {
    // Exactly kMaxKeyDepth keys, where one more is refused in the test above. The name and the
    // text together hold characters of one, two, three and four UTF-8 bytes.
    const std::string text = "REGEDIT4\n[" + Nested(CRegFile::kMaxKeyDepth) +
                             "]\n\"J\xc3\xb6rg\"=\"\xe2\x82\xac \xf0\x9f\x83\x8f\"\n";
    std::string error;
    ASSERT_TRUE(CRegFile::Import(CRegistry::Instance(), text, "in.reg", kProduct, error)) << error;
    CStr read;
    ASSERT_TRUE(CRegStore(CRegStore::kCurrentUser, CStr::FromUtf8(Nested(CRegFile::kMaxKeyDepth)))
                    .ReadString(CStr::FromUtf8("J\xc3\xb6rg"), read));
    EXPECT_EQ(read.ToUtf8(), "\xe2\x82\xac \xf0\x9f\x83\x8f");
}

TEST_F(RegistryTest, LongHexValuesGoOnOverLinesWithEitherLineEnd) {
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
        // The value H is split over three lines by a trailing backslash, with leading blanks on
        // the continued ones. Its bytes are UTF-16 with the low byte first: 41,00 is A, so the
        // whole reads ABC. Q follows directly to show that reading picks up at the right line
        // after the last part.
        const std::string text = std::string("REGEDIT4") + end + end +
                                 "[Software\\qorvel\\Frothex\\Hex]" + end +
                                 "\"H\"=hex(1):41,00,\\" + end + "  42,00,\\" + end + "  43,00" +
                                 end + "\"Q\"=\"a \\\"b\\\" \\\\\"" + end;
        std::string error;
        ASSERT_TRUE(CRegFile::Import(CRegistry::Instance(), text, "in.reg", kProduct, error))
            << error;
        CRegStore hex(CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex\\Hex"));
        CStr read;
        ASSERT_TRUE(hex.ReadString(CStr("H"), read));
        EXPECT_TRUE(read == u"ABC");
        ASSERT_TRUE(hex.ReadString(CStr("Q"), read));
        EXPECT_TRUE(read == u"a \"b\" \\");
        // Without this the second round could read back the values of the first and pass with a
        // broken CRLF import.
        ASSERT_TRUE(hex.DeleteTree());
    }
}

TEST_F(RegistryTest, AnInputOver64MegabytesIsRefusedBeforeItIsReadWhole) {
    const std::string big = dir_.Path() + "/big.reg";
    {
        // The inner block closes the stream, so its buffered text is in the file before the size
        // is changed.
        std::ofstream out(big);
        out << "REGEDIT4\n[Software\\qorvel\\Frothex]\n\"A\"=dword:00000001\n";
    }
    // Grows the file to one byte over the limit with zeros, without writing 64 MB of data here.
    std::filesystem::resize_file(big, CRegFile::kMaxImportBytes + 1);
    // /dev/zero reports no useful size and never ends, so a look at the file size alone would not
    // stop it: the reader has to give up by counting what it has read.
    for (const std::string& file : {big, std::string("/dev/zero")}) {
        std::string error;
        EXPECT_FALSE(CRegFile::ImportFile(CRegistry::Instance(), file, kProduct, error));
        EXPECT_EQ(error, file + ": larger than 64 MB, which no backup of the settings is");
    }
    // The big file starts with three valid lines, and not even those may have been applied.
    EXPECT_FALSE(CRegistry::Instance().KeyExists(kProduct));
    // The lines take 9, 26 and 19 bytes, which makes 54. Cutting the zeros off leaves a file that
    // must now import.
    std::filesystem::resize_file(big, 54);  // the three lines alone
    std::string error;
    EXPECT_TRUE(CRegFile::ImportFile(CRegistry::Instance(), big, kProduct, error)) << error;
    std::int32_t value = 0;
    EXPECT_TRUE(CRegStore::ProductKey().ReadNumber(CStr("A"), value) && value == 1);
}

TEST_F(RegistryTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    CRegistry::Instance().Close();
    // Two rounds in the same place: the first leaves plain words, the second a file with a valid
    // header and garbage behind it. The empty string only selects the second form.
    for (const char* content : {"this is no database at all, just words", ""}) {
        SCOPED_TRACE(content);
        {
            std::ofstream out(file_, std::ios::binary);
            // The header has a NUL as its sixteenth byte, so its length is given explicitly;
            // without it the string would stop at 15 characters.
            out << content;
            // A database header over garbage: a damaged file, not an empty one.
            if (!*content) out << std::string("SQLite format 3\0", 16) << std::string(4096, '\x7f');
        }
        ASSERT_TRUE(CRegistry::Instance().Open(file_));
        EXPECT_NE(CRegistry::Instance().OpenNotice().find("damaged"), std::string::npos);
        // The replacement must be a working store and not just an open file. The store is then
        // closed so that the next round can overwrite the file.
        EXPECT_TRUE(key_.WriteNumber(CStr("FRESH"), 1));
        CRegistry::Instance().Close();
    }
    EXPECT_TRUE(std::filesystem::exists(file_ + ".damaged"));
    EXPECT_TRUE(std::filesystem::exists(file_ + ".damaged-2"))
        << "the first one is not overwritten";
    EXPECT_EQ(ReadFileText(file_ + ".damaged"), "this is no database at all, just words");
    // The file now holds the fresh store from the second round, so this opening finds nothing
    // wrong and the earlier notice must be gone.
    ASSERT_TRUE(CRegistry::Instance().Open(file_));
    EXPECT_EQ(CRegistry::Instance().OpenNotice(), "");
}

// A child writes numbers one after another and reports each one that returned; it is killed
// at a random moment. Every reported write must be there, and the file must be sound.
TEST_F(RegistryTest, AKilledWriterLosesNothingThatReturned) {
    // An SQLite connection must not be carried over a fork, so the parent closes the store and the
    // child opens its own.
    CRegistry::Instance().Close();
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 3; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        // The child never leaves this block: it loops until it is killed or ends by _exit, which
        // runs neither the test framework's cleanup nor destructors inherited from the parent.
        if (child == 0) {
            close(pipeFds[0]);
            CRegistry& registry = CRegistry::Instance();
            if (!registry.Open(file_)) _exit(3);
            for (std::int32_t i = 0;; ++i) {
                // Spreads the numbers over seven keys: 10 goes to key 3 as N10. The check below
                // finds each value by the same rule.
                CRegStore key(CRegStore::kCurrentUser, CStr("Software\\Kill\\") + CStr(i % 7));
                if (!key.WriteNumber(CStr("N") + CStr(i), i)) _exit(4);
                // Reported only after WriteNumber has returned, so a number in the pipe stands for
                // a write the store has promised to keep.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(5);
            }
        }
        // The parent must give up its own write end, or the reads below would never see the end of
        // the pipe after the child's death.
        close(pipeFds[1]);
        // The kill falls at a random moment once the child is writing (on a loaded machine
        // opening the file alone can take longer than the shortest delay).
        std::int32_t last = -1, i = 0;
        if (read(pipeFds[0], &i, sizeof i) == sizeof i) last = i;
        // A delay from 0 up to just under 0.2 seconds.
        usleep(static_cast<useconds_t>(random() % 200000));
        kill(child, SIGKILL);
        // What the child wrote to the pipe before it died can still be read, so last ends as the
        // final reported number. A later write may also be in the store, unreported, and is not
        // checked.
        while (read(pipeFds[0], &i, sizeof i) == sizeof i)
            last = i;
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
        ASSERT_GE(last, 0) << "the child wrote nothing";

        // Checks the file with plain SQLite before the registry opens it again, so that a repair
        // or a fresh start by the registry cannot hide damage.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);

        ASSERT_TRUE(CRegistry::Instance().Open(file_));
        for (std::int32_t k = 0; k <= last; ++k) {
            std::int32_t value = -1;
            ASSERT_TRUE(CRegStore(CRegStore::kCurrentUser, CStr("Software\\Kill\\") + CStr(k % 7))
                            .ReadNumber(CStr("N") + CStr(k), value))
                << "write " << k << " of " << last << " was lost";
            ASSERT_EQ(value, k);
        }
        CRegistry::Instance().Close();
    }
}

// Values written in a transaction are kept all together or not at all; an inner transaction
// joins the outer one, and one that ends without Commit fails the whole.
TEST_F(RegistryTest, ATransactionKeepsAllOrNothingAndAnInnerOneJoinsTheOuterOne) {
    auto write = [this](const char* name) { return key_.WriteNumber(CStr(name), 1); };
    struct Case {
        const char* name;
        std::function<bool()> run;  // returns the outer Commit's result
        // Serves twice: as the result the outer Commit should give, and as whether A and B should
        // be there afterwards.
        bool kept;
    };
    const Case cases[] = {
        {"both committed",
         [&] {
             CRegTransaction outer;
             write("A");
             {
                 CRegTransaction inner;
                 write("B");
                 if (!inner.Commit()) return false;
             }
             return outer.Commit();
         },
         true},
        {"the inner one not committed",
         [&] {
             CRegTransaction outer;
             write("A");
             {
                 CRegTransaction inner;
                 write("B");
             }
             // Written after the inner transaction has already failed the whole. The outer Commit
             // must then return false, and A, B and C must all be missing.
             write("C");
             return outer.Commit();
         },
         false},
        {"the outer one not committed",
         [&] {
             CRegTransaction outer;
             write("A");
             write("B");
             return false;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left. On the first round there is nothing to delete, so the
        // result is not looked at; the assertion below checks the state instead.
        key_.DeleteTree();
        ASSERT_FALSE(CRegistry::Instance().KeyExists(key_.Path().ToUtf8()));
        EXPECT_EQ(c.run(), c.kept);
        std::int32_t value = 0;
        EXPECT_EQ(key_.ReadNumber(CStr("A"), value), c.kept);
        EXPECT_EQ(key_.ReadNumber(CStr("B"), value), c.kept);
        // C is absent in every case: two of them never write it and the middle one loses it with
        // the rest.
        EXPECT_FALSE(key_.ReadNumber(CStr("C"), value));
    }
    // Until the commit another program sees none of it.
    CRegTransaction transaction;
    write("D");
    // A second connection to the same file sees only committed data, as another program would; a
    // read through the registry would see its own open transaction.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    auto count = [other] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT count(*) FROM vals WHERE name = 'D'", -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    // The row is already written inside the transaction, yet the other connection must count 0
    // until Commit and 1 after it.
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.Commit()) << "a second commit";
    EXPECT_EQ(count(), 1);
    sqlite3_close(other);
}

// A save of the hall of fame shifts every row down by one. A child saves table after table;
// each time it is killed inside a save (at the first write to the journal, or at a random
// moment within the time a save takes), with ten earlier rows present. Afterwards the table
// must be the one before that save or the one after it, every row whole.
struct KillTable {
    // Both length and letter follow from the score, so neighbouring rows differ in both: 10 gives
    // 210 times k, 11 gives 211 times l. A log left in the wrong row is thus noticed.
    static CStr Log(std::uint32_t score) {
        return CStr(
            std::u16string(200 + score % 97, static_cast<char16_t>(u'a' + score % 26)).c_str());
    }
    static CTournament Local() {
        CTournament t;
        t.player = u"Player";
        t.keyPath = CStr("Software\\qorvel\\Frothex\\Tournaments\\0");
        return t;
    }
    // Saves the table of scores last, last - 1, ... (the best ten of them).
    static bool SaveUpTo(std::uint32_t last) {
        // Loads the stored table, adds one entry and saves it all. Scores must be passed one
        // higher each time, since Check expects rows without gaps.
        CTournamentTable table;
        table.Load(Local());
        auto* e = new CScoreEntry();
        // Every other field is derived from the score, so Check can recompute a row from its rank.
        // Score 12 has date 36, name P12 and a log of 212 times m.
        e->score = last;
        e->scoreDate = static_cast<std::int32_t>(last * 3);
        e->playerName = CStr("P") + CStr(static_cast<std::int32_t>(last));
        e->log = Log(last);
        table.Insert(e);
        return table.Save();
    }
    // The top score of a whole table as one save left it, or a description of the damage.
    static std::string Check(std::uint32_t& top) {
        // An empty result means a whole table. The rows must run top, top - 1 down to top - 9, so
        // a save that shifted only some rows shows as a repeated or missing score. With a wrong
        // row count, top is left as it was.
        CTournamentTable table;
        table.Load(Local());
        if (table.Count() != 10) return "rows: " + std::to_string(table.Count());
        top = table.EntryAt(0)->score;
        for (int i = 0; i < 10; ++i) {
            const CScoreEntry& e = *table.EntryAt(i);
            const std::uint32_t want = top - static_cast<std::uint32_t>(i);
            if (e.score != want || e.scoreDate != static_cast<std::int32_t>(want * 3) ||
                !(e.playerName == CStr("P") + CStr(static_cast<std::int32_t>(want))) ||
                !(e.log == Log(want)))
                return "row " + std::to_string(i) + " is " + e.playerName.ToUtf8() + " " +
                       std::to_string(e.score) + " under a top of " + std::to_string(top);
        }
        return "";
    }
};

// A file that is not there gives an all-zero state, so its first appearance also counts as a
// change. The word struct is needed because the function stat hides the type of the same name.
struct stat FileState(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) st = {};
    return st;
}

// Size alone is not enough: SQLite can start its journal again from the beginning and overwrite it
// without making it longer, which only the modification time shows.
bool Changed(const struct stat& a, const struct stat& b) {
    return a.st_size != b.st_size || a.st_mtim.tv_sec != b.st_mtim.tv_sec ||
           a.st_mtim.tv_nsec != b.st_mtim.tv_nsec;
}

TEST_F(RegistryTest, AKillInsideATableSaveLeavesTheOldTableOrTheNewOneWhole) {
    // Fills the table with scores 1 to 10, so each later save has ten rows to move and drops the
    // lowest.
    for (std::uint32_t s = 1; s <= 10; ++s)
        ASSERT_TRUE(KillTable::SaveUpTo(s));
    CRegistry::Instance().Close();
    std::mt19937 random(std::random_device{}());
    // Bounds the whole loop on slow machines: it ends after 60 kills or 40 seconds, whichever
    // comes first, and the end of the test demands at least 10.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    std::uint32_t top = 10;
    int kills = 0, inside = 0;
    for (; kills < 60 && std::chrono::steady_clock::now() < deadline; ++kills) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            if (!CRegistry::Instance().Open(file_)) _exit(3);
            // Goes on from the top score the parent found after the last kill, so the scores stay
            // consecutive from one child to the next.
            for (std::uint32_t next = top + 1;; ++next) {
                const auto start = std::chrono::steady_clock::now();
                std::int64_t report[2] = {0, next};  // 0: a save begins; else how long it took
                if (write(pipeFds[1], report, sizeof report) != sizeof report) _exit(5);
                if (!KillTable::SaveUpTo(next)) _exit(4);
                // A save timed at 0 microseconds would look like the report that a save begins, so
                // the time is at least 1.
                report[0] =
                    std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
                if (write(pipeFds[1], report, sizeof report) != sizeof report) _exit(5);
            }
        }
        close(pipeFds[1]);
        // Let a few saves finish, then kill inside the next one.
        const int before = 1 + static_cast<int>(random() % 3);
        std::int64_t report[2] = {0, 0}, saveMicros = 1000;
        std::uint32_t done = top;
        // Reads reports until one to three saves have finished, keeping the score and duration of
        // the latest. Start reports carry 0 and are passed over.
        for (int finished = 0; finished < before;) {
            ASSERT_EQ(read(pipeFds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
            if (report[0] > 0) {
                ++finished;
                done = static_cast<std::uint32_t>(report[1]);
                saveMicros = report[0];
            }
        }
        // After a finish the next report is the start of another save, so once this returns the
        // child has entered the save that is to be cut off.
        ASSERT_EQ(read(pipeFds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
        const auto begun = std::chrono::steady_clock::now();
        const struct stat journal = FileState(file_ + "-wal");
        // At most as long as the last save took: for 800 microseconds the limit falls from 0 to
        // 800. The + 1 includes the full time and keeps the divisor above zero.
        const auto limit = begun + std::chrono::microseconds(random() % (saveMicros + 1));
        // Looks without sleeping, because a sleep could easily outlast the save. It ends at the
        // first change to the journal or at the limit.
        while (!Changed(journal, FileState(file_ + "-wal")) &&
               std::chrono::steady_clock::now() < limit) {
        }
        kill(child, SIGKILL);
        bool finishedAnyway = false;
        // The child may have completed this save, or even further ones, before the signal reached
        // it. Reports left in the pipe bring done up to date, and such a kill is not counted as
        // inside a save.
        while (read(pipeFds[0], report, sizeof report) == sizeof report)
            if (report[0] > 0) {
                finishedAnyway = true;
                done = static_cast<std::uint32_t>(report[1]);
            }
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
        inside += !finishedAnyway;

        ASSERT_TRUE(CRegistry::Instance().Open(file_));
        // A save cut off by a kill is a normal state to recover from and must not be announced as
        // damage.
        EXPECT_EQ(CRegistry::Instance().OpenNotice(), "");
        std::uint32_t found = 0;
        const std::string damage = KillTable::Check(found);
        ASSERT_EQ(damage, "") << "after kill " << kills + 1;
        // With 14 as the last reported save, 14 and 15 are both right: the commit of 15 may have
        // succeeded just before the kill, with no time left to report it.
        ASSERT_TRUE(found == done || found == done + 1)
            << "the table of " << found << " after the save of " << done << " returned";
        top = found;
        CRegistry::Instance().Close();
    }
    EXPECT_GE(kills, 10) << "too few kills in the time";
    EXPECT_GT(inside, 0) << "no kill fell inside a save";
    std::printf("%d kills, %d inside a save\n", kills, inside);
}

// Runs check in a child process that has no rights beyond its files' modes (as nobody when the
// tests run as root, who may write anywhere); returns what the check found wrong.
std::string WithoutRootRights(const std::function<std::string()>& check) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // Stays as the result when the rights cannot be dropped, so the test then fails with a
        // reason and does not run the check as root.
        std::string found = "cannot drop root rights";
        // The groups go first and the user last, because after setuid the process no longer has
        // the right to change its groups.
        if (geteuid() != 0 ||
            (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0))
            found = check();
        if (write(pipeFds[1], found.data(), found.size()) < 0) _exit(2);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string found;
    char buffer[512];
    ssize_t n;
    // Reads to the end before waiting: a child blocked on a full pipe would never exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        found.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A signal or a non-zero exit is a failure even if some text arrived, so an empty result means
    // that the check ran through and found nothing.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? found : "the check crashed: " + found;
}

// A store that cannot be written is read as it is, told once, and never moved aside; every
// write says it failed, an export works and an import is refused.
TEST_F(RegistryTest, AStoreThatCannotBeWrittenIsStillReadAndStaysWhereItIs) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Both get the data directory and the store file; undo must restore exactly what fault
        // changed, since the cases share one directory.
        std::function<void(const std::string&dir, const std::string&file)> fault, undo;
    };
    const Case cases[] = {
        {"the file is read only", [](auto&, auto& file) { chmod(file.c_str(), 0444); },
         [](auto&, auto& file) { chmod(file.c_str(), 0644); }},
        {"the data directory is read only", [](auto& dir, auto&) { chmod(dir.c_str(), 0555); },
         [](auto& dir, auto&) { chmod(dir.c_str(), 0755); }},
        {"the journal is a directory",
         [](auto&, auto& file) { fs::create_directory(file + "-wal"); },
         [](auto&, auto& file) { fs::remove(file + "-wal"); }},
    };
    // Lets the child enter the directory and read in it after it has become another user.
    chmod(dir_.Path().c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CRegistry::Instance().Open(file_));
        ASSERT_TRUE(key_.WriteNumber(CStr("KEEP"), 7));
        // Closing also removes the journal, which leaves its name free for the case that puts a
        // directory there.
        CRegistry::Instance().Close();
        chmod(file_.c_str(), 0644);
        c.fault(dir_.Path(), file_);
        // Returns the first thing found wrong as text, which is passed back to the parent; a
        // failed expectation inside the child would be lost with it.
        const std::string found = WithoutRootRights([this]() -> std::string {
            CRegistry& registry = CRegistry::Instance();
            if (!registry.Open(file_)) return "not opened: " + registry.OpenNotice();
            if (registry.IsWritable()) return "taken for writable";
            if (registry.OpenNotice().find("results will not be saved") == std::string::npos)
                return "notice: " + registry.OpenNotice();
            std::int32_t value = 0;
            if (!key_.ReadNumber(CStr("KEEP"), value) || value != 7) return "KEEP not read";
            if (key_.WriteNumber(CStr("NEW"), 1)) return "a write said it happened";
            if (CRegStore::CanWrite()) return "the store says it can write";
            if (CRegFile::Export(registry, kProduct).find("\"KEEP\"=dword:00000007") ==
                std::string::npos)
                return "export: " + CRegFile::Export(registry, kProduct);
            std::string error;
            if (CRegFile::Import(registry, "REGEDIT4\n[Software\\qorvel\\Frothex]\n\"A\"=\"b\"\n",
                                 "in.reg", kProduct, error))
                return "an import said it happened";
            registry.Close();
            return "";
        });
        EXPECT_EQ(found, "");
        // Undone before the checks that follow, as these open the store for writing again and the
        // next case needs it in order.
        c.undo(dir_.Path(), file_);
        for (const char* aside : {".damaged", ".damaged-2"})
            EXPECT_FALSE(fs::exists(file_ + aside)) << "a healthy file was moved aside";
        ASSERT_TRUE(CRegistry::Instance().Open(file_));
        std::int32_t value = 0;
        EXPECT_TRUE(key_.ReadNumber(CStr("KEEP"), value) && value == 7);
        EXPECT_FALSE(key_.ReadNumber(CStr("NEW"), value));
        CRegistry::Instance().Close();
    }
}

// Another program holds the file locked, longer than a plain five-second wait: the store
// waits for it and moves nothing. A write that cannot wait long enough fails, and says so.
TEST_F(RegistryTest, ABusyStoreIsWaitedForAndAWriteThatWaitsInVainFails) {
    ASSERT_TRUE(key_.WriteNumber(CStr("KEEP"), 7));
    CRegistry::Instance().Close();
    auto holdLock = [this](const char* sql, int seconds) {
        return HoldStoreLock(file_, sql, seconds * 1000);
    };
    // Taken before the lock is requested. The lock is held for 6 seconds and the opening must last
    // at least 5, which shows that it waited and did not give up early.
    const auto start = std::chrono::steady_clock::now();
    // With a write-ahead journal, BEGIN EXCLUSIVE alone would still let readers in; the exclusive
    // locking mode keeps them out too, so even opening the store has to wait.
    int holder =
        holdLock("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE vals SET data = data;", 6);
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(CRegistry::Instance().Open(file_)) << CRegistry::Instance().OpenNotice();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(CRegistry::Instance().OpenNotice(), "");
    EXPECT_FALSE(std::filesystem::exists(file_ + ".damaged"));
    std::int32_t value = 0;
    EXPECT_TRUE(key_.ReadNumber(CStr("KEEP"), value) && value == 7);
    waitpid(holder, nullptr, 0);

    // Here the store is already open and the 2 second hold is well within its normal wait.
    holder = holdLock(kWriteLock, 2);
    ASSERT_GT(holder, 0);
    EXPECT_TRUE(key_.WriteNumber(CStr("WAITED"), 1)) << "a write waits for the lock";
    waitpid(holder, nullptr, 0);

    // Shortens the wait to 300 ms against a lock held for up to 60 seconds, so the write below is
    // bound to run out of time.
    CRegistry::Instance().SetBusyWait(300);
    int release = -1;
    holder = HoldStoreLock(file_, kWriteLock, 60000, &release);
    ASSERT_GT(holder, 0);
    EXPECT_FALSE(key_.WriteNumber(CStr("LOST"), 1));
    // Ends the hold early; otherwise the waitpid that follows could take the full minute.
    close(release);
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(key_.ReadNumber(CStr("LOST"), value)) << "it did not happen";
    EXPECT_TRUE(key_.WriteNumber(CStr("LATER"), 1));
    // The wait time belongs to the shared registry, so later tests need the normal value back.
    CRegistry::Instance().SetBusyWait(CRegistry::kBusyWaitMs);
}

// Written behind, another program's lock holds up no caller: writes are taken at once, reads
// see them while the file does not have them yet, and they go in, in order, once the lock
// goes. A lock that outlasts the close loses the writes, and says so.
TEST_F(RegistryTest, WrittenBehindALockedFileHoldsUpNoCallerAndGetsEveryWriteWhenFree) {
    ASSERT_TRUE(key_.WriteNumber(CStr("KEEP"), 7));
    const CRegStore a(CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex\\Test\\A"));
    const CRegStore b(CRegStore::kCurrentUser, CStr("Software\\qorvel\\Frothex\\Test\\B"));
    ASSERT_TRUE(a.WriteNumber(CStr("OLD"), 1));
    CRegistry::Instance().WriteBehind(true);
    const std::string testKey = "Software\\qorvel\\Frothex\\Test";
    auto inTheFile = [&](const std::string& path, const char* name) {
        CRegistry file;  // the file alone, as another program reads it
        RegType type;
        std::vector<unsigned char> data;
        return file.Open(file_) && file.QueryValue(path, name, type, data);
    };
    // A free file takes a write at once, so that a kill right after it loses nothing.
    EXPECT_TRUE(key_.WriteNumber(CStr("FREE"), 1));
    EXPECT_TRUE(inTheFile(testKey, "FREE"));
    int release = -1;
    pid_t holder = HoldStoreLock(file_, kWriteLock, 60000, &release);
    ASSERT_GT(holder, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(key_.WriteNumber(CStr("KEEP"), 8));
    {
        CRegTransaction transaction;  // a tree goes and comes back, with another beside it
        EXPECT_TRUE(a.DeleteTree());
        EXPECT_TRUE(b.WriteString(CStr("NAME"), CStr("Zed")));
        EXPECT_TRUE(a.WriteNumber(CStr("NEW"), 2));
        EXPECT_TRUE(transaction.Commit());
    }
    {
        CRegTransaction dropped;
        EXPECT_TRUE(key_.WriteNumber(CStr("ROLLED_BACK"), 1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the writes waited for the lock";
    auto expectStoreSeesTheWrites = [&](const char* when) {
        SCOPED_TRACE(when);
        std::int32_t value = 0;
        EXPECT_TRUE(key_.ReadNumber(CStr("KEEP"), value) && value == 8);
        EXPECT_FALSE(key_.ReadNumber(CStr("ROLLED_BACK"), value));
        EXPECT_FALSE(a.ReadNumber(CStr("OLD"), value)) << "its tree was deleted";
        EXPECT_TRUE(a.ReadNumber(CStr("NEW"), value) && value == 2);
        std::vector<CStr> subs;
        ASSERT_TRUE(key_.ListSubKeys(subs));
        ASSERT_EQ(subs.size(), 2u);
        EXPECT_TRUE(subs[0] == u"B" && subs[1] == u"A") << "A was made again after B";
        std::vector<CRegStore::CValues> rows;
        ASSERT_TRUE(key_.ListSubKeyValues(rows));
        ASSERT_EQ(rows.size(), 2u);
        CStr name;
        EXPECT_TRUE(rows[0].ReadString("NAME", name) && name == u"Zed");
        EXPECT_FALSE(rows[1].ReadNumber("OLD", value));
    };
    expectStoreSeesTheWrites("while the file is held");
    EXPECT_TRUE(inTheFile(testKey + "\\A", "OLD"));
    EXPECT_FALSE(inTheFile(testKey + "\\A", "NEW"));
    EXPECT_FALSE(CRegistry::Instance().FinishWrites(300)) << "still held";
    close(release);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(CRegistry::Instance().FinishWrites(CRegistry::kBusyWaitMs));
    expectStoreSeesTheWrites("once in the file");
    CRegistry::Instance().Close();
    CRegistry::Instance().WriteBehind(false);
    ASSERT_TRUE(CRegistry::Instance().Open(file_));
    expectStoreSeesTheWrites("read from the file alone");

    CRegistry::Instance().WriteBehind(true);
    holder = HoldStoreLock(file_, kWriteLock, 60000, &release);
    ASSERT_GT(holder, 0);
    EXPECT_TRUE(key_.WriteNumber(CStr("LOST"), 1));
    CRegistry::Instance().SetBusyWait(500);
    testing::internal::CaptureStderr();
    CRegistry::Instance().Close();
    const std::string told = testing::internal::GetCapturedStderr();
    close(release);
    waitpid(holder, nullptr, 0);
    EXPECT_NE(told.find("stayed busy; 1 change to it could not be saved"), std::string::npos)
        << told;
    CRegistry::Instance().WriteBehind(false);
    CRegistry::Instance().SetBusyWait(CRegistry::kBusyWaitMs);
    ASSERT_TRUE(CRegistry::Instance().Open(file_));
    std::int32_t value = 0;
    EXPECT_FALSE(key_.ReadNumber(CStr("LOST"), value));
    EXPECT_TRUE(key_.ReadNumber(CStr("KEEP"), value) && value == 8);
}

}  // namespace

namespace {

// A settings file beside a journal that holds a write the file does not have yet, as a kill
// before any write-back leaves them: returns false when they could not be made.
bool MakeFileWithUnwrittenJournal(const std::string& file, const std::string& empty) {
    // The write is made in a separate source file, and only copies of it and its journal become
    // the files under test.
    const std::string from = file + ".source";
    std::filesystem::copy_file(empty, from);
    sqlite3* db = nullptr;
    // Automatic write-back is switched off, so both inserts stay in the journal. The value is
    // attached to the new key through last_insert_rowid, which is why the key is inserted first.
    bool made = sqlite3_open(from.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db,
                             "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                             "INSERT INTO keys(parent, name) VALUES(0, 'Software');"
                             "INSERT INTO vals(key, name, type, data)"
                             " VALUES(last_insert_rowid(), 'KEPT', 4, x'07000000');",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    std::error_code error;
    // Copied while the connection is open: the write is only in the journal.
    for (const char* suffix : {"", "-wal"})
        std::filesystem::copy_file(from + suffix, file + suffix,
                                   std::filesystem::copy_options::overwrite_existing, error);
    // Closed only after copying, because closing the last connection writes the journal back into
    // the file and deletes it.
    sqlite3_close(db);
    // The journal's own header takes 32 bytes, so only a longer one holds any written pages.
    return made && !error && std::filesystem::file_size(file + "-wal", error) > 32;
}

void FlipByte(const std::string& file, std::streamoff at) {
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekg(at);
    // XOR with a value other than zero changes the byte whatever it was.
    const char c = static_cast<char>(io.get() ^ 0x5A);
    // Reading moved the position on by one, and a file stream needs a seek between reading and
    // writing anyway.
    io.seekp(at);
    io.put(c);
}

}  // namespace

// Copies a file as another program would: closing a descriptor of the store's file in this
// process would drop the store's locks on it.
void CopyInAChild(const std::string& from, const std::string& to) {
    const pid_t child = fork();
    if (child == 0) {
        std::error_code error;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                   error);
        _exit(error ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A failed ASSERT leaves only this function; the calling test is marked as failed but goes on.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cannot copy " << from;
}

// Every committed write is in the main file itself, while the store is open and after it is
// closed: a copy of that file alone, as a backup, holds them all.
TEST_F(RegistryTest, TheMainFileAloneHoldsEveryCommittedWrite) {
    const std::string copy = dir_.Path() + "/copy.sqlite3";
    for (std::int32_t round = 1; round <= 2; ++round) {
        ASSERT_TRUE(key_.WriteNumber(CStr("ROUND"), round));
        // Round 1 copies the file while the store is open, round 2 after it has been closed.
        if (round == 2) CRegistry::Instance().Close();
        CopyInAChild(file_, copy);
        // A registry object of its own, so the copy can be opened while the shared one still holds
        // the original.
        CRegistry alone;
        ASSERT_TRUE(alone.Open(copy));
        RegType type;
        std::vector<unsigned char> data;
        ASSERT_TRUE(alone.QueryValue("Software\\qorvel\\Frothex\\Test", "ROUND", type, data));
        // Numbers are stored as four bytes with the lowest first: round 2 is 2, 0, 0, 0.
        EXPECT_EQ(data, (std::vector<unsigned char>{static_cast<unsigned char>(round), 0, 0, 0}));
        alone.Close();
        // A journal left by the first copy would otherwise lie beside the second one and could be
        // read with it.
        std::filesystem::remove(copy + "-wal");
    }
    EXPECT_FALSE(std::filesystem::exists(file_ + "-wal")) << "closed: no journal";
}

// A journal that SQLite would drop, whole or in part, is damage like a damaged file: both are
// kept aside and told. A last transaction that a kill left unfinished is none.
TEST_F(RegistryTest, AJournalThatWouldBeDroppedIsKeptAsideWithItsFile) {
    CRegistry::Instance().Close();
    const std::string made = dir_.Path() + "/made.sqlite3";
    // Opening and closing a new store leaves an empty file that already has its tables, as a model
    // for each case.
    ASSERT_TRUE(CRegistry::Instance().Open(made));
    CRegistry::Instance().Close();
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> harm;
        bool damaged;
    };
    // Cutting 100 bytes leaves only the last frame incomplete, as a kill in mid-write would. The
    // flipped frame byte lies past the 32 byte journal header and the 24 byte frame header, 100
    // bytes into the first page, so that frame's checksum no longer fits. Byte 3 belongs to the
    // number that marks the file as a journal.
    const Case cases[] = {
        {"a sound journal", [](auto&) {}, false},
        {"an unfinished last frame",
         [](auto& file) {
             std::filesystem::resize_file(file + "-wal",
                                          std::filesystem::file_size(file + "-wal") - 100);
         },
         false},
        {"the main file truncated to nothing",
         [](auto& file) { std::filesystem::resize_file(file, 0); }, true},
        {"a damaged frame", [](auto& file) { FlipByte(file + "-wal", 32 + 24 + 100); }, true},
        {"a damaged journal header", [](auto& file) { FlipByte(file + "-wal", 3); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the file set aside always gets the plain name .damaged
        // without a number.
        TempDir dir;
        const std::string file = dir.Path() + "/registry.sqlite3";
        ASSERT_TRUE(MakeFileWithUnwrittenJournal(file, made));
        c.harm(file);
        // Read before the store is opened, since opening may move or change the journal.
        const std::string journal = ReadFileText(file + "-wal");
        ASSERT_TRUE(CRegistry::Instance().Open(file));
        RegType type;
        std::vector<unsigned char> data;
        const bool kept = CRegistry::Instance().QueryValue("Software", "KEPT", type, data);
        CRegistry::Instance().Close();
        if (!c.damaged) {
            EXPECT_EQ(CRegistry::Instance().OpenNotice(), "");
            // The cut journal loses its last transaction, the one that wrote KEPT. That write had
            // never finished as far as the journal shows, so it is missing without any notice.
            EXPECT_EQ(kept, std::string(c.name) == "a sound journal");
            continue;
        }
        EXPECT_NE(CRegistry::Instance().OpenNotice().find("was damaged; it is kept as " + file +
                                                          ".damaged"),
                  std::string::npos)
            << CRegistry::Instance().OpenNotice();
        EXPECT_FALSE(kept) << "the store starts afresh";
        EXPECT_EQ(ReadFileText(file + ".damaged-wal"), journal) << "the journal is kept as it was";
    }
}
