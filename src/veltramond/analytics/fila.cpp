#include "analytics/fila.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include <QCoreApplication>
#include <QStringDecoder>
#include <QUuid>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/json_texto.h"
#include "base/json_entrada.h"

namespace veltramond::analytics::fila {

namespace {

std::recursive_mutex g_lock;

#ifdef _WIN32
constexpr const char* FIM_LINHA = "\r\n";
#else
constexpr const char* FIM_LINHA = "\n";
#endif

std::string novo_id() { return QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString(); }

// The file's bytes, or nullopt when it cannot be read. Bytes that are not
// UTF-8 are no reason to refuse the file: only the lines holding them are bad.
std::optional<std::string> ler_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buf).str();
}

bool utf8_valido(const std::string& s)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(dec(QByteArrayView(s.data(), static_cast<qsizetype>(s.size()))));
    return !dec.hasError();
}

// Lines without their ends; LF, CR LF and a lone CR all end a line.
std::vector<std::string> partir_linhas(const std::string& t)
{
    std::vector<std::string> linhas;
    std::size_t ini = 0;
    while (ini < t.size()) {
        std::size_t fim = ini;
        while (fim < t.size() && t[fim] != '\n' && t[fim] != '\r') ++fim;
        if (fim == t.size()) {
            linhas.push_back(t.substr(ini));
            break;
        }
        linhas.push_back(t.substr(ini, fim - ini));
        ini = fim + ((t[fim] == '\r' && fim + 1 < t.size() && t[fim + 1] == '\n') ? 2 : 1);
    }
    return linhas;
}

std::string aparar(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\n\r\f\v");
    if (ini == std::string::npos) return {};
    const auto fim = s.find_last_not_of(" \t\n\r\f\v");
    return s.substr(ini, fim - ini + 1);
}

// nullopt: the file exists but could not be read. A line that is not UTF-8,
// not JSON or JSON but not an event object (a torn write, a stray byte, a
// bare number) is skipped: it must not hide the events around it.
std::optional<std::vector<nlohmann::ordered_json>> ler_com_estado()
{
    const auto arq = ARQUIVO_FILA();
    std::error_code ec;
    if (!std::filesystem::exists(arq, ec)) return std::vector<nlohmann::ordered_json>{};
    const auto bytes = ler_bytes(arq);
    if (!bytes) return std::nullopt;
    std::vector<nlohmann::ordered_json> eventos;
    for (const auto& linha : partir_linhas(*bytes)) {
        const std::string t = aparar(linha);
        if (t.empty() || !utf8_valido(t)) continue;
        auto v = base::json_entrada::ler<nlohmann::ordered_json>(t);
        if (v.is_discarded() || !v.is_object()) continue;
        eventos.push_back(std::move(v));
    }
    return eventos;
}

std::string id_de(const nlohmann::ordered_json& e)
{
    const auto it = e.find("_fila_id");
    if (it == e.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Equal as a whole: the same members with equal values, whatever their order.
bool iguais(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b)
{
    return nlohmann::json(a) == nlohmann::json(b);
}

}  // namespace

std::filesystem::path ARQUIVO_FILA() { return base::PASTA_DADOS() / "dados" / "analytics_queue.jsonl"; }

void _escrever_atomico(const std::vector<std::string>& linhas)
{
    // Lines arrive ending in '\n'; the file uses the platform's line end.
    std::vector<std::string_view> pedacos;
    pedacos.reserve(linhas.size() * 2);
    for (const auto& l : linhas) {
        if (!l.empty() && l.back() == '\n') {
            pedacos.emplace_back(l.data(), l.size() - 1);
            pedacos.emplace_back(FIM_LINHA);
        } else {
            pedacos.emplace_back(l);
        }
    }
    // The queue never makes the data folder: the settings store does.
    const auto alvo = ARQUIVO_FILA();
    std::error_code ec;
    if (!std::filesystem::is_directory(alvo.parent_path(), ec)) throw std::runtime_error("fila: pasta ausente");
    base::io_atomico::escrever_atomico(alvo, pedacos);
}

void registrar(const nlohmann::ordered_json& evento)
{
    std::lock_guard trava(g_lock);
    try {
        std::vector<std::string> linhas;
        const auto arq = ARQUIVO_FILA();
        std::error_code ec;
        if (std::filesystem::exists(arq, ec)) {
            const auto bytes = ler_bytes(arq);
            if (!bytes) return;
            // A last line without its end gets one, so the new record never
            // lands glued to it.
            for (auto& l : partir_linhas(*bytes)) linhas.push_back(std::move(l) + "\n");
        }
        if (linhas.size() >= LIMITE)
            linhas.erase(linhas.begin(), linhas.end() - static_cast<std::ptrdiff_t>(LIMITE - 1));
        nlohmann::ordered_json copia = evento;
        copia["_fila_id"] = novo_id();
        linhas.push_back(base::json_texto::em_linha(copia) + "\n");
        _escrever_atomico(linhas);
    } catch (...) {
        // The event is lost; the file is as it was.
    }
}

std::vector<nlohmann::ordered_json> ler_todos()
{
    std::lock_guard trava(g_lock);
    try {
        auto r = ler_com_estado();
        return r ? std::move(*r) : std::vector<nlohmann::ordered_json>{};
    } catch (...) {
        return {};
    }
}

bool remover_enviados(const std::vector<nlohmann::ordered_json>& enviados)
{
    if (enviados.empty()) return true;
    std::lock_guard trava(g_lock);
    for (const auto& e : enviados)
        if (!e.is_object()) return false;
    std::optional<std::vector<nlohmann::ordered_json>> frescos;
    try {
        frescos = ler_com_estado();
    } catch (...) {
        frescos.reset();
    }
    // A file that cannot be read now still holds events the backend never
    // saw: leave it alone rather than delete them. Unreadable lines, which
    // the fresh read skipped, are not written back.
    if (!frescos) return true;

    std::unordered_set<std::string> confirmados;
    for (const auto& e : enviados) {
        const auto id = id_de(e);
        if (!id.empty()) confirmados.insert(id);
    }
    std::vector<nlohmann::ordered_json> sobreviventes;
    for (auto& e : *frescos) {
        const auto id = id_de(e);
        if (id.empty() || !confirmados.count(id)) sobreviventes.push_back(std::move(e));
    }
    for (const auto& e : enviados) {
        if (!id_de(e).empty()) continue;  // already matched by identity
        for (auto it = sobreviventes.begin(); it != sobreviventes.end(); ++it) {
            if (iguais(*it, e)) {
                sobreviventes.erase(it);
                break;
            }
        }
    }

    try {
        if (!sobreviventes.empty()) {
            std::vector<std::string> linhas;
            linhas.reserve(sobreviventes.size());
            for (const auto& e : sobreviventes) linhas.push_back(base::json_texto::em_linha(e) + "\n");
            _escrever_atomico(linhas);
        } else {
            std::error_code ec;
            std::filesystem::remove(ARQUIVO_FILA(), ec);
        }
    } catch (...) {
        // The confirmed events stay and go out again with a later send.
    }
    return true;
}

void limpar()
{
    std::lock_guard trava(g_lock);
    std::error_code ec;
    std::filesystem::remove(ARQUIVO_FILA(), ec);
}

}  // namespace veltramond::analytics::fila
