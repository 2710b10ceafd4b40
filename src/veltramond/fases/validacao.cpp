/*
 * Checks a list of phases and appends a translated message to erros for each rule found broken,
 * without changing the phases. _validar_fases runs the loop, hands the parameters to
 * _validar_params and the target choice to _validar_figura_alvo_fase, which returns at most one
 * message for the caller to prefix with the phase number. Only an unreadable time ends a phase's
 * checks early. Phase numbers in messages count from 1, while _fase_de_onde_herda takes and
 * returns array indices from 0. texto_lista_erros then joins the collected messages for display.
 */
#include "fases/validacao.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "dados/gerenciador.h"
#include "dados/reforco.h"
#include "fases/catalogo.h"
#include "fases/valores.h"
#include "base/i18n.h"

namespace veltramond::fases {

namespace {

using base::i18n::t;

// Pictures are known by file name alone, so "a/x.png" and "b/x.png" collapse into one entry here.
// An absent list gives an empty set, because iterating a null json visits nothing.
std::set<std::string> nomes_dos_estimulos(const json& fase)
{
    std::set<std::string> r;
    for (const auto& v : campo(fase, "estimulos"))
        if (v.is_string()) r.insert(nome_de_arquivo(v.get<std::string>()));
    return r;
}

std::string esquema_ou_crf(const json& fase)
{
    const json& e = campo(fase, "esquema");
    return e.is_null() ? std::string("CRF") : texto_de(e);
}

// The session reads these parameters as whole numbers in decimal digits; a
// value written otherwise (2.5, 3.0, 1e3) would run with a default there, so
// it is refused here rather than run as something the user did not type.
bool numero_positivo_inteiro(const std::string& s)
{
    // "+5" passes; "0" and "-3" fail on the sign test, and digits too long for 64 bits fail
    // because the reader returns none for them.
    const auto v = ler_inteiro_texto(s);
    return v && *v > 0;
}

}  // namespace

// Picks the checks by scheme name; a scheme without a branch here, such as "CRF" or "EXT", adds no
// message. The lambdas share the trimmed text from valor, in which a missing key and a field of
// blanks both become "", so either is reported as a required parameter wherever one is required.
void _validar_params(int num_fase, const std::string& esquema, const json& params, std::vector<std::string>& erros)
{
    auto valor = [&](const char* chave) { return aparar(texto_de(campo(params, chave))); };
    auto _num = [&](const char* chave, const char* label) {
        const std::string s = valor(chave);
        if (s.empty()) {
            erros.push_back(
                t("editor.erro_param_obrigatorio", {{"n", num_fase}, {"esquema", esquema}, {"label", t(label)}}));
        } else if (!numero_positivo_inteiro(s)) {
            erros.push_back(
                t("editor.erro_param_positivo", {{"n", num_fase}, {"esquema", esquema}, {"label", t(label)}}));
        }
    };
    auto _lista = [&](const char* chave, const char* label) {
        const std::string s = valor(chave);
        if (s.empty()) {
            erros.push_back(
                t("editor.erro_param_obrigatorio", {{"n", num_fase}, {"esquema", esquema}, {"label", t(label)}}));
            return;
        }
        // Splits at commas and skips empty pieces, so "3,,5," is accepted with two values. A lone
        // "," is not blank text, yet it yields no piece, which is why pecas is tested as well as
        // ok. Fractions such as 2.5 are allowed here, unlike in _num.
        bool ok = true;
        int pecas = 0;
        std::size_t ini = 0;
        while (ok) {
            const auto fim = s.find(',', ini);
            const std::string peca = aparar(s.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
            if (!peca.empty()) {
                ++pecas;
                const auto v = ler_numero(peca);
                // Infinity and "nan" are no interval or ratio anyone can run.
                if (!v || !std::isfinite(*v) || *v <= 0) ok = false;
            }
            // Tested only after the piece is handled, so the text behind the last comma is checked
            // too.
            if (fim == std::string::npos) break;
            ini = fim + 1;
        }
        if (!ok || pecas == 0)
            erros.push_back(
                t("editor.erro_param_lista_invalida", {{"n", num_fase}, {"esquema", esquema}, {"label", t(label)}}));
    };
    // The amplitude is optional, so blank text passes. The sign is judged after truncation: "-0.5"
    // truncates to zero and passes, "-1" is refused.
    auto _amp = [&](const char* chave) {
        const std::string s = valor(chave);
        if (s.empty()) return;
        const auto v = ler_numero(s);
        if (!v || !std::isfinite(*v) || std::trunc(*v) < 0)
            erros.push_back(t("editor.erro_param_amplitude", {{"n", num_fase}, {"esquema", esquema}}));
    };

    if (esquema == "FR") {
        _num("fr_valor", "editor.fr_valor");
    } else if (esquema == "VR") {
        _num("vr_media", "editor.vr_media");
        _amp("vr_amplitude");
        _lista("vr_lista", "editor.vr_lista");
    } else if (esquema == "FI") {
        _num("fi_segundos", "editor.fi_segundos");
    } else if (esquema == "VI") {
        _num("vi_media", "editor.vi_media");
        _amp("vi_amplitude");
        _lista("vi_lista", "editor.vi_lista");
    } else if (esquema == "FT") {
        _num("ft_segundos", "editor.ft_segundos");
    } else if (esquema == "VT") {
        _num("vt_media", "editor.vt_media");
        _amp("vt_amplitude");
        _lista("vt_lista", "editor.vt_lista");
    } else if (esquema == "DRL") {
        _num("drl_segundos", "editor.drl_segundos");
    } else if (esquema == "DRH") {
        _num("drh_janela", "editor.drh_janela");
        _num("drh_respostas", "editor.drh_respostas");
    } else if (esquema == "LAG") {
        // Any string of decimal digits worth 1 to 8: leading zeros ("008") are only zeros.
        const std::string s = valor("lag_n");
        bool ok = !s.empty();
        for (char ch : s) ok = ok && ch >= '0' && ch <= '9';
        if (ok) {
            // With nothing but zeros find_first_not_of returns npos; min turns that into the
            // length, so substr gives "" instead of throwing and the size test refuses it. "008"
            // leaves "8" and passes, "12" leaves two digits and fails.
            const std::string sig = s.substr(std::min(s.find_first_not_of('0'), s.size()));
            ok = sig.size() == 1 && sig[0] >= '1' && sig[0] <= '8';
        }
        if (!ok)
            erros.push_back(t("editor.erro_param_obrigatorio", {{"n", num_fase}, {"esquema", "LAG"}, {"label", "N"}}));
    }
}

// Searches backwards from idx - 1, with idx capped at the list size so the first access stays in
// range. For the schemes FR, LAG, VR and idx 2, index 1 is passed over and 0 is returned. None
// comes back when no earlier phase qualifies, as for idx 0 or a value that is not an array.
std::optional<int> _fase_de_onde_herda(int idx, const json& todas_fases)
{
    const int total = todas_fases.is_array() ? static_cast<int>(todas_fases.size()) : 0;
    int j = std::min(idx, total) - 1;
    while (j >= 0) {
        const std::string e = esquema_ou_crf(todas_fases[static_cast<std::size_t>(j)]);
        if (e != "EXT" && e != "LAG") break;
        --j;
    }
    if (j >= 0) return j;
    return std::nullopt;
}

std::optional<std::string> _validar_figura_alvo_fase(int num, const json& fase, const json& todas_fases)
{
    const std::set<std::string> nomes = nomes_dos_estimulos(fase);
    const std::string escolha = texto_ou(fase, "figura_alvo", "Sorteada");
    const int total = todas_fases.is_array() ? static_cast<int>(todas_fases.size()) : 0;

    // The phase inherited from must have all its pictures among this phase's own; extra pictures
    // here are allowed. With a.png and b.png there, a phase holding a, b and c passes, one holding
    // only a fails.
    if (escolha == "Manter da fase anterior") {
        const auto m = _fase_de_onde_herda(num - 1, todas_fases);
        if (!m) return t("editor.erro_fase_anterior_nao_encontrada");
        for (const auto& nome : nomes_dos_estimulos(todas_fases[static_cast<std::size_t>(*m)]))
            if (!nomes.count(nome)) return t("editor.erro_manter_figuras_diferentes", {{"m", *m + 1}});
    }

    // Follows the "Manter da fase anterior" choices back to the phase that really decides. If
    // phases 3 and 2 both keep and phase 1 is "Fixa" with a.png, validating phase 3 looks for
    // a.png among the pictures of phase 3, since nomes stays that of the phase under test. indice
    // drops by one each round, so the walk ends.
    const json* atual = &fase;
    int indice = num - 1;
    std::string agora = escolha;
    for (;;) {
        if (agora == "Fixa") {
            // Pictures are matched by file name, so a path here counts by its last component.
            const std::string nome = nome_de_arquivo(texto_ou(*atual, "figura_fixa", ""));
            // A lone dash counts as no picture chosen, just like an empty name.
            if (nome.empty() || nome == "\u2014") return t("editor.erro_figura_alvo_fixa_nao_selecionada");
            if (!nomes.count(nome)) return t("editor.erro_figura_alvo_fora_estimulos", {{"nome", nome}});
            return std::nullopt;
        }
        if (agora != "Manter da fase anterior") return std::nullopt;
        const int anterior = indice - 1;
        if (anterior < 0 || anterior >= total) return t("editor.erro_fase_anterior_nao_encontrada");
        atual = &todas_fases[static_cast<std::size_t>(anterior)];
        agora = texto_ou(*atual, "figura_alvo", "Sorteada");
        indice = anterior;
    }
}

void _validar_fases(const json& fases, std::vector<std::string>& erros)
{
    if (!fases.is_array()) return;
    int n = 0;
    for (const auto& fase : fases) {
        // Counted before anything can skip the phase, so later messages keep the right number.
        ++n;
        const std::string esquema = texto_ou(fase, "esquema", "");
        const auto exib =
            converter_inteiro(fase.is_object() && fase.contains("n_segundos") ? fase["n_segundos"] : json(0));
        const auto branco =
            converter_inteiro(fase.is_object() && fase.contains("x_segundos") ? fase["x_segundos"] : json(0));
        if (!exib || !branco) {
            erros.push_back(t("editor.erro_tempo_invalido", {{"n", n}}));
            // The rules below compute with both times, so this phase stops here and the loop moves
            // on.
            continue;
        }
        if (*exib < 1 || *exib > 3600) erros.push_back(t("editor.erro_n_range", {{"n", n}}));

        const std::string criterio = texto_ou(fase, "criterio_tempo_min", "");
        const bool sem_criterio = aparar(criterio).empty();
        if (!sem_criterio) {
            if (const auto minutos = ler_inteiro_texto(criterio)) {
                // The criterion is in minutes, the times in seconds. With 50 s, 20 s and a
                // criterion of "1", the cycle of 70 exceeds the ceiling of 60 and is reported.
                const long long teto = *minutos * 60;
                const long long ciclo = *exib + *branco;
                if (ciclo > teto) {
                    erros.push_back(t("editor.erro_ciclo_excede",
                                      {{"n", n}, {"ciclo", ciclo}, {"tmp_min", criterio}, {"teto", teto}}));
                } else if (ESQUEMAS_TEMPO.count(esquema) && *exib > teto) {
                    erros.push_back(
                        t("editor.erro_n_excede",
                          {{"n", n}, {"esquema", esquema}, {"n_seg", *exib}, {"tmp_min", criterio}, {"teto", teto}}));
                }
            }
        }

        // A missing or unreadable count is taken as 0 and so fails the minimum of one picture.
        const long long figuras = converter_inteiro(campo(fase, "num_figuras")).value_or(0);
        if (figuras < 1) erros.push_back(t("editor.erro_min_figuras", {{"n", n}}));

        if (esquema != "EXT" && sem_criterio)
            erros.push_back(t("editor.erro_sem_tempo", {{"n", n}, {"esquema", esquema}}));

        _validar_params(n, esquema, campo(fase, "params"), erros);

        if (esquema != "LAG" && esquema != "EXT") {
            if (auto erro = _validar_figura_alvo_fase(n, fase, fases))
                erros.push_back(t("editor.erro_fase_prefixo", {{"n", n}, {"erro", *erro}}));
        }

        // A text made only of blanks is treated as missing once any type other than "Sem texto" is
        // chosen.
        const std::string tipo = texto_ou(fase, "tipo_entre_fases", "Sem texto");
        if (tipo != "Sem texto" && aparar(texto_ou(fase, "texto_entre_fases", "")).empty())
            erros.push_back(t("editor.erro_texto_fim_fase", {{"n", n}}));

        if (dados::reforco::som_sem_escolha(fase)) erros.push_back(t("editor.erro_rc_sem_som", {{"n", n}}));
    }

    // Runs on the whole list after the loop, because two pictures sharing a name may belong to
    // different phases.
    for (const auto& h : dados::gerenciador::detectar_figuras_homonimas(fases))
        erros.push_back(
            t("editor.erro_figuras_homonimas", {{"nome", h.nome}, {"caminho1", h.caminho1}, {"caminho2", h.caminho2}}));
}

std::string texto_lista_erros(const std::vector<std::string>& erros)
{
    std::string r;
    // The line break goes before each message but the first, so there is none at the end; an empty
    // list gives "".
    for (std::size_t i = 0; i < erros.size(); ++i) {
        if (i) r += '\n';
        r += "\u2022 " + erros[i];
    }
    return r;
}

}  // namespace veltramond::fases
