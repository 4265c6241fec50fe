/*
 * Checks an alias against those of the stored accounts, and lists the stored names, aliases and
 * titles that break the text rules. Both jobs compare aliases by AliasKey, so different spellings
 * with one key count as alike.
 */
#include "admin/NameCheck.h"

#include <map>

#include "store/Latin1Text.h"
#include "store/TextRules.h"

std::optional<AccountRecord> LookAlikeAccount(CStore& store, const std::string& name,
                                              const std::string& alias) {
    const std::string key = AliasKey(alias);
    // The account called name is passed over, so its own present alias is no clash.
    for (const AccountRecord& a : store.Accounts())
        if (a.name != name && !a.alias.empty() && AliasKey(a.alias) == key) return a;
    return std::nullopt;
}

namespace {

// A text as it was stored, and what its composed form breaks: one written with a separate
// accent is shown as it is, and named for that.
std::string StoredProblem(const std::string& text, std::string (*rule)(const std::string&)) {
    const std::string composed = ComposeLatin1(text);
    std::string problem = rule(composed);
    // A broken rule hides the accent complaint: one text yields one problem at most.
    if (problem.empty() && composed != text) problem = "writes an accent apart from its letter";
    return problem;
}

}  // namespace

int PrintNameProblems(CStore& store, std::ostream& out) {
    int found = 0;
    std::map<std::string, std::string> aliasByKey;  // the first account's alias of each key
    for (const AccountRecord& a : store.Accounts()) {
        const std::string nameProblem = StoredProblem(a.name, AccountNameProblem);
        if (!nameProblem.empty()) {
            out << "account " << a.name << ": the name " << nameProblem << '\n';
            ++found;
        }
        // Without this, all accounts lacking an alias would share one key and be reported as
        // look-alikes.
        if (a.alias.empty()) continue;
        const std::string aliasProblem = StoredProblem(a.alias, AliasProblem);
        if (!aliasProblem.empty()) {
            out << "account " << a.name << ": the alias '" << a.alias << "' " << aliasProblem
                << '\n';
            ++found;
        }
        // emplace keeps the earlier entry, so of three aliases with one key the second and third
        // are each reported against the first.
        const auto [first, isNew] = aliasByKey.emplace(AliasKey(a.alias), a.alias);
        if (!isNew) {
            out << "account " << a.name << ": the alias '" << a.alias << "' looks like '"
                << first->second << "'\n";
            ++found;
        }
    }
    for (const TournamentRecord& t : store.Tournaments(std::nullopt)) {
        const std::string problem = StoredProblem(t.title, TitleProblem);
        if (!problem.empty()) {
            out << "tournament " << t.id << ": the title '" << t.title << "' " << problem << '\n';
            ++found;
        }
    }
    // Counts lines written, not accounts: one account can add three.
    return found;
}
