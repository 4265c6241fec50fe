#pragma once
// The browser's game as the server hands it out under /play/: the files of the web build (the
// page, its script and style, the game's JavaScript, WebAssembly and worker), read once from a
// folder, each with its type, entity tag and, where the build left a .gz copy beside it, that
// copy for clients that take gzip. Every reply carries the headers that isolate the page (its
// threads need shared memory) and a Content-Security-Policy that allows only the page's own
// files. Load before serving; Answer may then come from any thread.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PlayReply {
    int status = 404;
    const char* contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string_view body;  // points into the loaded files, or at a fixed text
};

class CPlayFiles {
public:
    static constexpr const char* kRoot = "/play/";

    // Reads every file of the folder (not its subfolders). False, with the reason, when the
    // folder cannot be read or holds no index.html; nothing is served then.
    bool Load(const std::string& folder, std::string& error);
    bool Loaded() const { return !files_.empty(); }

    // The reply for a request path under /play (the query already cut off).
    PlayReply Answer(const std::string& path, const std::string& acceptEncoding,
                     const std::string& ifNoneMatch) const;

    // Whether an Accept-Encoding header takes gzip (a q of 0 refuses it).
    static bool AcceptsGzip(const std::string& acceptEncoding);
    static const char* TypeOf(const std::string& name);

private:
    struct File {
        const char* type = nullptr;
        std::string bytes;
        std::string gzip;  // empty: none
        std::string etag;
    };
    static void AddCommonHeaders(PlayReply& reply);

    std::map<std::string, File> files_;  // by name, as under /play/
};
