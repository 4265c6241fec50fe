/*
 * Turns the words of a command line into one operation on a store and an exit status.
 * RunServerCommand hands the words to Dispatch, which takes out the database options, finds the
 * command in the table behind Commands(), checks the remaining words against that entry's shape,
 * and only then opens the store and runs the entry's function. Bad input travels up as CUsageError
 * and ends as status 2, other standard exceptions as status 1. Names, aliases and titles pass
 * through ComposeLatin1 before they are checked, stored or looked up, so one typed differently
 * still meets its stored form.
 */
#include "admin/ServerCommands.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <pthread.h>
#include <signal.h>

#include "ServerLimits.h"
#include "admin/NameCheck.h"
#include "admin/PlayReview.h"
#include "base/HomeDirectory.h"
#include "http/HttpService.h"
#include "port/GamePortHandler.h"
#include "port/LoginGate.h"
#include "store/Latin1Text.h"
#include "store/PgStore.h"
#include "store/SqliteStore.h"
#include "store/TextRules.h"
#include "web/PlayFiles.h"
#include "web/StandingsView.h"

namespace {

// Bad input: reported as one line, exit status 2.
class CUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Kept to a single line, since Dispatch uses it as the text of an error or the tail of one. A new
// entry in Commands() has to be added here by hand.
const char* const kUsage =
    "usage: frothex-server [--db FILE|URI] serve|add-account|set-alias|set-password|lock|unlock|"
    "accounts|remove-account|add-tournament|set-title|tournaments|table|suspects|remove-result|"
    "remove-tournament|check-names|backup ...";

// Goes to the output stream with status 0. The defaults and limits named in it are plain text, so
// a change to the constants behind them, such as the default number of connections, has to be
// repeated here.
const char* const kHelp =
    "frothex-server " FROTHEX_SERVER_VERSION
    ", the tournament server of Frothex\n"
    "\n"
    "Usage: frothex-server [--db FILE|URI] COMMAND [ARGUMENT]... (options in any order)\n"
    "\n"
    "Commands:\n"
    "  serve [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE] [--trust-proxy ADDRESS]\n"
    "        [--play DIR] [--frame-ancestors LIST]\n"
    "                        answer the game port (default 127.0.0.1:8080; HTTPS with both\n"
    "                        files) until SIGTERM or SIGINT; behind a proxy at ADDRESS, the\n"
    "                        client's address is the last of X-Forwarded-For; the browser's\n"
    "                        game at /play/ from DIR (default: the installed one); the sites\n"
    "                        that may frame the standings, as CSP sources (default 'self')\n"
    "  add-account NAME [--alias ALIAS]\n"
    "                        add an account; its password is read from standard input\n"
    "  set-alias NAME ALIAS  change the name an account's results show\n"
    "  set-password NAME     change an account's password, read from standard input\n"
    "  lock NAME, unlock NAME\n"
    "                        refuse or allow an account's logins\n"
    "  accounts              list the accounts: name, alias, locked or open, last login\n"
    "  remove-account NAME   remove an account and its results\n"
    "  add-tournament --title TEXT --start now|YYYY-MM-DDTHH:MM:SSZ --days N [--seed N]\n"
    "                 [--grace HOURS]  results played in time are taken that long after the\n"
    "                        end (default 24); the standings are final after it\n"
    "                        add a tournament and print its id\n"
    "  set-title ID TITLE    change a tournament's title\n"
    "  tournaments           list the tournaments: id, start, end, seed, players, title\n"
    "  table ID              show a tournament's results: rank, alias, score, days\n"
    "  suspects ID           list the results whose timing no person reaches, best first:\n"
    "                        rank, alias, score, combinations, combinations a minute,\n"
    "                        median ms a combination, full QuickHands, why\n"
    "  remove-result ID ALIAS\n"
    "                        take a result out of a tournament\n"
    "  remove-tournament ID  remove a tournament and its results\n"
    "  check-names           list the account names, aliases and titles that the game cannot\n"
    "                        draw or type, or that look like another alias, to rename them\n"
    "  backup FILE           copy a SQLite store, also while it serves, into a new file\n"
    "\n"
    "Options:\n"
    "  --db FILE|URI         the server's database (default\n"
    "                        $XDG_DATA_HOME/frothex-server/server.sqlite3); only add-account\n"
    "                        and add-tournament make a file that does not exist\n"
    "  --db-connections N    a PostgreSQL database's connections this process keeps at most\n"
    "                        (default 32, at most 96)\n"
    "  -h, --help            show this text, and exit\n"
    "  --version             show the version, and exit\n";

// A command's words: its positional arguments and its --options, each option with one value.
struct Words {
    // In the order given, without the command word.
    std::vector<std::string> positional;
    // Keyed with the leading dashes, as in "--seed".
    std::map<std::string, std::string> options;

    // Returns nullptr for an option not given, which keeps it apart from one given an empty value.
    // The pointer leads into the map, so it holds only as long as this Words does.
    const std::string* Option(const std::string& name) const {
        auto found = options.find(name);
        return found == options.end() ? nullptr : &found->second;
    }
};

// Splits the words around a command (the command itself taken out).
Words SplitWords(const std::vector<std::string>& args, const std::string& command,
                 const std::vector<std::string>& allowed, std::size_t positionals) {
    // For add-account, the words bob --alias Bobby give the positional bob and the option --alias
    // with the value Bobby. The word after an option is taken as its value whatever it looks like,
    // so --seed -5 works.
    Words words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" and words with a single dash count as positional arguments. IsOption makes
        // the same test, and the two must agree, or Dispatch would pick out another command word
        // than the one this split expects.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            bool known = false;
            for (const auto& name : allowed)
                known = known || name == a;
            if (!known) throw CUsageError("unknown option " + a + " for " + command);
            if (i + 1 >= args.size()) throw CUsageError(a + " needs a value");
            // emplace leaves an existing entry alone and reports false, which is how a repeated
            // option is noticed.
            if (!words.options.emplace(a, args[i + 1]).second)
                throw CUsageError(a + " given twice");
            // Steps over the value, so it is not read again as a word of its own.
            ++i;
        } else {
            words.positional.push_back(a);
        }
    }
    // The count must match exactly. The command functions rely on this when they index
    // positional[0] and positional[1] without a check of their own.
    if (words.positional.size() != positionals)
        throw CUsageError(command + " takes " + std::to_string(positionals) +
                          (positionals == 1 ? " argument" : " arguments"));
    return words;
}

// The problem functions return an empty string when nothing is wrong; otherwise their text
// completes a sentence that begins with what.
void Require(const std::string& what, const std::string& problem) {
    if (!problem.empty()) throw CUsageError(what + " " + problem);
}

// Takes plain digits only, so a sign or a space is refused. Eighteen digits always fit into 64
// signed bits, whose largest value has nineteen, so strtoll cannot overflow.
std::int64_t ParseId(const std::string& text) {
    if (text.empty() || text.size() > 18) throw CUsageError("not a tournament id: " + text);
    for (char c : text)
        if (c < '0' || c > '9') throw CUsageError("not a tournament id: " + text);
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Reads one line only. An empty line passes getline and is caught below; getline fails when the
// input ends before giving anything.
std::string ReadPassword(std::istream& in) {
    std::string password;
    if (!std::getline(in, password)) throw CUsageError("no password on standard input");
    // Input with CRLF line ends leaves a carriage return at the end, which would otherwise become
    // part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) throw CUsageError("the password is empty");
    // The game port takes passwords of at most 256 bytes.
    if (password.size() > 256) throw CUsageError("the password is longer than 256 bytes");
    // Composed before the rule check and before the caller hashes it, so both see the same bytes.
    // The limit of 256 above counts the bytes as they were typed.
    password = ComposeLatin1(password);
    Require("the password", PasswordProblem(password));
    return password;
}

// An alias the game can draw that looks like no other account's; composed as the game has it.
std::string CheckedAlias(CStore& store, const std::string& name, const std::string& given) {
    // Composed first, so that the rules, the comparison with other aliases and the caller's write
    // all work on the same text. The account's own name is passed along so that its present alias
    // does not count as a clash.
    const std::string alias = ComposeLatin1(given);
    Require("the alias", AliasProblem(alias));
    if (const auto other = LookAlikeAccount(store, name, alias))
        throw CUsageError("the alias " + alias + " looks like " + other->alias +
                          ", the alias of account " + other->name);
    return alias;
}

// The name and alias are checked before the password is read, so a bad name fails without waiting
// for input.
int AddAccount(CStore& store, const Words& w, std::istream& in) {
    const std::string name = ComposeLatin1(w.positional[0]);
    Require("the account name", AccountNameProblem(name));
    const std::string* given = w.Option("--alias");
    // Without --alias there is nothing to check, and the store is handed an empty alias.
    const std::string alias = given ? CheckedAlias(store, name, *given) : std::string();
    const std::string hash = CLoginGate::HashPassword(ReadPassword(in));
    // The look-alike check and this write are separate calls, so the store's own answer about a
    // taken alias still has to be handled.
    switch (store.AddAccount(name, hash, alias)) {
        case StoreOutcome::kNameTaken:
            throw CUsageError("an account " + name + " exists");
        case StoreOutcome::kAliasTaken:
            throw CUsageError("the alias " + alias + " is taken");
        default:
            return 0;
    }
}

// The alias is judged before the store is asked for the account, so with both wrong the operator
// hears about the alias first.
int SetAlias(CStore& store, const Words& w) {
    const std::string name = ComposeLatin1(w.positional[0]);
    const std::string alias = CheckedAlias(store, name, w.positional[1]);
    switch (store.SetAlias(name, alias)) {
        case StoreOutcome::kNoAccount:
            throw CUsageError("no account " + name);
        case StoreOutcome::kAliasTaken:
            throw CUsageError("the alias " + alias + " is taken");
        default:
            return 0;
    }
}

// Serves both lock and unlock; any outcome other than a missing account counts as done.
int SetLocked(CStore& store, const Words& w, bool locked) {
    const std::string name = ComposeLatin1(w.positional[0]);
    if (store.SetLocked(name, locked) == StoreOutcome::kNoAccount)
        throw CUsageError("no account " + name);
    return 0;
}

// Whole seconds since 1970, the unit in which tournament starts and ends are handled here.
std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every value is checked before the single store call at the end, so a refused command adds
// nothing. The id is printed alone on its line, ready for a script to pick up.
int AddTournament(CStore& store, const Words& w, std::ostream& out) {
    const std::string* title = w.Option("--title");
    const std::string* start = w.Option("--start");
    const std::string* days = w.Option("--days");
    if (!title || !start || !days)
        throw CUsageError("add-tournament needs --title, --start and --days");
    const std::string composedTitle = ComposeLatin1(*title);
    Require("the title", TitleProblem(composedTitle));

    std::int64_t begin = 0;
    if (*start == "now") {
        begin = UnixNow();
    } else if (auto parsed = ParseIsoTime(*start)) {
        begin = *parsed;
    } else {
        throw CUsageError("--start is neither now nor YYYY-MM-DDTHH:MM:SSZ: " + *start);
    }
    // Also used by the --seed and --grace parsing below; each call sets it anew to the first
    // character it could not read.
    char* end = nullptr;
    const double length = std::strtod(days->c_str(), &end);
    // strtod stops quietly at text it cannot read, so the end pointer must reach the end of the
    // word: "7d" is refused. It also accepts "inf" and "nan", which isfinite turns away.
    if (days->empty() || end != days->c_str() + days->size() || !std::isfinite(length) ||
        length <= 0 || length > 3650)
        throw CUsageError("--days is not a number of days above 0 and up to 3650: " + *days);
    // Fractions of a day are allowed: 0.5 becomes 43200 seconds. A length such as 0.000001 days
    // rounds to 0 seconds, which the finish <= begin test below catches.
    const std::int64_t finish = begin + std::llround(length * 86400.0);
    // The game keeps tournament dates as signed 32-bit seconds.
    if (begin < 0 || finish > INT32_MAX || finish <= begin)
        throw CUsageError("the tournament must lie between 1970 and 2038");

    std::int32_t seed = 0;
    if (const std::string* s = w.Option("--seed")) {
        // strtoll sets errno on overflow but never clears it, so an old error would otherwise make
        // a good seed look bad.
        errno = 0;
        const long long value = std::strtoll(s->c_str(), &end, 10);
        if (s->empty() || end != s->c_str() + s->size() || errno != 0 || value < INT32_MIN ||
            value > INT32_MAX)
            throw CUsageError("--seed is not a 32-bit integer: " + *s);
        seed = static_cast<std::int32_t>(value);
    } else {
        // libsodium has to be started before its random numbers are used. It returns 1 when it is
        // already running, so only a negative result is a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
        // The upper bound is exclusive, so a drawn seed lies from 0 to INT32_MAX - 1; a negative
        // seed comes only from --seed.
        seed = static_cast<std::int32_t>(randombytes_uniform(INT32_MAX));
    }
    // A day: a player who played offline on the last evening gets online the next day.
    double graceHours = 24;
    // Zero is allowed here, unlike for --days, and means no extra time after the end. Fractions
    // work too: 1.5 hours become 5400 seconds.
    if (const std::string* g = w.Option("--grace")) {
        graceHours = std::strtod(g->c_str(), &end);
        if (g->empty() || end != g->c_str() + g->size() || !std::isfinite(graceHours) ||
            graceHours < 0 || graceHours > 24 * 30)
            throw CUsageError("--grace is not a number of hours from 0 to 720: " + *g);
    }
    const std::int64_t grace = std::llround(graceHours * 3600.0);
    out << store.AddTournament(composedTitle, begin, finish, seed, grace) << "\n";
    return 0;
}

// Fixed notation with six decimals, so 1.5 prints as 1.500000; a stream's default format could
// switch to an exponent for large or tiny values.
std::string Real(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// One line of tab-separated fields for each tournament, the title last. With no tournaments it
// prints nothing and still succeeds.
int ListTournaments(CStore& store, std::ostream& out) {
    for (const TournamentRecord& t : store.Tournaments(std::nullopt))
        out << t.id << '\t' << FormatIsoTime(t.start) << '\t' << FormatIsoTime(t.end) << '\t'
            << t.seed << '\t' << t.players << '\t' << t.title << '\n';
    return 0;
}

// The store's answer tells an unknown tournament (no value) from one without results (an empty
// list, which prints nothing).
int ShowTable(CStore& store, const Words& w, std::ostream& out) {
    const auto rows = store.Table(ParseId(w.positional[0]));
    if (!rows) throw CUsageError("no tournament " + w.positional[0]);
    int rank = 0;
    // The rank is just the row's place in the order the store returns, so rows with equal scores
    // still get different ranks.
    for (const ResultRecord& r : *rows)
        out << ++rank << '\t' << r.alias << '\t' << r.score << '\t' << Real(r.days) << '\n';
    return 0;
}

// One line a suspect, best first: rank, alias, score, combinations, combinations a minute, the
// median milliseconds a combination, the share of full QuickHands, and why.
int ShowSuspects(CStore& store, const Words& w, std::ostream& out) {
    // The tournament and its logs come from two lookups, and both are needed: FindPlaySuspects
    // measures the rows against the tournament. If either is missing, the id is reported as
    // unknown.
    const std::int64_t id = ParseId(w.positional[0]);
    const auto t = store.FindTournament(id);
    const auto rows = store.ResultLogs(id);
    if (!t || !rows) throw CUsageError("no tournament " + w.positional[0]);
    for (const PlaySuspect& s : FindPlaySuspects(*rows, *t)) {
        char figures[96];
        const int combinations = s.figures.combinations;
        // The share of full QuickHands is a percentage: 3 of 12 combinations print as 25%. A log
        // without combinations gives 0% instead of dividing by zero, and the factor 100.0 keeps
        // the division from being cut to whole numbers.
        std::snprintf(figures, sizeof figures, "%d\t%.1f\t%d\t%.0f%%", combinations,
                      s.combinationsPerMinute, s.figures.medianCombinationMs,
                      combinations ? 100.0 * s.figures.fullQuickHands / combinations : 0.0);
        out << s.rank << '\t' << s.result.alias << '\t' << s.result.score << '\t' << figures << '\t'
            << s.why << '\n';
    }
    return 0;
}

// The result is found by the alias shown in the table, not by the account name.
int RemoveResult(CStore& store, const Words& w) {
    const std::string alias = ComposeLatin1(w.positional[1]);
    switch (store.RemoveResult(ParseId(w.positional[0]), alias)) {
        case StoreOutcome::kNoTournament:
            throw CUsageError("no tournament " + w.positional[0]);
        case StoreOutcome::kNoResult:
            throw CUsageError("no result of " + alias + " in tournament " + w.positional[0]);
        default:
            return 0;
    }
}

// A value as an error line may show it: its control characters as \xNN.
std::string OneLine(const std::string& text) {
    std::string out;
    // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 letters, are kept as they are
    // instead of counting as negative and being escaped.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        // An escape takes four characters and the ending null: a line feed becomes \x0a.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        out += escape;
    }
    return out;
}

// Sources as Content-Security-Policy's frame-ancestors takes them, split by spaces or commas (a
// settings file's options split at every space): 'self' or 'none' (alone; self and none are the
// same), or schemes and hosts
// with their ports and paths; nothing that could end the directive or start another. The list
// as the header writes it, or nothing when it is none.
std::optional<std::string> FrameAncestors(std::string list) {
    // Only spaces and commas between the words: a tab or a line break would end the header.
    for (char& c : list) {
        if (c == ',') c = ' ';
        if (std::isspace(static_cast<unsigned char>(c)) && c != ' ') return std::nullopt;
    }
    std::istringstream words(list);
    std::string out;
    bool none = false;
    for (std::string word; words >> word;) {
        // Without their quotes too, which a settings file takes off.
        if (word == "self" || word == "none") word = "'" + word + "'";
        none = none || word == "'none'";
        // The permitted characters leave out the semicolon, which ends a directive in the header,
        // and stray quotes, so only the two quoted keywords can carry any.
        if (word != "'none'" && word != "'self'")
            for (char c : word)
                if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(".-:/*_~%+", c))
                    return std::nullopt;
        out += (out.empty() ? "" : " ") + word;
    }
    // An empty list is refused, and so is 'none' beside anything else, even a second 'none',
    // because the joined text then differs from the single word.
    if (out.empty() || (none && out != "'none'")) return std::nullopt;
    return out;
}

// An option that is not given leaves the default from ServeOptions in place.
ServeOptions ParseServeOptions(const Words& w) {
    ServeOptions options;
    if (const std::string* listen = w.Option("--listen")) {
        // The last colon separates the port, so an IPv6 host may hold colons itself: [::1]:8080
        // gives the host ::1 and the port 8080. The length test allows the colon and at most five
        // digits, which also keeps atoi within range.
        const std::size_t colon = listen->rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == listen->size() ||
            listen->size() - colon > 6)
            throw CUsageError("--listen is not HOST:PORT: " + *listen);
        std::string host = listen->substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        const std::string port = listen->substr(colon + 1);
        for (char c : port)
            if (c < '0' || c > '9') throw CUsageError("--listen is not HOST:PORT: " + *listen);
        options.host = host;
        options.port = std::atoi(port.c_str());
        if (options.port > 65535) throw CUsageError("--listen port above 65535: " + *listen);
    }
    const std::string* cert = w.Option("--tls-cert");
    const std::string* key = w.Option("--tls-key");
    // True when exactly one of the two is given. Past this line a certificate implies a key, so
    // key may be dereferenced below.
    if (!cert != !key) throw CUsageError("--tls-cert and --tls-key go together");
    if (cert) {
        options.tlsCert = *cert;
        options.tlsKey = *key;
    }
    if (const std::string* proxy = w.Option("--trust-proxy")) {
        if (proxy->empty()) throw CUsageError("--trust-proxy needs the proxy's address");
        options.trustProxy = *proxy;
    }
    if (const std::string* play = w.Option("--play")) options.playDir = *play;
    if (const std::string* frames = w.Option("--frame-ancestors")) {
        const std::optional<std::string> sources = FrameAncestors(*frames);
        if (!sources)
            throw CUsageError(
                "--frame-ancestors is not a list of sources such as 'self' "
                "https://pub.example: " +
                OneLine(*frames));
        options.frameAncestors = *sources;
    }
    return options;
}

// Blocks until the service ends and returns its status. The gate, handler and standings are
// declared before the service that is built on them, so they are destroyed after it.
int Serve(CStore& store, const Words& w, std::ostream& err) {
    ServeOptions options = ParseServeOptions(w);
    // Without the installed game /play/ says so to the browser; only a folder asked for must be
    // there.
    CPlayFiles play;
    std::string playError;
    const std::string playDir = options.playDir.empty() ? FROTHEX_PLAY_DIR : options.playDir;
    // options.play points at the local object above, which lives until this function returns, past
    // the end of Run. A failed load is an error only when --play named the folder.
    if (play.Load(playDir, playError)) {
        options.play = &play;
    } else if (!options.playDir.empty()) {
        throw CUsageError("--play: " + playError);
    }
    // Only a warning: the service starts all the same.
    if (store.Accounts().empty())
        err << "frothex-server: the store holds no account: every login is refused until "
               "add-account makes one\n";
    CLoginGate gate(store);
    CGamePortHandler handler(store, gate);
    CStandingsView standings(store);
    CHttpService service(handler, standings, store);

    // SIGTERM and SIGINT end the service cleanly; a thread of our own waits for them, so no
    // other thread is ever interrupted. A peer that hangs up must not kill the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before the waiter starts and before Run, because a new thread inherits the mask of
    // the one that creates it. In a thread without the mask, SIGTERM would take its default action
    // and end the process at once. sigwait also needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a closed connection then fails with an error in the thread that made it.
    signal(SIGPIPE, SIG_IGN);
    std::thread waiter([&] {
        int signal = 0;
        // Since the signal is received by an ordinary call and not in a handler, Stop runs as
        // normal code and may take locks.
        sigwait(&stopSignals, &signal);
        service.Stop();
    });

    std::string error;
    const int status = service.Run(options, error);
    // Run can also return by itself, for instance on an error, while the waiter still sits in
    // sigwait; this signal wakes it so that join can finish. The waiter then calls Stop on a
    // service that has already ended, which Stop must tolerate. The thread is not joined yet, so
    // its handle is still valid.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (status != 0) {
        err << "frothex-server: " << error << "\n";
        return status;
    }
    return 0;
}

// The operator's commands beside the first ones.
int SetPassword(CStore& store, const Words& w, std::istream& in) {
    // The password is read and hashed before the store is asked for the account, so an unknown
    // name is reported only after the password was entered.
    const std::string hash = CLoginGate::HashPassword(ReadPassword(in));
    const std::string name = ComposeLatin1(w.positional[0]);
    if (store.SetPasswordHash(name, hash) == StoreOutcome::kNoAccount)
        throw CUsageError("no account " + name);
    return 0;
}

// Returns 0 whether or not problems were found; a script has to look at the output.
int CheckNames(CStore& store, std::ostream& out) {
    if (PrintNameProblems(store, out) == 0)
        out << "every account name, alias and title is one the game can draw and type\n";
    return 0;
}

int ListAccounts(CStore& store, std::ostream& out) {
    for (const AccountRecord& a : store.Accounts())
        out << a.name << '\t' << a.alias << '\t' << (a.locked ? "locked" : "open") << '\t'
            << (a.lastLogin > 0 ? FormatIsoTime(a.lastLogin) : "never") << '\n';
    return 0;
}

// Removes at once, without asking; the name must match an account.
int RemoveAccount(CStore& store, const Words& w) {
    const std::string name = ComposeLatin1(w.positional[0]);
    if (store.RemoveAccount(name) == StoreOutcome::kNoAccount)
        throw CUsageError("no account " + name);
    return 0;
}

// The id and the title are both checked before the store is touched, with the same title rule that
// add-tournament applies.
int SetTitle(CStore& store, const Words& w) {
    const std::int64_t id = ParseId(w.positional[0]);
    const std::string title = ComposeLatin1(w.positional[1]);
    Require("the title", TitleProblem(title));
    if (store.SetTitle(id, title) == StoreOutcome::kNoTournament)
        throw CUsageError("no tournament " + w.positional[0]);
    return 0;
}

// An id that is well formed but unknown is reported by the store's outcome, a malformed one
// already by ParseId.
int RemoveTournament(CStore& store, const Words& w) {
    if (store.RemoveTournament(ParseId(w.positional[0])) == StoreOutcome::kNoTournament)
        throw CUsageError("no tournament " + w.positional[0]);
    return 0;
}

int Backup(CStore& store, const Words& w) {
    // The cast gives null for a store that is not SQLite, which is how this command learns the
    // kind of database it was handed.
    auto* sqlite = dynamic_cast<CSqliteStore*>(&store);
    if (!sqlite) throw CUsageError("backup copies a SQLite store; for PostgreSQL use pg_dump");
    if (access(w.positional[0].c_str(), F_OK) == 0)
        throw CUsageError(w.positional[0] + " exists; backup writes a new file only");
    sqlite->Backup(w.positional[0]);
    return 0;
}

// The caller's streams, passed through to the commands, so that none of them reads or prints
// through the process's own streams directly. Holds references only and is made for a single run.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// A command's shape and what runs it; only the commands that add something make a store.
struct Command {
    // The option names it accepts, with their dashes; SplitWords refuses others.
    std::vector<std::string> options;
    // The exact number of positional arguments, neither a minimum nor a maximum.
    std::size_t positionals;
    // Lets OpenStore create a missing database file, and the folders of the default path.
    bool makesStore;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The returned
    // value becomes the exit status.
    int (*run)(CStore& store, const Words& w, const Streams& io);
};

// Built on the first call and kept for the life of the process, so references into it stay valid.
// Each entry lists its options, its number of positional arguments, whether it may make a store,
// and the function to run. serve does not make one, so a mistyped --db stops it instead of
// starting it on an empty store.
const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> kCommands = {
        {"serve",
         {{"--listen", "--tls-cert", "--tls-key", "--trust-proxy", "--play", "--frame-ancestors"},
          0,
          false,
          [](CStore& s, const Words& w, const Streams& io) { return Serve(s, w, io.err); }}},
        {"add-account",
         {{"--alias"},
          1,
          true,
          [](CStore& s, const Words& w, const Streams& io) { return AddAccount(s, w, io.in); }}},
        {"set-alias",
         {{}, 2, false, [](CStore& s, const Words& w, const Streams&) { return SetAlias(s, w); }}},
        {"set-password",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams& io) { return SetPassword(s, w, io.in); }}},
        {"lock",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams&) { return SetLocked(s, w, true); }}},
        {"unlock",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams&) { return SetLocked(s, w, false); }}},
        {"accounts",
         {{},
          0,
          false,
          [](CStore& s, const Words&, const Streams& io) { return ListAccounts(s, io.out); }}},
        {"remove-account",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams&) { return RemoveAccount(s, w); }}},
        {"add-tournament",
         {{"--title", "--start", "--days", "--seed", "--grace"},
          0,
          true,
          [](CStore& s, const Words& w, const Streams& io) {
              return AddTournament(s, w, io.out);
          }}},
        {"set-title",
         {{}, 2, false, [](CStore& s, const Words& w, const Streams&) { return SetTitle(s, w); }}},
        {"tournaments",
         {{},
          0,
          false,
          [](CStore& s, const Words&, const Streams& io) { return ListTournaments(s, io.out); }}},
        {"table",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams& io) { return ShowTable(s, w, io.out); }}},
        {"suspects",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams& io) { return ShowSuspects(s, w, io.out); }}},
        {"remove-result",
         {{},
          2,
          false,
          [](CStore& s, const Words& w, const Streams&) { return RemoveResult(s, w); }}},
        {"remove-tournament",
         {{},
          1,
          false,
          [](CStore& s, const Words& w, const Streams&) { return RemoveTournament(s, w); }}},
        {"check-names",
         {{},
          0,
          false,
          [](CStore& s, const Words&, const Streams& io) { return CheckNames(s, io.out); }}},
        {"backup",
         {{}, 1, false, [](CStore& s, const Words& w, const Streams&) { return Backup(s, w); }}},
    };
    return kCommands;
}

// Used to step over options before the command is known, when their names cannot be checked yet.
bool IsOption(const std::string& word) {
    return word.size() > 2 && word.compare(0, 2, "--") == 0;
}

// Creates each folder on the path from the top down: for /a/b/c it tries /a, then /a/b, then the
// whole path once no slash is left. The search starts at 1 to skip the leading slash. Results are
// ignored because folders that already exist fail here as a matter of course. Mode 0700 keeps new
// ones to their owner.
void MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

// More connections than work threads could never be used at once.
int ParseConnections(const std::string& text) {
    // At most three digits, so stoi can neither fail nor overflow. Anything else, including a
    // missing value, becomes 0 and is refused by the range test.
    const bool digits = !text.empty() && text.size() <= 3 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const int n = digits ? std::stoi(text) : 0;
    if (n < 1 || n > static_cast<int>(ServerLimits::kWorkThreads))
        throw CUsageError("--db-connections needs a number from 1 to " +
                          std::to_string(ServerLimits::kWorkThreads));
    return n;
}

// The store a command runs on. A file that does not exist is made only by a command that adds
// something: any other would run on an empty store, as a mistyped --db would.
std::unique_ptr<CStore> OpenStore(std::string db, int connections, const Command& command) {
    // A PostgreSQL URI skips the file checks below; the connection limit matters only here.
    if (CPgStore::IsUri(db)) return std::make_unique<CPgStore>(db, connections);
    // Empty when --db was not given, so the default path is used.
    if (db.empty()) {
        db = DefaultDatabasePath();
        if (db.empty())
            throw CUsageError(
                "no home directory: HOME is unset and the password database has "
                "none; give --db");
        // Folders are made here for the default path only, not for a path given with --db.
        if (command.makesStore) MakeFolders(db.substr(0, db.rfind('/')));
    }
    if (!command.makesStore && access(db.c_str(), F_OK) != 0)
        throw CUsageError("no database " + db + " (add-account or add-tournament makes one)");
    return std::make_unique<CSqliteStore>(db);
}

int Dispatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    // Answered before any store is opened, and only when it is the sole argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kHelp;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "frothex-server " << FROTHEX_SERVER_VERSION << "\n";
        return 0;
    }
    // --db may stand anywhere; the command is the first word that is neither an option nor an
    // option's value.
    std::optional<std::string> db;
    int connections = CPgStore::kDefaultConnections;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A missing value is passed on as an empty text, which ParseConnections refuses. When the
        // option is repeated, the last value counts, while a second --db is an error.
        if (args[i] == "--db-connections") {
            connections = ParseConnections(i + 1 < args.size() ? args[++i] : "");
            continue;
        }
        if (args[i] != "--db") {
            words.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) throw CUsageError("--db needs a file or a postgresql:// URI");
        if (db) throw CUsageError("--db given twice");
        db = args[++i];
    }
    std::size_t at = 0;
    while (at < words.size() && IsOption(words[at]))
        at += 2;
    if (at >= words.size()) throw CUsageError(kUsage);
    const std::string command = words[at];
    // Closes the gap, so the words before and after the command form one list for SplitWords.
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(at));

    auto found = Commands().find(command);
    if (found == Commands().end()) throw CUsageError("unknown command " + command + "; " + kUsage);
    const Command& shape = found->second;
    // The words are checked before the store is opened, so a wrong option or argument count cannot
    // leave a new database file behind.
    const Words w = SplitWords(words, command, shape.options, shape.positionals);
    std::unique_ptr<CStore> store = OpenStore(db.value_or(""), connections, shape);
    // The store is closed when this function returns, after the command has finished with it.
    return shape.run(*store, w, Streams{in, out, err});
}

}  // namespace

// XDG_DATA_HOME counts only when it is an absolute path: /data gives
// /data/frothex-server/server.sqlite3, while a relative or empty value falls back to the home
// directory. The result is empty when there is no home either, and OpenStore then asks for --db.
std::string DefaultDatabasePath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        const std::string home = HomeDirectory();
        if (home.empty()) return "";
        base = home + "/.local/share";
    }
    return base + "/frothex-server/server.sqlite3";
}

int RunServerCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
    // CUsageError derives from std::exception, so its handler has to come first; in the other
    // order bad input would end with status 1. Without an exception the command's own status is
    // returned, which for serve can be other than 0.
    try {
        return Dispatch(args, in, out, err);
    } catch (const CUsageError& e) {
        err << "frothex-server: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "frothex-server: " << e.what() << "\n";
        return 1;
    }
}
