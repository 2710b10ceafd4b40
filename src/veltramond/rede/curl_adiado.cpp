// libcurl opened on first use instead of at start-up.
//
// libcurl brings some fifteen libraries of its own (Kerberos, LDAP, SSH,
// RTMP, nghttp2, libpsl...), and with them the dynamic loader walks a longer
// list for every symbol it binds while the first window is being built. No
// request is made before that window is up, so the program links no libcurl:
// the functions the HTTP client calls are defined here and forward to the
// library once it is open. Where it cannot be opened, every request fails
// as one that could not start (curl_easy_init and curl_url give nullptr),
// which the callers already report.
//
// The analysis program calls libcurl itself and links it the ordinary way.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>

#include "base/biblioteca_adiada.h"

namespace {

void* biblioteca()
{
    static void* const h = veltramond::base::adiado::abrir("libcurl.so.4", "libcurl");
    return h;
}

// Only reached once the library is open: every path starts at
// curl_global_init, curl_easy_init or curl_url, which check it.
template <typename F>
F funcao_real(const char* nome)
{
    return veltramond::base::adiado::funcao<F>(biblioteca(), nome, "libcurl");
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    if (biblioteca() == nullptr) return CURLE_FAILED_INIT;
    static const auto f = funcao_real<CURLcode (*)(long)>("curl_global_init");
    return f(flags);
}

CURL* curl_easy_init(void)
{
    if (biblioteca() == nullptr) return nullptr;
    static const auto f = funcao_real<CURL* (*)()>("curl_easy_init");
    return f();
}

// The option's number says the type of its one argument, as libcurl itself
// reads it: long, a pointer (data or callback), or curl_off_t.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
    static const auto f = funcao_real<Setopt>("curl_easy_setopt");
    std::va_list va;
    va_start(va, option);
    CURLcode r;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        r = f(curl, option, va_arg(va, long));
    } else if (option < CURLOPTTYPE_OFF_T) {
        // Callbacks travel as pointers too; both have the same width and
        // are passed the same way on the platforms the program builds for.
        r = f(curl, option, va_arg(va, void*));
    } else if (option < CURLOPTTYPE_BLOB) {
        r = f(curl, option, va_arg(va, curl_off_t));
    } else {
        r = f(curl, option, va_arg(va, void*));
    }
    va_end(va);
    return r;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    using Getinfo = CURLcode (*)(CURL*, CURLINFO, ...);
    static const auto f = funcao_real<Getinfo>("curl_easy_getinfo");
    std::va_list va;
    va_start(va, info);
    void* p = va_arg(va, void*);
    va_end(va);
    return f(curl, info, p);
}

const char* curl_easy_strerror(CURLcode code)
{
    static const auto f = funcao_real<const char* (*)(CURLcode)>("curl_easy_strerror");
    return f(code);
}

void curl_easy_cleanup(CURL* curl)
{
    static const auto f = funcao_real<void (*)(CURL*)>("curl_easy_cleanup");
    f(curl);
}

curl_slist* curl_slist_append(curl_slist* list, const char* data)
{
    static const auto f = funcao_real<curl_slist* (*)(curl_slist*, const char*)>("curl_slist_append");
    return f(list, data);
}

void curl_slist_free_all(curl_slist* list)
{
    if (list == nullptr) return;
    static const auto f = funcao_real<void (*)(curl_slist*)>("curl_slist_free_all");
    f(list);
}

void curl_free(void* p)
{
    if (p == nullptr) return;
    static const auto f = funcao_real<void (*)(void*)>("curl_free");
    f(p);
}

CURLM* curl_multi_init(void)
{
    static const auto f = funcao_real<CURLM* (*)()>("curl_multi_init");
    return f();
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl)
{
    static const auto f = funcao_real<CURLMcode (*)(CURLM*, CURL*)>("curl_multi_add_handle");
    return f(multi, curl);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl)
{
    static const auto f = funcao_real<CURLMcode (*)(CURLM*, CURL*)>("curl_multi_remove_handle");
    return f(multi, curl);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    static const auto f = funcao_real<CURLMcode (*)(CURLM*, int*)>("curl_multi_perform");
    return f(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int n, int timeout_ms, int* numfds)
{
    static const auto f = funcao_real<CURLMcode (*)(CURLM*, curl_waitfd*, unsigned int, int, int*)>("curl_multi_poll");
    return f(multi, extra, n, timeout_ms, numfds);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    static const auto f = funcao_real<CURLMsg* (*)(CURLM*, int*)>("curl_multi_info_read");
    return f(multi, queued);
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    static const auto f = funcao_real<CURLMcode (*)(CURLM*)>("curl_multi_cleanup");
    return f(multi);
}

CURLU* curl_url(void)
{
    if (biblioteca() == nullptr) return nullptr;
    static const auto f = funcao_real<CURLU* (*)()>("curl_url");
    return f();
}

CURLUcode curl_url_set(CURLU* u, CURLUPart part, const char* content, unsigned int flags)
{
    static const auto f = funcao_real<CURLUcode (*)(CURLU*, CURLUPart, const char*, unsigned int)>("curl_url_set");
    return f(u, part, content, flags);
}

CURLUcode curl_url_get(CURLU* u, CURLUPart part, char** content, unsigned int flags)
{
    static const auto f = funcao_real<CURLUcode (*)(CURLU*, CURLUPart, char**, unsigned int)>("curl_url_get");
    return f(u, part, content, flags);
}

void curl_url_cleanup(CURLU* u)
{
    if (u == nullptr) return;
    static const auto f = funcao_real<void (*)(CURLU*)>("curl_url_cleanup");
    f(u);
}

}  // extern "C"
