#include "substitutos.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace substitutos {

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;
using namespace vt_teste;

namespace {

// Every table the program reads or writes, with the columns of its key.
const std::vector<std::pair<std::string, std::vector<std::string>>> TABELAS = {
    {"config_sistema", {"id"}},
    {"experimentos_index", {"uuid", "grupo"}},
    {"experimentos_acks", {"uuid", "grupo", "machine_id"}},
    {"maquinas_ativas", {"fingerprint", "machine_id"}},
    {"maquinas_registradas", {"instituicao", "machine_id"}},
    {"eventos_uso", {}},
    {"pacotes_conteudo", {"id"}},
    {"mini_pesquisas", {"id"}},
};

// Buckets the program stores objects in.
const char* const BUCKETS[] = {"experimentos-lab", "dados-sessao"};

const char* const PERFIS_STAFF[] = {"professor", "pesquisador", "tecnico"};

const char* const AJUDA =
    "comandos:\n"
    "  <alvo> fora             responde 503 a tudo (alvo: backend, mini, relay, tudo)\n"
    "  <alvo> travado          segura cada pedido sem responder (o programa espera o seu prazo)\n"
    "  <alvo> recusar          responde 403 a tudo\n"
    "  <alvo> erro <status>    responde esse status HTTP a tudo\n"
    "  <alvo> lixo             responde 200 com um corpo que nao e JSON (backend, mini)\n"
    "  <alvo> normal           volta a responder normalmente\n"
    "  versao <x.y.z>          oferece essa versao (linha de versao + imagem Linux assinada)\n"
    "  pedidos [n]             os ultimos n pedidos ao backend (padrao 20)\n"
    "  tabela <nome>           as linhas de uma tabela do backend\n"
    "  ini | vinculo           as linhas do veltramond.ini | o vinculo.json\n"
    "  salvar                  grava o estado na pasta agora\n"
    "  sair                    para tudo (como Ctrl-C)\n";

std::string ler_arquivo(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool gravar_arquivo(const fs::path& p, const std::string& conteudo)
{
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    const fs::path tmp = fs::path(p).concat(".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << conteudo;
        if (!out.flush()) return false;
    }
    fs::rename(tmp, p, ec);
    return !ec;
}

// An object's name as a path below the bucket's folder; empty when the name
// could climb out of it.
fs::path caminho_objeto(const std::string& nome)
{
    fs::path r;
    std::istringstream partes(nome);
    for (std::string seg; std::getline(partes, seg, '/');) {
        if (seg.empty() || seg == "." || seg == "..") return {};
        r /= seg;
    }
    return r;
}

std::vector<std::string> palavras(const std::string& linha)
{
    std::istringstream in(linha);
    std::vector<std::string> r;
    for (std::string p; in >> p;) r.push_back(p);
    return r;
}

}  // namespace

std::string sha256_hex(const std::string& texto)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha256(), nullptr) != 1) throw std::runtime_error("sha256");
    static const char* hex = "0123456789abcdef";
    std::string r;
    for (unsigned int i = 0; i < n; ++i) {
        r.push_back(hex[d[i] >> 4]);
        r.push_back(hex[d[i] & 15]);
    }
    return r;
}

std::string base64(const std::string& bytes)
{
    std::string r(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    r.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return r;
}

namespace {

struct ChaveEd25519 {
    EVP_PKEY* k = nullptr;
    explicit ChaveEd25519(const std::string& privada)
        : k(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(privada.data()), privada.size()))
    {
        if (k == nullptr) throw std::runtime_error("chave de assinatura invalida");
    }
    ~ChaveEd25519() { EVP_PKEY_free(k); }
    ChaveEd25519(const ChaveEd25519&) = delete;
    ChaveEd25519& operator=(const ChaveEd25519&) = delete;
};

}  // namespace

Substitutos::Substitutos(Opcoes o) : o_(std::move(o))
{
    // One signing key per folder, so the ini lines stay right across restarts.
    const fs::path arq_chave = o_.pasta / "estado" / "chave_atualizacao.bin";
    chave_privada_ = ler_arquivo(arq_chave);
    if (chave_privada_.size() != 32) {
        chave_privada_.assign(32, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(chave_privada_.data()), 32) != 1)
            throw std::runtime_error("RAND_bytes");
        if (!o_.pasta.empty()) gravar_arquivo(arq_chave, chave_privada_);
    }
    backend_ = std::make_unique<BackendFalso>(o_.porta_backend);
    mini_ = std::make_unique<MiniFalso>(*backend_, o_.porta_mini);
    api_ = std::make_unique<ApiFalsa>(o_.porta_api);
    relay_ = std::make_unique<RelayFalso>(o_.porta_relay);
    preparar();
}

Substitutos::~Substitutos()
{
    // The Mini registers procedures on the backend: it goes first.
    relay_.reset();
    api_.reset();
    mini_.reset();
    backend_.reset();
}

void Substitutos::preparar()
{
    auto& b = *backend_;
    for (const auto& [nome, chave] : TABELAS) b.tabela(nome, chave);
    b.inserir("config_sistema", {{"id", 1},
                                 {"versao_atual", nullptr},
                                 {"url_download", ""},
                                 {"descricao_atualizacao", ""},
                                 {"notas_versao", ""},
                                 {"obrigatorio", false},
                                 {"analisador_versao", nullptr},
                                 {"analisador_url_download", ""},
                                 {"analisador_url_fallback", ""}});
    k1_ = b.procedimentos_k1();
    plano_ = b.procedimentos_plano();
    b.funcao_notificar_autorizacao();
    {
        std::lock_guard trava(k1_->mutex);
        k1_->responsaveis[PLANO_ID] =
            J::array({{{"nome", "Responsavel Local"},
                       {"email", "responsavel@exemplo.invalid"},
                       {"senha_hash", sha256_hex(o_.senha_responsavel)}}});
    }
    {
        std::lock_guard trava(plano_->mutex);
        plano_->nome_instituicao = o_.instituicao;
        if (!o_.senha_staff.empty())
            for (const char* perfil : PERFIS_STAFF)
                plano_->senhas[std::string("inst:") + o_.instituicao + ":" + perfil] = sha256_hex(o_.senha_staff);
    }
    mini_->campus(CAMPUS_ID, o_.campus_nome);
    // Any machine that asks belongs to the one campus: the fingerprint of a
    // computer is not known before it asks.
    b.rpc("get_campus_info", [this](const J& c) {
        const std::string fp = c.contains("p_fingerprint") && c["p_fingerprint"].is_string()
                                   ? c["p_fingerprint"].get<std::string>()
                                   : std::string();
        if (fp.empty()) return J::array();
        mini_->maquina(fp, CAMPUS_ID);
        return J::array({J{{"campus_id", CAMPUS_ID}}});
    });
    // The sync API gives every machine a session in the institution.
    api_->sessao(RespostaApi::json({{"token", token_com({{"exp", 4000000000.0}})},
                                    {"grupo", o_.instituicao},
                                    {"campus_id", CAMPUS_ID}}));
}

std::string Substitutos::chave_publica_atualizacao() const
{
    ChaveEd25519 chave(chave_privada_);
    std::string pub(32, '\0');
    std::size_t n = pub.size();
    if (EVP_PKEY_get_raw_public_key(chave.k, reinterpret_cast<unsigned char*>(pub.data()), &n) != 1 || n != 32)
        throw std::runtime_error("chave publica");
    return base64(pub);
}

void Substitutos::oferecer_versao(const std::string& versao)
{
    const std::string imagem = "#!/bin/sh\necho 'Veltramond " + versao + " (imagem de teste dos substitutos)'\n";
    std::string assinatura(64, '\0');
    {
        ChaveEd25519 chave(chave_privada_);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::size_t n = assinatura.size();
        const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, chave.k) == 1 &&
                        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(assinatura.data()), &n,
                                       reinterpret_cast<const unsigned char*>(imagem.data()), imagem.size()) == 1;
        EVP_MD_CTX_free(ctx);
        if (!ok || n != 64) throw std::runtime_error("assinatura");
    }
    const std::string caminho = "/releases/download/v" + versao + "/Veltramond-v" + versao + "-x86_64.AppImage";
    backend_->rota("GET", caminho, [imagem](const PedidoGravado&) {
        return RespostaFalsa::texto(imagem, 200, "application/octet-stream");
    });
    backend_->rota("GET", caminho + ".sig", [assinatura](const PedidoGravado&) {
        return RespostaFalsa::texto(assinatura, 200, "application/octet-stream");
    });
    backend_->alterar_linhas("config_sistema", [&](J& linhas) {
        for (auto& l : linhas)
            if (l.value("id", 0) == 1) {
                l["versao_atual"] = versao;
                l["url_download"] = backend_->url() + caminho;
                l["descricao_atualizacao"] = "Versao de teste oferecida pelos substitutos";
            }
    });
}

std::string Substitutos::linhas_ini() const
{
    std::ostringstream s;
    s << "supabase_url = " << backend_->url() << "\n"
      << "supabase_key = " << CHAVE_PUBLICA << "\n"
      << "mini_url = " << mini_->url() << "\n"
      // The old download proxy: the backend answers it 404, so downloads go
      // straight to storage and nothing reaches the hosted service host.
      << "vps_base = " << backend_->url() << "\n"
      << "senha_padrao_responsavel = " << o_.senha_responsavel << "\n"
      << "site_releases = " << backend_->url() << "\n"
      << "chave_publica_atualizacao = " << chave_publica_atualizacao() << "\n";
    if (!o_.senha_staff.empty()) s << "senha_padrao_staff = " << o_.senha_staff << "\n";
    return s.str();
}

std::string Substitutos::vinculo_json() const
{
    const J v{{"plano_id", PLANO_ID},
              {"instituicao", o_.instituicao},
              {"campus_id", CAMPUS_ID},
              {"campus_nome", o_.campus_nome},
              {"n_campus", 1}};
    return v.dump(2, ' ', false) + "\n";
}

void Substitutos::escrever_configuracao() const
{
    gravar_arquivo(o_.pasta / "veltramond.ini", linhas_ini());
    gravar_arquivo(o_.pasta / "vinculo.json", vinculo_json());
}

std::string Substitutos::resumo() const
{
    std::ostringstream s;
    s << "substitutos no ar (Ctrl-C para parar; \"ajuda\" lista os comandos)\n"
      << "  backend    " << backend_->url() << "\n"
      << "  Mini       " << mini_->url() << "\n"
      << "  sync API   " << api_->base() << "\n"
      << "  e-mail     " << relay_->endpoint() << "\n"
      << "  pasta      " << o_.pasta.string() << "\n\n"
      << "--- veltramond.ini (na pasta do programa; copia em " << (o_.pasta / "veltramond.ini").string() << ")\n"
      << linhas_ini() << "\n"
      << "--- vinculo.json (na pasta de dados; copia em " << (o_.pasta / "vinculo.json").string() << ")\n"
      << vinculo_json() << "\n"
      << "--- ambiente (opcional)\n"
      << "VELTRAMOND_EMAIL_ENDPOINT=" << relay_->endpoint() << "\n"
      << "VELTRAMOND_SYNC_API_URL=" << api_->base() << "  (com sync_api = 1 no veltramond.ini)\n\n";
    return s.str();
}

std::string Substitutos::falhar(const std::string& alvo, const std::string& tipo, int status)
{
    const bool todos = alvo == "tudo";
    if (!todos && alvo != "backend" && alvo != "mini" && alvo != "relay") return "alvo desconhecido: " + alvo + "\n";
    Falha f = Falha::erro_http;
    if (tipo == "fora") status = 503;
    else if (tipo == "recusar") status = 403;
    else if (tipo == "travado") f = Falha::sem_resposta;
    else if (tipo == "lixo") f = Falha::lixo;
    else if (tipo != "erro" && tipo != "normal") return "falha desconhecida: " + tipo + "\n";
    if (tipo == "erro" && (status < 100 || status > 599)) return "status invalido\n";
    if (todos || alvo == "backend") {
        backend_->restaurar();
        if (tipo != "normal") backend_->falhar("", f, status);
    }
    if (todos || alvo == "mini") {
        mini_->restaurar();
        if (tipo != "normal") mini_->falhar("", f, status);
    }
    if (todos || alvo == "relay") {
        if (tipo == "normal") relay_->responder(200, R"({"ok": true})");
        else if (f == Falha::erro_http) relay_->responder(status, R"({"erro": "falha injetada"})");
        else if (f == Falha::lixo) relay_->responder(200, "<html>isto nao e json");
        else if (!todos) return "o relay nao sabe segurar pedidos\n";
    }
    return "ok: " + alvo + " " + tipo + (f == Falha::erro_http && tipo != "normal" ? " " + std::to_string(status) : "") +
           "\n";
}

std::string Substitutos::comando(const std::string& linha)
{
    const auto p = palavras(linha);
    if (p.empty()) return {};
    const std::string& c = p[0];
    if (c == "ajuda" || c == "help" || c == "?") return AJUDA;
    if (c == "sair") return SAIR;
    if (c == "ini") return linhas_ini();
    if (c == "vinculo") return vinculo_json();
    if (c == "salvar") {
        salvar();
        return "estado salvo em " + o_.pasta.string() + "\n";
    }
    if (c == "versao" && p.size() == 2) {
        if (p[1].find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-") != std::string::npos)
            return "versao invalida (so letras, algarismos, '.' e '-')\n";
        oferecer_versao(p[1]);
        return "ok: versao " + p[1] + " oferecida, imagem assinada em " + backend_->url() + "/releases/download/v" +
               p[1] + "/\n";
    }
    if (c == "tabela" && p.size() == 2) return backend_->linhas(p[1]).dump(2, ' ', false) + "\n";
    if (c == "pedidos") {
        std::size_t n = 20;
        if (p.size() == 2) {
            try {
                n = std::stoul(p[1]);
            } catch (...) {
                return "numero invalido\n";
            }
        }
        const auto todos = backend_->pedidos();
        std::ostringstream s;
        s << todos.size() << " pedidos ao backend\n";
        for (std::size_t i = todos.size() > n ? todos.size() - n : 0; i < todos.size(); ++i)
            s << "  " << todos[i].metodo << " " << todos[i].caminho
              << (todos[i].consulta.empty() ? "" : "?" + todos[i].consulta) << "\n";
        return s.str();
    }
    if (p.size() >= 2) {
        int status = 500;
        if (p[1] == "erro") {
            if (p.size() != 3) return "uso: <alvo> erro <status>\n";
            try {
                status = std::stoi(p[2]);
            } catch (...) {
                return "status invalido\n";
            }
        }
        return falhar(c, p[1], status);
    }
    return "comando desconhecido (\"ajuda\" lista os comandos)\n";
}

void Substitutos::salvar() const
{
    J tabelas = J::object();
    for (const auto& [nome, chave] : TABELAS) tabelas[nome] = backend_->linhas(nome);
    gravar_arquivo(o_.pasta / "estado" / "tabelas.json", tabelas.dump(2, ' ', false) + "\n");
    for (const char* bucket : BUCKETS)
        for (const auto& nome : backend_->objetos(bucket)) {
            const fs::path rel = caminho_objeto(nome);
            const auto dados = backend_->objeto(bucket, nome);
            if (rel.empty() || !dados) continue;
            gravar_arquivo(o_.pasta / "estado" / "objetos" / bucket / rel, *dados);
        }
}

void Substitutos::carregar()
{
    const fs::path estado = o_.pasta / "estado";
    const J tabelas = J::parse(ler_arquivo(estado / "tabelas.json"), nullptr, false);
    if (tabelas.is_object())
        for (const auto& [nome, linhas] : tabelas.items()) {
            if (!linhas.is_array() || linhas.empty()) continue;
            backend_->alterar_linhas(nome, [&](J& atuais) { atuais = linhas; });
        }
    std::error_code ec;
    for (const char* bucket : BUCKETS) {
        const fs::path raiz = estado / "objetos" / bucket;
        if (!fs::is_directory(raiz, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(raiz, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec))
                backend_->por_objeto(bucket, fs::relative(it->path(), raiz, ec).generic_string(),
                                     ler_arquivo(it->path()));
    }
}

}  // namespace substitutos
