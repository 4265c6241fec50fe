#pragma once
// What the server accepts as names and titles, and its one date form. A title or an alias goes into
// replies that the game cuts at "#", "<" and "%" and searches for "STATE" and "ALIAS", so texts
// that could forge a record or a value are refused when they are created.

#include <cstdint>
#include <optional>
#include <string>

// The game draws ISO 8859-1 and a player types it, so every text it shows or sends stays inside
// it. Give each text composed (ComposeLatin1): an accent written as a character of its own is
// refused.
//
// Empty when the text may be a game alias; otherwise what is wrong with it, naming the
// character. An alias is also no look-alike: no space at either end, no no-break space, no
// control or format character.
std::string AliasProblem(const std::string& alias);
std::string TitleProblem(const std::string& title);
// Login names never go into a reply, but they reach the access log and the terminal. A name and
// a password hold only what the game can type: its on-screen keys and the Latin-1 letters.
std::string AccountNameProblem(const std::string& name);
std::string PasswordProblem(const std::string& password);

bool IsUtf8(const std::string& text);

// "2026-12-21T14:05:00Z" <-> seconds since 1970 (UTC); nullopt for any other form.
std::optional<std::int64_t> ParseIsoTime(const std::string& text);
std::string FormatIsoTime(std::int64_t seconds);
