#include "dados/zip_extracao.h"

#include <fstream>
#include <memory>
#include <vector>

namespace veltramond::dados::zip_extracao {

void Orcamento::gastar_entradas(std::uint64_t n, const std::string& onde)
{
    if (n > entradas_) throw ErroLimite("limite de entradas do pacote esgotado: " + onde);
    entradas_ -= n;
}

void Orcamento::gastar_bytes(std::uint64_t n, const std::string& onde)
{
    if (n > bytes_) throw ErroLimite("limite total de conteudo esgotado: " + onde);
    bytes_ -= n;
}

bool fechar_conferida(zip_file_t* f)
{
    if (f == nullptr) return false;
    char resto = 0;
    const bool no_fim = zip_fread(f, &resto, 1) == 0;
    return zip_fclose(f) == 0 && no_fim;
}

void copiar_entrada(zip_t* z, zip_uint64_t indice, std::ostream& saida, std::uint64_t limite, Orcamento& orcamento)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, indice, 0, &st) != 0) throw std::runtime_error(zip_strerror(z));
    const std::string nome = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : std::to_string(indice);
    // A declared size over the limits is refused before anything is read;
    // the message names the limit that refused it.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limite) throw ErroLimite("entrada grande demais: " + nome);
    if ((st.valid & ZIP_STAT_SIZE) && st.size > orcamento.bytes_restantes())
        throw ErroLimite("limite total de conteudo esgotado: " + nome);
    struct Fechar {
        void operator()(zip_file_t* f) const { zip_fclose(f); }
    };
    std::unique_ptr<zip_file_t, Fechar> f(zip_fopen_index(z, indice, 0));
    if (!f) throw std::runtime_error(zip_strerror(z));
    std::vector<char> buf(64 * 1024);
    std::uint64_t lidos = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
        if (n < 0) throw std::runtime_error(zip_error_strerror(zip_file_get_error(f.get())));
        if (n == 0) break;
        lidos += static_cast<std::uint64_t>(n);
        if (lidos > limite) throw ErroLimite("entrada grande demais: " + nome);
        orcamento.gastar_bytes(static_cast<std::uint64_t>(n), nome);
        saida.write(buf.data(), static_cast<std::streamsize>(n));
        if (!saida) throw ErroEscrita("erro de escrita ao extrair " + nome);
    }
    // Closing checks the entry's CRC: a damaged entry is no entry.
    if (zip_fclose(f.release()) != 0) throw std::runtime_error("entrada danificada: " + nome);
}

void extrair_para(zip_t* z, zip_uint64_t indice, const std::filesystem::path& arquivo, std::uint64_t limite,
                  Orcamento& orcamento)
{
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    if (!out) throw ErroEscrita("nao foi possivel criar " + arquivo.string());
    copiar_entrada(z, indice, out, limite, orcamento);
    out.close();
    if (!out) throw ErroEscrita("erro de escrita em " + arquivo.string());
}

}  // namespace veltramond::dados::zip_extracao
