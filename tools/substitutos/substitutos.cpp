/*
 * Drives four fake servers, a backend, the Mini, a sync API and a mail relay, so that the program
 * can talk to them as if they were the real services. The constructor starts the servers and fills
 * them with tables, procedures, passwords and one campus; carregar then lays the state of an
 * earlier run over that, and salvar writes it back to the folder. While the servers run, a typed
 * line goes through comando, which splits it into words and hands it to the method that changes a
 * server, then returns the text to print. Request handlers share the password holders k1_ and
 * plano_ and the pending recovery code, so each of these is used under its own mutex.
 */
#include "substitutos.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/kdf.h>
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
    {"historico_experimentos", {"machine_id", "iniciado_em"}},
};

// Buckets the program stores objects in.
const char* const BUCKETS[] = {"experimentos-lab", "dados-sessao"};

// These names end the keys "inst:<institution>:<profile>" under which preparar stores the staff
// password.
const char* const PERFIS_STAFF[] = {"professor", "pesquisador", "tecnico"};

// comando returns this text unchanged. The defaults it quotes, 3000 ms and 20 requests, are
// separate literals in comando, so a change there has to be repeated here.
const char* const AJUDA =
    "comandos:\n"
    "  <alvo> fora             responde 503 a tudo (alvo: backend, mini, relay, tudo)\n"
    "  <alvo> travado          segura cada pedido sem responder (o programa espera o seu prazo)\n"
    "  <alvo> lento [ms]       responde normalmente, mas so depois de ms milissegundos (padrao 3000)\n"
    "  <alvo> recusar          responde 403 a tudo\n"
    "  <alvo> erro <status>    responde esse status HTTP a tudo\n"
    "  <alvo> lixo             responde 200 com um corpo que nao e JSON (backend, mini)\n"
    "  <alvo> normal           volta a responder normalmente\n"
    "  versao <x.y.z>          oferece essa versao (linha de versao + imagem Linux assinada)\n"
    "  resultado <estudo> [participante]\n"
    "                          o Mini recebe um resultado desse estudo (slug ou id), selado\n"
    "                          para a chave publica do estudo, como o servidor do Mini faz\n"
    "  codigo                  o ultimo codigo de recuperacao de senha \"enviado por e-mail\"\n"
    "  pedidos [n]             os ultimos n pedidos ao backend (padrao 20)\n"
    "  tabela <nome>           as linhas de uma tabela do backend\n"
    "  ini | vinculo           as linhas do veltramond.ini | o vinculo.json\n"
    "  salvar                  grava o estado na pasta agora\n"
    "  sair                    para tudo (como Ctrl-C)\n";

// Profiles whose "campus:<id>:<profile>" password a campus reset overwrites. The list is separate
// from PERFIS_STAFF, so a new profile has to be added to both.
const char* const PERFIS_CAMPUS[] = {"professor", "pesquisador", "tecnico"};

// A short session file of the kind the Mini's server keeps for a participant.
std::string csv_de_sessao(const std::string& participante, const std::string& data, const std::string& hora)
{
    // Start and end carry the same time, because the session is made up on the spot and has no
    // duration of its own.
    std::string r = "Titulo,Resultado de teste dos substitutos\n";
    r += "Participante," + participante + "\n";
    r += "Maquina,Mini\nData," + data + "\nHora_inicio," + hora + "\nHora_fim," + hora + "\n";
    r += "Tipo_de_registro,acumulada\nRegistro_por_minuto,Nao\n\n";
    r += ",Fase,Esquema,Parametro_esquema,Quantidade_Figuras\nConfiguracao,1,CRF,\u2014,2\n\n";
    r += "Respostas por segundo durante exibicao das figuras (frequencia acumulada)\n";
    r += "Tempo_em_segundos,Fase,Cliques_fig1,Cliques_fig2,Pontos\n";
    // The counters are running totals: a grows on odd seconds, b on multiples of three. Second 3
    // gives "3,1,2,1,2" and the last row is "10,1,5,3,5"; the points column repeats a.
    for (int t = 1, a = 0, b = 0; t <= 10; ++t) {
        a += t % 2;
        b += t % 3 == 0;
        r += std::to_string(t) + ",1," + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a) + "\n";
    }
    return r;
}

// Reads a field as text whatever its JSON type: a string comes back bare, the number 7 as "7". A
// missing field, a null and a non-object all give an empty string, which callers take as "not
// given".
std::string texto_de(const J& c, const char* k)
{
    // The contains test has to come before c[k]: c is const, and operator[] on a const JSON object
    // requires the key to exist.
    if (!c.is_object() || !c.contains(k) || c[k].is_null()) return {};
    return c[k].is_string() ? c[k].get<std::string>() : c[k].dump();
}

// A file that can't be opened and an empty file both give an empty string. The constructor and
// carregar rely on this to treat a first start as "nothing saved yet".
std::string ler_arquivo(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes to a temporary file beside the target and renames it over the target, so a write that
// fails halfway leaves the previous content in place. Returns false when the open, the write or
// the rename fails.
bool gravar_arquivo(const fs::path& p, const std::string& conteudo)
{
    std::error_code ec;
    // The error is not looked at here: if the folder is missing, opening the temporary file below
    // fails and reports it.
    fs::create_directories(p.parent_path(), ec);
    const fs::path tmp = fs::path(p).concat(".tmp");
    {
        // The inner block closes the stream before the rename, so the file that takes the final
        // name is complete.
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
        // "a/b.csv" passes as it is, while "../x", "/x" and "a//b" are refused, the last two
        // because they contain an empty segment. A name with no segments also ends as an empty
        // path, so callers need only the one test.
        if (seg.empty() || seg == "." || seg == "..") return {};
        r /= seg;
    }
    return r;
}

// Splits on any run of whitespace, so "mini erro 404" gives three words and a blank line gives
// none. There is no quoting: a study or participant name with a space can't be typed as one
// argument.
std::vector<std::string> palavras(const std::string& linha)
{
    std::istringstream in(linha);
    std::vector<std::string> r;
    for (std::string p; in >> p;) r.push_back(p);
    return r;
}

}  // namespace

// Gives 64 lowercase hex digits, the form in which the password holders keep their hashes.
std::string sha256_hex(const std::string& texto)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha256(), nullptr) != 1) throw std::runtime_error("sha256");
    static const char* hex = "0123456789abcdef";
    std::string r;
    for (unsigned int i = 0; i < n; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        r.push_back(hex[d[i] >> 4]);
        r.push_back(hex[d[i] & 15]);
    }
    return r;
}

std::string base64(const std::string& bytes)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. 32 bytes need 4 * 11 + 1 = 45, and the resize below cuts this to the
    // 44 characters of text.
    std::string r(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    r.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return r;
}

// Gives nullopt when the length is not a multiple of four or a character is not base64. Empty text
// is valid and decodes to an empty string, so a caller that needs a key must check its size too.
std::optional<std::string> de_base64(const std::string& texto)
{
    if (texto.size() % 4 != 0) return std::nullopt;
    // Room for the undiminished output: 44 characters decode to 33 bytes, and the one "=" at the
    // end then brings the length down to 32.
    std::string r(texto.size() / 4 * 3 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) return std::nullopt;
    std::size_t tam = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (std::size_t i = texto.size(); i > 0 && texto[i - 1] == '='; --i) --tam;
    r.resize(tam);
    return r;
}

// Encrypts dados so that only the holder of the private half of pub can read it. A throwaway
// X25519 key pair is combined with pub, HKDF-SHA256 turns the shared secret into a 32-byte key,
// and AES-256-GCM encrypts under it. The throwaway public key travels in the result, because the
// receiver needs it to reach the same secret.
std::string selar_para(const std::string& dados, const std::string& pub)
{
    if (pub.size() != 32) throw std::invalid_argument("chave publica X25519 deve ter 32 bytes");
    auto u = [](const std::string& t) { return reinterpret_cast<const unsigned char*>(t.data()); };
    // The handles start as null and the OpenSSL free functions accept null, so the one block of
    // frees below serves every way out, however far the steps got.
    EVP_PKEY* eph = nullptr;
    EVP_PKEY* dest = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u(pub), 32);
    EVP_PKEY_CTX* g = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY_CTX* d = nullptr;
    EVP_PKEY_CTX* h = nullptr;
    EVP_CIPHER_CTX* c = nullptr;
    std::string epk(32, '\0'), comum(32, '\0'), chave(32, '\0'), nonce(12, '\0'), saida(dados.size(), '\0'),
        tag(16, '\0');
    auto ub = [](std::string& t) { return reinterpret_cast<unsigned char*>(t.data()); };
    std::size_t n_epk = 32, n_comum = 32, n_chave = 32;
    int n1 = 0, n2 = 0;
    const std::string info = std::string("veltramond-mini-csv-v2");
    // Each && chain stops at its first failure and the later blocks test ok, so no step works on a
    // handle or buffer that an earlier one failed to fill. The exception is thrown only after the
    // frees.
    bool ok = dest && g && EVP_PKEY_keygen_init(g) == 1 && EVP_PKEY_keygen(g, &eph) == 1 &&
              EVP_PKEY_get_raw_public_key(eph, ub(epk), &n_epk) == 1 && n_epk == 32;
    if (ok) {
        d = EVP_PKEY_CTX_new(eph, nullptr);
        ok = d && EVP_PKEY_derive_init(d) == 1 && EVP_PKEY_derive_set_peer(d, dest) == 1 &&
             EVP_PKEY_derive(d, ub(comum), &n_comum) == 1 && n_comum == 32;
    }
    if (ok) {
        // Binds the key to this format and to both public keys. The receiver has to join the same
        // 22 + 32 + 32 bytes in the same order, or it derives another key and the tag check fails.
        const std::string rotulo = info + epk + pub;
        h = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
        ok = h && EVP_PKEY_derive_init(h) == 1 && EVP_PKEY_CTX_set_hkdf_md(h, EVP_sha256()) == 1 &&
             EVP_PKEY_CTX_set1_hkdf_key(h, u(comum), 32) == 1 &&
             EVP_PKEY_CTX_add1_hkdf_info(h, u(rotulo), static_cast<int>(rotulo.size())) == 1 &&
             EVP_PKEY_derive(h, ub(chave), &n_chave) == 1 && n_chave == 32;
    }
    if (ok) {
        // The key and the nonce are new on each call, so sealing the same text twice gives
        // different bytes. GCM adds no padding, which is why saida has exactly the size of dados,
        // and the tag can be read only after the final step.
        c = EVP_CIPHER_CTX_new();
        ok = c && RAND_bytes(ub(nonce), 12) == 1 &&
             EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, u(chave), u(nonce)) == 1 &&
             EVP_EncryptUpdate(c, ub(saida), &n1, u(dados), static_cast<int>(dados.size())) == 1 &&
             EVP_EncryptFinal_ex(c, ub(saida) + n1, &n2) == 1 &&
             EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, ub(tag)) == 1;
    }
    EVP_CIPHER_CTX_free(c);
    EVP_PKEY_CTX_free(h);
    EVP_PKEY_CTX_free(d);
    EVP_PKEY_CTX_free(g);
    EVP_PKEY_free(eph);
    EVP_PKEY_free(dest);
    if (!ok) throw std::runtime_error("selagem");
    // Layout: 5 bytes of header, 32 of throwaway public key, 12 of nonce, the ciphertext, then 16
    // of tag. The ciphertext therefore starts at offset 49, and 500 bytes of input become 565.
    return std::string("VTRM\x02", 5) + epk + nonce + saida + tag;
}

namespace {

// Owns an OpenSSL signing key built from its raw private bytes and frees it when the scope ends,
// also when an exception leaves the scope.
struct ChaveEd25519 {
    EVP_PKEY* k = nullptr;
    explicit ChaveEd25519(const std::string& privada)
        : k(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(privada.data()), privada.size()))
    {
        // The destructor doesn't run when a constructor throws, but with k null there is nothing
        // to free.
        if (k == nullptr) throw std::runtime_error("chave de assinatura invalida");
    }
    ~ChaveEd25519() { EVP_PKEY_free(k); }
    // A copy would hold the same pointer and free the key a second time.
    ChaveEd25519(const ChaveEd25519&) = delete;
    ChaveEd25519& operator=(const ChaveEd25519&) = delete;
};

}  // namespace

// Starts the servers and gives them their initial content. Loading saved state is a separate step,
// carregar, which the caller runs afterwards.
Substitutos::Substitutos(Opcoes o) : o_(std::move(o))
{
    // One signing key per folder, so the ini lines stay right across restarts.
    const fs::path arq_chave = o_.pasta / "estado" / "chave_atualizacao.bin";
    chave_privada_ = ler_arquivo(arq_chave);
    // A missing file reads as empty, so the first start and a file of the wrong length both lead
    // to a new key.
    if (chave_privada_.size() != 32) {
        chave_privada_.assign(32, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(chave_privada_.data()), 32) != 1)
            throw std::runtime_error("RAND_bytes");
        if (!o_.pasta.empty()) gravar_arquivo(arq_chave, chave_privada_);
    }
    // The backend comes first because the Mini is built on a reference to it, and preparar comes
    // last because it uses the backend, the Mini and the sync API.
    backend_ = std::make_unique<BackendFalso>(o_.porta_backend);
    mini_ = std::make_unique<MiniFalso>(*backend_, o_.porta_mini);
    api_ = std::make_unique<ApiFalsa>(o_.porta_api);
    relay_ = std::make_unique<RelayFalso>(o_.porta_relay);
    preparar();
}

// The explicit resets fix the order of teardown, whatever order the members are declared in.
Substitutos::~Substitutos()
{
    // The Mini registers procedures on the backend: it goes first.
    relay_.reset();
    api_.reset();
    mini_.reset();
    backend_.reset();
}

// Seeds the servers. It has to run before carregar, which replaces the rows seeded here with the
// saved ones.
void Substitutos::preparar()
{
    auto& b = *backend_;
    for (const auto& [nome, chave] : TABELAS) b.tabela(nome, chave);
    // The single row of settings, with no version on offer. oferecer_versao only edits the row
    // whose id is 1, so without this row a new version would never be announced.
    b.inserir("config_sistema", {{"id", 1},
                                 {"versao_atual", nullptr},
                                 {"url_download", ""},
                                 {"descricao_atualizacao", ""},
                                 {"notas_versao", ""},
                                 {"obrigatorio", false},
                                 {"analisador_versao", nullptr},
                                 {"analisador_url_download", ""},
                                 {"analisador_url_fallback", ""}});
    // Both holders are kept as members because the recovery procedures change their passwords
    // later.
    k1_ = b.procedimentos_k1();
    plano_ = b.procedimentos_plano();
    b.funcao_notificar_autorizacao();
    {
        // The backend already exists at this point and its procedures use these holders, so even
        // the first filling takes the lock.
        std::lock_guard trava(k1_->mutex);
        k1_->responsaveis[PLANO_ID] = J::array({{{"nome", "Responsavel Local"},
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
        // A missing or non-text fingerprint is treated like an empty one and gets an empty list,
        // with no machine registered. Any other is registered under the campus before the answer
        // goes out.
        const std::string fp = c.contains("p_fingerprint") && c["p_fingerprint"].is_string()
                                   ? c["p_fingerprint"].get<std::string>()
                                   : std::string();
        if (fp.empty()) return J::array();
        mini_->maquina(fp, CAMPUS_ID);
        return J::array({J{{"campus_id", CAMPUS_ID}}});
    });
    preparar_historico();
    preparar_recuperacao();
    // The sync API gives every machine a session in the institution.
    api_->sessao(RespostaApi::json(
        {{"token", token_com({{"exp", 4000000000.0}})}, {"grupo", o_.instituicao}, {"campus_id", CAMPUS_ID}}));
}

// The session history: records arrive sealed with their routing columns
// in clear; one record per machine and start time, a second send of the
// same record replacing the first.
void Substitutos::preparar_historico()
{
    auto& b = *backend_;
    b.rpc("registrar_historico_v2", [this](const J& c) -> J {
        // Parameters that are absent become empty strings, except the machine number, which
        // becomes 1.
        J linha{{"instituicao", texto_de(c, "p_instituicao")},
                {"machine_id", texto_de(c, "p_machine_id")},
                {"ambiente", texto_de(c, "p_ambiente")},
                {"iniciado_em", texto_de(c, "p_iniciado_em")},
                {"numero_maquina", c.value("p_numero_maquina", J(1))},
                {"sujeito_idx", texto_de(c, "p_sujeito_idx")},
                {"payload", texto_de(c, "p_payload")}};
        // Machine and start time identify the record and the payload is its content. If one of
        // them is missing the answer is false and nothing is stored; a stored record answers null.
        if (linha["machine_id"] == "" || linha["iniciado_em"] == "" || linha["payload"] == "") return J(false);
        backend_->alterar_linhas("historico_experimentos", [&](J& linhas) {
            for (auto& l : linhas)
                if (l.value("machine_id", "") == linha["machine_id"] &&
                    l.value("iniciado_em", "") == linha["iniciado_em"]) {
                    // The whole row is replaced, so the columns of the second send win too. The
                    // return skips the append below, which is reached only when no row has this
                    // machine and start time.
                    l = linha;
                    return;
                }
            linhas.push_back(linha);
        });
        return J();
    });
    // One institution here: an empty filter is no filter; newest first.
    b.rpc("listar_historico", [this](const J& c) -> J {
        const std::string inst = texto_de(c, "p_instituicao"), amb = texto_de(c, "p_ambiente"),
                          desde = texto_de(c, "p_desde"), idx = texto_de(c, "p_sujeito_idx");
        // A limit that is missing or not an integer counts as 300. Zero or a negative limit gives
        // an empty list.
        const long long limite =
            c.contains("p_limite") && c["p_limite"].is_number_integer() ? c["p_limite"].get<long long>() : 300;
        std::vector<J> r;
        for (const auto& l : backend_->linhas("historico_experimentos")) {
            if (!inst.empty() && l.value("instituicao", "") != inst) continue;
            if (!amb.empty() && l.value("ambiente", "") != amb) continue;
            if (!idx.empty() && l.value("sujeito_idx", "") != idx) continue;
            // This compares text, not time, so it is right only while the start times share one
            // format that sorts by its characters. A record that starts exactly at p_desde is
            // kept.
            if (!desde.empty() && l.value("iniciado_em", "") < desde) continue;
            r.push_back(l);
        }
        // The sort is stable, so records with equal start times, such as those of two machines,
        // keep the order of the table.
        std::stable_sort(r.begin(), r.end(), [](const J& a, const J& b) {
            return a.value("iniciado_em", "") > b.value("iniciado_em", "");
        });
        J lista = J::array();
        // The limit is applied after the sort, so the records left out are the oldest.
        for (const auto& l : r)
            if (static_cast<long long>(lista.size()) < limite) lista.push_back(l);
        return lista;
    });
}

// Password recovery by e-mailed code: the code goes to the tool's terminal
// (see avisar) instead of a mailbox. A code serves once, for the target it
// was sent for. The campus reset names no profile: it sets the campus
// password of every staff profile.
void Substitutos::preparar_recuperacao()
{
    auto& b = *backend_;
    b.funcao("otp-recuperar-senha", [this](const PedidoGravado& p) {
        const J c = p.json();
        const std::string alvo = texto_de(c, "alvo");
        if (texto_de(c, "plano_id") != PLANO_ID || (alvo != "responsavel" && alvo != "campus"))
            return RespostaFalsa::json({{"ok", false}, {"erro", "plano_ou_alvo"}});
        unsigned char bytes[4];
        if (RAND_bytes(bytes, 4) != 1) return RespostaFalsa::json({{"ok", false}, {"erro", "falha_envio"}});
        // Joins the four bytes into a 32-bit number and keeps its last six decimal digits. The
        // bytes 0, 15, 66 and 71 make 1000007, which leaves 7.
        const unsigned long v = (static_cast<unsigned long>(bytes[0]) << 24 |
                                 static_cast<unsigned long>(bytes[1]) << 16 |
                                 static_cast<unsigned long>(bytes[2]) << 8 | bytes[3]) %
                                1000000UL;
        char codigo[8];
        // The padding keeps the code six digits long, so 7 is sent as "000007"; with the closing
        // NUL it fits the eight bytes.
        std::snprintf(codigo, sizeof codigo, "%06lu", v);
        {
            std::lock_guard trava(mutex_codigo_);
            // A new request overwrites the pending code, so only the latest one works, and only
            // for its own target.
            codigo_ = codigo;
            alvo_codigo_ = alvo;
        }
        // Called after the lock is released, so the callback doesn't hold up other users of the
        // code. The test is needed because main sets avisar only once the object is built.
        if (avisar) avisar(std::string("codigo de recuperacao (") + alvo + "): " + codigo + "\n");
        return RespostaFalsa::json(
            {{"ok", true}, {"enviado", true}, {"emails_mascarados", J::array({"r***@exemplo.invalid"})}});
    });
    // Checks a code and uses it up under one lock, so two requests arriving together can't both
    // succeed with it. A wrong attempt leaves the code pending.
    auto gastar = [this](const J& c, const char* alvo) {
        std::lock_guard trava(mutex_codigo_);
        // The emptiness test matters: after a code is spent codigo_ is empty, and a request
        // without p_codigo would otherwise match it.
        const bool ok = !codigo_.empty() && texto_de(c, "p_codigo") == codigo_ && alvo_codigo_ == alvo &&
                        texto_de(c, "p_plano_id") == PLANO_ID;
        if (ok) codigo_.clear();
        return ok;
    };
    // gastar is captured by copy because the local lambda is gone by the time a request calls this
    // procedure.
    b.rpc("redefinir_senha_responsavel", [this, gastar](const J& c) -> J {
        const std::string hash = texto_de(c, "p_senha_hash");
        // The hash is tested first, so a request without one doesn't use up the code.
        if (hash.empty() || !gastar(c, "responsavel")) return J{{"ok", false}};
        std::lock_guard trava(k1_->mutex);
        for (auto& r : k1_->responsaveis[PLANO_ID]) r["senha_hash"] = hash;
        return J{{"ok", true}};
    });
    b.rpc("redefinir_senha_campus_otp", [this, gastar](const J& c) -> J {
        const std::string hash = texto_de(c, "p_hash_novo");
        // 64 is the length of a SHA-256 in hex. As above, a hash of another length is refused
        // before the code is spent.
        if (hash.size() != 64 || !gastar(c, "campus")) return J{{"ok", false}};
        // A request that names no campus means the one campus that preparar registered.
        const std::string campus = texto_de(c, "p_campus_id").empty() ? std::string(CAMPUS_ID)
                                                                      : texto_de(c, "p_campus_id");
        std::lock_guard trava(plano_->mutex);
        for (const char* perfil : PERFIS_CAMPUS) plano_->senhas["campus:" + campus + ":" + perfil] = hash;
        return J{{"ok", true}};
    });
}

// Adds a made-up session to a study, encrypted with the study's public key. The answer is a line
// for the terminal in every case, including an unknown study or one without a key.
std::string Substitutos::selar_resultado(const std::string& estudo, const std::string& participante)
{
    std::string id;
    // The study may be given by id or by slug. The loop doesn't stop at a match, so if several
    // studies fit, the last one is taken.
    for (const auto& i : mini_->ids()) {
        const auto p = mini_->pesquisa(i);
        if (i == estudo || p.slug == estudo) id = i;
    }
    if (id.empty()) return "estudo desconhecido: " + estudo + "\n";
    // The key is stored as base64. A study whose key is still empty decodes to an empty string,
    // which the size test below catches.
    const auto pub = de_base64(mini_->pesquisa(id).pub_zk);
    if (!pub || pub->size() != 32) return "o estudo ainda nao tem chave publica (crie-o pela tela do Mini)\n";
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char data[16], hora[16], carimbo[32];
    std::strftime(data, sizeof data, "%d/%m/%Y", &local);
    std::strftime(hora, sizeof hora, "%H:%M:%S", &local);
    std::strftime(carimbo, sizeof carimbo, "%Y-%m-%d_%H-%M-%S", &local);
    std::string nome = participante + "_" + carimbo + ".csv.vtrm";
    const std::string selado = selar_para(csv_de_sessao(participante, data, hora), *pub);
    // The callback picks the free name and stores the result under it in one go. It changes nome
    // by reference, so the answer at the end shows the name really used, for example with "_2"
    // before ".csv.vtrm".
    mini_->alterar(id, [&](PesquisaFalsa& s) {
        // Two results of one participant within a second keep both.
        for (int n = 2;
             std::any_of(s.resultados.begin(), s.resultados.end(), [&](const auto& r) { return r.first == nome; }); ++n)
            nome = participante + "_" + carimbo + "_" + std::to_string(n) + ".csv.vtrm";
        s.resultados.emplace_back(nome, selado);
    });
    // Keeps the session count in the backend's row in step with the result just added to the Mini.
    // A row without a count starts from 0; without a matching row nothing is counted.
    backend_->alterar_linhas("mini_pesquisas", [&](J& linhas) {
        for (auto& l : linhas)
            if (l.value("id", "") == id) l["sessoes"] = l.value("sessoes", 0) + 1;
    });
    return "ok: resultado " + nome + " (" + std::to_string(selado.size()) + " bytes, selado)\n";
}

// Derived from the private key on each call, so the ini line can't drift from the key that
// oferecer_versao signs with.
std::string Substitutos::chave_publica_atualizacao() const
{
    ChaveEd25519 chave(chave_privada_);
    std::string pub(32, '\0');
    std::size_t n = pub.size();
    if (EVP_PKEY_get_raw_public_key(chave.k, reinterpret_cast<unsigned char*>(pub.data()), &n) != 1 || n != 32)
        throw std::runtime_error("chave publica");
    return base64(pub);
}

// Publishes a signed download and then announces it in the settings row that preparar seeded.
void Substitutos::oferecer_versao(const std::string& versao)
{
    const std::string imagem = "#!/bin/sh\necho 'Veltramond " + versao + " (imagem de teste dos substitutos)'\n";
    std::string assinatura(64, '\0');
    {
        ChaveEd25519 chave(chave_privada_);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::size_t n = assinatura.size();
        // The digest is null because Ed25519 does its own hashing and OpenSSL refuses one here.
        // For the same reason the whole image goes through a single EVP_DigestSign call.
        const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, chave.k) == 1 &&
                        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(assinatura.data()), &n,
                                       reinterpret_cast<const unsigned char*>(imagem.data()), imagem.size()) == 1;
        EVP_MD_CTX_free(ctx);
        if (!ok || n != 64) throw std::runtime_error("assinatura");
    }
    const std::string caminho = "/releases/download/v" + versao + "/Veltramond-v" + versao + "-x86_64.AppImage";
    // Both routes exist before the row below announces the version, so a program that reads the
    // row can fetch the files at once. The handlers hold copies, because the local strings are
    // gone when a request comes.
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
      << "mini_url = " << mini_->url()
      << "\n"
      // The old download proxy: the backend answers it 404, so downloads go
      // straight to storage and nothing reaches the hosted service host.
      << "vps_base = " << backend_->url() << "\n"
      << "senha_padrao_responsavel = " << o_.senha_responsavel << "\n"
      << "site_releases = " << backend_->url() << "\n"
      << "chave_publica_atualizacao = " << chave_publica_atualizacao() << "\n";
    // Left out when there is no staff password, just as preparar then stores no staff hashes.
    if (!o_.senha_staff.empty()) s << "senha_padrao_staff = " << o_.senha_staff << "\n";
    return s.str();
}

// The count of campuses is fixed at 1, matching the single campus registered in preparar.
std::string Substitutos::vinculo_json() const
{
    const J v{{"plano_id", PLANO_ID},
              {"instituicao", o_.instituicao},
              {"campus_id", CAMPUS_ID},
              {"campus_nome", o_.campus_nome},
              {"n_campus", 1}};
    return v.dump(2, ' ', false) + "\n";
}

// Both files are rewritten on each call, so edits made to these copies by hand are lost at the
// next start.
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

// Sets how the chosen server, or with "tudo" each of them, answers from now on. status holds
// milliseconds for "lento" and an HTTP status otherwise; "fora" and "recusar" replace whatever was
// passed.
std::string Substitutos::falhar(const std::string& alvo, const std::string& tipo, int status)
{
    const bool todos = alvo == "tudo";
    if (!todos && alvo != "backend" && alvo != "mini" && alvo != "relay") return "alvo desconhecido: " + alvo + "\n";
    if (tipo == "lento") {
        if (status < 1 || status > 600000) return "atraso invalido (1 a 600000 ms)\n";
        // Only the relay named alone is refused. "tudo lento" delays the backend and the Mini and
        // leaves the relay as it was.
        if (alvo == "relay") return "o relay nao sabe atrasar pedidos\n";
        if (todos || alvo == "backend") backend_->atrasar(std::chrono::milliseconds(status));
        if (todos || alvo == "mini") mini_->atrasar(std::chrono::milliseconds(status));
        return "ok: " + alvo + " lento " + std::to_string(status) + " ms\n";
    }
    // The default serves "fora", "recusar" and "erro", which differ only in the status. It also
    // stays in place for "normal", so the branches below have to test for that word themselves.
    Falha f = Falha::erro_http;
    if (tipo == "fora")
        status = 503;
    else if (tipo == "recusar")
        status = 403;
    else if (tipo == "travado")
        f = Falha::sem_resposta;
    else if (tipo == "lixo")
        f = Falha::lixo;
    else if (tipo != "erro" && tipo != "normal")
        return "falha desconhecida: " + tipo + "\n";
    if (tipo == "erro" && (status < 100 || status > 599)) return "status invalido\n";
    if (todos || alvo == "backend") {
        // The old behaviour is lifted first, so a new failure replaces the previous one instead of
        // adding to it, and "normal" needs nothing more.
        backend_->restaurar();
        if (tipo != "normal") backend_->falhar("", f, status);
    }
    if (todos || alvo == "mini") {
        mini_->restaurar();
        if (tipo != "normal") mini_->falhar("", f, status);
    }
    if (todos || alvo == "relay") {
        // "normal" has to be tested before f, which still says erro_http in that case. For
        // "travado", the relay named alone gets an error text, while with "tudo" it is passed over
        // in silence.
        if (tipo == "normal")
            relay_->responder(200, R"({"ok": true})");
        else if (f == Falha::erro_http)
            relay_->responder(status, R"({"erro": "falha injetada"})");
        else if (f == Falha::lixo)
            relay_->responder(200, "<html>isto nao e json");
        else if (!todos)
            return "o relay nao sabe segurar pedidos\n";
    }
    // The status is shown only where one is sent: "backend fora" answers "ok: backend fora 503",
    // "mini lixo" answers "ok: mini lixo".
    return "ok: " + alvo + " " + tipo +
           (f == Falha::erro_http && tipo != "normal" ? " " + std::to_string(status) : "") + "\n";
}

// Runs one typed line and returns the text to print, which is empty for a blank line. SAIR is a
// marker, not a message: the reading thread in main compares the answer with it and ends the
// program.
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
        // The version becomes part of a URL path and of a quoted shell text, so quotes, slashes
        // and other special characters are turned away here.
        if (p[1].find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-") !=
            std::string::npos)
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
        // With 35 requests and n = 20 the list starts at index 15; with n = 50 it starts at 0. The
        // comparison is needed because the sizes are unsigned and 35 - 50 would wrap to a huge
        // number.
        for (std::size_t i = todos.size() > n ? todos.size() - n : 0; i < todos.size(); ++i)
            s << "  " << todos[i].metodo << " " << todos[i].caminho
              << (todos[i].consulta.empty() ? "" : "?" + todos[i].consulta) << "\n";
        return s.str();
    }
    if (c == "resultado" && (p.size() == 2 || p.size() == 3))
        return selar_resultado(p[1], p.size() == 3 ? p[2] : "Participante");
    // Shows the pending code without spending it.
    if (c == "codigo") {
        std::lock_guard trava(mutex_codigo_);
        return codigo_.empty() ? "nenhum codigo pendente\n"
                               : "codigo de recuperacao (" + alvo_codigo_ + "): " + codigo_ + "\n";
    }
    // Whatever is left is read as "<alvo> <falha>". A command above with the wrong number of words
    // lands here too, so "versao 1 2" answers that "versao" is an unknown target.
    if (p.size() >= 2) {
        int status = p[1] == "lento" ? 3000 : 500;
        // "erro" requires its number, while "lento" may go without and then keeps the 3000 set
        // above.
        if (p[1] == "erro" || (p[1] == "lento" && p.size() == 3)) {
            if (p.size() != 3) return "uso: <alvo> erro <status>\n";
            try {
                status = std::stoi(p[2]);
            } catch (...) {
                return p[1] == "lento" ? "atraso invalido (1 a 600000 ms)\n" : "status invalido\n";
            }
        }
        return falhar(c, p[1], status);
    }
    return "comando desconhecido (\"ajuda\" lista os comandos)\n";
}

// Writes the tables, the stored objects and the Mini's studies below "estado". Passwords changed
// by a recovery and the pending code are not among them: a restart sets the passwords from the
// options again.
void Substitutos::salvar() const
{
    J tabelas = J::object();
    for (const auto& [nome, chave] : TABELAS) tabelas[nome] = backend_->linhas(nome);
    gravar_arquivo(o_.pasta / "estado" / "tabelas.json", tabelas.dump(2, ' ', false) + "\n");
    for (const char* bucket : BUCKETS)
        for (const auto& nome : backend_->objetos(bucket)) {
            const fs::path rel = caminho_objeto(nome);
            const auto dados = backend_->objeto(bucket, nome);
            // Skips a name that has no usable path, and an object that is gone by the time it is
            // read.
            if (rel.empty() || !dados) continue;
            gravar_arquivo(o_.pasta / "estado" / "objetos" / bucket / rel, *dados);
        }
    J estudos = J::array();
    for (const auto& id : mini_->ids()) {
        const PesquisaFalsa e = mini_->pesquisa(id);
        J resultados = J::array();
        // Sealed results are raw bytes, which a JSON string can't hold because it must be valid
        // UTF-8, hence the base64.
        for (const auto& [nome, dados] : e.resultados) resultados.push_back({{"nome", nome}, {"dados", base64(dados)}});
        // carregar reads these same names back, so a field added or renamed here has to change
        // there as well.
        estudos.push_back({{"id", e.id},
                           {"slug", e.slug},
                           {"campus_id", e.campus_id},
                           {"chave_painel", e.chave_painel},
                           {"senha", e.senha},
                           {"inicializada", e.inicializada},
                           {"pub_zk", e.pub_zk},
                           {"priv_zk_enc", e.priv_zk_enc},
                           {"pesquisadores", e.pesquisadores},
                           {"sequencias", e.sequencias},
                           {"experimentos", e.experimentos},
                           {"participantes", e.participantes},
                           {"resultados", resultados}});
    }
    gravar_arquivo(o_.pasta / "estado" / "mini.json", estudos.dump(2, ' ', false) + "\n");
}

// Reads back what salvar wrote, and must run after the constructor has seeded the servers. On a
// new folder the files read as empty text, the parse gives a discarded value instead of throwing,
// and the type tests skip each part.
void Substitutos::carregar()
{
    const fs::path estado = o_.pasta / "estado";
    const J tabelas = J::parse(ler_arquivo(estado / "tabelas.json"), nullptr, false);
    if (tabelas.is_object())
        for (const auto& [nome, linhas] : tabelas.items()) {
            // A table saved without rows is skipped, so it leaves the seeded rows in place.
            if (!linhas.is_array() || linhas.empty()) continue;
            // The rows are replaced, not appended, so the seeded settings row doesn't appear
            // twice.
            backend_->alterar_linhas(nome, [&](J& atuais) { atuais = linhas; });
        }
    std::error_code ec;
    for (const char* bucket : BUCKETS) {
        const fs::path raiz = estado / "objetos" / bucket;
        if (!fs::is_directory(raiz, ec)) continue;
        // The path relative to the bucket's folder, written with "/", is the object's name again:
        // the file a/b.csv returns as "a/b.csv". The error-code forms of the calls end the walk on
        // an error instead of throwing.
        for (auto it = fs::recursive_directory_iterator(raiz, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec))
                backend_->por_objeto(bucket, fs::relative(it->path(), raiz, ec).generic_string(),
                                     ler_arquivo(it->path()));
    }
    const J estudos = J::parse(ler_arquivo(estado / "mini.json"), nullptr, false);
    if (estudos.is_array())
        for (const auto& e : estudos) {
            // The id is how a study is looked up, so an entry without one is dropped and the rest
            // are still loaded.
            if (!e.is_object() || texto_de(e, "id").empty()) continue;
            PesquisaFalsa s;
            s.id = texto_de(e, "id");
            s.slug = texto_de(e, "slug");
            s.campus_id = texto_de(e, "campus_id");
            s.chave_painel = texto_de(e, "chave_painel");
            s.senha = texto_de(e, "senha");
            s.inicializada = e.value("inicializada", false);
            s.pub_zk = texto_de(e, "pub_zk");
            s.priv_zk_enc = texto_de(e, "priv_zk_enc");
            // Pairs each name with the member it fills, so the four lists share one check. A list
            // that is missing or not an array leaves the member at its default.
            const std::pair<const char*, J*> listas[] = {{"pesquisadores", &s.pesquisadores},
                                                         {"sequencias", &s.sequencias},
                                                         {"experimentos", &s.experimentos},
                                                         {"participantes", &s.participantes}};
            for (const auto& [k, destino] : listas)
                if (e.contains(k) && e[k].is_array()) *destino = e[k];
            // A result whose data isn't valid base64 is left out, and the others keep their order.
            if (e.contains("resultados") && e["resultados"].is_array())
                for (const auto& r : e["resultados"])
                    if (const auto dados = de_base64(texto_de(r, "dados")))
                        s.resultados.emplace_back(texto_de(r, "nome"), *dados);
            // Handed over only when complete, so the Mini never holds a half-filled study.
            mini_->repor(s);
        }
}

}  // namespace substitutos
