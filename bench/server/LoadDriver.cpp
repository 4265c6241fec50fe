/*
 * Drives HTTP load through libcurl and counts the replies that differ from what their target
 * demands. Drive splits the connections over threads, and each runs DriveOne with a multi handle
 * and a result slot of its own, so they share only targets they read. DriveOne hands its transfers
 * to curl, checks each finished reply and submits the same handle again until time is up.
 * FetchOnce uses the same request options for one blocking call, while AddBenchTable and BaseUrl
 * prepare the data and address a run needs.
 */
#include "LoadDriver.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "ServerProcess.h"
#include "store/Store.h"

namespace {

// Counted per DriveOne call, so each client thread has its own cap.
constexpr long kMaxRequests = 50'000'000;

struct Transfer {
    CURL* easy = nullptr;
    std::string reply;
};

// Also serves as the header callback. The data is not zero-terminated, and returning any other
// count would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool Right(const LoadTarget& target, CURLcode result, long status, const std::string& body) {
    if (result != CURLE_OK || status != target.status) return false;
    if (target.bodyEnd.empty()) return body.empty();
    // The size test comes first because the subtraction is unsigned. With a 9-character ending, a
    // 20-character body is compared from position 11.
    return body.size() >= target.bodyEnd.size() &&
           body.compare(body.size() - target.bodyEnd.size(), target.bodyEnd.size(),
                        target.bodyEnd) == 0;
}

// curl copies the URL but not the posted body or the header list, so target, headers and reply
// must outlive the transfer.
void SetRequest(CURL* easy, const LoadTarget& target, curl_slist* headers, std::string* reply) {
    curl_easy_setopt(easy, CURLOPT_URL, target.url.c_str());
    if (!target.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, target.body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(target.body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, reply);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
}

// Keeps the given number of requests in flight for the given time; every reply is checked.
LoadRound DriveOne(const LoadTarget& target, double seconds, int connections) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long{connections});
    const std::string header = "If-None-Match: " + target.ifNoneMatch;
    curl_slist* headers =
        target.ifNoneMatch.empty() ? nullptr : curl_slist_append(nullptr, header.c_str());
    // Sized once and never grown: curl holds pointers to these elements and their replies.
    std::vector<Transfer> transfers(connections);
    for (auto& t : transfers) {
        t.easy = curl_easy_init();
        SetRequest(t.easy, target, headers, &t.reply);
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
        curl_multi_add_handle(multi, t.easy);
    }
    LoadRound round;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    int running = connections;
    bool stopping = false;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            ++round.requests;
            if (!Right(target, msg->data.result, status, t->reply)) ++round.wrong;
            t->reply.clear();
            // A handle must leave the multi before it can be added again; its connection stays in
            // the multi's pool for reuse. msg is no longer valid after this call, so its result is
            // read above.
            curl_multi_remove_handle(multi, t->easy);
            stopping = stopping || std::chrono::steady_clock::now() >= end ||
                       round.requests >= kMaxRequests;
            if (!stopping) {
                curl_multi_add_handle(multi, t->easy);
                // curl's count was taken before this handle went back in. If all 16 transfers
                // finished at once, running would be 0 and the loop would end early.
                ++running;
            }
        }
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    // Includes the time in which the last requests drain, as those are counted too.
    round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& t : transfers)
        curl_easy_cleanup(t.easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return round;
}

}  // namespace

LoadRound Drive(const std::vector<LoadTarget>& targets, double seconds, int connections,
                int threads) {
    std::vector<LoadRound> rounds(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            // The division drops a remainder: 64 connections over 4 threads give 16 each, 10 would
            // give 2 each.
            rounds[i] = DriveOne(targets[i % targets.size()], seconds, connections / threads);
        });
    LoadRound all;
    for (int i = 0; i < threads; ++i) {
        running[i].join();
        all.requests += rounds[i].requests;
        all.wrong += rounds[i].wrong;
        // The threads run side by side, so the longest time counts, not the sum.
        all.seconds = std::max(all.seconds, rounds[i].seconds);
    }
    return all;
}

bool FetchOnce(const std::string& url, const std::string& body, std::string& reply,
               std::string* headers) {
    // reply is appended to, not cleared, and an HTTP error status still counts as success.
    LoadTarget target;
    target.url = url;
    target.body = body;
    CURL* easy = curl_easy_init();
    SetRequest(easy, target, nullptr, &reply);
    if (headers) {
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Collect);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, headers);
    }
    const CURLcode rc = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return rc == CURLE_OK;
}

std::int64_t AddBenchTable(CStore& store, int rows, int tied) {
    const std::int64_t tour = store.AddTournament("Bench Cup", std::time(nullptr) - 3600,
                                                  std::time(nullptr) + 86400, 77, 0);
    for (int i = 0; i < rows; ++i) {
        store.AddAccount("p" + std::to_string(i), "-", "Player" + std::to_string(i));
        ResultClaim claim;
        claim.tournamentId = tour;
        claim.accountId = store.FindAccount("p" + std::to_string(i))->id;
        // Integer division makes the ties: with tied at 3, rows 0 to 2 score 1000 and rows 3 to 5
        // score 1037. tied must not be 0.
        claim.score = static_cast<std::uint32_t>(1000 + (i / tied) * 37);
        claim.days = 0.01 * i;
        claim.log = "A10/A6FF/0/";
        store.KeepBest(claim);
    }
    return tour;
}

std::string BaseUrl(const CServerProcess& server) {
    if (server.Port() > 0) return "http://127.0.0.1:" + std::to_string(server.Port());
    std::fprintf(stderr, "the server did not start: %s%s\n", server.FirstLine().c_str(),
                 server.ErrorText().c_str());
    return {};
}
