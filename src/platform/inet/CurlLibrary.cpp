#include "platform/inet/CurlLibrary.h"

#include "platform/os/SharedLibrary.h"

using shared_library::Find;

const CCurlLibrary* CCurlLibrary::Get() {
    static const CCurlLibrary* const loaded = [] {
        static CCurlLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

bool CCurlLibrary::Load() {
    void* library = shared_library::Open("libcurl.so.4");
    if (!library) return false;
    decltype(&::curl_global_init) globalInit = nullptr;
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
    return found && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
