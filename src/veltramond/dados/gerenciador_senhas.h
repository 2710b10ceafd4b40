#pragma once
// Staff passwords ("professor", "pesquisador", "tecnico"): one per campus, or
// per institution when the membership record names no campus. The backend
// decides whenever it answers; a local cache of hashes that it confirmed
// answers offline for 30 days; the legacy file senhas.json answers what the
// cache can't; the factory default serves only a machine that works alone.
//
// Plain blocking functions (they wait on the network): call them from worker
// threads. Nothing is kept in memory or shown; the log hears only of a
// damaged senhas.json set aside (never a password), and no password leaves
// this module except as its hash.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <vector>

#include <QDate>
#include <nlohmann/json.hpp>

#include "base/i18n.h"

namespace veltramond::dados::gerenciador {

inline constexpr int _DIAS_CACHE_SENHA = 30;
inline constexpr const char* ARQUIVO_CACHE_SENHA = "senhas_cache.json";
inline constexpr const char* ARQUIVO_SENHAS = "senhas.json";

// The factory default password of each staff profile: the installation
// setting "senha_padrao_staff" (the same for the three profiles), either the
// password in clear or its salted form ("pbkdf2:sha256:...", as made by
// forma_salgada). Empty when unset, and then no typed password matches it.
std::map<std::string, std::string> _SENHAS_PADRAO();
// Whether `senha` is the default `padrao` (in either form); never for an
// empty default.
bool confere_com_padrao(const std::string& senha, const std::string& padrao);
// The setting holds a password in clear (readable by every user of the machine).
bool senha_padrao_staff_em_claro();
// The salted, slow form of `senha` that the setting (and senhas.json) takes.
std::string forma_salgada(const std::string& senha);

// <data>/dados/senhas_cache.json and <data>/dados/senhas.json.
std::filesystem::path caminho_cache_senha();
std::filesystem::path caminho_senhas();

// SHA-256 of the UTF-8 bytes, 64 lower-case hex characters: the form in
// which staff passwords go to the backend, and in which a machine linked to
// an institution or campus keeps them (the backend expects it back as the
// current password). A machine that works alone keeps its passwords in the
// salted PBKDF2 form of the Responsible Professor's hash instead; unsalted
// entries there are salted at the next login that matches them. Both files
// are readable by this user only.
std::string _hash(std::string_view senha);

std::optional<std::string> _instituicao_do_vinculo();
std::optional<std::string> _campus_id_do_vinculo();

// POST <SUPABASE_URL>/rest/v1/rpc/<nome>; the decoded answer, nullopt for an
// empty body or JSON null. Throws std::runtime_error on every failure.
std::optional<nlohmann::json> _rpc(const std::string& nome, const nlohmann::ordered_json& payload, int timeout = 8);

std::optional<bool> _verificar_supabase_senha_campus(const std::string& campus_id, const std::string& perfil,
                                                     const std::string& hash_tentativa);
std::optional<bool> _verificar_supabase_senha_inst(const std::string& inst, const std::string& perfil,
                                                   const std::string& hash_tentativa);

std::optional<nlohmann::ordered_json> _ler_cache_senha(const std::string& inst,
                                                       const std::optional<std::string>& campus_id = std::nullopt);
void _salvar_cache_senha(const std::string& inst, const std::string& hash_prof, const std::string& hash_pesq,
                         const std::string& hash_tec = {}, const std::optional<std::string>& campus_id = std::nullopt);
void _atualizar_campo_cache_senha(const std::string& inst, const std::string& perfil, const std::string& hash_valor,
                                  const std::optional<std::string>& campus_id = std::nullopt);
std::string _hash_salvo(const std::string& perfil, const std::optional<std::string>& inst,
                        const std::optional<std::string>& campus_id = std::nullopt);

// The outcome of checking a typed password.
enum class ConferenciaSenha {
    certa,
    errada,
    indisponivel,  // a machine of an institution that could not ask the backend and holds no copy
    sem_senha,     // a machine that works alone with no password for the profile and no default set
    // Refused by the installation's default, which opens the profile because
    // senhas.json cannot be read: the passwords it held open nothing.
    errada_arquivo_ilegivel,
    // senhas.json cannot be read and no default that can match is set:
    // nothing opens the profile.
    sem_senha_arquivo_ilegivel,
    // The profile's entry in senhas.json matches no password (a cut or
    // altered salted hash), and the entry decides: nothing opens the profile
    // until the entry is removed by hand, after which the installation's
    // default opens it ...
    entrada_danificada,
    // ... or, on a machine without a usable default, still nothing.
    entrada_danificada_sem_padrao,
};
ConferenciaSenha conferir_senha(const std::string& perfil, const std::string& senha_digitada);
// True when the typed password is the profile's password (see the top).
bool verificar_senha(const std::string& perfil, const std::string& senha_digitada);
// The hash this machine last knew for the profile (no check), in the
// backend's form; a salted entry has none, and the factory default's hash
// stands in for it.
std::string obter_senha(const std::string& perfil);

// ---- change ----
// Which password opens a profile on this machine now: the one stored for it
// (cache or senhas.json), the installation's default, or none at all.
// `entrada_danificada`: the profile's stored entry matches no password and
// still decides, so nothing opens it until the entry is removed by hand.
enum class SenhaVigente { guardada, padrao, nenhuma, entrada_danificada };
SenhaVigente senha_vigente(const std::string& perfil);
// Translation key of the sentence that tells it ("senha.vale_..."); the
// sentence names the settings file in its field {ini}, arquivo_ini().
const char* chave_senha_vigente(SenhaVigente v);
// senhas.json is there but cannot be read (not JSON, not an object): the
// passwords it held open nothing until it is replaced by a change.
bool senhas_ilegiveis();
// The settings file that holds the factory default, as a person finds it:
// the real folder of the installation, not that of a link to the program.
std::string arquivo_ini();
// The fields of the sentences above: {ini} (arquivo_ini) and {arquivo}
// (senhas.json).
std::vector<base::i18n::Campo> campos_senhas();

// A machine that works alone could not record its new password. `motivo`:
// "danificado" (senhas.json cannot be read, nor set aside, and is left as it
// is), "disco_cheio", "somente_leitura" or "outro"; `vigente`: what opens the
// profile instead.
struct ErroGravacaoSenha : std::runtime_error {
    explicit ErroGravacaoSenha(std::string m, SenhaVigente v = SenhaVigente::guardada)
        : std::runtime_error("senha nao gravada: " + m), motivo(std::move(m)), vigente(v)
    {}
    std::string motivo;
    SenhaVigente vigente;
};

// Changes the password on the backend (campus, else institution) and, once it
// is accepted, records the new hash in senhas.json and the cache; true only
// when the backend accepted it. A machine that works alone records it in
// senhas.json and answers false, or throws ErroGravacaoSenha when it could not.
bool salvar_senha(const std::string& perfil, const std::string& nova_senha);
// "campus" when the membership record has a campus, else "instituicao".
std::string escopo_senha();
bool senha_colide_com_responsavel(const std::string& nova_senha);
bool _sincronizar_supabase_senha_campus(const std::string& campus_id, const std::string& perfil,
                                        const std::string& hash_atual, const std::string& hash_novo);
bool _sincronizar_supabase_senha(const std::string& inst, const std::string& perfil, const std::string& hash_atual,
                                 const std::string& hash_novo);
// (true, "") when the backend took the call, else (false, what failed).
std::pair<bool, std::string> alterar_instituicao(const std::string& inst_atual, const std::string& inst_nova,
                                                 const std::string& fingerprint);

// Tests only: the local date that "today" means (empty: the real one), and
// the factory default (nullopt: back to the setting).
void _definir_hoje_senhas_para_testes(std::function<QDate()> hoje);
void _definir_senha_padrao_staff_para_testes(std::optional<std::string> senha);

}  // namespace veltramond::dados::gerenciador
