#pragma once
// libcurl, loaded when the first HTTP session opens rather than with the program: the library
// and the many it brings along cost every start some milliseconds before the first picture,
// and most runs never go online. Loaded once, never unloaded; any thread.
// Stands on libcurl (the library of soname libcurl.so.4, or its GnuTLS build libcurl-gnutls.so.4),
// through the dynamic loader. A library that cannot be used is told once on standard error.

#include <curl/curl.h>

class CCurlLibrary {
public:
    // The library, globally initialised; null when it cannot be loaded, and then nothing can
    // go online.
    static const CCurlLibrary* Get();
    // The library for the calls that only come once a session holds a handle of it, and so
    // after Get found it.
    static const CCurlLibrary& Loaded() { return *Get(); }

    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;

private:
    CCurlLibrary() = default;
    bool Load();
};
