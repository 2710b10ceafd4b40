#pragma once
// The Mini screen's decisions, without widgets: sizes, the health pulse, the
// campus overview and its quota, the activation and study limits, the
// automatic slug, the form checks and the views of the editor's lists.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_entrada.h"
#include "mini/cliente.h"

namespace veltramond::mini {

// A value as text: a string unchanged, null or missing as "", anything else
// (numbers, booleans) in its JSON form ("12", "true").
std::string como_texto(const Json& v);
// A field of a record as text ("" when the record is not an object or lacks it).
std::string campo_texto(const Json& registro, const char* nome);
// Truth of a JSON value as the server means it (false, null, 0, "", [] and {}
// are false): the one reading of every answer, named here for the Mini's code.
using base::json_entrada::verdadeiro;
// Text without blanks (space, tab, line breaks) at either end.
std::string aparar(std::string_view s);

// ---- screen sizes (from the whole screen's height) ----
struct Medidas {
    int fs, fst, bh, bw, fs_desc, fss, dot, status, btn_status_fonte, btn_status_w, btn_status_h, margem_topo,
        btn_ajuda_h, btn_nova_w;
};
Medidas medidas(int sh);

// ---- health pulse ----
inline constexpr int PULSE_BASE[3] = {34, 197, 94};
inline constexpr int PULSE_GLOW[3] = {134, 239, 172};
inline constexpr int PULSE_PASSOS = 80;
inline constexpr int PULSE_INTERVALO = 30;
// "#rrggbb" of the dot at `passo` (0 .. PULSE_PASSOS - 1).
std::string cor_pulso(int passo);

// ---- campus overview ----
struct Carga {
    Json blocos = Json::array();
    std::map<std::string, std::string> chaves;  // study id (text) -> panel key; own campus only
    Json campus_id;                             // the load's campus (null when none)
};
// The worker of a load: finds the campus (the given one, else by the machine
// fingerprint when the membership record has a plano_id), fetches the
// overview and prepares it. Throws what the backend call throws.
// `fingerprint` is called only when needed.
Carga buscar_visao(const Json& vinculo, const Json& campus_id, const std::function<std::string()>& fingerprint);
// Adds mini_limite_sessoes (1000 + 500 x mini_pacotes_extra) to blocks that lack it.
void aplicar_limites(Json& blocos);
// Panel keys of the studies of the blocks of `campus_id`.
std::map<std::string, std::string> chaves_do_campus(const Json& blocos, const Json& campus_id);
// The first block of `campus_id` (compared as text), or nullptr.
const Json* bloco_proprio(const Json& blocos, const Json& campus_id);
bool campus_definido(const Json& campus_id);

struct Cota {
    long long total = 0, limite = 1000, disponivel = 0;
    int n = 0;
    std::string cor;  // "gray55", "#f9c74f" or "#ef4444"
};
Cota cota(const Json& bloco);

// The key of a count's text: `chave` + "_singular" for exactly one, `chave`
// (the plural) for any other number, zero included, as in the three languages.
std::string chave_contagem(std::string_view chave, const Json& n);

// True when a study may be activated: fewer than 2 active studies in the
// own block of the last overview (no block, no limit).
bool pode_ativar(const Json& dados, const Json& campus_id);

// ---- new-study form ----
enum class AberturaForm { ok, sem_campus, limite };
AberturaForm pode_abrir_form(const Json& dados, const Json& campus_id);
// The slug derived from a study's name.
std::string auto_slug(std::string_view nome);
// The message key of the first failed check of a new study, or nullopt.
std::optional<std::string> checar_nova(const std::string& nome, const std::string& slug, const std::string& senha,
                                       const std::string& conf);
// The message key of the first failed check of a panel-password change.
std::optional<std::string> checar_troca_senha(const std::string& nova, const std::string& conf);

// ---- editor lists ----
struct VistaPesquisadores {
    std::optional<Json> orientador;
    std::vector<Json> adicionais;
};
VistaPesquisadores vista_pesquisadores(const Json& lista);
// Panel experiment id -> display name (nome_exibido, else nome, else id);
// nullopt when a record lacks its id. A non-list gives an empty map.
std::optional<std::map<std::string, std::string>> nomes_experimentos(const Json& exps);
// The ids as a JSON array text, ", " between elements, non-ASCII escaped.
std::string lista_json(const std::vector<std::string>& ids);

struct LinhaParticipante {
    std::string id, dispositivo, fase, pontos, status;
};
// Rows in the reverse of the received order.
std::vector<LinhaParticipante> linhas_participantes(const Json& lista);

// The study ZIP's file name: "resultados_<slug>.zip", the slug reduced to
// characters a folder accepts on every system.
std::string nome_zip(std::string_view slug);

// A result's size for its row, in whole KB rounded up: a file of a few bytes
// reads "1 KB", only an empty one "0 KB".
std::string tamanho_kb(long long bytes);
// The last component of a result's name (after its last "/" or "\");
// nullopt when nothing usable is left.
std::optional<std::string> nome_local(std::string_view nome);

}  // namespace veltramond::mini
