/*
 * Turns plain numbers and JSON into the editor's sizes, access decisions, overview text and sound
 * schedules, keeping no state between calls. medidas rounds its scaled sizes through
 * arredondar_par and applies lower limits. linha_visao_geral assembles a fixed-order line from
 * small helpers that replace absent fields with defaults, so an incomplete phase still gets a
 * line. The sound functions leave the list they are given untouched and return a new one.
 */
#include "telas/editor/tela_editor_modelo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/json_entrada.h"
#include "base/normalizar.h"
#include "fases/valores.h"

namespace veltramond::telas::editor {

using fases::aparar;
using fases::texto_de;

// 10.5 gives 10 and 11.5 gives 12, where std::round would give 11 and 12.
int arredondar_par(double v)
{
    // Banker's rounding: the default floating-point mode rounds halves to even.
    return static_cast<int>(std::nearbyint(v));
}

Medidas medidas(int sw, int sh)
{
    Medidas m;
    // The smaller ratio wins so that the sizes suit the tighter dimension. At 1920 by 1080 the
    // ratios are about 1.4056 and 1.4063, so the first is used and entry_w becomes 562.
    m.escala = std::min(static_cast<double>(sw) / 1366.0, static_cast<double>(sh) / 768.0);
    // The lower limits keep text and controls usable on small screens: at 683 by 384 the scale is
    // 0.5, which would give a 7 pixel label, and the limit raises it to 10.
    m.font_label = std::max(10, arredondar_par(14 * m.escala));
    m.font_ajuda = std::max(9, arredondar_par(11 * m.escala));
    m.font_botao = std::max(10, arredondar_par(14 * m.escala));
    m.btn_h = std::max(26, arredondar_par(40 * m.escala));
    m.entry_w = std::max(200, arredondar_par(400 * m.escala));
    // At 1366 by 768 this compares 150 with 1366 / 7 = 195 and takes 195.
    m.painel_fases = std::max(arredondar_par(150 * m.escala), sw / 7);
    return m;
}

// The key is tested before it is indexed because operator[] on a const json requires it to exist.
// A missing or non-boolean value counts as false.
bool responsavel(const json& sessao)
{
    return sessao.is_object() && sessao.contains("eh_responsavel") && sessao["eh_responsavel"].is_boolean() &&
           sessao["eh_responsavel"].get<bool>();
}

bool somente_leitura(const std::optional<json>& experimento, const json& sessao, bool travado_no_armazem)
{
    // Without a record object the answer is false even when `travado_no_armazem` is true: there is
    // nothing locked to open.
    if (!experimento || !experimento->is_object()) return false;
    const auto it = experimento->find("travado");
    const bool travado = travado_no_armazem || (it != experimento->end() && it->is_boolean() && it->get<bool>());
    return travado && !responsavel(sessao);
}

bool experimento_novo(const std::optional<json>& experimento)
{
    // Null and {} count as new, while another non-object value does not. For an object the id
    // decides: absent, null or "" is new, and a numeric id counts as saved.
    if (!experimento || experimento->is_null() || (experimento->is_object() && experimento->empty())) return true;
    if (!experimento->is_object()) return false;
    const auto id = experimento->find("id");
    return id == experimento->end() || id->is_null() || (id->is_string() && id->get<std::string>().empty());
}

namespace {

// A question mark stands in for a missing parameter, so the summary keeps its shape, as in "FR
// N=?".
std::string param(const json& params, const char* chave)
{
    if (!params.is_object() || !params.contains(chave)) return "?";
    return texto_de(params[chave]);
}

std::string pad(const std::string& s, std::size_t n)
{
    // Padding counts characters, not bytes ("—" is one).
    const std::size_t chars = base::utils::caracteres_utf8(s);
    // Longer text is returned whole, so a wide value pushes the later columns right instead of
    // being cut.
    return chars >= n ? s : s + std::string(n - chars, ' ');
}

// The default covers only an absent key or a non-object phase; a key that is present goes through
// texto_de whatever its value.
std::string campo(const json& fase, const char* chave, const std::string& padrao)
{
    if (!fase.is_object() || !fase.contains(chave)) return padrao;
    return texto_de(fase[chave]);
}

}  // namespace

std::string _resumir_esquema(const std::string& esquema, const json& params)
{
    if (esquema == "FR") return "FR N=" + param(params, "fr_valor");
    if (esquema == "VR") return "VR m=" + param(params, "vr_media");
    if (esquema == "FI") return "FI T=" + param(params, "fi_segundos") + "s";
    if (esquema == "VI") return "VI m=" + param(params, "vi_media") + "s";
    if (esquema == "FT") return "FT T=" + param(params, "ft_segundos") + "s";
    if (esquema == "VT") return "VT m=" + param(params, "vt_media") + "s";
    if (esquema == "DRL") return "DRL " + param(params, "drl_segundos") + "s";
    if (esquema == "DRH") return "DRH " + param(params, "drh_respostas") + "/" + param(params, "drh_janela") + "s";
    // The inactivity limit is optional here, so a missing or blank one shows a dash instead of the
    // question mark param would give. A value of "5" reads "EXT 5min".
    if (esquema == "EXT") {
        const std::string ina = params.is_object() && params.contains("ext_inatividade")
                                    ? aparar(texto_de(params["ext_inatividade"]))
                                    : std::string();
        return ina.empty() ? "EXT —" : "EXT " + ina + "min";
    }
    if (esquema == "LAG") return "LAG N=" + param(params, "lag_n");
    // A schedule without a branch above, such as CRF, is shown by its bare name.
    return esquema;
}

// 45 gives "45s", 120 gives "2min" and 125 gives "2m05s". Text that does not parse, and JSON that
// is neither number nor text, gives "0s".
std::string _fmt_seg(const json& valor)
{
    std::optional<long long> n;
    // A fraction loses it; a number past 64 bits is no duration.
    if (valor.is_number())
        n = base::json_entrada::inteiro(valor, {.fracao = base::json_entrada::Fracao::truncar});
    else if (valor.is_string())
        n = fases::ler_inteiro_texto(valor.get<std::string>());
    if (!n) return "0s";
    if (*n < 60) return std::to_string(*n) + "s";
    const long long min = *n / 60;
    const long long seg = *n % 60;
    if (seg == 0) return std::to_string(min) + "min";
    // Values below 60 have already returned, so the remainder is 0 to 59 and two digits with the
    // terminator fit easily.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02lld", seg);
    return std::to_string(min) + "m" + buf + "s";
}

// Index 0 gives "F01" and index 99 gives "F100"; the width is a minimum.
std::string rotulo_fase(int idx)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "F%02d", idx + 1);
    return buf;
}

std::string linha_visao_geral(int i, const json& fase, const std::string& coluna_rc)
{
    // A named object is needed because `f` is a reference: it binds either to the caller's phase
    // or to this empty one, and both last until the line is built.
    const json vazio = json::object();
    const json& f = fase.is_object() ? fase : vazio;
    const std::string esquema = campo(f, "esquema", "?");
    const json params = f.contains("params") && f["params"].is_object() ? f["params"] : json::object();
    const std::string crit_ref = aparar(campo(f, "criterio_reforcos", ""));
    const std::string crit_tempo = aparar(campo(f, "criterio_tempo_min", ""));
    std::vector<std::string> partes;
    // The reinforcer criterion is left out under EXT even when the record still holds one.
    // Otherwise "20" and "10" combine into "20ref/10min".
    if (!crit_ref.empty() && esquema != "EXT") partes.push_back(crit_ref + "ref");
    if (!crit_tempo.empty()) partes.push_back(crit_tempo + "min");
    std::string criterios;
    for (std::size_t k = 0; k < partes.size(); ++k) criterios += (k ? "/" : "") + partes[k];
    if (criterios.empty()) criterios = "—";
    const std::string tempos = _fmt_seg(f.contains("n_segundos") ? f["n_segundos"] : json(0)) + "/" +
                               _fmt_seg(f.contains("x_segundos") ? f["x_segundos"] : json(0));
    return rotulo_fase(i) + "  " + pad(_resumir_esquema(esquema, params), 14) + "  " + coluna_rc + "  " +
           "Crit:" + pad(criterios, 10) + "  " + campo(f, "num_figuras", "0") + "fig.  N/X:" + pad(tempos, 10) +
           "  Alvo:" + pad(campo(f, "figura_alvo", "Sorteada"), 10) +
           "  Fim:" + campo(f, "tipo_entre_fases", "Sem texto");
}

// Only the first blank line splits: "A\n\nB\n\nC" gives "A" and "B\n\nC". Without one, the whole
// message is the title and the detail is empty.
std::pair<std::string, std::string> dividir_mensagem(const std::string& mensagem)
{
    const auto p = mensagem.find("\n\n");
    if (p == std::string::npos) return {mensagem, {}};
    return {mensagem.substr(0, p), mensagem.substr(p + 2)};
}

DimsBalao dims_balao(int sw, int sh) { return {std::max(300, sw / 5), std::max(30, sh / 30), std::max(90, sh / 10)}; }

int y_balao(int meio, int alt, int altura_editor)
{
    // In an editor 400 high, a balloon of 60 centred on 100 starts at 70; centred on 390 it would
    // start at 360 and is pulled up to 332. The outer max comes last, so the top limit wins when
    // both cannot hold.
    return std::max(8, std::min(meio - alt / 2, altura_editor - alt - 8));
}

std::pair<std::vector<int>, bool> alternar_som(const std::vector<int>& sons, int n)
{
    std::vector<int> r;
    // Removal keeps the order of the rest, so sorting is needed only when adding: {1, 3} with 2
    // gives {1, 2, 3} and true, and choosing 2 again gives {1, 3} and false.
    if (std::find(sons.begin(), sons.end(), n) != sons.end()) {
        for (int s : sons)
            if (s != n) r.push_back(s);
        return {r, false};
    }
    r = sons;
    r.push_back(n);
    std::sort(r.begin(), r.end());
    return {r, true};
}

// Each pair holds the start and then the sound number. Sounds lasting 0.5 s and 1.25 s, followed
// by a third, start at 0, 1100 and 2950 ms.
std::vector<std::pair<int, int>> agenda_ouvir(const std::vector<int>& sons, const std::function<double(int)>& duracao)
{
    std::vector<std::pair<int, int>> r;
    int atraso = 0;
    for (int n : sons) {
        r.emplace_back(atraso, n);
        atraso += static_cast<int>(duracao(n) * 1000) + 600;
    }
    return r;
}

}  // namespace veltramond::telas::editor
