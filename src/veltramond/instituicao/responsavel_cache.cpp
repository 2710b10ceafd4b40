#include "instituicao/responsavel_cache.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/log_arquivo.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "cripto/cripto.h"
#include "cripto/cripto_interno.h"
#include "instituicao/backend.h"
#include "rede/http.h"
#include "base/json_entrada.h"

namespace fs = std::filesystem;

namespace veltramond::instituicao::responsavel_cache {
namespace {

std::mutex g_mutex;
std::function<QDate()> g_hoje;

QDate hoje()
{
    std::lock_guard trava(g_mutex);
    return g_hoje ? g_hoje() : QDate::currentDate();
}

std::string pbkdf2_hex(std::string_view senha, std::string_view salt, long iters)
{
    std::string saida(32, '\0');
    if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iters), EVP_sha256(), 32,
                          reinterpret_cast<unsigned char*>(saida.data())) != 1)
        return {};
    return veltramond::cripto::hex(saida);
}

// The count of a stored hash as a whole decimal number, leading zeros and
// all; nothing below 1 or above _PBKDF2_ITERS_MAX.
std::optional<long> contagem_pbkdf2(std::string_view texto)
{
    if (texto.empty()) return std::nullopt;
    for (const char c : texto)
        if (c < '0' || c > '9') return std::nullopt;
    const auto inicio = texto.find_first_not_of('0');
    if (inicio == std::string_view::npos) return std::nullopt;
    texto.remove_prefix(inicio);
    // More digits than the bound has cannot be under it (and cannot overflow).
    if (texto.size() > std::to_string(_PBKDF2_ITERS_MAX).size()) return std::nullopt;
    long n = 0;
    for (const char c : texto) n = n * 10 + (c - '0');
    if (n > _PBKDF2_ITERS_MAX) return std::nullopt;
    return n;
}

bool so_ascii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool igual_padrao(std::string_view senha)
{
    const std::string padrao = rede::supabase_config::SENHA_PADRAO_RESPONSAVEL();
    // An unset factory default matches nothing, not even an empty password.
    if (padrao.empty()) return false;
    return veltramond::cripto::iguais_tempo_constante(senha, padrao);
}

// A record's hash is text, or absent or null for a plan without a password
// of its own. Any other kind (a number, true, a list) says neither: it is no
// answer, never the absence that would open the factory default.
bool hash_de_tipo_valido(const nlohmann::ordered_json& registro)
{
    if (!registro.is_object()) return false;
    const auto it = registro.find("senha_hash");
    return it == registro.end() || it->is_null() || it->is_string();
}

std::string texto(const nlohmann::ordered_json& obj, const char* chave)
{
    if (!obj.is_object() || !obj.contains(chave) || !obj[chave].is_string()) return {};
    return obj[chave].get<std::string>();
}

}  // namespace

fs::path caminho_cache() { return base::PASTA_LOCAL() / "responsavel_cache.json"; }

std::string pbkdf2_hash(std::string_view senha)
{
    const std::string salt = veltramond::cripto::hex(veltramond::cripto::aleatorio(16));
    return "pbkdf2:sha256:" + std::to_string(_PBKDF2_ITERS) + ":" + salt + ":" + pbkdf2_hex(senha, salt, _PBKDF2_ITERS);
}

namespace {

// The five fields of a salted hash, or nothing when it has not the form.
std::optional<std::vector<std::string_view>> campos_pbkdf2(std::string_view stored)
{
    if (stored.rfind("pbkdf2:sha256:", 0) != 0) return std::nullopt;
    return veltramond::cripto::campos_separados(stored, 5);
}

}  // namespace

bool pbkdf2_bem_formado(std::string_view stored)
{
    const auto campos = campos_pbkdf2(stored);
    if (!campos || !contagem_pbkdf2((*campos)[2])) return false;
    const std::string_view digest = (*campos)[4];
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(),
                                              [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool pbkdf2_verify(std::string_view senha, std::string_view stored)
{
    if (stored.empty()) return false;
    if (stored.rfind("pbkdf2:sha256:", 0) == 0) {
        const auto lidos = campos_pbkdf2(stored);
        if (!lidos) return false;
        const auto& campos = *lidos;
        const auto iters = contagem_pbkdf2(campos[2]);
        if (!iters || !so_ascii(campos[4])) return false;
        return veltramond::cripto::iguais_tempo_constante(pbkdf2_hex(senha, campos[3], *iters), campos[4]);
    }
    if (!so_ascii(stored)) return false;
    return veltramond::cripto::iguais_tempo_constante(veltramond::cripto::sha256_hex(senha), stored);
}

std::optional<nlohmann::ordered_json> _plano_id_do_vinculo()
{
    const auto v = verificar::ler_campo_vinculo("plano_id");
    if (!v || !base::json_entrada::verdadeiro(*v)) return std::nullopt;
    return v;
}

namespace {

// As buscar_supabase, but a server row that is not an object throws: the
// check counts it as a refusal, never as "no answer" (which would let the
// cache decide).
std::optional<nlohmann::ordered_json> buscar_ou_lancar(const nlohmann::ordered_json& plano_id)
{
    if (!base::json_entrada::verdadeiro(plano_id)) return std::nullopt;
    std::optional<nlohmann::json> v;
    try {
        const std::string url = rede::supabase_config::SUPABASE_URL();
        if (url.empty()) return std::nullopt;
        auto cab = backend::_headers();
        cab["Content-Type"] = "application/json";
        nlohmann::ordered_json corpo;
        corpo["p_plano_id"] = plano_id;
        const auto r = rede::http::post_json(url + "/rest/v1/rpc/get_responsavel", cab, corpo, 6);
        if (!r.ok()) return std::nullopt;
        v = rede::http::decodificar_json(r);
    } catch (...) {
        return std::nullopt;
    }
    if (!v) return std::nullopt;
    if (v->is_array() && !v->empty()) {
        if (!(*v)[0].is_object()) throw std::runtime_error("get_responsavel: linha que nao e objeto");
        auto linha = nlohmann::ordered_json::parse((*v)[0].dump());
        if (!hash_de_tipo_valido(linha)) {
            base::_log_arquivo("AVISO", std::string("[RESPONSAVEL] get_responsavel: senha_hash de tipo inesperado (") +
                                            linha["senha_hash"].type_name() + "), tomada como sem resposta");
            return std::nullopt;
        }
        return linha;
    }
    // Only an empty list, null or an empty object confirm that there is no
    // Responsible Professor: that confirmation opens the factory default, so
    // a false, a zero or an empty text (an answer of another shape) confirms
    // nothing.
    if ((v->is_array() || v->is_object() || v->is_null()) && v->empty()) return nlohmann::ordered_json::object();
    base::_log_arquivo("AVISO", std::string("[RESPONSAVEL] get_responsavel: resposta de forma inesperada (") +
                                    v->type_name() + "), tomada como sem resposta");
    return std::nullopt;
}

}  // namespace

std::optional<nlohmann::ordered_json> buscar_supabase(const nlohmann::ordered_json& plano_id)
{
    try {
        return buscar_ou_lancar(plano_id);
    } catch (...) {
        return std::nullopt;
    }
}

void salvar_cache(const nlohmann::ordered_json& plano_id, const std::string& nome, const std::string& email,
                  const std::optional<std::string>& senha_hash, bool ausente)
{
    try {
        nlohmann::ordered_json e;
        e["plano_id"] = plano_id;
        e["nome"] = nome;
        e["email"] = email;
        e["senha_hash"] = senha_hash ? nlohmann::ordered_json(*senha_hash) : nlohmann::ordered_json();
        e["confirmado_ausente"] = ausente;
        e["cache_data"] = hoje().toString(Qt::ISODate).toStdString();
        // The password hash in it is for this user's eyes only.
        base::io_atomico::OpcoesJson op;
        op.privado = true;
        base::io_atomico::escrever_json_atomico(caminho_cache(), e, op);
    } catch (...) {
    }
}

std::optional<nlohmann::ordered_json> ler_cache(const std::optional<nlohmann::ordered_json>& plano_id)
{
    try {
        std::ifstream f(caminho_cache(), std::ios::binary);
        if (!f) return std::nullopt;
        const std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto e = base::json_entrada::ler<nlohmann::ordered_json>(t);
        if (e.is_discarded() || !e.is_object() || !hash_de_tipo_valido(e)) return std::nullopt;
        const QDate data = QDate::fromString(QString::fromStdString(texto(e, "cache_data")), Qt::ISODate);
        if (!data.isValid()) return std::nullopt;
        if (data.daysTo(hoje()) > _DIAS_CACHE) return std::nullopt;
        if (plano_id && base::json_entrada::verdadeiro(*plano_id) &&
            (!e.contains("plano_id") || e["plano_id"] != *plano_id))
            return std::nullopt;
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

void limpar_cache()
{
    std::error_code ec;
    fs::remove(caminho_cache(), ec);
}

std::optional<nlohmann::ordered_json> sincronizar(const std::optional<nlohmann::ordered_json>& plano_id)
{
    try {
        auto plano = plano_id && base::json_entrada::verdadeiro(*plano_id) ? plano_id : _plano_id_do_vinculo();
        if (!plano) return std::nullopt;
        const auto resposta = buscar_ou_lancar(*plano);
        if (!resposta) return ler_cache(plano);
        const std::string hash = texto(*resposta, "senha_hash");
        if (!hash.empty()) {
            salvar_cache(*plano, texto(*resposta, "nome"), texto(*resposta, "email"), hash, false);
            return resposta;
        }
        salvar_cache(*plano, "", "", std::nullopt, true);
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

bool verificar_senha_responsavel(std::string_view senha)
{
    try {
        const auto plano = _plano_id_do_vinculo();
        if (!plano) return igual_padrao(senha);
        const auto resposta = buscar_ou_lancar(*plano);
        if (resposta) {
            const std::string hash = texto(*resposta, "senha_hash");
            if (!hash.empty()) {
                salvar_cache(*plano, texto(*resposta, "nome"), texto(*resposta, "email"), hash, false);
                return pbkdf2_verify(senha, hash);
            }
            salvar_cache(*plano, "", "", std::nullopt, true);
            return igual_padrao(senha);
        }
        const auto entrada = ler_cache(plano);
        if (!entrada) return false;
        const std::string hash = texto(*entrada, "senha_hash");
        if (!hash.empty()) return pbkdf2_verify(senha, hash);
        if (entrada->contains("confirmado_ausente") && (*entrada)["confirmado_ausente"] == true)
            return igual_padrao(senha);
        return false;
    } catch (...) {
        return false;
    }
}

std::optional<nlohmann::ordered_json> info_responsavel(bool apenas_cache)
{
    try {
        const auto plano = _plano_id_do_vinculo();
        if (!plano) return std::nullopt;
        if (const auto entrada = ler_cache(plano)) {
            if (entrada->contains("confirmado_ausente") && (*entrada)["confirmado_ausente"] == true)
                return std::nullopt;
            return nlohmann::ordered_json{{"nome", texto(*entrada, "nome")}, {"email", texto(*entrada, "email")}};
        }
        if (apenas_cache) return std::nullopt;
        const auto resposta = buscar_ou_lancar(*plano);
        if (!resposta || resposta->empty()) return std::nullopt;
        return nlohmann::ordered_json{{"nome", texto(*resposta, "nome")}, {"email", texto(*resposta, "email")}};
    } catch (...) {
        return std::nullopt;
    }
}

void _definir_hoje_para_testes(std::function<QDate()> f)
{
    std::lock_guard trava(g_mutex);
    g_hoje = std::move(f);
}

}  // namespace veltramond::instituicao::responsavel_cache
