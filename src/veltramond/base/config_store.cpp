#include "base/config_store.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace veltramond::base::config_store {

namespace {

std::recursive_mutex g_lock;

enum class Estado { ausente, ok, ilegivel };

Estado ler_arquivo(const fs::path& arquivo, ordered_json& saida)
{
    saida = ordered_json::object();
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return ec ? Estado::ilegivel : Estado::ausente;
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return Estado::ilegivel;
    std::string bruto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Estado::ilegivel;
    // A byte-order mark is not part of the file's form: the parser would skip
    // it, but other readers of this file would not.
    if (bruto.rfind("\xef\xbb\xbf", 0) == 0 || !base::utf8_valido(bruto)) return Estado::ilegivel;
    ordered_json v = json_entrada::ler<ordered_json>(bruto);
    if (v.is_discarded() || !v.is_object()) return Estado::ilegivel;
    saida = std::move(v);
    return Estado::ok;
}

// A damaged file is renamed aside, never overwritten: it may hold every
// other setting of the machine, and a person can still recover them. False
// when it is still there (an empty file holds nothing and is left to be
// replaced).
bool isolar_corrompido(const fs::path& arquivo)
{
    std::error_code ec;
    if (fs::is_regular_file(arquivo, ec) && fs::file_size(arquivo, ec) == 0 && !ec) return true;
    return de_lado::por_de_lado(arquivo);
}

bool gravar(const fs::path& arquivo, const ordered_json& dados)
{
    try {
        const std::string texto = dados.dump(2, ' ', false);
        fs::path tmp = arquivo;
        tmp += ".tmp";
        // Synced before and after the rename: a setting the user saw saved
        // is still there after a power cut.
        io_atomico::escrever_atomico_por(tmp, arquivo, texto);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

fs::path caminho_config() { return base::PASTA_DADOS() / "dados" / "config.json"; }

ordered_json ler_objeto_json(const fs::path& arquivo)
{
    ordered_json v;
    try {
        ler_arquivo(arquivo, v);
    } catch (...) {
        v = ordered_json::object();
    }
    return v;
}

ordered_json ler()
{
    try {
        std::lock_guard<std::recursive_mutex> trava(g_lock);
        ordered_json v;
        ler_arquivo(caminho_config(), v);
        return v;
    } catch (...) {
        return ordered_json::object();
    }
}

ordered_json obter(const std::string& chave, const ordered_json& padrao)
{
    try {
        const ordered_json tudo = ler();
        const auto it = tudo.find(chave);
        return it == tudo.end() ? padrao : *it;
    } catch (...) {
        return padrao;
    }
}

namespace {

bool atualizar_interno(const ordered_json& mudancas, ordered_json& resultado)
{
    std::lock_guard<std::recursive_mutex> trava(g_lock);
    const fs::path arquivo = caminho_config();
    ordered_json atual;
    const Estado estado = ler_arquivo(arquivo, atual);
    if (mudancas.is_object())
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it) atual[it.key()] = it.value();
    resultado = atual;
    if (estado == Estado::ilegivel && !isolar_corrompido(arquivo)) return false;
    return gravar(arquivo, atual);
}

}  // namespace

ordered_json atualizar(const ordered_json& mudancas)
{
    ordered_json resultado = ordered_json::object();
    try {
        atualizar_interno(mudancas, resultado);
    } catch (...) {
    }
    return resultado;
}

bool atualizar_ok(const ordered_json& mudancas)
{
    ordered_json resultado;
    try {
        return atualizar_interno(mudancas, resultado);
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::base::config_store
