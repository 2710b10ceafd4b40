#include "dados/gerenciador_senhas.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/log_arquivo.h"
#include "base/io_atomico.h"
#include "instituicao/responsavel_cache.h"
#include "rede/supabase_config.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "base/json_entrada.h"

namespace veltramond::dados::gerenciador {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

const char* const PERFIS_STAFF[] = {"professor", "pesquisador", "tecnico"};

std::mutex g_teste_mutex;
std::function<QDate()> g_hoje;
std::optional<std::string> g_senha_padrao_teste;

QDate hoje()
{
    std::lock_guard trava(g_teste_mutex);
    return g_hoje ? g_hoje() : QDate::currentDate();
}

std::optional<json> ler_json(const fs::path& caminho)
{
    try {
        std::ifstream in(caminho, std::ios::binary);
        if (!in) return std::nullopt;
        std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return base::json_entrada::ler_ou_lancar<json>(texto);
    } catch (...) {
        return std::nullopt;
    }
}

std::string texto_de(const json& obj, const std::string& chave)
{
    if (!obj.is_object()) return {};
    const auto it = obj.find(chave);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> campo_vinculo(const char* chave)
{
    const auto v = ler_json(base::PASTA_LOCAL() / "vinculo.json");
    if (!v || !v->is_object()) return std::nullopt;
    const auto it = v->find(chave);
    if (it == v->end() || it->is_null()) return std::nullopt;
    // A number in the record (an old writer) still names the campus.
    if (it->is_number()) return it->dump();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool tem(const std::optional<std::string>& s) { return s && !s->empty(); }

bool eh_hash(const std::string& s)
{
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool eh_pbkdf2(const std::string& s) { return s.rfind("pbkdf2:sha256:", 0) == 0; }

// A machine linked to no institution and no campus: its passwords never
// leave it, so they are stored salted and slow. Elsewhere the stored form is
// the backend's (the hash it compares and expects as the current password).
bool maquina_sozinha() { return !tem(_instituicao_do_vinculo()) && !tem(_campus_id_do_vinculo()); }

// The text of a profile's entry in the legacy file, when it is text.
std::optional<std::string> entrada_legada(const json& arquivo, const std::string& perfil)
{
    if (!arquivo.is_object()) return std::nullopt;
    const auto it = arquivo.find(perfil);
    if (it == arquivo.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The entry in the backend's form: older versions kept the password itself;
// a salted entry has no such form.
std::optional<std::string> hash_legado(const json& arquivo, const std::string& perfil)
{
    const auto valor = entrada_legada(arquivo, perfil);
    if (!valor || eh_pbkdf2(*valor)) return std::nullopt;
    return eh_hash(*valor) ? *valor : _hash(*valor);
}

bool iguais(const std::string& a, const std::string& b) { return cripto::iguais_tempo_constante(a, b); }

bool confere_entrada(const std::string& valor, const std::string& senha, const std::string& tentativa)
{
    if (eh_pbkdf2(valor)) return instituicao::responsavel_cache::pbkdf2_verify(senha, valor);
    return iguais(tentativa, eh_hash(valor) ? valor : _hash(valor));
}

// The factory default of `perfil` as set (in clear or salted); empty when unset.
std::string padrao_de(const std::string& perfil)
{
    const auto padrao = _SENHAS_PADRAO();
    const auto it = padrao.find(perfil);
    return it != padrao.end() ? it->second : std::string();
}

// Whether some typed password matches the stored form `valor` (as
// confere_entrada compares it): a salted hash only when whole; a
// 64-hex-digit hash, or an older entry in clear, always.
bool abre_algo(const std::string& valor)
{
    return !eh_pbkdf2(valor) || instituicao::responsavel_cache::pbkdf2_bem_formado(valor);
}

// senhas.json is read, changed and written back whole; one lock keeps two
// threads of this process from losing each other's change.
std::mutex g_legado_mutex;

void gravar_legado(const json& arquivo)
{
    base::io_atomico::OpcoesJson op;
    op.privado = true;
    base::io_atomico::escrever_json_atomico(caminho_senhas(), arquivo, op);
}

// Replaces every entry that still holds a password in clear: by its salted
// hash on a machine that works alone, else by the backend's hash; true when
// something changed. Entries that are not text stay as they are.
bool converter_entradas_antigas(json& arquivo, bool salgar)
{
    bool mudou = false;
    for (auto& [chave, valor] : arquivo.items()) {
        if (!valor.is_string()) continue;
        const std::string v = valor.get<std::string>();
        if (eh_pbkdf2(v) || eh_hash(v)) continue;
        valor = salgar ? instituicao::responsavel_cache::pbkdf2_hash(v) : _hash(v);
        mudou = true;
    }
    return mudou;
}

// The legacy file; entries written in clear by older versions are rewritten
// the first time the file is read, so the clear passwords do not stay on
// disk until the next change. A failed rewrite leaves the file as it was;
// the entries returned are those read either way.
std::optional<json> ler_legado()
{
    std::lock_guard trava(g_legado_mutex);
    auto arq = ler_json(caminho_senhas());
    if (!arq || !arq->is_object()) return arq;
    json convertido = *arq;
    if (converter_entradas_antigas(convertido, maquina_sozinha())) {
        try {
            gravar_legado(convertido);
        } catch (...) {
        }
    }
    return arq;
}

// Why a write was refused, in the words of ErroGravacaoSenha::motivo.
std::string motivo_da_falha(const std::error_code& e)
{
    switch (e.value()) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "disco_cheio";
    case EROFS:
    case EACCES:
    case EPERM: return "somente_leitura";
    default: return "outro";
    }
}

// "" when the entry is stored, else why not (ErroGravacaoSenha::motivo). A
// file that cannot be read is set aside first, as every store of ours does:
// what it held is kept for a person, and the change is stored in a new file
// (an unreadable file opens no profile in any case). One that cannot be set
// aside is left as it is, and nothing is stored.
std::string gravar_no_legado(const std::string& perfil, const std::string& valor)
{
    std::lock_guard trava(g_legado_mutex);
    std::optional<json> arq = json::object();
    std::error_code ec;
    if (fs::symlink_status(caminho_senhas(), ec).type() != fs::file_type::not_found) arq = ler_json(caminho_senhas());
    if (!arq || !arq->is_object()) {
        if (!base::de_lado::por_de_lado(caminho_senhas())) {
            base::_log_arquivo("ERRO",
                               "[SENHAS] senhas.json danificado e impossivel de por de lado: senha nao gravada");
            return "danificado";
        }
        base::_log_arquivo("AVISO", "[SENHAS] senhas.json danificado posto de lado; um novo foi iniciado");
        arq = json::object();
    }
    (*arq)[perfil] = valor;
    converter_entradas_antigas(*arq, maquina_sozinha());
    try {
        gravar_legado(*arq);
    } catch (const fs::filesystem_error& e) {
        return motivo_da_falha(e.code());  // the old file stays as it was
    } catch (...) {
        return "outro";
    }
    return {};
}

// After a login on a machine that works alone matched an unsalted entry:
// the entry becomes salted, unless it changed meanwhile.
void salgar_entrada(const std::string& perfil, const std::string& visto, const std::string& senha)
{
    std::lock_guard trava(g_legado_mutex);
    auto arq = ler_json(caminho_senhas());
    if (!arq || entrada_legada(*arq, perfil) != visto) return;
    (*arq)[perfil] = instituicao::responsavel_cache::pbkdf2_hash(senha);
    try {
        gravar_legado(*arq);
    } catch (...) {
    }
}

// What decides a typed password when the backend gave no answer, in the
// order the check takes: a field of the valid cache, the profile's entry in
// senhas.json, the factory default on a machine that works alone.
struct FonteLocal {
    enum Tipo { cache, legado, padrao, sem_senha, indisponivel } tipo = indisponivel;
    std::string valor;  // the hash, the entry or the default it holds
};

FonteLocal fonte_local(const std::string& perfil, const std::optional<std::string>& inst,
                       const std::optional<std::string>& campus_id, bool converter_antigas)
{
    if (const auto rec = _ler_cache_senha(inst.value_or(std::string()), campus_id)) {
        std::string h = texto_de(*rec, "hash_" + perfil);
        if (!h.empty()) return {FonteLocal::cache, std::move(h)};
    }
    std::optional<json> arq;
    if (converter_antigas) {
        arq = ler_legado();
    } else {
        std::lock_guard trava(g_legado_mutex);
        arq = ler_json(caminho_senhas());
    }
    if (arq) {
        if (auto valor = entrada_legada(*arq, perfil)) return {FonteLocal::legado, std::move(*valor)};
    }
    if (!tem(inst) && !tem(campus_id)) {
        // An unset default matches nothing: no password opens the profile.
        std::string padrao = padrao_de(perfil);
        if (padrao.empty()) return {FonteLocal::sem_senha, {}};
        return {FonteLocal::padrao, std::move(padrao)};
    }
    return {};
}

rede::http::Cabecalhos cabecalhos()
{
    const std::string chave = rede::supabase_config::SUPABASE_KEY();
    return {{"Content-Type", "application/json"}, {"apikey", chave}, {"Authorization", "Bearer " + chave}};
}

std::optional<bool> verificar_remoto(const char* nome, const char* campo, const std::string& valor,
                                     const std::string& perfil, const std::string& hash_tentativa)
{
    try {
        json corpo;
        corpo[campo] = valor;
        corpo["p_perfil"] = perfil;
        corpo["p_hash_tentativa"] = hash_tentativa;
        const auto r = _rpc(nome, corpo);
        if (!r) return std::nullopt;
        // Only the backend's true opens the profile (and goes into the cache);
        // any other answer is its no.
        return base::json_entrada::sim(*r, nome);
    } catch (...) {
        return std::nullopt;
    }
}

bool alterar_remoto(const char* nome, const char* campo, const std::string& valor, const std::string& perfil,
                    const std::string& hash_atual, const std::string& hash_novo)
{
    try {
        json corpo;
        corpo[campo] = valor;
        corpo["p_perfil"] = perfil;
        corpo["p_hash_atual"] = hash_atual;
        corpo["p_hash_novo"] = hash_novo;
        const auto r = _rpc(nome, corpo);
        return r && base::json_entrada::sim(*r, nome);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::map<std::string, std::string> _SENHAS_PADRAO()
{
    std::optional<std::string> teste;
    {
        std::lock_guard trava(g_teste_mutex);
        teste = g_senha_padrao_teste;
    }
    std::string senha = teste.value_or(std::string());
    if (!teste) {
        try {
            senha = base::valor_ini("senha_padrao_staff");
        } catch (...) {
            senha.clear();
        }
    }
    std::map<std::string, std::string> m;
    for (const char* p : PERFIS_STAFF) m[p] = senha;
    return m;
}

fs::path caminho_cache_senha() { return base::PASTA_DADOS() / "dados" / ARQUIVO_CACHE_SENHA; }
fs::path caminho_senhas() { return base::PASTA_DADOS() / "dados" / ARQUIVO_SENHAS; }

std::string _hash(std::string_view senha) { return cripto::sha256_hex(senha); }

std::optional<std::string> _instituicao_do_vinculo() { return campo_vinculo("instituicao"); }
std::optional<std::string> _campus_id_do_vinculo() { return campo_vinculo("campus_id"); }

std::optional<nlohmann::json> _rpc(const std::string& nome, const json& payload, int timeout)
{
    const std::string url = rede::supabase_config::SUPABASE_URL();
    if (url.empty()) throw std::runtime_error("backend nao configurado");
    const auto r = rede::http::post(url + "/rest/v1/rpc/" + nome, cabecalhos(), payload.dump(-1, ' ', true), timeout);
    if (!r.respondeu()) throw std::runtime_error("sem resposta: " + r.erro);
    if (!r.ok()) throw std::runtime_error("HTTP " + std::to_string(r.status));
    if (r.corpo.empty()) return std::nullopt;
    // parse() rejects bytes that are not UTF-8 as well as text that is not JSON.
    nlohmann::json valor = base::json_entrada::ler_ou_lancar<nlohmann::json>(r.corpo);
    if (valor.is_null()) return std::nullopt;
    return valor;
}

std::optional<bool> _verificar_supabase_senha_campus(const std::string& campus_id, const std::string& perfil,
                                                     const std::string& hash_tentativa)
{
    return verificar_remoto("verificar_senha_campus", "p_campus_id", campus_id, perfil, hash_tentativa);
}

std::optional<bool> _verificar_supabase_senha_inst(const std::string& inst, const std::string& perfil,
                                                   const std::string& hash_tentativa)
{
    return verificar_remoto("verificar_senha_inst", "p_instituicao", inst, perfil, hash_tentativa);
}

std::optional<json> _ler_cache_senha(const std::string& inst, const std::optional<std::string>& campus_id)
{
    const auto rec = ler_json(caminho_cache_senha());
    if (!rec || !rec->is_object()) return std::nullopt;
    const QDate data = QDate::fromString(QString::fromStdString(texto_de(*rec, "cache_data")), Qt::ISODate);
    if (!data.isValid()) return std::nullopt;
    // This machine never writes a date after today: a record dated ahead
    // (a clock set back since, or a hand-edited file) would never expire.
    const QDate dia = hoje();
    if (data > dia || data.daysTo(dia) > _DIAS_CACHE_SENHA) return std::nullopt;
    if (tem(campus_id)) {
        if (texto_de(*rec, "campus_id") != *campus_id) return std::nullopt;
        return rec;
    }
    const auto it = rec->find("instituicao");
    if (it == rec->end() || !it->is_string() || it->get<std::string>() != inst) return std::nullopt;
    return rec;
}

void _salvar_cache_senha(const std::string& inst, const std::string& hash_prof, const std::string& hash_pesq,
                         const std::string& hash_tec, const std::optional<std::string>& campus_id)
{
    json rec;
    rec["instituicao"] = inst;
    rec["hash_professor"] = hash_prof;
    rec["hash_pesquisador"] = hash_pesq;
    rec["hash_tecnico"] = hash_tec;
    rec["cache_data"] = hoje().toString(Qt::ISODate).toStdString();
    if (tem(campus_id)) rec["campus_id"] = *campus_id;
    try {
        base::io_atomico::OpcoesJson op;
        op.privado = true;
        base::io_atomico::escrever_json_atomico(caminho_cache_senha(), rec, op);
    } catch (...) {
        // The previous file stays; the check's answer does not depend on it.
    }
}

void _atualizar_campo_cache_senha(const std::string& inst, const std::string& perfil, const std::string& hash_valor,
                                  const std::optional<std::string>& campus_id)
{
    const json atual = _ler_cache_senha(inst, campus_id).value_or(json::object());
    std::map<std::string, std::string> campos;
    for (const char* p : PERFIS_STAFF) {
        campos[p] = p == perfil ? hash_valor : texto_de(atual, std::string("hash_") + p);
    }
    _salvar_cache_senha(inst, campos["professor"], campos["pesquisador"], campos["tecnico"], campus_id);
}

std::string _hash_salvo(const std::string& perfil, const std::optional<std::string>& inst,
                        const std::optional<std::string>& campus_id)
{
    if (const auto rec = _ler_cache_senha(inst.value_or(std::string()), campus_id)) {
        const std::string h = texto_de(*rec, "hash_" + perfil);
        if (!h.empty()) return h;
    }
    if (const auto arq = ler_legado()) {
        if (const auto h = hash_legado(*arq, perfil)) return *h;
    }
    // A salted default has no form the backend compares.
    const std::string padrao = padrao_de(perfil);
    return padrao.empty() || eh_pbkdf2(padrao) ? std::string() : _hash(padrao);
}

ConferenciaSenha conferir_senha(const std::string& perfil, const std::string& senha_digitada)
{
    const auto inst = _instituicao_do_vinculo();
    const auto campus_id = _campus_id_do_vinculo();
    const std::string tentativa = _hash(senha_digitada);
    auto de = [](bool igual) { return igual ? ConferenciaSenha::certa : ConferenciaSenha::errada; };

    if (tem(campus_id)) {
        if (const auto r = _verificar_supabase_senha_campus(*campus_id, perfil, tentativa)) {
            if (*r) _atualizar_campo_cache_senha(inst.value_or(std::string()), perfil, tentativa, campus_id);
            return de(*r);
        }
    }
    if (tem(inst)) {
        if (const auto r = _verificar_supabase_senha_inst(*inst, perfil, tentativa)) {
            if (*r) _atualizar_campo_cache_senha(*inst, perfil, tentativa);
            return de(*r);
        }
    }
    const FonteLocal f = fonte_local(perfil, inst, campus_id, true);
    switch (f.tipo) {
    case FonteLocal::cache: return de(iguais(tentativa, f.valor));
    case FonteLocal::legado: {
        // The entry decides even when it can match nothing: the person is
        // told that, and what opens the profile once it is removed.
        if (!abre_algo(f.valor)) {
            const std::string padrao = padrao_de(perfil);
            return !tem(inst) && !tem(campus_id) && !padrao.empty() && abre_algo(padrao)
                       ? ConferenciaSenha::entrada_danificada
                       : ConferenciaSenha::entrada_danificada_sem_padrao;
        }
        const bool ok = confere_entrada(f.valor, senha_digitada, tentativa);
        if (ok && !eh_pbkdf2(f.valor) && !tem(inst) && !tem(campus_id)) salgar_entrada(perfil, f.valor, senha_digitada);
        return de(ok);
    }
    case FonteLocal::padrao: {
        if (confere_com_padrao(senha_digitada, f.valor)) return ConferenciaSenha::certa;
        // The file that held this profile's password cannot be read: the
        // password typed may well be that one.
        if (senhas_ilegiveis())
            return abre_algo(f.valor) ? ConferenciaSenha::errada_arquivo_ilegivel
                                      : ConferenciaSenha::sem_senha_arquivo_ilegivel;
        return ConferenciaSenha::errada;
    }
    case FonteLocal::sem_senha:
        return senhas_ilegiveis() ? ConferenciaSenha::sem_senha_arquivo_ilegivel : ConferenciaSenha::sem_senha;
    case FonteLocal::indisponivel: break;
    }
    // A machine of an institution whose backend did not answer, with nothing
    // kept here to compare against: the password was not checked at all.
    return ConferenciaSenha::indisponivel;
}

bool verificar_senha(const std::string& perfil, const std::string& senha_digitada)
{
    return conferir_senha(perfil, senha_digitada) == ConferenciaSenha::certa;
}

std::string obter_senha(const std::string& perfil)
{
    return _hash_salvo(perfil, _instituicao_do_vinculo(), _campus_id_do_vinculo());
}

// ---- change ------------------------------------------------------------

bool salvar_senha(const std::string& perfil, const std::string& nova_senha)
{
    const auto inst = _instituicao_do_vinculo();
    const auto campus_id = _campus_id_do_vinculo();
    const std::string hash_atual = _hash_salvo(perfil, inst, campus_id);
    const std::string hash_novo = _hash(nova_senha);

    // A machine that works alone keeps its passwords only here, salted.
    if (!tem(inst) && !tem(campus_id)) {
        const std::string motivo = gravar_no_legado(perfil, instituicao::responsavel_cache::pbkdf2_hash(nova_senha));
        if (!motivo.empty()) throw ErroGravacaoSenha(motivo, senha_vigente(perfil));
        return false;
    }
    // Elsewhere the file answers offline checks: it takes the new password
    // only once the backend has accepted it, so a refused (or unsent) one
    // never opens this machine.
    bool ok = false;
    if (tem(campus_id)) {
        ok = _sincronizar_supabase_senha_campus(*campus_id, perfil, hash_atual, hash_novo);
        if (ok) _atualizar_campo_cache_senha(inst.value_or(std::string()), perfil, hash_novo, campus_id);
    } else {
        ok = _sincronizar_supabase_senha(*inst, perfil, hash_atual, hash_novo);
        if (ok) _atualizar_campo_cache_senha(*inst, perfil, hash_novo);
    }
    if (ok) gravar_no_legado(perfil, hash_novo);
    return ok;
}

SenhaVigente senha_vigente(const std::string& perfil)
{
    // The source the login's own check decides by, and whether any password
    // can match what it holds.
    const FonteLocal f = fonte_local(perfil, _instituicao_do_vinculo(), _campus_id_do_vinculo(), false);
    switch (f.tipo) {
    case FonteLocal::cache: return eh_hash(f.valor) ? SenhaVigente::guardada : SenhaVigente::nenhuma;
    case FonteLocal::legado: return abre_algo(f.valor) ? SenhaVigente::guardada : SenhaVigente::entrada_danificada;
    case FonteLocal::padrao: return abre_algo(f.valor) ? SenhaVigente::padrao : SenhaVigente::nenhuma;
    case FonteLocal::sem_senha:
    case FonteLocal::indisponivel: break;
    }
    return SenhaVigente::nenhuma;
}

const char* chave_senha_vigente(SenhaVigente v)
{
    switch (v) {
    case SenhaVigente::guardada: return "senha.vale_guardada";
    case SenhaVigente::padrao: return "senha.vale_padrao";
    case SenhaVigente::entrada_danificada: return "senha.vale_entrada_danificada";
    case SenhaVigente::nenhuma: break;
    }
    return "senha.vale_nenhuma";
}

bool senhas_ilegiveis()
{
    std::lock_guard trava(g_legado_mutex);
    std::error_code ec;
    if (fs::symlink_status(caminho_senhas(), ec).type() == fs::file_type::not_found) return false;
    const auto arq = ler_json(caminho_senhas());
    return !arq || !arq->is_object();
}

std::string arquivo_ini() { return base::texto_caminho(base::PASTA_BASE() / base::_ARQ_CONFIG_TI); }

std::vector<base::i18n::Campo> campos_senhas()
{
    return {{"ini", arquivo_ini()}, {"arquivo", base::texto_caminho(caminho_senhas())}};
}

bool confere_com_padrao(const std::string& senha, const std::string& padrao)
{
    if (padrao.empty()) return false;
    if (eh_pbkdf2(padrao)) return instituicao::responsavel_cache::pbkdf2_verify(senha, padrao);
    return iguais(_hash(senha), _hash(padrao));
}

bool senha_padrao_staff_em_claro()
{
    const std::string padrao = padrao_de("professor");
    return !padrao.empty() && !eh_pbkdf2(padrao);
}

std::string forma_salgada(const std::string& senha) { return instituicao::responsavel_cache::pbkdf2_hash(senha); }

std::string escopo_senha() { return tem(_campus_id_do_vinculo()) ? "campus" : "instituicao"; }

bool senha_colide_com_responsavel(const std::string& nova_senha)
{
    try {
        return instituicao::responsavel_cache::verificar_senha_responsavel(nova_senha);
    } catch (...) {
        return false;
    }
}

bool _sincronizar_supabase_senha_campus(const std::string& campus_id, const std::string& perfil,
                                        const std::string& hash_atual, const std::string& hash_novo)
{
    return alterar_remoto("alterar_senha_campus", "p_campus_id", campus_id, perfil, hash_atual, hash_novo);
}

bool _sincronizar_supabase_senha(const std::string& inst, const std::string& perfil, const std::string& hash_atual,
                                 const std::string& hash_novo)
{
    return alterar_remoto("alterar_senha_inst", "p_instituicao", inst, perfil, hash_atual, hash_novo);
}

std::pair<bool, std::string> alterar_instituicao(const std::string& inst_atual, const std::string& inst_nova,
                                                 const std::string& fingerprint)
{
    try {
        const std::string url = rede::supabase_config::SUPABASE_URL();
        if (url.empty()) return {false, "backend nao configurado"};
        json corpo;
        corpo["p_fingerprint"] = fingerprint;
        corpo["p_inst_atual"] = inst_atual;
        corpo["p_inst_nova"] = inst_nova;
        const auto r =
            rede::http::post(url + "/rest/v1/rpc/alterar_nome_instituicao", cabecalhos(), corpo.dump(-1, ' ', true), 8);
        if (!r.respondeu()) return {false, r.erro.empty() ? std::string("sem resposta") : r.erro};
        if (!r.ok()) return {false, "HTTP " + std::to_string(r.status)};
        return {true, ""};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

void _definir_hoje_senhas_para_testes(std::function<QDate()> f)
{
    std::lock_guard trava(g_teste_mutex);
    g_hoje = std::move(f);
}

void _definir_senha_padrao_staff_para_testes(std::optional<std::string> senha)
{
    std::lock_guard trava(g_teste_mutex);
    g_senha_padrao_teste = std::move(senha);
}

}  // namespace veltramond::dados::gerenciador
