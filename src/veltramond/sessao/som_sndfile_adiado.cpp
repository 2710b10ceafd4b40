// libsndfile opened on first use instead of at start-up: it brings its
// codecs (FLAC, Vorbis, Opus, MP3) with it, and only the session's sounds
// need it. The three functions the player calls are defined here and
// forward to the library once it is open; where it cannot be opened, a file
// reads as unreadable, which the player already reports.
#include <sndfile.h>

#include "base/biblioteca_adiada.h"

namespace {

void* biblioteca()
{
    static void* const h = veltramond::base::adiado::abrir("libsndfile.so.1", "libsndfile");
    return h;
}

template <typename F>
F funcao_real(const char* nome)
{
    return veltramond::base::adiado::funcao<F>(biblioteca(), nome, "libsndfile");
}

}  // namespace

extern "C" {

SNDFILE* sf_open(const char* path, int mode, SF_INFO* sfinfo)
{
    if (biblioteca() == nullptr) return nullptr;
    static const auto f = funcao_real<SNDFILE* (*)(const char*, int, SF_INFO*)>("sf_open");
    return f(path, mode, sfinfo);
}

// Only reached with a file that sf_open returned.
int sf_close(SNDFILE* sndfile)
{
    static const auto f = funcao_real<int (*)(SNDFILE*)>("sf_close");
    return f(sndfile);
}

sf_count_t sf_readf_short(SNDFILE* sndfile, short* ptr, sf_count_t frames)
{
    static const auto f = funcao_real<sf_count_t (*)(SNDFILE*, short*, sf_count_t)>("sf_readf_short");
    return f(sndfile, ptr, frames);
}

}  // extern "C"
