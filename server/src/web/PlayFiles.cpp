/*
 * Loads the files of one folder into memory and answers requests from there, without touching the
 * disk again. Load fills a map of its own and hands it to files_ only when everything has
 * succeeded, so a failed load leaves nothing to serve. Answer looks the name up in that map,
 * settles redirect, unknown name and unchanged copy in turn, and only then picks the plain or the
 * gzip bytes. Reply bodies are views into the map, so they must not outlive it or a later Load.
 */
#include "web/PlayFiles.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "web/WebText.h"

namespace {

constexpr std::string_view kNotInstalled = "The game is not installed on this server.\n";
constexpr std::string_view kNotFound = "Not Found\n";

// The page runs its own scripts and WebAssembly, its workers and its fetches of the game port,
// all from this server; nothing else, and it may not be framed.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; "
    "connect-src 'self'; style-src 'self'; img-src 'self'; manifest-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// An empty file counts as read: inserting no characters sets the fail bit on bytes, not on in.
bool ReadWhole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return static_cast<bool>(in) || in.eof();
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    // A text of blanks alone returns here, so the search for the last character below always finds
    // one.
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Doubles as the list of what may be served: nullptr means Load skips the file. The match is on
// the exact end and case, so "game.js" has a type, "game.js.gz" and "GAME.JS" have none.
const char* CPlayFiles::TypeOf(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".gif", "image/gif"},
    };
    for (const auto& [end, type] : kTypes)
        if (EndsWith(name, end)) return type;
    return nullptr;
}

bool CPlayFiles::Load(const std::string& folder, std::string& error) {
    files_.clear();
    std::error_code ec;
    std::map<std::string, File> files;
    // A folder that cannot be opened yields an end iterator: the loop does not run, and ec is
    // reported after it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError)) continue;
        const std::string name = entry.path().filename().string();
        const char* type = TypeOf(name);
        if (!type) continue;  // the .gz copies are taken with their file; nothing else is served
        File file;
        file.type = type;
        if (!ReadWhole(entry.path(), file.bytes)) {
            error = "cannot read " + entry.path().string();
            return false;
        }
        std::string gzip;
        // A copy older than its file is stale (a rebuild without the compression step).
        const std::filesystem::path packed = entry.path().string() + ".gz";
        // The copy is optional. If it is missing, older or unreadable, gzip stays empty and the
        // plain bytes are served; equal times count as fresh.
        if (std::filesystem::is_regular_file(packed, fileError) &&
            std::filesystem::last_write_time(packed, fileError) >=
                std::filesystem::last_write_time(entry.path(), fileError) &&
            ReadWhole(packed, gzip))
            file.gzip = std::move(gzip);
        // Taken from the plain bytes, so both forms of a file share one tag.
        file.etag = ContentTag(file.bytes);
        files.emplace(name, std::move(file));
    }
    if (ec) {
        error = "cannot read the folder " + folder + ": " + ec.message();
        return false;
    }
    if (!files.count("index.html")) {
        error = "no index.html in " + folder;
        return false;
    }
    files_ = std::move(files);
    return true;
}

// The first item naming gzip or * decides. In "br, gzip;q=0.5" br is skipped and 0.5 > 0 accepts;
// "gzip;q=0" refuses, and an empty header gives false.
bool CPlayFiles::AcceptsGzip(const std::string& acceptEncoding) {
    std::istringstream list(acceptEncoding);
    for (std::string item; std::getline(list, item, ',');) {
        const std::size_t semicolon = item.find(';');
        const std::string coding = Lower(Trim(item.substr(0, semicolon)));
        if (coding != "gzip" && coding != "*") continue;
        if (semicolon == std::string::npos) return true;
        const std::string param = Lower(Trim(item.substr(semicolon + 1)));
        if (param.rfind("q=", 0) != 0) return true;
        return std::strtod(param.c_str() + 2, nullptr) > 0.0;
    }
    return false;
}

// Called before Answer branches, so redirects, 404 and 304 replies carry these headers too.
// Browsers offer shared memory only to a page with both the opener and the embedder policy.
void CPlayFiles::AddCommonHeaders(PlayReply& reply) {
    reply.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    reply.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    reply.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    reply.headers.emplace_back("Content-Security-Policy", kPolicy);
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // A new build is picked up at the next visit: the browser asks again with the tag.
    reply.headers.emplace_back("Cache-Control", "no-cache");
}

PlayReply CPlayFiles::Answer(const std::string& path, const std::string& acceptEncoding,
                             const std::string& ifNoneMatch) const {
    PlayReply reply;
    AddCommonHeaders(reply);
    if (path == "/play") {
        reply.status = 308;
        reply.headers.emplace_back("Location", kRoot);
        return reply;
    }
    const std::string root = kRoot;
    // A path shorter than the root compares unequal as well, so the substr below starts inside the
    // text or at its end.
    if (path.compare(0, root.size(), root) != 0) {
        reply.body = kNotFound;
        return reply;
    }
    std::string name = path.substr(root.size());
    if (name.empty()) name = "index.html";
    // The name is only a key of the map and never becomes a file path: "../x" is simply not found.
    const auto it = files_.find(name);
    if (it == files_.end()) {
        reply.body = Loaded() ? kNotFound : kNotInstalled;
        return reply;
    }
    const File& file = it->second;
    // Set before the tag is compared, so that a 304 carries them too. Vary is sent with the plain
    // form as well, since a cache must know that the choice hangs on the request.
    reply.headers.emplace_back("ETag", file.etag);
    reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (TagMatches(ifNoneMatch, file.etag)) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.contentType = file.type;
    if (!file.gzip.empty() && AcceptsGzip(acceptEncoding)) {
        reply.headers.emplace_back("Content-Encoding", "gzip");
        reply.body = file.gzip;
    } else {
        reply.body = file.bytes;
    }
    return reply;
}
