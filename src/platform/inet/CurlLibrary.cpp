/*
 * Opens libcurl at run time and fills a table of function pointers that the HTTP classes call
 * through. The first Get runs Load, and its outcome, the table or null, is what later calls
 * return. Load opens the library, looks up the functions and then initialises libcurl globally,
 * and a step that fails ends it through Missing.
 */
#include "platform/inet/CurlLibrary.h"

#include "platform/os/SharedLibrary.h"

using shared_library::Find;

namespace {

constexpr const char* kWithout = "the game cannot go online";

bool Missing(const std::string& reason) {
    return shared_library::ReportMissing("libcurl", reason, kWithout);
}

}  // namespace

const CCurlLibrary* CCurlLibrary::Get() {
    // The language runs this initialiser once even when several threads call Get together; the
    // others wait for it. A load that failed is therefore not tried again.
    static const CCurlLibrary* const loaded = [] {
        static CCurlLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

bool CCurlLibrary::Load() {
    // The GnuTLS build is the one some systems have instead of the OpenSSL one: same functions.
    std::string error;
    void* library = shared_library::OpenFirst({"libcurl.so.4", "libcurl-gnutls.so.4"}, error);
    if (!library) return Missing(error);
    decltype(&::curl_global_init) globalInit = nullptr;
    // The chain stops at the first name not found, so no further lookup comes between that failure
    // and LastError.
    const bool found = Find(library, "curl_global_init", globalInit) &&
                       Find(library, "curl_easy_init", easyInit) &&
                       Find(library, "curl_easy_setopt", easySetopt) &&
                       Find(library, "curl_easy_getinfo", easyGetinfo) &&
                       Find(library, "curl_easy_cleanup", easyCleanup) &&
                       Find(library, "curl_multi_init", multiInit) &&
                       Find(library, "curl_multi_add_handle", multiAddHandle) &&
                       Find(library, "curl_multi_remove_handle", multiRemoveHandle) &&
                       Find(library, "curl_multi_perform", multiPerform) &&
                       Find(library, "curl_multi_info_read", multiInfoRead) &&
                       Find(library, "curl_multi_poll", multiPoll) &&
                       Find(library, "curl_multi_wakeup", multiWakeup) &&
                       Find(library, "curl_multi_cleanup", multiCleanup) &&
                       Find(library, "curl_slist_append", slistAppend) &&
                       Find(library, "curl_slist_free_all", slistFreeAll);
    // A library without all of these is not one this program can use.
    if (!found) return Missing(shared_library::LastError());
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return Missing("curl_global_init failed");
    return true;
}
