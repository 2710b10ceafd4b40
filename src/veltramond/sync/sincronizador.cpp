// The lab sync cycle: one at a time per process, on its own thread, applying
// the published index to this machine's experiment store.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "dados/gerenciador.h"
#include "instituicao/api.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"
#include "base/json_entrada.h"
#include "base/threads_contadas.h"

namespace veltramond::sync::sincronizador {

namespace fs = std::filesystem;
namespace gr = dados::gerenciador;

namespace {

// Brings the local experiment store into line with the published index. sincronizar_em_background
// claims _rodando and hands _sincronizar to a counted thread; the cycle walks the index rows
// against the local list and trash, imports what is missing or outdated, then sends the collected
// acknowledgements and applies the deletions. Whether it succeeded or failed, it then stores its
// counts, releases _rodando and, if something changed, calls the callback. _lock guards _rodando,
// _resultado and _callback, and is not held during store work, downloads or the callback.
std::mutex _lock;
bool _rodando = false;
std::optional<Resultado> _resultado;
std::function<void(int, int)> _callback;

// Never destroyed: a cycle may still end after static destruction began.
base::ThreadsContadas& ciclos()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

// A non-object, a missing key and a null all read as empty, so the rules below need only one test
// for a value that is not there.
std::string texto(const Json& o, const char* k)
{
    if (!o.is_object() || !o.contains(k)) return {};
    const Json& v = o[k];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

using base::json_entrada::verdadeiro;

// Lets a campus id stored as a number match the text form: 12 and "12" both give "12".
std::string como_texto(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

_PacoteTemporario::_PacoteTemporario(const std::string& bytes)
{
    std::string modelo = (fs::temp_directory_path() / "vt_sync_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and modelo holds
    // the real folder name afterwards.
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("pasta temporaria");
    pasta_ = modelo;
    caminho_ = pasta_ / "pacote.vltmd";
    const int fd = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    // write may take only part of the data: of 10000 bytes, a return of 4096 makes the next call
    // start at 4096 with 5904 left. An interrupted call is repeated; any other error, or a return
    // of 0, ends the loop as a failure.
    for (std::size_t feito = 0; ok && feito < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) feito += static_cast<std::size_t>(n);
    }
    // A write error may surface only at close, so a failed close also rejects the file.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        // The destructor does not run for an object whose constructor throws, so the cleanup must
        // be called here.
        remover();
        throw std::runtime_error("arquivo temporario");
    }
}

_PacoteTemporario::~_PacoteTemporario() { remover(); }

void _PacoteTemporario::remover() noexcept
{
    // The file goes first because fs::remove deletes a folder only when it is empty. The
    // error_code overloads report failures without throwing, and a file that was never created is
    // no error.
    std::error_code ec;
    fs::remove(caminho_, ec);
    fs::remove(pasta_, ec);
}

void sincronizar_em_background(const std::string& grupo, const std::string& ambiente, const std::string& campus_id)
{
    try {
        if (grupo.empty() || (ambiente != "aula" && ambiente != "pesquisa")) return;
        {
            // The test and the claim share one lock, so two calls close together cannot both start
            // a cycle.
            std::lock_guard trava(_lock);
            if (_rodando) return;
            _rodando = true;
            _resultado.reset();
        }
        // The arguments are captured by value because the caller's strings may be gone when the
        // thread reads them.
        ciclos().iniciar([grupo, ambiente, campus_id] { _sincronizar(grupo, ambiente, campus_id); });
    } catch (...) {
        // If the thread could not be started, the claim is released; otherwise every later call
        // would be dropped as if a cycle were running.
        std::lock_guard trava(_lock);
        _rodando = false;
    }
}

std::optional<Resultado> obter_resultado()
{
    std::lock_guard trava(_lock);
    return _resultado;
}

void registrar_callback(std::function<void(int, int)> fn)
{
    std::lock_guard trava(_lock);
    _callback = std::move(fn);
}

void remover_callback()
{
    std::lock_guard trava(_lock);
    _callback = nullptr;
}

// Each row goes through the numbered rules in order, and continue ends that row. Rules that change
// the store also refresh the snapshots that later rules read. An exception outside R14 ends the
// whole walk: the acknowledgements queued so far are not sent and the deletions are not applied,
// but the counts reached are still reported.
void _sincronizar(const std::string& grupo, const std::string& ambiente, const std::string& campus_id)
{
    int novos = 0;
    int atualizados = 0;
    // Local copies whose lock, visibility or presence the cycle changed
    // without importing them: the screen must redraw those too.
    std::set<std::string> alterados;
    try {
        _log("_sincronizar inicio ambiente=" + ambiente);
        const std::string machine_id = instituicao::maquina::obter_machine_id();
        LeituraIndex leitura = _obter_index(grupo, ambiente, machine_id);
        const Json& index = leitura.index;
        auto& acks_maquina = leitura.acks_maquina;
        _log("_sincronizar: index com " + std::to_string(index.size()) + " itens; processando");

        // Gathered before the walk because importar receives the uuids of the whole index,
        // including rows not reached yet.
        std::set<std::string> ids_servidor;
        for (const auto& e : index) {
            const std::string u = texto(e, "uuid");
            if (!u.empty()) ids_servidor.insert(u);
        }
        std::map<std::string, Json> locais;
        for (const auto& r : gr::listar(ambiente)) locais[texto(r, "id")] = r;
        std::map<std::string, Json> lixeira_entries;
        for (const auto& r : gr::listar_lixeira(ambiente)) lixeira_entries[texto(r, "id")] = r;
        std::set<std::string> lixeira_ids;
        for (const auto& [id, _] : lixeira_entries) lixeira_ids.insert(id);
        Json acks_pendentes = Json::array();
        Json limpeza_candidatos = Json::array();

        auto ack_de = [&](const std::string& u) {
            const auto it = acks_maquina.find(u);
            return it == acks_maquina.end() ? std::string() : it->second;
        };
        // Only queues the confirmation; the batch leaves after the walk. Updating acks_maquina as
        // well makes a repeated row with the same version read as already confirmed.
        auto add_ack = [&](const std::string& u, const std::string& m) {
            acks_pendentes.push_back(Json{{"uuid", u}, {"modificado_em", m}});
            acks_maquina[u] = m;
        };

        for (const auto& entry : index) {
            if (!entry.is_object()) throw std::runtime_error("linha do index nao e objeto");
            const std::string uuid = texto(entry, "uuid");
            if (uuid.empty()) continue;  // R1
            // A row without the key counts as visible, but a null status reads as empty, which R6
            // takes as not available.
            const std::string status = entry.contains("status") ? texto(entry, "status") : "ativo_visivel";
            const std::string modificado_em = texto(entry, "modificado_em");
            const std::string storage_path = texto(entry, "storage_path");
            std::string scope_srv = texto(entry, "scope");
            if (scope_srv.empty()) scope_srv = "all";
            const std::string campus_srv = texto(entry, "campus_id");
            const std::string status_em_srv = texto(entry, "status_em");
            const Json ocultos = entry.contains("oculto_campi") ? entry["oculto_campi"] : Json();

            bool em_lista = locais.count(uuid) > 0;  // R2
            bool em_lixeira = lixeira_ids.count(uuid) > 0;

            // R3: published for another campus: the local copy leaves for good.
            if (!campus_id.empty() && scope_srv == "campus" && !campus_srv.empty() && campus_srv != campus_id) {
                // locais is a snapshot from the start of the cycle, so the store is asked again
                // before anything is deleted.
                if (em_lista && gr::modificado_em_atual(ambiente, uuid)) {
                    // Two steps: excluir puts the copy in the trash, and excluir_permanente then
                    // clears it from there.
                    gr::excluir(ambiente, uuid);
                    gr::excluir_permanente(ambiente, uuid);
                    locais.erase(uuid);
                    alterados.insert(uuid);
                }
                // Confirmed although nothing is imported: the storage cleanup in
                // _registrar_acks_lote waits for the active hosts of the whole group, not just
                // those of one campus.
                if (!publicador::_same_ts(ack_de(uuid), modificado_em)) add_ack(uuid, modificado_em);
                continue;
            }
            // R4: trash.
            if (status == "lixeira") {
                if (em_lista) {
                    gr::excluir(ambiente, uuid);
                    locais.erase(uuid);
                    lixeira_ids.insert(uuid);
                    alterados.insert(uuid);
                }
                continue;
            }
            // R5: restore, unless the local deletion is the later decision.
            if (em_lixeira && !em_lista) {
                // Compared as instants: the same moment written with another
                // offset or form must not pass for a later one. Equal stamps,
                // or a server stamp missing or unreadable, keep the deletion.
                const std::string excluido_em_loc = texto(lixeira_entries[uuid], "_excluido_em");
                // The server's stamp is the first argument, so this asks whether its decision is
                // later than the deletion. Deleted at 10:00, a status_em of 11:00 restores the
                // copy and one of 09:00 leaves it in the trash. Without a recorded deletion time
                // the copy is restored.
                if (!excluido_em_loc.empty() && !publicador::_local_mais_novo(status_em_srv, excluido_em_loc)) continue;
                gr::restaurar(ambiente, uuid);
                alterados.insert(uuid);
                em_lista = true;
                em_lixeira = false;
                // Only the id is recorded for a restored copy, so R8 finds no visibility value and
                // writes it again.
                locais[uuid] = Json{{"id", uuid}};
            }
            // R6: visibility, per campus too.
            bool novo_disponivel = status == "ativo_visivel";
            if (novo_disponivel && !campus_id.empty()) {
                Json lista = ocultos;
                // The list may be an array or text holding one. With hidden campuses [3, 7] and
                // campus_id "7", the experiment stays on this machine but becomes unavailable.
                if (lista.is_string()) lista = base::json_entrada::ler<Json>(lista.get<std::string>());
                if (lista.is_array())
                    for (const auto& c : lista)
                        if (como_texto(c) == campus_id) novo_disponivel = false;
            }
            const bool srv_travado = entry.contains("travado") && verdadeiro(entry["travado"]);  // R7
            // R8
            if (em_lista) {
                const Json& local = locais[uuid];
                const Json disp = local.is_object() && local.contains("disponivel") ? local["disponivel"] : Json();
                // A missing or non-boolean value is written out too. When it was null and true is
                // wanted, the store changes but the card does not, so no redraw is requested.
                if (!(disp.is_boolean() && disp.get<bool>() == novo_disponivel)) {
                    gr::set_disponivel(ambiente, uuid, novo_disponivel);
                    // A missing value reads as visible on the cards.
                    if ((disp.is_null() || verdadeiro(disp)) != novo_disponivel) alterados.insert(uuid);
                }
                const bool trav = local.is_object() && local.contains("travado") && verdadeiro(local["travado"]);
                if (trav != srv_travado) {
                    gr::set_travado(ambiente, uuid, srv_travado);
                    alterados.insert(uuid);
                }
            }
            const std::string local_mod = locais.count(uuid) ? texto(locais[uuid], "modificado_em") : std::string();
            // R9: no package any more.
            if (storage_path.empty()) {
                // Without a package the row can only be confirmed, and only if the local copy
                // already has this version; otherwise the machine stays unconfirmed.
                if (publicador::_same_ts(ack_de(uuid), modificado_em)) continue;
                if (em_lista && publicador::_same_ts(local_mod, modificado_em)) add_ack(uuid, modificado_em);
                continue;
            }
            // R10, R11
            if (publicador::_same_ts(ack_de(uuid), modificado_em) && (em_lista || em_lixeira)) continue;
            // The version is here but unconfirmed, for instance because an earlier batch was
            // refused, so it is confirmed without a download.
            if (em_lista && publicador::_same_ts(local_mod, modificado_em)) {
                add_ack(uuid, modificado_em);
                continue;
            }
            // R12: never over an unpublished local edit.
            if (em_lista && publicador::_local_mais_novo(local_mod, modificado_em)) {
                _log("_sincronizar: " + uuid.substr(0, 8) + " local mais novo que o servidor (" + local_mod + " > " +
                     modificado_em + ") — nao baixa, edicao nao publicada");
                // Nothing is confirmed either, so the row is weighed again in the next cycle.
                continue;
            }
            // R13: the object is addressed from this machine's own group and
            // environment, never from the row's path.
            const std::string caminho_objeto = publicador::_caminho_objeto(grupo, ambiente, uuid);
            const auto vltmd_bytes = publicador::baixar_vltmd(caminho_objeto, uuid, grupo, texto(entry, "sha256"));
            if (!vltmd_bytes || vltmd_bytes->empty()) continue;
            // R14: any failure ends the row quietly; the next cycle tries again.
            try {
                _PacoteTemporario tmp(*vltmd_bytes);
                // The copy may have been edited during the download. A stored stamp that differs
                // from the one read at the start stops the import, which would overwrite that
                // edit.
                if (em_lista && gr::modificado_em_atual(ambiente, uuid).value_or("") != local_mod) continue;
                const bool era_novo = !em_lista;
                gr::importar(tmp.caminho(), ambiente, uuid, ids_servidor);
                // R8 ran only for copies already listed, so a new copy gets its lock here.
                gr::set_travado(ambiente, uuid, srv_travado);
                locais[uuid] = Json{{"id", uuid}, {"disponivel", novo_disponivel}, {"travado", srv_travado}};
                (era_novo ? novos : atualizados) += 1;
                alterados.erase(uuid);  // counted as an import
                // Comes after the import, so a throw from importar leaves the version unconfirmed
                // and the row is tried again.
                add_ack(uuid, modificado_em);
                // An experiment whose authorization is pending is not offered for cleanup, so its
                // package stays in storage.
                if (texto(entry, "autorizacao") != "pendente" && !caminho_objeto.empty())
                    limpeza_candidatos.push_back(
                        Json{{"uuid", uuid}, {"modificado_em", modificado_em}, {"storage_path", caminho_objeto}});
            } catch (...) {
            }
        }

        _registrar_acks_lote(grupo, machine_id, acks_pendentes, limpeza_candidatos);

        const std::vector<std::string> deletados = leitura.deletados ? *leitura.deletados
                                                                     : _buscar_deletados(grupo, ambiente);
        if (!deletados.empty()) {
            std::set<std::string> atuais, lixeira_atuais;
            // Read again because the walk may have imported, restored or removed copies since the
            // first listing.
            for (const auto& r : gr::listar(ambiente)) atuais.insert(texto(r, "id"));
            for (const auto& r : gr::listar_lixeira(ambiente)) lixeira_atuais.insert(texto(r, "id"));
            for (const auto& u : deletados) {
                if (atuais.count(u)) {
                    gr::excluir(ambiente, u);
                    gr::excluir_permanente(ambiente, u);
                    alterados.insert(u);
                } else if (lixeira_atuais.count(u)) {
                    gr::excluir_permanente(ambiente, u);
                }
            }
        }
    } catch (const instituicao::api::ErroHTTP& e) {
        _log(std::string("_sincronizar ABORTADO pelo servidor: ") + e.what());
    } catch (const std::exception& e) {
        _log(std::string("_sincronizar EXCECAO: ") + typeid(e).name() + ": " + e.what());
    } catch (...) {
        _log("_sincronizar EXCECAO: desconhecida");
    }

    _log("_sincronizar fim: novos=" + std::to_string(novos) + " atualizados=" + std::to_string(atualizados));
    std::function<void(int, int)> cb;
    {
        std::lock_guard trava(_lock);
        _resultado = Resultado{novos, atualizados};
        _rodando = false;
        // Copied under the lock and called after it is released: the mutex is not recursive, so a
        // callback that calls obter_resultado or registrar_callback would otherwise deadlock.
        // _rodando is already false, so the callback may also start a new cycle.
        cb = _callback;
    }
    // A cycle that only locked, hid or removed a local copy calls it too:
    // otherwise the screen keeps offering Edit on a card that is now locked.
    if (cb && (novos > 0 || atualizados > 0 || !alterados.empty())) {
        // The result is already stored, so an exception from the callback is dropped and cannot
        // escape the sync thread.
        try {
            cb(novos, atualizados);
        } catch (...) {
        }
    }
}

bool _aguardar_ciclos_para_testes(std::chrono::milliseconds limite) { return ciclos().aguardar(limite); }

}  // namespace veltramond::sync::sincronizador
