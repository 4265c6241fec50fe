#pragma once
// Text forms of the standings pages: HTML and JSON escapes, and the entity tags that let a browser
// or the pub's screen ask "has this changed?" instead of fetching the page again.

#include <string>

// Escapes & < > " and ' so that any text is safe inside an element or a quoted attribute.
std::string EscapeHtml(const std::string& text);
// A JSON string literal with its quotes; < > & become \u escapes so it stays inert in a page too.
std::string JsonString(const std::string& text);
// A strong entity tag ("..." with its quotes) that changes whenever the bytes change.
std::string ContentTag(const std::string& body);
// Whether an If-None-Match header names the tag: a list of tags, weak ones included, or "*".
bool TagMatches(const std::string& ifNoneMatch, const std::string& tag);
