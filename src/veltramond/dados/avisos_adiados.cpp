/*
 * Stores refused-folder notices in one small JSON file that outlives the program. guardar and
 * esquecer read the whole list, change it and write it back, while tomar reads it and deletes the
 * file. These three hold g_mutex from the read to the write, so that two threads cannot lose each
 * other's change; ler and gravar take no lock and rely on it.
 */
#include "dados/avisos_adiados.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"
#include "base/log_arquivo.h"

namespace veltramond::dados::avisos_adiados {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t GUARDADOS = 8;
std::mutex g_mutex;

std::string texto(const Json& o, const char* chave)
{
    const auto it = o.find(chave);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<PastaRecusada> ler()
{
    std::ifstream in(caminho(), std::ios::binary);
    if (!in) return {};
    const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Json j = base::json_entrada::ler<Json>(t);
    std::vector<PastaRecusada> r;
    if (!j.is_object() || !j.contains("pasta_recusada") || !j["pasta_recusada"].is_array()) return r;
    for (const Json& e : j["pasta_recusada"]) {
        if (!e.is_object()) continue;
        PastaRecusada a{texto(e, "id"), texto(e, "motivo"), texto(e, "pasta_resultados"), texto(e, "pasta")};
        // The notice names both folders, so an entry lacking either is skipped; an empty id or
        // motivo is let through.
        if (!a.pasta_resultados.empty() && !a.pasta.empty()) r.push_back(std::move(a));
    }
    return r;
}

void gravar(const std::vector<PastaRecusada>& avisos)
{
    std::error_code ec;
    if (avisos.empty()) {
        fs::remove(caminho(), ec);
        return;
    }
    Json lista = Json::array();
    for (const auto& a : avisos)
        lista.push_back(
            {{"id", a.id}, {"motivo", a.motivo}, {"pasta_resultados", a.pasta_resultados}, {"pasta", a.pasta}});
    base::io_atomico::escrever_json_atomico(caminho(), Json{{"pasta_recusada", lista}});
}

}  // namespace

fs::path caminho() { return base::PASTA_LOCAL() / "avisos_adiados.json"; }

void guardar(const PastaRecusada& aviso)
{
    // Logged before the file is touched, so the log has the notice even when storing it fails.
    base::_log_arquivo("AVISO", "[CSV] a pasta de resultados pedida recusou gravacao (" + aviso.motivo +
                                    "): " + aviso.pasta_resultados + "; o arquivo da sessao esta em " + aviso.pasta);
    std::lock_guard trava(g_mutex);
    try {
        auto avisos = ler();
        // A notice with an id already stored replaces the old one and moves to the newest place.
        std::erase_if(avisos, [&aviso](const PastaRecusada& a) { return a.id == aviso.id; });
        avisos.push_back(aviso);
        // Drops from the front, where the oldest are: with 9 notices, end() - 8 is the second one,
        // so the first goes.
        if (avisos.size() > GUARDADOS) avisos.erase(avisos.begin(), avisos.end() - GUARDADOS);
        gravar(avisos);
    } catch (const std::exception& e) {
        base::_log_arquivo("ERRO", std::string("[CSV] aviso para o proximo inicio nao guardado: ") + e.what());
    }
}

void esquecer(const std::string& id)
{
    std::lock_guard trava(g_mutex);
    try {
        auto avisos = ler();
        if (std::erase_if(avisos, [&id](const PastaRecusada& a) { return a.id == id; }) > 0) gravar(avisos);
    } catch (...) {
    }
}

std::vector<PastaRecusada> tomar()
{
    std::lock_guard trava(g_mutex);
    std::vector<PastaRecusada> r;
    try {
        r = ler();
    } catch (...) {
    }
    // Removed even when ler threw, or a bad file would be met again at the next start.
    std::error_code ec;
    fs::remove(caminho(), ec);
    return r;
}

}  // namespace veltramond::dados::avisos_adiados
