#include "dados/zip_memoria.h"

#include <cstdio>

namespace veltramond::dados::zip_memoria {

ZipMemoria::ZipMemoria()
{
    zip_error_t ze;
    zip_error_init(&ze);
    fonte_ = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!fonte_) throw Erro(zip_error_strerror(&ze));
    zip_ = zip_open_from_source(fonte_, ZIP_TRUNCATE, &ze);
    if (!zip_) {
        zip_source_free(fonte_);
        throw Erro(zip_error_strerror(&ze));
    }
    zip_source_keep(fonte_);
}

ZipMemoria::~ZipMemoria()
{
    if (zip_) zip_discard(zip_);
    zip_source_free(fonte_);
}

void ZipMemoria::adicionar(const std::string& nome, std::string dados)
{
    dados_.push_back(std::make_unique<std::string>(std::move(dados)));
    const std::string& d = *dados_.back();
    zip_source_t* s = zip_source_buffer(zip_, d.data(), d.size(), 0);
    if (!s) throw Erro(zip_strerror(zip_));
    const zip_int64_t i = zip_file_add(zip_, nome.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (i < 0) {
        zip_source_free(s);
        throw Erro(zip_strerror(zip_));
    }
    zip_set_file_compression(zip_, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
}

std::string ZipMemoria::fechar()
{
    if (zip_close(zip_) != 0) throw Erro(zip_strerror(zip_));
    zip_ = nullptr;
    if (zip_source_open(fonte_) < 0) throw Erro("zip");
    zip_source_seek(fonte_, 0, SEEK_END);
    const zip_int64_t tamanho = zip_source_tell(fonte_);
    zip_source_seek(fonte_, 0, SEEK_SET);
    std::string r(static_cast<std::size_t>(tamanho < 0 ? 0 : tamanho), '\0');
    const zip_int64_t lidos = zip_source_read(fonte_, r.data(), static_cast<zip_uint64_t>(r.size()));
    zip_source_close(fonte_);
    if (lidos != tamanho) throw Erro("zip");
    return r;
}

}  // namespace veltramond::dados::zip_memoria
