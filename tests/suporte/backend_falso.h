#pragma once
// A local stand-in for the hosted backend, for tests only. Listens on
// 127.0.0.1 (port chosen by the system) and speaks the conventions the
// program uses:
//   /rest/v1/<table>          GET with "col=eq.v" / "neq.v" / "gte.v" / "in.(v,w)"
//                             filters and "select=a,b" ("order" is ignored); POST inserts, or upserts on the
//                             table's key with "Prefer: resolution=merge-duplicates";
//                             PATCH / DELETE with the same filters
//   /rest/v1/rpc/<name>       POST with a JSON body -> handler's JSON answer
//   /storage/v1/object/<bucket>/<path>   POST/PUT store, GET reads, DELETE removes
//   /functions/v1/<name>      POST -> handler (default: {} with 200)
// Rows and objects live in memory. Every request is recorded for assertions.
// A route can be told to answer with an HTTP error, with garbage, or not at
// all (the client's time-out then fires).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "suporte/servidor_http_falso.h"

namespace vt_teste {

// In-memory state of the backend's K1 procedures (backup blob, enrolment
// requests and envelopes, enrolment window), as the program relies on them:
// the K1 hash is the credential of a group's backup and of the answering side.
struct InstituicaoFalsa {
    struct Solicitacao {
        std::string grupo, fingerprint, machine_id, hostname, pub;
        std::optional<std::string> selado;
        bool confirmado = false;
    };
    mutable std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::string>> blobs;  // grupo -> (blob, k1 hash)
    std::vector<Solicitacao> solicitacoes;
    std::map<std::string, bool> janela;  // grupo -> open
    // grupo -> end of a window opened through abrir_janela_k1; one set by
    // definir_janela stays open until it is closed.
    std::map<std::string, std::chrono::system_clock::time_point> janela_ate;
    // The backend's clock (the wall clock unless a test replaces it).
    std::function<std::chrono::system_clock::time_point()> relogio = [] { return std::chrono::system_clock::now(); };
    std::map<std::string, nlohmann::ordered_json> responsaveis;  // plano_id (text form) -> answer of get_responsavel

    std::optional<std::string> blob(const std::string& grupo) const;
    void definir_blob(const std::string& grupo, const std::string& blob, const std::string& hash);
    void definir_janela(const std::string& grupo, bool aberta);
    std::vector<Solicitacao> copia_solicitacoes() const;
    // Open now by `relogio`; the caller holds `mutex`.
    bool janela_aberta(const std::string& grupo) const;
};

// In-memory state of the institution-wide procedures: the staff passwords
// (by campus and by institution), the institution-wide switches with their
// audit rows, the update policy and the institution's name.
struct PlanoFalso {
    mutable std::mutex mutex;
    // "campus:<id>:<perfil>" / "inst:<institution>:<perfil>" -> SHA-256 hex of the password.
    std::map<std::string, std::string> senhas;
    std::map<std::string, bool> chaves;                       // switch -> value
    std::map<std::string, nlohmann::ordered_json> auditoria;  // switch -> rows, newest first
    std::map<std::string, bool> update;                       // "" institution, else campus id -> value
    std::string nome_instituicao;
};

class BackendFalso : public ServidorHttpFalso {
public:
    using Manipulador = std::function<RespostaFalsa(const PedidoGravado&)>;
    using ManipuladorRpc = std::function<nlohmann::ordered_json(const nlohmann::ordered_json& corpo)>;

    // `porta` 0: a port chosen by the system; otherwise that port (throws when taken).
    explicit BackendFalso(int porta = 0);
    ~BackendFalso() override;

    // ---- routes ----
    // Exact path, any of GET/POST/PATCH/PUT/DELETE ("*" for every method).
    // A route registered later for the same method and path replaces the earlier one.
    void rota(const std::string& metodo, const std::string& caminho, Manipulador m);
    // /rest/v1/rpc/<nome>: the handler gets the decoded body and answers JSON (200).
    void rpc(const std::string& nome, ManipuladorRpc m);
    // /functions/v1/<nome>.
    void funcao(const std::string& nome, Manipulador m);

    // The edge function notificar-autorizacao as the program relies on it:
    // a JSON object with plano_id, experimento_nome, campus_nome and ambiente
    // (anything else is refused with 400) is recorded in the returned list
    // (one body per accepted notice) and answered {"ok": true}.
    std::shared_ptr<std::vector<nlohmann::ordered_json>> funcao_notificar_autorizacao();

    // Registers the K1 procedures (obter_blob_k1, upsert_blob_k1, solicitar_k1,
    // obter_k1_selada, confirmar_k1_recebida, listar_solicitacoes_k1,
    // responder_k1, abrir_janela_k1, fechar_janela_k1, get_responsavel) over
    // the returned state.
    std::shared_ptr<InstituicaoFalsa> procedimentos_k1();

    // Registers the procedures behind the staff passwords
    // (verificar_/alterar_senha_campus, verificar_/alterar_senha_inst), the
    // institution-wide switches (obter_/definir_ and the audit of analytics,
    // sync_sessao, email and update_automatico, listar_update_automatico),
    // alterar_nome_instituicao, definir_visibilidade_campus and
    // status_zk_instituicao (counted over the tables maquinas_ativas and
    // mini_pesquisas). A password check for which no hash is stored answers
    // null (the program then falls back to its own default); a change with a
    // wrong current hash, or any call without its key argument, answers false.
    std::shared_ptr<PlanoFalso> procedimentos_plano();

    // ---- tables ----
    // Declares a table and the columns of its key (used by upserts).
    void tabela(const std::string& nome, std::vector<std::string> chave = {});
    void inserir(const std::string& tabela, nlohmann::ordered_json linha);
    nlohmann::ordered_json linhas(const std::string& tabela) const;  // a copy (array)
    // Changes the rows of a table in place (a stand-in service that shares them).
    void alterar_linhas(const std::string& tabela, const std::function<void(nlohmann::ordered_json& linhas)>& f);

    // ---- storage ----
    std::optional<std::string> objeto(const std::string& bucket, const std::string& caminho) const;
    void por_objeto(const std::string& bucket, const std::string& caminho, std::string dados);
    std::vector<std::string> objetos(const std::string& bucket) const;
    // Answers the listing of `bucket` (POST /storage/v1/object/list/<bucket>
    // with "prefix", "limit" and "offset"): the names of its objects below the
    // prefix, without it, in the order objetos() gives, one page at a time.
    void listagem_storage(const std::string& bucket);

    // ---- access rules ----
    // Confines the client to one group, as the real backend is expected to do
    // for a machine ("" lifts it). On the tables whose key includes "grupo":
    // a POST of a row of another group, a PATCH or DELETE whose filter does
    // not pin "grupo=eq.<grupo>", and a PATCH that moves a row to another
    // group are refused with 403. Every storage request (read, write,
    // removal) of an object outside "<grupo>/" is refused with 403. A refused
    // request changes nothing.
    void confinar_ao_grupo(const std::string& grupo);

    // ---- recorded requests (and pedidos(), limpar_pedidos()) ----
    std::vector<PedidoGravado> pedidos_em(const std::string& caminho) const;  // exact path
    std::size_t contar(const std::string& caminho) const;                     // exact path
    // True when `trecho` occurs in any recorded path, query, header value or
    // body (raw bytes): "did this secret ever go over the wire?"
    bool algum_pedido_contem(std::string_view trecho) const;

private:
    struct Tabela {
        std::vector<std::string> chave;
        nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
    };

    RespostaFalsa atender(const PedidoGravado& p) override;
    RespostaFalsa atender_tabela(const PedidoGravado& p, const std::string& nome);
    RespostaFalsa atender_storage(const PedidoGravado& p);
    // Called with the lock held: the refusal of a request outside the confined group.
    std::optional<RespostaFalsa> fora_do_grupo(const PedidoGravado& p) const;

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Manipulador> rotas_;
    std::map<std::string, Tabela> tabelas_;
    std::map<std::string, std::map<std::string, std::string>> storage_;
    std::string grupo_confinado_;
};

}  // namespace vt_teste
