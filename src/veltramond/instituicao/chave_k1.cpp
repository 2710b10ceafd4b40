// K1 state, creation, code change and recovery with the code.
#include <algorithm>

#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "instituicao/chave_k1.h"
#include "cripto/cripto.h"
#include "base/json_entrada.h"
#include "cripto/cripto_interno.h"
#include "instituicao/backend.h"

namespace veltramond::instituicao::cripto {

std::string estado_k1(const std::string& grupo)
{
    if (!veltramond::cripto::_CRIPTO_OK()) return "indisponivel";
    if (veltramond::cripto::carregar_k1()) return "ok";
    if (!grupo.empty() && instituicao::backend::_buscar_blob_supabase(grupo)) return "precisa_codigo";
    return "precisa_criar";
}

bool _criacao_permitida(bool tem_k1_local, const instituicao::backend::ConsultaBlob& consulta)
{
    if (tem_k1_local || consulta.blob) return false;
    return consulta.respondeu || rede::supabase_config::SUPABASE_URL().empty();
}

std::string estado_k1_confirmado(const std::string& grupo)
{
    if (!veltramond::cripto::_CRIPTO_OK()) return "indisponivel";
    if (veltramond::cripto::carregar_k1()) return "ok";
    if (grupo.empty()) return "precisa_criar";
    const auto consulta = instituicao::backend::_consultar_blob_supabase(grupo);
    if (consulta.blob) return "precisa_codigo";
    return _criacao_permitida(false, consulta) ? "precisa_criar" : "sem_resposta";
}

RotacaoK1::RotacaoK1(std::string grupo, std::string rc_, std::string k1, std::string blob, std::string k1_hash,
                     bool k1_nova_, std::optional<bool> ja_havia_blob_)
    : rc(std::move(rc_)), k1_nova(k1_nova_),
      ja_havia_blob(ja_havia_blob_ == true ? std::optional<bool>(true) : std::nullopt), _grupo(std::move(grupo)),
      _k1(std::move(k1)), _blob(std::move(blob)), _k1_hash(std::move(k1_hash))
{}

RotacaoK1::~RotacaoK1()
{
    // Do not leave the key in freed memory.
    std::fill(_k1.begin(), _k1.end(), '\0');
}

bool RotacaoK1::conferir(std::string_view digitado) const
{
    if (digitado.empty()) return false;
    const std::string a = veltramond::cripto::_normalizar_codigo(digitado);
    const std::string b = veltramond::cripto::_normalizar_codigo(rc);
    if (std::any_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
    return veltramond::cripto::iguais_tempo_constante(a, b);
}

bool RotacaoK1::chave_igual(std::string_view k1) const
{
    return veltramond::cripto::iguais_tempo_constante(veltramond::cripto::sha256_hex(k1), _k1_hash);
}

std::string RotacaoK1::texto() const
{
    std::string citado = "'";
    for (const char c : _grupo) {
        if (c == '\'' || c == '\\') citado.push_back('\\');
        citado.push_back(c);
    }
    citado.push_back('\'');
    return "<RotacaoK1 grupo=" + citado + " k1_nova=" + (k1_nova ? "True" : "False") + ">";
}

std::optional<RotacaoK1> preparar_k1(const std::string& grupo)
{
    if (!veltramond::cripto::_CRIPTO_OK() || grupo.empty()) return std::nullopt;
    const auto local = veltramond::cripto::carregar_k1();
    const auto consulta = instituicao::backend::_consultar_blob_supabase(grupo);
    if (!local && !_criacao_permitida(false, consulta)) return std::nullopt;
    const std::string k1 = local ? *local : veltramond::cripto::aleatorio(32);
    const std::string rc = veltramond::cripto::gerar_codigo_recuperacao();
    const std::string blob = veltramond::cripto::_montar_blob_v4(k1, veltramond::cripto::_normalizar_codigo(rc));
    const std::string hash = veltramond::cripto::sha256_hex(k1);
    const std::optional<bool> havia = consulta.blob ? std::optional<bool>(true) : std::nullopt;
    return RotacaoK1(grupo, rc, k1, blob, hash, !local.has_value(), havia);
}

std::string comitar_k1(const RotacaoK1& rot)
{
    if (!veltramond::cripto::_CRIPTO_OK()) return "erro_local";
    // Disk before backend: a backup of a key that no machine holds would be
    // bound to that key's hash and lock the institution out.
    if (!veltramond::cripto::salvar_k1(rot._k1)) return "erro_local";
    if (!instituicao::backend::_upsert_blob_supabase(rot._grupo, rot._blob, rot._k1_hash)) return "erro_rede";
    _notificar_codigo_gerado(rot.ja_havia_blob);
    // This machine now holds the key: the institution's summary should say so
    // at once, not after its next start.
    _reportar_k1_ok(rot._grupo);
    return "ok";
}

std::optional<std::string> criar_k1(const std::string& grupo)
{
    const auto rot = preparar_k1(grupo);
    if (!rot) return std::nullopt;
    if (comitar_k1(*rot) != "ok") return std::nullopt;
    return rot->rc;
}

bool aplicar_codigo(const std::string& grupo, std::string_view rc, std::filesystem::path* anterior)
{
    if (!veltramond::cripto::_CRIPTO_OK() || grupo.empty()) return false;
    const auto blob = instituicao::backend::_buscar_blob_supabase(grupo);
    if (!blob) return false;
    auto k1 = veltramond::cripto::_abrir_blob_v4(*blob, veltramond::cripto::_normalizar_codigo(rc));
    if (!k1) return false;
    const bool salvo = veltramond::cripto::salvar_k1_guardando_anterior(*k1, anterior);
    std::fill(k1->begin(), k1->end(), '\0');
    if (!salvo) return false;
    _reportar_k1_ok(grupo);
    return true;
}

void _notificar_codigo_gerado(std::optional<bool> houve_anterior)
{
    try {
        const auto plano = instituicao::verificar::ler_campo_vinculo("plano_id");
        if (!plano || !base::json_entrada::verdadeiro(*plano)) return;
        const std::string url = rede::supabase_config::SUPABASE_URL();
        if (url.empty()) return;
        nlohmann::ordered_json corpo;
        corpo["plano_id"] = *plano;
        corpo["hostname"] = veltramond::cripto::nome_do_host();
        corpo["houve_anterior"] = houve_anterior == true ? nlohmann::ordered_json(true) : nlohmann::ordered_json();
        const rede::http::Cabecalhos cab{{"Content-Type", "application/json"},
                                         {"Authorization", "Bearer " + rede::supabase_config::SUPABASE_KEY()}};
        rede::http::post(url + "/functions/v1/notificar-codigo-k1", cab, corpo.dump(), 10);
    } catch (...) {
    }
}

}  // namespace veltramond::instituicao::cripto
