#pragma once
// What the server's load generators share: the address of the server they started (as the
// server's tests start it), a table to fill the store with, one request alone, and rounds of
// keep-alive requests kept in flight on libcurl's multi interface, every reply checked. Any
// thread may call them once curl_global_init has run; Drive starts threads of its own and joins
// them before it returns.

#include <cstdint>
#include <string>
#include <vector>

class CServerProcess;
class CStore;

// One kind of request and the reply it must get.
struct LoadTarget {
    std::string url;
    std::string body;         // posted when not empty; else the request is a GET
    std::string ifNoneMatch;  // the entity tag to name; empty: none
    long status = 200;
    std::string bodyEnd;  // every reply's body must end so (empty: must be empty)
};

struct LoadRound {
    long requests = 0;
    long wrong = 0;
    double seconds = 0;

    void Append(const LoadRound& later) {  // a round run after this one
        requests += later.requests;
        wrong += later.wrong;
        seconds += later.seconds;
    }
    double PerSecond() const { return requests / seconds; }
};

// Keeps connections requests in flight for seconds, spread over threads multi handles so that
// the client keeps up; thread i drives targets[i % targets.size()].
LoadRound Drive(const std::vector<LoadTarget>& targets, double seconds, int connections,
                int threads);

// The reply's body of one request alone, and its headers when headers is given; false when the
// transfer failed.
bool FetchOnce(const std::string& url, const std::string& body, std::string& reply,
               std::string* headers = nullptr);

// A tournament running from an hour ago for a day, with a table of rows results of players who
// never log in, in groups of tied rows of equal score; returns its id.
std::int64_t AddBenchTable(CStore& store, int rows, int tied);

// http://127.0.0.1:PORT of a server the bench started; empty, with the reason on standard
// error, when it did not start.
std::string BaseUrl(const CServerProcess& server);
