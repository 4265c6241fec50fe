// The game port through the real server: every command, every state, bad forms, and names with
// SQL meta characters, and Latin-1 names read and echoed one byte a character as the game has them.
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <regex>

#include "GameLogMaker.h"
#include "ServerFixture.h"

namespace {

// The accented names are spelled as UTF-8 bytes, as the command line tool takes and prints them. A
// hex escape runs on as long as hex digits follow, so it ends here only because "r" or a space
// comes next; a name with a to f after the escape needs the literal split.
const std::string kJoerg = "J\xC3\xB6rg";          // Jörg
const std::string kJoergLogin = "j\xC3\xB6rg";     // jörg
const std::string kJoergPass = "p\xC3\xA4 ss&=%";  // pä ss&=%
// The same as the game sends and reads them, one byte a character in ISO 8859-1.
const std::string kJoergOnWire = "J\xF6rg";
// Logins and passwords on the wire need this spelling too. The UTF-8 bytes of the same login, read
// one byte a character, are a different name, and a case near the end expects LOGIN_FAILED for
// them.
const std::string kJoergLoginOnWire = "j\xF6rg";
const std::string kJoergPassOnWire = "p\xE4 ss&=%";
// Holds both kinds of quote, a statement end and a comment mark, so that pasting it into a
// statement would break the statement or run a second one. The later cases store and list results
// under it, which needs the accounts table intact.
const std::string kSqlName = "o'brien\"; DROP TABLE accounts;--";
const std::string kSqlPass = "x' OR '1'='1";
const std::string kSqlAlias = "O'Brien \"--";
// Stands in where no log can be made because the score is not a number, and serves as a log that
// does not belong to its score in the 3600 case.
const std::string kLog = "A11E/A64D2/0/5/11/C/B1384/A55F/";

// One request and the answer expected for it. The rows share one running server and its database,
// so a row may rely on what earlier rows stored.
struct PortCase {
    const char* name;
    std::string body;
    int status;
    std::string reply;  // exact, or a regular expression when regex is set
    // Last and defaulted, so that rows with an exact reply can leave it out. In a regex row the
    // alias becomes part of the pattern too, so an alias with characters such as a dot or a
    // bracket would have to be escaped.
    bool regex = false;
};

// Sends exactly the log it is given, for cases in which log, score and time must disagree. Only
// the log is form-encoded here; tour, score and time go into the body as written, so a "&" or "%"
// in them would change the form itself.
std::string Result(const std::string& user, const std::string& pass, const std::string& tour,
                   const std::string& score, const std::string& time, const std::string& log) {
    return GameBody(user, pass,
                    "cmd=setTourGame&tour=" + tour + "&score=" + score + "&log=" + FormEncode(log) +
                        "&time=" + time);
}

// A result with a log that the replay accepts for the score in the Spring Cup (seed 1234),
// played so that it ends at the time sent; scores that are no such number get a log all the
// same.
std::string Result(const std::string& user, const std::string& pass, const std::string& tour,
                   const std::string& score, const std::string& time) {
    // At most nine digits, so that stoul cannot overflow and the value fits 32 bits. "4294967296"
    // has ten digits and "-1" and "12x" have other characters, so these three get kLog.
    const bool number = !score.empty() && score.size() < 10 &&
                        score.find_first_not_of("0123456789") == std::string::npos;
    // Keeps stod away from text such as "noon", on which it would throw. An empty time passes this
    // check and would throw as well, so callers have to give at least one digit.
    const bool plain = time.find_first_not_of("0123456789.") == std::string::npos;
    const std::int64_t end = plain ? std::llround(std::stod(time) * 86400.0) : 0;
    // The made level ends 242 s after it starts. A time of 0.500000 days is 43200 s, so the level
    // starts at 42958, the start the hexadecimal and exponent cases pass by hand. Ends up to 302
    // s, and times that are not plain, get the start 60, whose level ends at 302 s.
    const std::int32_t levelStart = end > 302 ? static_cast<std::int32_t>(end - 242) : 60;
    const std::string log = number ? MakeGameLog(1234, std::stoul(score), levelStart) : kLog;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a string. The request is still built, and the test is marked as
    // failed.
    EXPECT_FALSE(log.empty()) << "no game makes " << score;
    return Result(user, pass, tour, score, time, log);
}

std::string List(const std::string& user, const std::string& pass) {
    return GameBody(user, pass, "cmd=getTourList");
}

std::string Table(const std::string& user, const std::string& pass, const std::string& tour) {
    return GameBody(user, pass, "cmd=getTourTable&tour=" + tour);
}

// Sets up one account for each login state and one tournament for each phase: running, over and
// not yet begun. SetUp runs anew for each test, before the server is started.
class ServerPortTest : public ServerTest {
protected:
    void SetUp() override {
        AddAccount("bob", "pw", "Bob");
        // Has no alias, which the port answers with USER_NO_ALIAS for the list and for results,
        // though the table is still given to her.
        AddAccount("nora", "pw");
        AddAccount("lena", "pw", "Lena");
        ASSERT_EQ(Tool({"lock", "lena"}).status, 0);
        AddAccount(kJoergLogin, kJoergPass, kJoerg);
        AddAccount(kSqlName, kSqlPass, kSqlAlias);
        // The ids are asserted because the cases write the tour numbers 1, 2 and 3 out by hand.
        // 3000 days from 2026-01-01 end on 2034-03-20, the date in kSpring, and the tests need
        // today to lie between the two.
        ASSERT_EQ(AddTournament("Spring Cup", "2026-01-01T00:00:00Z", "3000", "1234"), 1);
        ASSERT_EQ(AddTournament("Old Cup", "2020-01-01T00:00:00Z", "1", "7"), 2);
        ASSERT_EQ(AddTournament("Summer Cup", "2037-06-01T00:00:00Z", "1.5", "-99"), 3);
        StartServer();
    }
};

// A regular expression for the one row the list should hold, with "%d" standing for the number of
// players. The length is 3000 days plus half a second: 0.5 / 86400 is 0.0000058, which six
// decimals round to 0.000006. The offset depends on the clock, so only its sign and form are
// fixed; it is negative because the tournament has begun.
const std::string kSpring =
    "1#\\|Spring Cup#\\|%d#\\|3000\\.000006#\\|-[0-9]+\\.[0-9]{6}#\\|2034-03-20T00:00:00Z#\\|1234 "
    "<br>";

// Fills in the player count and leaves the result a pattern. The backslashes of kSpring survive
// because it is the text searched here, not the pattern or the replacement.
std::string Players(int n) {
    return std::regex_replace(kSpring, std::regex("%d"), std::to_string(n));
}

}  // namespace

// The order of the rows matters. Bob's 3500 stays when his 3000 follows, the SQL name goes from
// 1000 to 1500, and the refused rows between add nothing, so the list counts 0 players at first
// and 3 at the end. Wrong-password rows should stay few for each login: the test of two servers
// shows that after enough failures even the right password is answered USER_LOCKED.
TEST_P(ServerPortTest, EveryCommandAndStateInTurn) {
    // The whole vector is built before the first request goes out, so a log that cannot be made is
    // reported ahead of any row's trace; the score in its message tells which row it was.
    const std::vector<PortCase> cases = {
        {"the list: started tournaments not over, then the alias", List("bob", "pw"), 200,
         Players(0) + "STATE=OK%ALIAS=Bob%", true},
        {"wrong password", List("bob", "pW"), 200, "STATE=LOGIN_FAILED%"},
        {"unknown user", List("bobby", "pw"), 200, "STATE=LOGIN_FAILED%"},
        {"no login at all", "cmd=getTourList&productid=7", 200, "STATE=LOGIN_FAILED%"},
        {"locked user", List("lena", "pw"), 200, "STATE=USER_LOCKED%"},
        {"locked user, wrong password", List("lena", "px"), 200, "STATE=LOGIN_FAILED%"},
        {"no alias", List("nora", "pw"), 200, "STATE=USER_NO_ALIAS%"},
        {"other product", "login=bob&pass=pw&cmd=getTourList&productid=8", 200,
         "STATE=UNKNOWN_PRODUCT%"},
        {"no product", "login=bob&pass=pw&cmd=getTourList", 200, "STATE=UNKNOWN_PRODUCT%"},
        {"unknown command", GameBody("bob", "pw", "cmd=getTourLost"), 200,
         "STATE=UNKNOWN_COMMAND%"},
        {"no command", GameBody("bob", "pw", "tour=1"), 200, "STATE=UNKNOWN_COMMAND%"},
        {"broken escape", "login=b%G0b&pass=pw&cmd=getTourList&productid=7", 400,
         "STATE=BAD_REQUEST%"},
        {"escape cut short", GameBody("bob", "pw", "cmd=getTourList") + "&x=%4", 400,
         "STATE=BAD_REQUEST%"},
        {"a field twice", GameBody("bob", "pw", "cmd=getTourList&cmd=getTourList"), 400,
         "STATE=BAD_REQUEST%"},
        {"over-long login", List(std::string(300, 'a'), "pw"), 400, "STATE=BAD_REQUEST%"},
        {"unknown fields are ignored", GameBody("bob", "pw", "cmd=getTourList&colour=red"), 200,
         Players(0) + "STATE=OK%ALIAS=Bob%", true},

        {"an empty table", Table("bob", "pw", "1"), 200, "STATE=OK%"},
        {"table without a tour", GameBody("bob", "pw", "cmd=getTourTable"), 400,
         "STATE=BAD_REQUEST%"},
        {"table of an unknown tour", Table("bob", "pw", "99"), 200, "STATE=TOUR_UNAVAILABLE%"},
        {"table of a tour that is no number", Table("bob", "pw", "1x"), 200,
         "STATE=TOUR_UNAVAILABLE%"},
        {"table, locked user", Table("lena", "pw", "1"), 200, "STATE=USER_LOCKED%"},
        {"table, wrong password", Table("bob", "", "1"), 200, "STATE=LOGIN_FAILED%"},

        {"a result", Result("bob", "pw", "1", "3500", "0.500000"), 200, "STATE=OK%"},
        {"a lower result is answered OK", Result("bob", "pw", "1", "3000", "0.600000"), 200,
         "STATE=OK%"},
        {"an equal score of a Unicode alias",
         Result(kJoergLoginOnWire, kJoergPassOnWire, "1", "3500", "0.250000"), 200, "STATE=OK%"},
        {"SQL meta characters in name and password", Result(kSqlName, kSqlPass, "1", "1000", "1.0"),
         200, "STATE=OK%"},
        {"a better result replaces", Result(kSqlName, kSqlPass, "1", "1500", "1.500000"), 200,
         "STATE=OK%"},
        {"an injected password fails", Result(kSqlName, "' OR '1'='1", "1", "9900", "1.0"), 200,
         "STATE=LOGIN_FAILED%"},
        {"after the end", Result("bob", "pw", "2", "9000", "0.5"), 200, "STATE=EXPIRED%"},
        {"before the start", Result("bob", "pw", "3", "9000", "0.5"), 200,
         "STATE=TOUR_UNAVAILABLE%"},
        {"unknown tour", Result("bob", "pw", "99", "9000", "0.5"), 200, "STATE=TOUR_UNAVAILABLE%"},
        {"score below 0", Result("bob", "pw", "1", "-1", "0.5"), 200, "STATE=GAME_INVALID%"},
        {"score past 32 bits", Result("bob", "pw", "1", "4294967296", "0.5"), 200,
         "STATE=GAME_INVALID%"},
        {"score no number", Result("bob", "pw", "1", "12x", "0.5"), 200, "STATE=GAME_INVALID%"},
        {"time before the start", Result("bob", "pw", "1", "9000", "-0.100000"), 200,
         "STATE=GAME_INVALID%"},
        {"time after the end", Result("bob", "pw", "1", "9000", "3000.100000"), 200,
         "STATE=GAME_INVALID%"},
        {"time in hexadecimal",
         Result("bob", "pw", "1", "9000", "0x1p-1", MakeGameLog(1234, 9000, 42958)), 200,
         "STATE=GAME_INVALID%"},
        {"time after a space",
         Result("bob", "pw", "1", "9000", " 0.5", MakeGameLog(1234, 9000, 42958)), 200,
         "STATE=GAME_INVALID%"},
        {"time with an exponent",
         Result("bob", "pw", "1", "9000", "5e-1", MakeGameLog(1234, 9000, 42958)), 200,
         "STATE=GAME_INVALID%"},
        {"time with a sign",
         Result("bob", "pw", "1", "9000", "+0.5", MakeGameLog(1234, 9000, 42958)), 200,
         "STATE=GAME_INVALID%"},
        {"time without its whole days",
         Result("bob", "pw", "1", "9000", ".5", MakeGameLog(1234, 9000, 42958)), 200,
         "STATE=GAME_INVALID%"},
        {"time 0 for a log that ends at 302 s",
         Result("bob", "pw", "1", "9000", "0", MakeGameLog(1234, 9000)), 200,
         "STATE=GAME_INVALID%"},
        {"time two seconds after the log's end",
         Result("bob", "pw", "1", "9000", "0.003519", MakeGameLog(1234, 9000)), 200,
         "STATE=GAME_INVALID%"},
        {"time no number", Result("bob", "pw", "1", "9000", "noon"), 200, "STATE=GAME_INVALID%"},
        {"empty log", Result("bob", "pw", "1", "9000", "0.5", ""), 200, "STATE=GAME_INVALID%"},
        {"lower-case log", Result("bob", "pw", "1", "9000", "0.5", "a11e/"), 200,
         "STATE=GAME_INVALID%"},
        {"log of other characters", Result("bob", "pw", "1", "9000", "0.5", "A1<br>STATE=OK%"), 200,
         "STATE=GAME_INVALID%"},
        {"a score the log does not make", Result("bob", "pw", "1", "3600", "0.5", kLog), 200,
         "STATE=GAME_INVALID%"},
        {"a log one point short of its score",
         Result("bob", "pw", "1", "9001", "0.5", MakeGameLog(1234, 9000)), 200,
         "STATE=GAME_INVALID%"},
        {"result without time", GameBody("bob", "pw", "cmd=setTourGame&tour=1&score=5&log=A1/"),
         400, "STATE=BAD_REQUEST%"},
        {"result, no alias", Result("nora", "pw", "1", "9000", "0.5"), 200, "STATE=USER_NO_ALIAS%"},
        {"result, locked user", Result("lena", "pw", "1", "9000", "0.5"), 200,
         "STATE=USER_LOCKED%"},
        {"result, wrong password", Result("bob", "p", "1", "9000", "0.5"), 200,
         "STATE=LOGIN_FAILED%"},

        // Best per alias; of two equal scores the earlier leads, and the game, which ranks the
        // later of two equal rows it reads first, gets them in the other order.
        {"the table after all of it", Table("nora", "pw", "1"), 200,
         "Bob#|3500#|0.500006 <br>" + kJoergOnWire + "#|3500#|0.250006 <br>" + kSqlAlias +
             "#|1500#|1.500006 <br>STATE=OK%"},
        {"the table of an ended tournament", Table("bob", "pw", "2"), 200, "STATE=OK%"},
        {"the list counts players", List(kJoergLoginOnWire, kJoergPassOnWire), 200,
         Players(3) + "STATE=OK%ALIAS=" + kJoergOnWire + "%", true},
        {"a login sent as UTF-8 is another name", List(kJoergLogin, kJoergPass), 200,
         "STATE=LOGIN_FAILED%"},
        {"the list for a name of SQL meta characters", List(kSqlName, kSqlPass), 200,
         Players(3) + "STATE=OK%ALIAS=O'Brien \"--%", true},
    };
    for (const PortCase& c : cases) {
        // All rows fail on the same source lines, so the name is what tells them apart. A failed
        // row does not stop the loop, and rows after it may then fail only because its result is
        // absent.
        SCOPED_TRACE(c.name);
        const PortAnswer a = Post(c.body);
        EXPECT_EQ(a.status, c.status);
        // regex_match has to cover the whole body, so a second tournament in the list, such as the
        // one that is over, fails the row.
        if (c.regex)
            EXPECT_TRUE(std::regex_match(a.body, std::regex(c.reply))) << a.body;
        else
            EXPECT_EQ(a.body, c.reply);
    }

    // The tool shows the stored values: the alias in UTF-8, the times without the half second that
    // turns 0.250000 into 0.250006 on the wire, and the earlier of two equal scores first, where
    // the port's table has Bob before him.
    const ToolResult table = Tool({"table", "1"});
    EXPECT_EQ(table.out, "1\t" + kJoerg + "\t3500\t0.250000\n2\tBob\t3500\t0.500000\n3\t" +
                             kSqlAlias + "\t1500\t1.500000\n");
}

TEST_P(ServerPortTest, OtherRoutesAndMethodsAreNotFound) {
    httplib::Client client("127.0.0.1", server_->Port());
    auto get = client.Get("/qorvel/qoGamePort.jsp");
    // Fatal, because the lines below dereference the answer, which is empty when the connection
    // failed.
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 404);
    EXPECT_EQ(get->body, "Not Found");
    // The body is one that the game's own path answers with OK, so the path alone can cause the
    // 404.
    const PortAnswer other = Post(List("bob", "pw"), "/qorvel/other.jsp");
    EXPECT_EQ(other.status, 404);
    EXPECT_EQ(other.body, "Not Found");
}

// Read back as the game reads them, truncated towards zero, the offset is the whole seconds
// from the server's second of the request to the start, and the length the tournament's whole
// seconds: both go out as the middle of their last second, which six decimals of a day (0.0432
// s) cannot round past.
TEST_P(ServerPortTest, StartOffsetAndLengthLandOnTheirSecond) {
    // The second in which the server handles the request is not known, but it lies between these
    // two readings.
    const auto before = std::chrono::system_clock::now();
    const PortAnswer a = Post(List("bob", "pw"));
    const auto after = std::chrono::system_clock::now();
    std::smatch m;
    // Takes the length and the offset out of the first row, and insists on tournament 1 with 0
    // players. The matches point into a.body, so the answer has to outlive them.
    ASSERT_TRUE(std::regex_search(a.body, m, std::regex("^1#\\|[^#]*#\\|0#\\|([^#]*)#\\|([^#]*)#")))
        << a.body;
    // 3000.000006 days are 259200000.52 s, which truncate to 259200000, exactly 3000 days.
    const double lengthSeconds = std::stod(m[1]) * 86400.0;
    const double offsetSeconds = std::stod(m[2]) * 86400.0;
    const std::int64_t start = 1767225600;  // 2026-01-01T00:00:00Z
    auto second = [](auto t) {
        return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    };
    const auto offset = static_cast<std::int64_t>(std::trunc(offsetSeconds));
    // A later request gives a smaller offset, so the earlier clock reading is the upper bound and
    // the later one the lower. With readings 10 s and 11 s after the start, the offset may be -10
    // or -11.
    EXPECT_LE(offset, start - second(before)) << std::fixed << offsetSeconds;
    EXPECT_GE(offset, start - second(after)) << std::fixed << offsetSeconds;
    // Truncation towards zero leaves a fraction of -0.5 for a negative offset. Rounding to six
    // decimals moves it by up to 0.0432 s, and 0.044 leaves a little room for the floating-point
    // arithmetic.
    EXPECT_NEAR(offsetSeconds - static_cast<double>(offset), -0.5, 0.044);
    EXPECT_EQ(static_cast<std::int64_t>(std::trunc(lengthSeconds)), 3000 * 86400)
        << std::fixed << lengthSeconds;
}

TEST_P(ServerPortTest, BodiesOver64KiBAreRefusedAndChangeNothing) {
    // 70000 characters exceed 64 KiB, which is 65536 bytes, before the other fields are added.
    const std::string log(70000, 'A');
    // A body with a length announces its size up front, while a chunked one shows it only as it
    // arrives, so the limit has to hold in both cases.
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a length");
        httplib::Client client("127.0.0.1", server_->Port());
        const std::string body = Result("bob", "pw", "1", "9000", "0.5", log);
        auto res = chunked ? client.Post(
                                 "/qorvel/qoGamePort.jsp",
                                 [&](size_t offset, httplib::DataSink& sink) {
                                     // The last piece is shorter than 4096 bytes. The subtraction
                                     // cannot wrap, because done() is called once the offset
                                     // reaches the size; without that call the client would go on
                                     // asking for more.
                                     const size_t n = std::min<size_t>(4096, body.size() - offset);
                                     sink.write(body.data() + offset, n);
                                     if (offset + n >= body.size()) sink.done();
                                     return true;
                                 },
                                 "application/x-www-form-urlencoded")
                           : client.Post("/qorvel/qoGamePort.jsp", body,
                                         "application/x-www-form-urlencoded");
        // The server answers before the rest of a chunked body has arrived and closes; a slow
        // machine's client can meet the closed socket while still sending and never read the
        // answer. Either way the body is refused, which the table below shows.
        if (!res && chunked) continue;
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 413);
        EXPECT_EQ(res->body, "STATE=TOO_LARGE%");
    }
    // Just under the limit a long log is read and judged: no game logs that.
    const std::string longLog = std::string(60000, '1') + "/";
    const PortAnswer judged = Post(Result("bob", "pw", "1", "10", "0.5", longLog));
    EXPECT_EQ(judged.status, 200);
    EXPECT_EQ(judged.body, "STATE=GAME_INVALID%");
    // An empty table covers both refused bodies and the long log, since all of them were sent as
    // Bob's results for this tournament.
    EXPECT_EQ(Post(Table("bob", "pw", "1")).body, "STATE=OK%") << "nothing was stored";
}

TEST_P(ServerPortTest, AccessLogHasEachRequestButNoSecret) {
    // "CAFE" is searched for below, so it must not turn up in the log for another reason.
    const std::string secretLog = "A1CAFE/";
    Post(List("bob", "pw"));
    Post(Result("bob", "pw", "1", "3500", "0.5"));
    Post(Result("bob", "pw", "1", "77", "0.5", secretLog));
    Post(List("bob", "wrongSecret"));
    // The escape decodes to a line break followed by what looks like a field of the log. An
    // unknown command is logged as "?", so neither its text nor its line break gets in.
    Post(GameBody("bob", "pw", "cmd=evil%0Astatus=200"));
    ASSERT_EQ(server_->Stop(), 0);
    // Read after the stop, when the server writes no more, and before the reset destroys the
    // process object.
    const std::string log = server_->ErrorText();
    server_.reset();
    // Used both as plain text and inside patterns, so it must stay free of regular expression
    // characters that would change its meaning; the dot still matches itself.
    const std::string path = "method=\"POST\" path=\"/qorvel/qoGamePort.jsp\" ";
    EXPECT_TRUE(std::regex_search(
        log, std::regex(path + "status=200 cmd=getTourList state=OK ms=[0-9.]+ peer=127.0.0.1\n")))
        << log;
    EXPECT_NE(log.find(path + "status=200 cmd=setTourGame state=OK ms="), std::string::npos);
    // A refused log's reason is logged, never the log itself.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(path + "status=200 cmd=setTourGame state=GAME_INVALID ms=[0-9.]+ "
                               "peer=127.0.0.1 reason=\"replay: [^\"]+\"\n")))
        << log;
    EXPECT_NE(log.find(path + "status=200 cmd=getTourList state=LOGIN_FAILED ms="),
              std::string::npos);
    EXPECT_NE(log.find("cmd=? state=UNKNOWN_COMMAND"), std::string::npos) << log;
    // Searched in the whole text, so a harmless word containing "pw" in any log line would fail
    // here too.
    for (const char* secret : {"pw", "wrongSecret", "CAFE", "evil", "login="})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    // Five requests make five lines. This counts everything the server wrote there, so an extra
    // message fails the test, as would a sixth line made by the break in the fifth request.
    int lines = 0;
    for (char c : log)
        lines += c == '\n';
    EXPECT_EQ(lines, 5) << log;
}

// TEST_P bodies run only through an instantiation such as this one; without it GoogleTest has no
// parameters to run them with.
FROTHEX_ON_BOTH_STORES(ServerPortTest);
