/*
 * Keeps history records in a JSON file until the backend has taken them. A record is added before
 * its first send, removed by _confirmado on success, and otherwise resent by processar until it
 * expires. Records are matched by the pair from _chave, not by position, because the file can
 * change between two reads. Changes read the file, edit the list and write it back under g_lock,
 * which is released while the network is in use.
 */
#include "dados/fila_historico.h"

#include <mutex>
#include <set>

#include "base/_base.h"
#include "dados/arquivo_fila.h"
#include "dados/historico.h"
#include "base/tempo_iso.h"
#include "rede/supabase_config.h"
#include "base/log_arquivo.h"

namespace veltramond::dados::fila_historico {

namespace {

// Guards the read, change and write sequences on the file. Code that rewrites the list must hold
// it from the read on, or a record added in between is lost.
std::recursive_mutex g_lock;

void _log(const std::string& msg) { base::_log_arquivo("HIST", msg); }

// A missing field or one that is not a string reads as an empty string, so building a key from a
// malformed entry does not throw.
std::string texto(const nlohmann::ordered_json& o, const char* chave)
{
    if (!o.is_object()) return {};
    const auto it = o.find(chave);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Adds the record when its key is not queued yet; returns the list's size after
// the call, or -1 when nothing changed.
int adicionar(const nlohmann::ordered_json& payload)
{
    std::lock_guard trava(g_lock);
    auto leitura = arquivo_fila::ler(_path(), true, "HIST");
    const auto chave = _chave(payload);
    for (const auto& e : leitura.itens)
        if (_chave(e) == chave) return -1;
    // When the reader says the file must not be rewritten, the record is not added; saving here
    // would replace content that was not fully read.
    if (!leitura.pode_gravar) return -1;
    leitura.itens.push_back(payload);
    _salvar(leitura.itens);
    return static_cast<int>(leitura.itens.size());
}

void log_pendente(const nlohmann::ordered_json& payload, std::size_t n)
{
    std::string ini = "?";
    if (payload.contains("p_iniciado_em") && payload["p_iniciado_em"].is_string())
        ini = payload["p_iniciado_em"].get<std::string>();
    _log("pendente: sessao de " + ini + " (fila com " + std::to_string(n) + ")");
}

}  // namespace

std::filesystem::path _path() { return base::PASTA_LOCAL() / "fila_historico.json"; }

std::pair<std::string, std::string> _chave(const nlohmann::ordered_json& payload)
{
    return {texto(payload, "p_machine_id"), texto(payload, "p_iniciado_em")};
}

std::vector<nlohmann::ordered_json> _ler() { return arquivo_fila::ler(_path(), true, "HIST").itens; }

bool _salvar(const std::vector<nlohmann::ordered_json>& itens) { return arquivo_fila::salvar(_path(), itens); }

void enfileirar(const nlohmann::ordered_json& payload)
{
    // A payload that is not an object, or has no fields, is dropped silently. A record already
    // queued gives -1 below, so it is not logged a second time.
    if (!payload.is_object() || payload.empty()) return;
    const int n = adicionar(payload);
    if (n >= 0) log_pendente(payload, static_cast<std::size_t>(n));
}

void _guardar_antes_do_envio(const nlohmann::ordered_json& payload)
{
    if (payload.is_object() && !payload.empty()) adicionar(payload);
}

void _pendente(const nlohmann::ordered_json& payload)
{
    if (!payload.is_object() || payload.empty()) return;
    adicionar(payload);
    // If _guardar_antes_do_envio has already stored the record, adicionar returns -1, so the
    // number for the log is counted from the file instead.
    log_pendente(payload, static_cast<std::size_t>(tamanho()));
}

void _confirmado(const nlohmann::ordered_json& payload)
{
    std::lock_guard trava(g_lock);
    auto leitura = arquivo_fila::ler(_path(), true, "HIST");
    if (!leitura.pode_gravar) return;
    const auto chave = _chave(payload);
    std::vector<nlohmann::ordered_json> resto;
    for (auto& e : leitura.itens)
        if (_chave(e) != chave) resto.push_back(std::move(e));
    // Moving entries out leaves the length of itens unchanged, so different sizes mean that a
    // record was removed. With no match the file is not rewritten.
    if (resto.size() != leitura.itens.size()) _salvar(resto);
}

int tamanho() { return static_cast<int>(arquivo_fila::ler(_path(), false, "HIST").itens.size()); }

int processar()
{
    std::vector<nlohmann::ordered_json> snapshot;
    {
        // Only the copy is made under the lock. Sending can take long, and other threads must be
        // able to queue records meanwhile.
        std::lock_guard trava(g_lock);
        snapshot = _ler();
    }
    if (snapshot.empty()) return 0;
    // Without a backend nothing can be sent, and the request helper would
    // return as if it had been: keep every entry for a machine that gets one.
    if (rede::supabase_config::SUPABASE_URL().empty()) return 0;

    const auto agora = base::tempo_iso::agora();
    std::set<std::pair<std::string, std::string>> enviados, expirados;
    for (const auto& e : snapshot) {
        const auto chave = _chave(e);
        // An unreadable start time counts as now, which gives age zero: the entry is sent rather
        // than dropped. Expiry needs more than 30 days, so a session exactly 30 days old is still
        // tried.
        const auto inicio = base::tempo_iso::ler(texto(e, "p_iniciado_em")).value_or(agora);
        if (agora - inicio > std::chrono::days(_DIAS_VALIDADE)) {
            expirados.insert(chave);
            continue;
        }
        // A throw from _req means not sent. The key then enters neither set, the entry stays in
        // the file for a later pass, and the loop goes on with the next one.
        try {
            historico::_req("POST", "rpc/registrar_historico_v2", e);
            enviados.insert(chave);
        } catch (...) {
        }
    }

    std::size_t pendentes = 0;
    {
        std::lock_guard trava(g_lock);
        // The file is read again because it may have changed during sending; writing the snapshot
        // back would undo that. If A was sent, B failed, C expired and D was queued meanwhile, B
        // and D are kept, the log shows 2 pending and the result is 1.
        auto leitura = arquivo_fila::ler(_path(), true, "HIST");
        std::vector<nlohmann::ordered_json> resto;
        for (auto& e : leitura.itens) {
            const auto chave = _chave(e);
            if (!enviados.count(chave) && !expirados.count(chave)) resto.push_back(std::move(e));
        }
        if (leitura.pode_gravar) _salvar(resto);
        pendentes = resto.size();
    }
    _log("processada: " + std::to_string(enviados.size()) + " enviado(s), " + std::to_string(pendentes) +
         " pendente(s), " + std::to_string(expirados.size()) + " expirado(s)");
    return static_cast<int>(enviados.size());
}

}  // namespace veltramond::dados::fila_historico
