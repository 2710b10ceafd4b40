/*
 * Answers a client's GET and POST requests on a local port with scripted or registry-based replies
 * and keeps a copy of what was sent. The handler set up in the constructor turns an httplib
 * request into a PedidoApi, hands it to atender and writes the returned RespostaApi back. atender
 * records the request, checks its bearer token, then takes the first reply it finds: queue, route
 * default, registry for "/sessao", or 200 {}. Tokens in successful session replies join tokens_,
 * which later requests are checked against. Test and server threads share these containers under
 * mutex_.
 */
#include "sync_api/api_falsa.h"

#include <stdexcept>

#include <httplib.h>

#include <QByteArray>

namespace vt_teste {

namespace {
constexpr const char* kPrefixo = "/api/sync/v1";

std::string b64url(const std::string& s)
{
    return QByteArray::fromStdString(s)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}
}  // namespace

// Lowers the name because the handler stores header names in lower case. An absent header and an
// empty one both give ""; tem tells them apart.
std::string PedidoApi::cabecalho(const std::string& nome) const
{
    std::string n = nome;
    for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = cabecalhos.find(n);
    return it == cabecalhos.end() ? std::string() : it->second;
}

bool PedidoApi::tem(const std::string& nome) const
{
    std::string n = nome;
    for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return cabecalhos.count(n) > 0;
}

RespostaApi RespostaApi::json(const nlohmann::ordered_json& v, int status)
{
    return {status, v.dump(), "application/json"};
}

RespostaApi RespostaApi::detalhe(int status, const std::string& texto) { return json({{"detail", texto}}, status); }

// The last segment is fixed text, not computed from the other two, so the token suits clients that
// read the payload without verifying it.
std::string token_com(const nlohmann::ordered_json& payload)
{
    return b64url(R"({"alg":"HS256","typ":"JWT"})") + "." + b64url(payload.dump()) + ".assinatura";
}

ApiFalsa::ApiFalsa(int porta) : srv_(std::make_unique<httplib::Server>())
{
    maquinas_.push_back({"G1", "fp-1", "mid-1", "C1"});
    auto tratar = [this](const httplib::Request& req, httplib::Response& res) {
        PedidoApi p;
        p.metodo = req.method;
        const auto q = req.target.find('?');
        const std::string caminho = req.target.substr(0, q);
        // "/api/sync/v1/index?grupo=G" becomes rota "/index" and consulta "grupo=G". A path
        // outside the prefix is kept whole.
        p.rota = caminho.rfind(kPrefixo, 0) == 0 ? caminho.substr(std::string(kPrefixo).size()) : caminho;
        if (q != std::string::npos) p.consulta = req.target.substr(q + 1);
        for (const auto& [k, v] : req.headers) {
            std::string n = k;
            for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            p.cabecalhos[n] = v;
        }
        p.corpo = req.body;
        for (const auto& [nome, f] : req.files) p.partes[nome] = {f.name, f.filename, f.content_type, f.content};
        const RespostaApi r = atender(p);
        res.status = r.status;
        res.set_content(r.corpo, r.tipo);
    };
    srv_->Get(".*", tratar);
    srv_->Post(".*", tratar);
    // Comes after the routes and the first machine are in place, since the handler uses both from
    // the server's side.
    escuta_ = std::make_unique<EscutaLocal>(*srv_, porta, "api falsa");
}

// Stops the listener first: the containers are declared after escuta_, so they would be destroyed
// before it while a handler could still use them.
ApiFalsa::~ApiFalsa() { escuta_->parar(); }

std::string ApiFalsa::base() const { return escuta_->url() + kPrefixo; }

void ApiFalsa::sessao(RespostaApi r) { padrao("/sessao", std::move(r)); }

void ApiFalsa::enfileirar(const std::string& rota, RespostaApi r)
{
    std::lock_guard t(mutex_);
    filas_[rota].push_back(std::move(r));
}

void ApiFalsa::padrao(const std::string& rota, RespostaApi r)
{
    std::lock_guard t(mutex_);
    padroes_[rota] = std::move(r);
}

std::vector<PedidoApi> ApiFalsa::pedidos() const
{
    std::lock_guard t(mutex_);
    return pedidos_;
}

std::vector<PedidoApi> ApiFalsa::pedidos_em(const std::string& rota) const
{
    std::vector<PedidoApi> r;
    // pedidos() locks and returns a copy. Taking mutex_ here as well would deadlock, as it is not
    // recursive.
    for (auto& p : pedidos())
        if (p.rota == rota) r.push_back(p);
    return r;
}

std::size_t ApiFalsa::contar(const std::string& rota) const { return pedidos_em(rota).size(); }

// Clears the record alone; queues, defaults, machines and issued tokens stay.
void ApiFalsa::limpar()
{
    std::lock_guard t(mutex_);
    pedidos_.clear();
}

void ApiFalsa::registrar_maquina(const std::string& grupo, const std::string& fingerprint,
                                 const std::string& machine_id, const std::string& campus_id)
{
    std::lock_guard t(mutex_);
    // Without this removal the older entry would be found first and keep giving the old group.
    std::erase_if(maquinas_,
                  [&](const Maquina& m) { return m.fingerprint == fingerprint && m.machine_id == machine_id; });
    maquinas_.push_back({grupo, fingerprint, machine_id, campus_id});
}

void ApiFalsa::esquecer_maquinas()
{
    std::lock_guard t(mutex_);
    maquinas_.clear();
}

// Called with the lock held.
RespostaApi ApiFalsa::sessao_pelo_registro(const PedidoApi& p)
{
    // Malformed JSON gives a discarded value instead of throwing; membro then yields "" and the
    // answer is 403.
    const auto corpo = nlohmann::json::parse(p.corpo, nullptr, false);
    auto membro = [&](const char* k) {
        return corpo.is_object() && corpo.contains(k) && corpo[k].is_string() ? corpo[k].get<std::string>()
                                                                              : std::string();
    };
    const std::string fp = membro("fingerprint"), mid = membro("machine_id");
    for (const auto& m : maquinas_) {
        // Both halves of the pair must match: a known machine id with another
        // fingerprint is another computer posing as it.
        if (fp.empty() || mid.empty() || m.fingerprint != fp || m.machine_id != mid) continue;
        // The counter makes each token distinct, so a renewed session can be told from a reused
        // one.
        const std::string token = token_com({{"exp", 4000000000.0}, {"n", ++emitidos_}});
        return RespostaApi::json({{"token", token}, {"grupo", m.grupo}, {"campus_id", m.campus_id}});
    }
    return RespostaApi::detalhe(403, "maquina nao registrada");
}

RespostaApi ApiFalsa::atender(const PedidoApi& p)
{
    std::lock_guard t(mutex_);
    // Recorded before the token check, so requests answered 401 are counted too.
    pedidos_.push_back(p);
    const bool sessao = p.rota == "/sessao";
    if (!sessao && p.rota != "/saude") {
        const std::string auth = p.cabecalho("Authorization");
        const std::string prefixo = "Bearer ";
        if (auth.rfind(prefixo, 0) != 0 || !tokens_.count(auth.substr(prefixo.size())))
            return RespostaApi::detalhe(401, "token invalido");
    }
    RespostaApi r;
    auto& fila = filas_[p.rota];
    if (!fila.empty()) {
        r = fila.front();
        fila.pop_front();
    } else if (const auto it = padroes_.find(p.rota); it != padroes_.end()) {
        r = it->second;
    } else if (sessao) {
        r = sessao_pelo_registro(p);
    }
    // Covers scripted replies as well as registry ones; a refused or malformed session adds no
    // token.
    if (sessao && r.status >= 200 && r.status < 300) {
        const auto j = nlohmann::json::parse(r.corpo, nullptr, false);
        if (j.is_object() && j.contains("token") && j["token"].is_string())
            tokens_.insert(j["token"].get<std::string>());
    }
    return r;
}

}  // namespace vt_teste
