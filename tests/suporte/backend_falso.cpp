/*
 * Answers HTTP requests from memory the way a REST, storage and functions backend would, so tests
 * can run a client against it. A request enters through atender, which applies the group
 * confinement, then looks for a registered handler, then falls back to the built-in table and
 * storage answers. Tables, objects and routes are shared between the test and the request handling
 * under mutex_. The key exchange state lives in a separate InstituicaoFalsa with its own mutex,
 * held jointly by the test and the handlers registered by procedimentos_k1.
 */
#include "suporte/backend_falso.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace vt_teste {
namespace {

// Gives a JSON value the form it has inside a query filter: a string without its quotes, the
// number 5 as "5", true as "true". The filter "eq.5" therefore matches both the number 5 and the
// string "5".
std::string como_texto(const nlohmann::ordered_json& v)
{
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "null";
    return v.dump();
}

// "gte." compares numbers as numbers and everything else as text (ISO dates
// sort as text).
bool maior_ou_igual(const nlohmann::ordered_json& v, const std::string& limite)
{
    // Comparing as text would put 10 before 9, since "1" sorts before "9". A limit that std::stod
    // cannot read makes the comparison fail instead of throwing out of the request.
    if (v.is_number()) {
        try {
            return v.get<double>() >= std::stod(limite);
        } catch (...) {
            return false;
        }
    }
    // Null is refused before the text comparison, because como_texto would turn it into the word
    // "null", which sorts after dates such as "2025-01-10".
    return !v.is_null() && como_texto(v) >= limite;
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty string gives one empty piece, so
// the result is never an empty vector.
std::vector<std::string> separar(const std::string& s, char sep)
{
    std::vector<std::string> partes;
    std::string atual;
    for (const char c : s) {
        if (c == sep) {
            partes.push_back(atual);
            atual.clear();
        } else {
            atual.push_back(c);
        }
    }
    // The last piece has no separator after it, so it is added once the loop ends.
    partes.push_back(atual);
    return partes;
}

}  // namespace

// Returns just the backup, without the hash stored beside it. nullopt means that the group has no
// entry, which differs from an entry holding an empty string.
std::optional<std::string> InstituicaoFalsa::blob(const std::string& grupo) const
{
    std::lock_guard trava(mutex);
    const auto it = blobs.find(grupo);
    if (it == blobs.end()) return std::nullopt;
    return it->second.first;
}

// Writes the pair directly, without the hash comparison that the upsert_blob_k1 procedure makes,
// so a test can replace a backup under a different hash.
void InstituicaoFalsa::definir_blob(const std::string& grupo, const std::string& b, const std::string& hash)
{
    std::lock_guard trava(mutex);
    blobs[grupo] = {b, hash};
}

void InstituicaoFalsa::definir_janela(const std::string& grupo, bool aberta)
{
    std::lock_guard trava(mutex);
    janela[grupo] = aberta;
    // An end time left by abrir_janela_k1 would otherwise still apply and could close a window the
    // test has just opened. With no entry here the window has no end.
    janela_ate.erase(grupo);
}

// Takes no lock: the procedures call it with the mutex already held, and a new caller must do the
// same. The window is open up to its end but not at it: with an end of 12:00:00, a clock reading
// exactly 12:00:00 gives false.
bool InstituicaoFalsa::janela_aberta(const std::string& grupo) const
{
    const auto it = janela.find(grupo);
    if (it == janela.end() || !it->second) return false;
    const auto fim = janela_ate.find(grupo);
    return fim == janela_ate.end() || relogio() < fim->second;
}

// The copy is made under the lock, so the test can go through it while requests keep changing the
// original list.
std::vector<InstituicaoFalsa::Solicitacao> InstituicaoFalsa::copia_solicitacoes() const
{
    std::lock_guard trava(mutex);
    return solicitacoes;
}

// Registers the key exchange procedures on this server and returns the state they share. Each
// handler captures the shared_ptr by value, so the state outlives the caller's copy for as long as
// the routes exist. The usual path is solicitar_k1 by the asking machine, listar_solicitacoes_k1
// and responder_k1 by the answering side, then obter_k1_selada and confirmar_k1_recebida by the
// asking machine again.
std::shared_ptr<InstituicaoFalsa> BackendFalso::procedimentos_k1()
{
    auto e = std::make_shared<InstituicaoFalsa>();
    using J = nlohmann::ordered_json;
    // A missing or non-string argument becomes an empty string, so the handlers can compare fields
    // without a type error from the JSON library.
    auto s = [](const J& c, const char* k) {
        return c.contains(k) && c[k].is_string() ? c[k].get<std::string>() : std::string();
    };
    // The hash of the group's backup is the credential of the answering side.
    auto hash_confere = [e, s](const J& c) {
        // Reads the shared map without locking, so the handlers call it after taking e->mutex. A
        // group with no backup fails the check whatever hash was sent.
        const auto it = e->blobs.find(s(c, "p_grupo"));
        return it != e->blobs.end() && it->second.second == s(c, "p_k1_hash");
    };
    rpc("obter_blob_k1", [e, s](const J& c) {
        std::lock_guard trava(e->mutex);
        const auto it = e->blobs.find(s(c, "p_grupo"));
        // J() is JSON null, the answer for a group with no backup. No hash is asked for here,
        // unlike in the procedures of the answering side.
        return it == e->blobs.end() ? J() : J(it->second.first);
    });
    rpc("upsert_blob_k1", [e, s](const J& c) {
        std::lock_guard trava(e->mutex);
        const auto it = e->blobs.find(s(c, "p_grupo"));
        // The first write for a group sets its hash. Later writes must bring the same hash, or the
        // stored backup stays as it was and the answer is false.
        if (it != e->blobs.end() && it->second.second != s(c, "p_k1_hash")) return J(false);
        e->blobs[s(c, "p_grupo")] = {s(c, "p_blob"), s(c, "p_k1_hash")};
        return J(true);
    });
    rpc("solicitar_k1", [e, s](const J& c) {
        std::lock_guard trava(e->mutex);
        InstituicaoFalsa::Solicitacao nova{s(c, "p_grupo"),
                                           s(c, "p_fingerprint"),
                                           s(c, "p_machine_id"),
                                           s(c, "p_hostname"),
                                           s(c, "p_pub"),
                                           std::nullopt,
                                           false};
        // A group and machine pair holds one request. Asking again with the same p_pub keeps the
        // entry along with an answer already given; a different p_pub overwrites the whole entry,
        // which clears selado and confirmado, since the old answer belongs to the old p_pub.
        bool trocada = false;
        for (auto& x : e->solicitacoes)
            if (x.grupo == nova.grupo && x.machine_id == nova.machine_id) {
                if (x.pub != nova.pub) x = nova;
                trocada = true;
            }
        if (!trocada) e->solicitacoes.push_back(nova);
        // The request is stored even when the window is closed; the caller just learns the
        // window's state from the answer.
        return J{{"ok", true}, {"janela_aberta", e->janela_aberta(nova.grupo)}};
    });
    rpc("obter_k1_selada", [e, s](const J& c) {
        std::lock_guard trava(e->mutex);
        // p_pub is part of the match, so a machine that has asked again with a new value does not
        // receive the answer made for the earlier one. Until an answer exists the result is null.
        for (const auto& x : e->solicitacoes)
            if (x.grupo == s(c, "p_grupo") && x.machine_id == s(c, "p_machine_id") && x.pub == s(c, "p_pub") &&
                x.selado)
                return J(*x.selado);
        return J();
    });
    rpc("confirmar_k1_recebida", [e, s](const J& c) {
        std::lock_guard trava(e->mutex);
        for (auto& x : e->solicitacoes)
            if (x.grupo == s(c, "p_grupo") && x.machine_id == s(c, "p_machine_id") && x.pub == s(c, "p_pub"))
                x.confirmado = true;
        // The answer is true whether or not a request matched, so a test that needs to know must
        // look at confirmado in the state.
        return J(true);
    });
    rpc("listar_solicitacoes_k1", [e, s, hash_confere](const J& c) {
        std::lock_guard trava(e->mutex);
        if (!hash_confere(c)) return J{{"ok", false}};
        J pendentes = J::array();
        // Requests already answered are left out, so an entry leaves this list as soon as
        // responder_k1 fills selado.
        for (const auto& x : e->solicitacoes)
            if (x.grupo == s(c, "p_grupo") && !x.selado)
                pendentes.push_back({{"machine_id", x.machine_id},
                                     {"pub", x.pub},
                                     {"hostname", x.hostname},
                                     {"fingerprint", x.fingerprint}});
        return J{{"ok", true}, {"janela_aberta", e->janela_aberta(s(c, "p_grupo"))}, {"pendentes", pendentes}};
    });
    rpc("responder_k1", [e, s, hash_confere](const J& c) {
        std::lock_guard trava(e->mutex);
        if (!hash_confere(c)) return J(false);
        // The answer goes to the request with this exact p_pub. If the machine asked again with
        // another value after the listing, nothing matches and the result is false. Answering
        // twice replaces the first answer.
        for (auto& x : e->solicitacoes)
            if (x.grupo == s(c, "p_grupo") && x.machine_id == s(c, "p_machine_id") && x.pub == s(c, "p_pub")) {
                x.selado = s(c, "p_blob_selado");
                return J(true);
            }
        return J(false);
    });
    rpc("abrir_janela_k1", [e, s, hash_confere](const J& c) {
        std::lock_guard trava(e->mutex);
        if (!hash_confere(c)) return J{{"ok", false}};
        // Open for the whole hours asked, at least one and at most 24, from now.
        long long horas = c.contains("p_horas") && c["p_horas"].is_number() ? c["p_horas"].get<long long>() : 0;
        // A missing or non-numeric p_horas arrives here as 0 and becomes 1; a request for 48
        // becomes 24.
        horas = std::clamp(horas, 1LL, 24LL);
        // The end is cut to whole seconds so that the stored limit and the text sent back name the
        // same instant: opened at 10:00:05.7 for 2 hours, both say 12:00:05.
        const auto fim = std::chrono::time_point_cast<std::chrono::seconds>(e->relogio()) + std::chrono::hours(horas);
        e->janela[s(c, "p_grupo")] = true;
        e->janela_ate[s(c, "p_grupo")] = fim;
        const std::time_t t = std::chrono::system_clock::to_time_t(fim);
        std::tm utc{};
        // The text ends in a fixed "+00:00", so the broken-down time must be UTC and not the
        // machine's zone, which tests may change.
        gmtime_r(&t, &utc);
        char texto[32];
        std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
        return J{{"ok", true}, {"aberta_ate", texto}};
    });
    rpc("fechar_janela_k1", [e, s, hash_confere](const J& c) {
        std::lock_guard trava(e->mutex);
        if (!hash_confere(c)) return J(false);
        // The end time may stay in janela_ate, because janela_aberta looks at this flag first.
        e->janela[s(c, "p_grupo")] = false;
        return J(true);
    });
    rpc("get_responsavel", [e](const J& c) {
        std::lock_guard trava(e->mutex);
        // The id may come as a string or as a number: "12" and 12 both look up the key "12". An
        // unknown id gives an empty array, not an error.
        const std::string plano =
            c.contains("p_plano_id")
                ? (c["p_plano_id"].is_string() ? c["p_plano_id"].get<std::string>() : c["p_plano_id"].dump())
                : std::string();
        const auto it = e->responsaveis.find(plano);
        return it == e->responsaveis.end() ? J::array() : it->second;
    });
    return e;
}

BackendFalso::BackendFalso(int porta)
    : ServidorHttpFalso("backend falso", RespostaFalsa::texto("<html>isto nao e json", 200, "application/json"), false)
{
    // Listening starts in the constructor's body, when the route, table and storage members are
    // already built and ready to be read by a request.
    escutar(porta);
}

// Stops the server here and not in the base destructor, which runs after this class's maps are
// gone; a request served that late would read destroyed members.
BackendFalso::~BackendFalso() { parar(); }

// Registering the same method and path again replaces the earlier handler. The method "*" serves
// those methods that have no handler of their own for the path.
void BackendFalso::rota(const std::string& metodo, const std::string& caminho, Manipulador m)
{
    std::lock_guard trava(mutex_);
    rotas_[{metodo, caminho}] = std::move(m);
}

// The handler sees just the parsed body and returns the JSON to send back, so procedures need not
// deal with requests or status codes.
void BackendFalso::rpc(const std::string& nome, ManipuladorRpc m)
{
    rota("POST", "/rest/v1/rpc/" + nome,
         [m = std::move(m)](const PedidoGravado& p) { return RespostaFalsa::json(m(p.json())); });
}

void BackendFalso::funcao(const std::string& nome, Manipulador m)
{
    rota("POST", "/functions/v1/" + nome, std::move(m));
}

// Records the accepted bodies in a vector shared with the caller. The mutex guarding the appends
// stays inside the handler, so the caller should read the vector when no call is in progress.
std::shared_ptr<std::vector<nlohmann::ordered_json>> BackendFalso::funcao_notificar_autorizacao()
{
    auto recebidas = std::make_shared<std::vector<nlohmann::ordered_json>>();
    auto mutex = std::make_shared<std::mutex>();
    funcao("notificar-autorizacao", [recebidas, mutex](const PedidoGravado& p) {
        const auto corpo = p.json();
        if (!corpo.is_object()) return RespostaFalsa::json({{"error", "corpo invalido"}}, 400);
        // The first absent key is named in a 400 answer and the body is not recorded. Presence is
        // what counts: a key holding null passes.
        for (const char* chave : {"plano_id", "experimento_nome", "campus_nome", "ambiente"})
            if (!corpo.contains(chave)) return RespostaFalsa::json({{"error", std::string("falta ") + chave}}, 400);
        std::lock_guard trava(*mutex);
        recebidas->push_back(corpo);
        return RespostaFalsa::json({{"ok", true}});
    });
    return recebidas;
}

// Sets the key columns and leaves existing rows alone. The key decides which rows an upsert
// merges, and a key that includes "grupo" puts the table under the confinement of fora_do_grupo.
void BackendFalso::tabela(const std::string& nome, std::vector<std::string> chave)
{
    std::lock_guard trava(mutex_);
    tabelas_[nome].chave = std::move(chave);
}

// Appends without comparing keys, so a test can hold duplicate rows. A table not declared before
// is created with no key.
void BackendFalso::inserir(const std::string& tabela, nlohmann::ordered_json linha)
{
    std::lock_guard trava(mutex_);
    tabelas_[tabela].linhas.push_back(std::move(linha));
}

void BackendFalso::alterar_linhas(const std::string& tabela,
                                  const std::function<void(nlohmann::ordered_json& linhas)>& f)
{
    std::lock_guard trava(mutex_);
    // The callback runs under mutex_, so no request sees a half-made change. It should work on the
    // rows it is given and keep off this object's other methods, which take the same lock.
    f(tabelas_[tabela].linhas);
}

nlohmann::ordered_json BackendFalso::linhas(const std::string& tabela) const
{
    std::lock_guard trava(mutex_);
    const auto it = tabelas_.find(tabela);
    // Uses find so that asking about an unknown table does not create it. The rows returned are a
    // copy.
    return it == tabelas_.end() ? nlohmann::ordered_json::array() : it->second.linhas;
}

std::optional<std::string> BackendFalso::objeto(const std::string& bucket, const std::string& caminho) const
{
    std::lock_guard trava(mutex_);
    const auto b = storage_.find(bucket);
    if (b == storage_.end()) return std::nullopt;
    const auto o = b->second.find(caminho);
    if (o == b->second.end()) return std::nullopt;
    return o->second;
}

void BackendFalso::por_objeto(const std::string& bucket, const std::string& caminho, std::string dados)
{
    std::lock_guard trava(mutex_);
    storage_[bucket][caminho] = std::move(dados);
}

// Registers a listing handler for one bucket. It captures this and reads the objects at request
// time, so objects added later appear too.
void BackendFalso::listagem_storage(const std::string& bucket)
{
    rota("POST", "/storage/v1/object/list/" + bucket, [this, bucket](const PedidoGravado& p) {
        const auto corpo = p.json();
        const std::string prefixo = corpo.value("prefix", "");
        const std::size_t limite = corpo.value("limit", 100), inicio = corpo.value("offset", 0);
        auto saida = nlohmann::ordered_json::array();
        std::size_t i = 0;
        for (const auto& obj : objetos(bucket)) {
            if (obj.rfind(prefixo, 0) != 0) continue;
            // i counts the names that match the prefix, including skipped ones. With offset 1 and
            // limit 2 over a, b, c and d, a is skipped, b and c go out with ids 2 and 3, and d
            // finds the page full.
            if (i++ < inicio || saida.size() >= limite) continue;
            // The name is relative to the prefix: "g1/a.bin" listed under "g1/" goes out as
            // "a.bin".
            saida.push_back({{"name", obj.substr(prefixo.size())}, {"id", i}});
        }
        return RespostaFalsa::json(saida);
    });
}

std::vector<std::string> BackendFalso::objetos(const std::string& bucket) const
{
    std::lock_guard trava(mutex_);
    std::vector<std::string> nomes;
    const auto b = storage_.find(bucket);
    if (b != storage_.end())
        for (const auto& [nome, _] : b->second) nomes.push_back(nome);
    return nomes;
}

// From here on, requests outside this group get a 403 from fora_do_grupo. An empty group lifts the
// restriction.
void BackendFalso::confinar_ao_grupo(const std::string& grupo)
{
    std::lock_guard trava(mutex_);
    grupo_confinado_ = grupo;
}

// Returns the refusal to send, or nullopt to let the request go on. It reads the tables and the
// group without locking, so atender calls it with mutex_ held.
std::optional<RespostaFalsa> BackendFalso::fora_do_grupo(const PedidoGravado& p) const
{
    if (grupo_confinado_.empty()) return std::nullopt;
    const RespostaFalsa recusa = RespostaFalsa::json({{"message", "fora do grupo desta maquina"}}, 403);
    // The slash closes the folder name: with group "g1", the object "g10/x" does not begin with
    // "g1/" and is refused.
    const std::string dono = grupo_confinado_ + "/";

    const std::string storage = "/storage/v1/object/";
    if (p.caminho.rfind(storage, 0) == 0) {
        const std::string resto = p.caminho.substr(storage.size());
        const auto barra = resto.find('/');
        if (barra != std::string::npos) {
            const std::string objeto = resto.substr(barra + 1);
            // A dot segment could climb out of the group's folder.
            if (objeto.rfind(dono, 0) != 0 || objeto.find("..") != std::string::npos) return recusa;
            return std::nullopt;
        }
        // Removal by prefixes on the bucket's own address.
        const auto corpo = p.json();
        if (p.metodo == "DELETE") {
            if (!corpo.is_object() || !corpo.contains("prefixes") || !corpo["prefixes"].is_array()) return recusa;
            for (const auto& prefixo : corpo["prefixes"])
                if (!prefixo.is_string() || prefixo.get<std::string>().rfind(dono, 0) != 0 ||
                    prefixo.get<std::string>().find("..") != std::string::npos)
                    return recusa;
        }
        return std::nullopt;
    }

    const std::string rest = "/rest/v1/";
    // Procedures and table reads are not confined, so a GET can return rows of other groups.
    if (p.caminho.rfind(rest, 0) != 0 || p.caminho.rfind("/rest/v1/rpc/", 0) == 0 || p.metodo == "GET")
        return std::nullopt;
    // The check covers tables declared with "grupo" among their key columns; other tables pass.
    const auto t = tabelas_.find(p.caminho.substr(rest.size()));
    if (t == tabelas_.end() ||
        std::find(t->second.chave.begin(), t->second.chave.end(), "grupo") == t->second.chave.end())
        return std::nullopt;
    auto corpo = p.json();
    if (p.metodo == "POST" || p.metodo == "PUT") {
        // A single row is wrapped in an array so that one loop checks both forms. One row of
        // another group refuses the whole request before a row is stored.
        if (!corpo.is_array()) corpo = nlohmann::ordered_json::array({corpo});
        for (const auto& linha : corpo)
            if (!linha.is_object() || !linha.contains("grupo") || linha["grupo"] != grupo_confinado_) return recusa;
        return std::nullopt;
    }
    // PATCH and DELETE: the filter must hold the rows inside the group.
    const auto filtro = p.parametros.equal_range("grupo");
    bool preso = false;
    // The parameter may appear more than once. One exact "eq." on the group is enough, because
    // atender_tabela requires a row to meet all filters together; a form such as "in.(g1)" does
    // not count.
    for (auto it = filtro.first; it != filtro.second; ++it) preso = preso || it->second == "eq." + grupo_confinado_;
    if (!preso) return recusa;
    // Even with the right filter, a change may not move rows into another group.
    if (p.metodo == "PATCH" && corpo.is_object() && corpo.contains("grupo") && corpo["grupo"] != grupo_confinado_)
        return recusa;
    return std::nullopt;
}

// The path must match in full, without the query, which is kept apart in consulta.
std::vector<PedidoGravado> BackendFalso::pedidos_em(const std::string& caminho) const
{
    std::vector<PedidoGravado> r;
    for (auto& p : pedidos())
        if (p.caminho == caminho) r.push_back(std::move(p));
    return r;
}

std::size_t BackendFalso::contar(const std::string& caminho) const { return pedidos_em(caminho).size(); }

// Looks in the path, query, body, parameter values and header values, but not in the names of
// parameters or headers. Suits a test that some text was never sent.
bool BackendFalso::algum_pedido_contem(std::string_view trecho) const
{
    for (const auto& p : pedidos()) {
        if (p.caminho.find(trecho) != std::string::npos || p.consulta.find(trecho) != std::string::npos ||
            p.corpo.find(trecho) != std::string::npos)
            return true;
        for (const auto& [k, v] : p.parametros)
            if (v.find(trecho) != std::string::npos) return true;
        for (const auto& [k, v] : p.cabecalhos)
            if (v.find(trecho) != std::string::npos) return true;
    }
    return false;
}

RespostaFalsa BackendFalso::atender(const PedidoGravado& p)
{
    // The handler is copied under the lock and run after its release. The listing handler calls
    // objetos, which takes mutex_ itself, and the copy stays valid if the test replaces the route
    // meanwhile.
    Manipulador manipulador;
    {
        std::lock_guard trava(mutex_);
        if (auto recusa = fora_do_grupo(p)) return *recusa;
        auto it = rotas_.find({p.metodo, p.caminho});
        if (it == rotas_.end()) it = rotas_.find({"*", p.caminho});
        if (it != rotas_.end()) manipulador = it->second;
    }
    if (manipulador) return manipulador(p);

    // Must come before the table case, whose prefix "/rest/v1/" these addresses share; otherwise
    // an unknown procedure would be served as a table called "rpc/...".
    if (p.caminho.rfind("/rest/v1/rpc/", 0) == 0)
        return RespostaFalsa::json({{"message", "procedimento desconhecido"}}, 404);
    if (p.caminho.rfind("/rest/v1/", 0) == 0) return atender_tabela(p, p.caminho.substr(9));
    if (p.caminho.rfind("/storage/v1/object/", 0) == 0) return atender_storage(p);
    // An unregistered function succeeds with an empty object, while an unregistered procedure gets
    // a 404.
    if (p.caminho.rfind("/functions/v1/", 0) == 0) return RespostaFalsa::json(nlohmann::ordered_json::object());
    return RespostaFalsa::json({{"message", "rota desconhecida"}}, 404);
}

RespostaFalsa BackendFalso::atender_tabela(const PedidoGravado& p, const std::string& nome)
{
    std::lock_guard trava(mutex_);
    // The first request that names a table creates it empty, so an unknown table reads as an empty
    // list and not as an error.
    Tabela& t = tabelas_[nome];

    // Filters: every parameter except "select" and the paging ones is "<op>.<value>".
    std::vector<std::pair<std::string, std::string>> filtros;  // column, "eq.x" / "neq.x" / "gte.x" / "in.(x,y)"
    std::vector<std::string> colunas;
    for (const auto& [k, v] : p.parametros) {
        if (k == "select") {
            if (v != "*") colunas = separar(v, ',');
        } else if (k == "order" || k == "limit" || k == "offset") {
            // Rows keep their insertion order; no listing the program makes is long enough to page.
        } else {
            filtros.emplace_back(k, v);
        }
    }
    // A row must meet all filters, so a request without filters matches the whole table. A missing
    // column is treated as null, which fails "eq.", "in." and "gte." but passes "neq.".
    auto casa = [&](const nlohmann::ordered_json& linha) {
        for (const auto& [coluna, condicao] : filtros) {
            const auto valor = linha.contains(coluna) ? linha[coluna] : nlohmann::ordered_json();
            if (condicao.rfind("eq.", 0) == 0) {
                if (valor.is_null() || como_texto(valor) != condicao.substr(3)) return false;
            } else if (condicao.rfind("in.(", 0) == 0 && condicao.back() == ')') {
                if (valor.is_null()) return false;
                // Drops the four characters of "in.(" and the closing parenthesis: "in.(a,b)" has
                // 8 characters, so 3 are taken from position 4, giving "a,b".
                const auto opcoes = separar(condicao.substr(4, condicao.size() - 5), ',');
                if (std::find(opcoes.begin(), opcoes.end(), como_texto(valor)) == opcoes.end()) return false;
            } else if (condicao.rfind("neq.", 0) == 0) {
                if (!valor.is_null() && como_texto(valor) == condicao.substr(4)) return false;
            } else if (condicao.rfind("gte.", 0) == 0) {
                if (!maior_ou_igual(valor, condicao.substr(4))) return false;
            } else {
                // An operator not handled above matches no row, so it yields an empty list and
                // cannot cause a change or a removal.
                return false;
            }
        }
        return true;
    };

    if (p.metodo == "GET") {
        auto saida = nlohmann::ordered_json::array();
        for (const auto& linha : t.linhas) {
            if (!casa(linha)) continue;
            if (colunas.empty()) {
                saida.push_back(linha);
            } else {
                nlohmann::ordered_json recorte = nlohmann::ordered_json::object();
                // A column that was asked for but is absent from the row goes out as null, so the
                // rows returned have the same columns.
                for (const auto& c : colunas) recorte[c] = linha.contains(c) ? linha[c] : nlohmann::ordered_json();
                saida.push_back(recorte);
            }
        }
        return RespostaFalsa::json(saida);
    }
    if (p.metodo == "POST") {
        auto corpo = p.json();
        if (corpo.is_discarded()) return RespostaFalsa::json({{"message", "corpo invalido"}}, 400);
        if (!corpo.is_array()) corpo = nlohmann::ordered_json::array({corpo});
        const bool upsert = p.cabecalho("Prefer").find("merge-duplicates") != std::string::npos;
        for (const auto& nova : corpo) {
            if (!nova.is_object()) return RespostaFalsa::json({{"message", "linha invalida"}}, 400);
            bool substituida = false;
            if (upsert && !t.chave.empty()) {
                for (auto& linha : t.linhas) {
                    bool mesma = true;
                    for (const auto& c : t.chave)
                        if (!linha.contains(c) || !nova.contains(c) || linha[c] != nova[c]) mesma = false;
                    if (mesma) {
                        // Merges column by column: {id:1, a:1, b:2} receiving {id:1, b:3} becomes
                        // {id:1, a:1, b:3}.
                        for (const auto& [k, v] : nova.items()) linha[k] = v;
                        substituida = true;
                        break;
                    }
                }
            }
            if (!substituida) t.linhas.push_back(nova);
        }
        if (p.cabecalho("Prefer").find("return=minimal") != std::string::npos) return RespostaFalsa::texto("", 201);
        return RespostaFalsa::json(corpo, 201);
    }
    if (p.metodo == "PATCH") {
        const auto mudancas = p.json();
        if (!mudancas.is_object()) return RespostaFalsa::json({{"message", "corpo invalido"}}, 400);
        // Each row is tested before it is changed, so a change to a filtered column still applies
        // in full. The answer is 204 even if no row matched.
        for (auto& linha : t.linhas)
            if (casa(linha))
                for (const auto& [k, v] : mudancas.items()) linha[k] = v;
        return RespostaFalsa::texto("", 204);
    }
    if (p.metodo == "DELETE") {
        // The rows to keep are gathered in a new list, which preserves their order and avoids
        // erasing during the loop.
        auto novas = nlohmann::ordered_json::array();
        for (const auto& linha : t.linhas)
            if (!casa(linha)) novas.push_back(linha);
        t.linhas = novas;
        return RespostaFalsa::texto("", 204);
    }
    return RespostaFalsa::json({{"message", "metodo nao suportado"}}, 405);
}

RespostaFalsa BackendFalso::atender_storage(const PedidoGravado& p)
{
    // /storage/v1/object/<bucket>/<path>
    const std::string resto = p.caminho.substr(std::string("/storage/v1/object/").size());
    // The first slash ends the bucket and later ones stay in the object's name: "b/g1/a.bin" is
    // the object "g1/a.bin" in bucket "b".
    const auto barra = resto.find('/');
    if (barra == std::string::npos) {
        // DELETE of the bucket's address with {"prefixes": [names]} removes those objects.
        const auto corpo = p.json();
        if (p.metodo != "DELETE" || !corpo.is_object() || !corpo.contains("prefixes") || !corpo["prefixes"].is_array())
            return RespostaFalsa::json({{"message", "caminho invalido"}}, 400);
        std::lock_guard trava(mutex_);
        auto& b = storage_[resto];
        // Each entry is taken as a full object name, not as the start of one; names that do not
        // exist are passed over.
        for (const auto& nome : corpo["prefixes"])
            if (nome.is_string()) b.erase(nome.get<std::string>());
        return RespostaFalsa::json(nlohmann::ordered_json::array());
    }
    const std::string bucket = resto.substr(0, barra);
    const std::string caminho = resto.substr(barra + 1);
    std::lock_guard trava(mutex_);
    auto& b = storage_[bucket];
    if (p.metodo == "POST" || p.metodo == "PUT") {
        // PUT overwrites freely, while POST needs the x-upsert header to replace an object and
        // otherwise gets a 409, leaving the stored content as it was.
        const bool upsert = p.cabecalho("x-upsert") == "true" || p.metodo == "PUT";
        if (b.count(caminho) && !upsert) return RespostaFalsa::json({{"message", "Duplicate"}}, 409);
        b[caminho] = p.corpo;
        return RespostaFalsa::json({{"Key", bucket + "/" + caminho}});
    }
    if (p.metodo == "GET") {
        const auto it = b.find(caminho);
        if (it == b.end()) return RespostaFalsa::json({{"message", "Object not found"}}, 404);
        return RespostaFalsa::texto(it->second, 200, "application/octet-stream");
    }
    if (p.metodo == "DELETE") {
        // Removing an object that does not exist succeeds as well.
        b.erase(caminho);
        return RespostaFalsa::json(nlohmann::ordered_json::object());
    }
    return RespostaFalsa::json({{"message", "metodo nao suportado"}}, 405);
}

}  // namespace vt_teste
