/*
 * Turns each HTTP request that reaches the local server into a plain record, then lets the first
 * matching fault rule answer it, or else the service's own atender(). Handlers run on httplib's
 * threads while the test's thread adds rules, sets the delay and reads the records, so that shared
 * state sits behind trava_http_. Delayed and held requests sleep on soltar_ with the same mutex.
 * Stopping therefore has an order: raise parando_, wake the sleepers, then stop and join the
 * listener, which cannot finish while a handler still sleeps.
 */
#include "suporte/servidor_http_falso.h"
#include "suporte/espera.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <httplib.h>

namespace vt_teste {
namespace {

std::string minusculas_http(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

PedidoGravado gravar_pedido(const httplib::Request& req, bool caminho_cru)
{
    PedidoGravado p;
    p.metodo = req.method;
    // With no "?" the find gives npos, and substr(0, npos) keeps the whole target. "/a%20b?x=1" is
    // recorded as "/a%20b" (raw) or "/a b" (decoded), with "x=1" as consulta.
    const auto interrogacao = req.target.find('?');
    p.caminho = caminho_cru ? req.target.substr(0, interrogacao) : req.path;
    if (interrogacao != std::string::npos) p.consulta = req.target.substr(interrogacao + 1);
    for (const auto& [k, v] : req.params) p.parametros.emplace(k, v);
    for (const auto& [k, v] : req.headers) {
        const std::string nome = minusculas_http(k);
        // httplib adds its own bookkeeping headers to the request map.
        if (nome == "remote_addr" || nome == "remote_port" || nome == "local_addr" || nome == "local_port") continue;
        // A header sent twice keeps its last value, while a repeated query parameter keeps them
        // all, in the multimap.
        p.cabecalhos[nome] = v;
    }
    p.corpo = req.body;
    // The server parses a multipart body into its parts: put it back
    // together in the one form a service reads.
    if (req.is_multipart_form_data() && p.corpo.empty()) {
        const std::string ct = req.get_header_value("Content-Type");
        const auto b = ct.find("boundary=");
        const std::string fronteira = b == std::string::npos ? std::string() : ct.substr(b + 9);
        // httplib keys the parts by name, so the rebuilt body lists them in name order, not in the
        // order sent. A plain field gets a filename too, an empty one.
        for (const auto& [nome, parte] : req.files)
            p.corpo += "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"" + nome + "\"; filename=\"" +
                       parte.filename + "\"\r\nContent-Type: " + parte.content_type + "\r\n\r\n" + parte.content +
                       "\r\n";
        p.corpo += "--" + fronteira + "--\r\n";
    }
    return p;
}

}  // namespace

std::string PedidoGravado::cabecalho(std::string_view nome) const
{
    const auto it = cabecalhos.find(minusculas_http(nome));
    return it == cabecalhos.end() ? std::string() : it->second;
}

bool PedidoGravado::tem_cabecalho(std::string_view nome) const { return cabecalhos.count(minusculas_http(nome)) > 0; }

nlohmann::ordered_json PedidoGravado::json() const { return nlohmann::ordered_json::parse(corpo, nullptr, false); }

RespostaFalsa RespostaFalsa::json(const nlohmann::ordered_json& valor, int status)
{
    return {status, valor.dump(), "application/json"};
}

RespostaFalsa RespostaFalsa::texto(std::string corpo, int status, std::string tipo)
{
    return {status, std::move(corpo), std::move(tipo)};
}

EscutaLocal::EscutaLocal(httplib::Server& srv, int porta, const std::string& quem) : srv_(srv)
{
    // Both ways of binding end in one test: a refused port becomes -1. Binding here, before the
    // thread exists, means a failure throws with nothing to join and porta() is known on return.
    porta_ = porta > 0 ? (srv_.bind_to_port("127.0.0.1", porta) ? porta : -1) : srv_.bind_to_any_port("127.0.0.1");
    if (porta_ <= 0) throw std::runtime_error(quem + ": bind falhou");
    thread_ = std::thread([this] { srv_.listen_after_bind(); });
    // Wait until the loop accepts: the first request of a test never races
    // it, and stop() before the loop runs would leave it running for ever.
    vt_teste::esperar_ate([this] { return srv_.is_running(); }, vt_teste::ESPERA_MAXIMA, std::chrono::milliseconds(1));
}

void EscutaLocal::parar()
{
    srv_.stop();
    if (thread_.joinable()) thread_.join();
}

ServidorHttpFalso::ServidorHttpFalso(std::string nome, RespostaFalsa lixo, bool caminho_cru)
    : nome_(std::move(nome)), lixo_(std::move(lixo)), caminho_cru_(caminho_cru),
      srv_(std::make_unique<httplib::Server>())
{
    // Only the routes are set here. Listening waits for escutar(), because atender() is still pure
    // virtual while this constructor runs.
    auto manipulador = [this](const httplib::Request& req, httplib::Response& res) {
        const PedidoGravado p = gravar_pedido(req, caminho_cru_);
        RespostaFalsa r;
        bool segurar = false;
        // falha_para() has released the lock by now, so several requests can be inside atender()
        // at once: a service guards its own state.
        if (!falha_para(p, r, segurar)) r = atender(p);
        {
            // The wait lets go of the mutex, so a late answer does not hold up other requests or
            // the test.
            std::unique_lock trava(trava_http_);
            if (atraso_.count() > 0) soltar_.wait_for(trava, atraso_, [this] { return parando_; });
        }
        if (segurar) {
            std::unique_lock trava(trava_http_);
            // Held until the server stops, but never longer than a client's
            // time-out can matter: a client without one fails its test instead.
            soltar_.wait_for(trava, std::chrono::seconds(30), [this] { return parando_; });
            res.status = 503;
            return;
        }
        res.status = r.status;
        for (const auto& [nome, valor] : r.cabecalhos) res.set_header(nome, valor);
        res.set_content(r.corpo, r.tipo.c_str());
    };
    srv_->Get(".*", manipulador);
    srv_->Post(".*", manipulador);
    srv_->Put(".*", manipulador);
    srv_->Patch(".*", manipulador);
    srv_->Delete(".*", manipulador);
}

ServidorHttpFalso::~ServidorHttpFalso() { parar(); }

void ServidorHttpFalso::escutar(int porta) { escuta_ = std::make_unique<EscutaLocal>(*srv_, porta, nome_); }

void ServidorHttpFalso::parar()
{
    {
        std::lock_guard trava(trava_http_);
        // Set under the mutex: a handler that has just found it false is then already asleep when
        // notify_all() comes, and cannot miss it.
        parando_ = true;
    }
    soltar_.notify_all();
    if (escuta_) escuta_->parar();
}

// Rules are tried in the order they were added, and a used-up one (vezes 0) is passed over. With
// vezes 2 the count goes 2, 1, 0 and the third request falls to the next rule; -1 is never counted
// down.
bool ServidorHttpFalso::falha_para(const PedidoGravado& p, RespostaFalsa& resposta, bool& segurar)
{
    std::lock_guard trava(trava_http_);
    pedidos_.push_back(p);
    for (auto& regra : regras_) {
        if (regra.vezes == 0 || p.caminho.rfind(regra.prefixo, 0) != 0) continue;
        if (regra.vezes > 0) --regra.vezes;
        switch (regra.falha) {
        // This leaves the switch, not the loop: the rule uses up one of its times and later rules
        // may still take the request.
        case Falha::nenhuma: break;
        case Falha::erro_http:
            resposta = RespostaFalsa::json(nlohmann::ordered_json::object(), regra.status);
            return true;
        case Falha::lixo: resposta = lixo_; return true;
        case Falha::sem_resposta: segurar = true; return true;
        }
    }
    return false;
}

void ServidorHttpFalso::falhar(const std::string& prefixo, Falha falha, int status, int vezes)
{
    std::lock_guard trava(trava_http_);
    regras_.push_back({prefixo, falha, status, vezes});
}

void ServidorHttpFalso::atrasar(std::chrono::milliseconds atraso)
{
    std::lock_guard trava(trava_http_);
    atraso_ = atraso;
}

// Requests already recorded stay, and those already held stay held until the server stops.
void ServidorHttpFalso::restaurar()
{
    std::lock_guard trava(trava_http_);
    regras_.clear();
    atraso_ = std::chrono::milliseconds(0);
}

std::vector<PedidoGravado> ServidorHttpFalso::pedidos() const
{
    std::lock_guard trava(trava_http_);
    return pedidos_;
}

void ServidorHttpFalso::limpar_pedidos()
{
    std::lock_guard trava(trava_http_);
    pedidos_.clear();
}

}  // namespace vt_teste
