/*
 * Turns loosely typed phase values into schedule state, progress texts, the U value and screen
 * sizes. The readers campo, texto_de and ler_inteiro absorb missing or mistyped values, and
 * param_int and _parse_lista add defaults and bounds on top. criar_estado uses them to fill an
 * EstadoEsquema, which the progress functions read without changing. Times are seconds on a clock
 * the caller supplies, so the start time and later readings must come from the same one.
 */
#include "sessao/esquemas.h"

#include <algorithm>
#include <cmath>

#include "base/json_entrada.h"
#include "base/numero_texto.h"

namespace veltramond::sessao {

namespace {
// A static object, so that campo can return a reference to it that stays valid.
const Json& nulo()
{
    static const Json n;
    return n;
}

bool eh_branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string aparar(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && eh_branco(s[a])) ++a;
    while (b > a && eh_branco(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The result may point into obj, so it must not outlive obj or a change to it.
const Json& campo(const Json& obj, const char* chave)
{
    if (!obj.is_object()) return nulo();
    auto it = obj.find(chave);
    return it == obj.end() ? nulo() : *it;
}

std::string texto_de(const Json& v)
{
    if (v.is_null()) return {};
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_float()) return base::numero_texto::real(v.get<double>());
    return v.dump();
}

std::optional<long long> ler_inteiro(const Json& v)
{
    if (v.is_boolean()) return std::nullopt;
    // A whole value only; one written with a point or an exponent also below 1e15.
    if (v.is_number_float() && !(std::fabs(v.get<double>()) < 1e15)) return std::nullopt;
    // Reached by integers and by reals below 1e15 in magnitude; NaN fails the negated comparison
    // above and has already returned.
    if (v.is_number()) return base::json_entrada::inteiro(v);
    if (!v.is_string()) return std::nullopt;
    const std::string s = aparar(v.get<std::string>());
    if (s.empty()) return std::nullopt;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    // Refuses a lone sign and more than 15 digits, leading zeros included. Fifteen digits fit in a
    // long long, so the loop below cannot overflow.
    if (i >= s.size() || s.size() - i > 15) return std::nullopt;
    long long r = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        r = r * 10 + (s[i] - '0');
    }
    return neg ? -r : r;
}

std::string nome_figura(const std::string& caminho)
{
    // Accepts both separators, so a path written on Windows gives the same name on any system.
    const auto p = caminho.find_last_of("/\\");
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

std::vector<int> _parse_lista(const std::string& s, int media)
{
    // The fallback runs from two below the mean to two above, with a floor of 1: a mean of 5 gives
    // 3 to 7, a mean of 1 gives 1 to 3. Callers pass a mean of at least 1, which keeps it from
    // being empty.
    std::vector<int> padrao;
    for (int v = std::max(1, media - 2); v <= media + 2; ++v) padrao.push_back(v);
    if (aparar(s).empty()) return padrao;
    std::vector<int> r;
    std::size_t ini = 0;
    // Each turn takes the text up to the next comma or the end; after the last item ini passes
    // s.size() and the loop stops. Empty items are skipped, so "4, 6,,8" gives 4, 6, 8.
    while (ini <= s.size()) {
        std::size_t fim = s.find(',', ini);
        if (fim == std::string::npos) fim = s.size();
        const std::string item = aparar(s.substr(ini, fim - ini));
        if (!item.empty()) {
            const auto n = ler_inteiro(Json(item));
            // One unreadable item discards the whole list: "3,x,5" yields the fallback, not 3 and
            // 5.
            if (!n) return padrao;
            // The upper bound keeps the cast within int.
            r.push_back(static_cast<int>(std::clamp<long long>(*n, 1, 1'000'000'000)));
        }
        ini = fim + 1;
    }
    return r.empty() ? padrao : r;
}

int EstadoEsquema::valor_atual() const
{
    if (lista.empty()) return 1;
    const auto n = static_cast<long long>(lista.size());
    // The second modulo brings a negative idx into range: with three items, idx -1 gives position
    // 2.
    return lista[static_cast<std::size_t>(((idx % n) + n) % n)];
}

int EstadoEsquema::valor_anterior() const
{
    if (lista.empty()) return 1;
    const auto n = static_cast<long long>(lista.size());
    // idx 0 and idx 1 both give the first item; with three items, idx 4 wraps from 3 to position
    // 0.
    return lista[static_cast<std::size_t>(std::max(0LL, idx - 1) % n)];
}

int param_int(const Json& params, const char* chave, int padrao)
{
    const Json& v = campo(params, chave);
    if (v.is_null()) return padrao;
    // Text made only of blanks passes this test but is unreadable to ler_inteiro, so it ends with
    // the default as well.
    if (v.is_string() && v.get<std::string>().empty()) return padrao;
    if (v.is_number() && v.get<double>() == 0.0) return padrao;
    const auto n = ler_inteiro(v);
    if (!n) return padrao;  // the editor never stores one; the schedule then runs with its default
    return static_cast<int>(std::clamp<long long>(*n, 1, 1'000'000'000));
}

EstadoEsquema criar_estado(const Json& fase, double agora, std::mt19937_64& rng)
{
    EstadoEsquema st;
    const Json& e = campo(fase, "esquema");
    // A phase without a schedule name runs as CRF. CRF matches no branch below, so the other
    // fields keep their defaults.
    st.esq = e.is_null() ? "CRF" : texto_de(e);
    const Json& p = campo(fase, "params");
    // Shared by VI and VT. The shuffle happens once, here; valor_atual and valor_anterior then
    // walk that order cyclically.
    auto lista = [&](const char* chave_lista, const char* chave_media) {
        const int media = param_int(p, chave_media, 5);
        auto l = _parse_lista(texto_de(campo(p, chave_lista)), media);
        std::shuffle(l.begin(), l.end(), rng);
        return l;
    };
    const std::string& q = st.esq;
    if (q == "FR") {
        st.n = param_int(p, "fr_valor", 3);
    } else if (q == "VR") {
        const int media = param_int(p, "vr_media", 3);
        st.lista = _parse_lista(texto_de(campo(p, "vr_lista")), media);
        std::shuffle(st.lista.begin(), st.lista.end(), rng);
    } else if (q == "FI") {
        // A fixed interval is stored as a one-item list, so valor_atual and valor_anterior return
        // it whatever idx is, and FI can share code with VI, as FT does with VT.
        st.lista = {param_int(p, "fi_segundos", 5)};
        st.ultimo_ref = agora;
    } else if (q == "VI") {
        st.lista = lista("vi_lista", "vi_media");
        st.ultimo_ref = agora;
    } else if (q == "FT") {
        st.lista = {param_int(p, "ft_segundos", 5)};
        st.inicio = agora;
    } else if (q == "VT") {
        st.lista = lista("vt_lista", "vt_media");
        st.inicio = agora;
    } else if (q == "DRL") {
        st.min_ms = param_int(p, "drl_segundos", 4) * 1000.0;
        st.inicio = agora;
        st.esperando = true;
    } else if (q == "DRH") {
        st.janela = param_int(p, "drh_janela", 4);
        st.n_req = param_int(p, "drh_respostas", 3);
    } else if (q == "EXT") {
        const std::string s = aparar(texto_de(campo(p, "ext_inatividade")));
        // Minutes become milliseconds, with a floor of one minute: "2" gives 120000 and "0" gives
        // 60000.
        if (!s.empty()) {
            // An unreadable value sets no inactivity end, as a blank one does.
            if (auto m = ler_inteiro(Json(s))) st.inativ_ms = static_cast<double>(std::max(1LL, *m)) * 60.0 * 1000.0;
        }
        st.ultima = agora;
    } else if (q == "LAG") {
        // The lag is capped at 8, so a stored 12 runs as 8.
        st.n = std::min(8, param_int(p, "lag_n", 1));
    }
    return st;
}

std::string _resumo_params(const std::string& esq, const Json& params)
{
    auto v = [&](const char* chave) {
        const Json& x = campo(params, chave);
        // campo returns null both for a missing key and for a stored null; this check tells them
        // apart, showing "?" for the first and empty text for the second.
        if (!params.is_object() || !params.contains(chave)) return std::string("?");
        return texto_de(x);
    };
    if (esq == "FR") return "n=" + v("fr_valor");
    if (esq == "VR") return "m=" + v("vr_media");
    if (esq == "FI") return v("fi_segundos") + "s";
    if (esq == "VI") return "m=" + v("vi_media") + "s";
    if (esq == "FT") return v("ft_segundos") + "s";
    if (esq == "VT") return "m=" + v("vt_media") + "s";
    if (esq == "DRL") return "min=" + v("drl_segundos") + "s";
    if (esq == "DRH") return "j=" + v("drh_janela") + "s/" + v("drh_respostas") + "r";
    if (esq == "EXT") {
        const std::string s = aparar(texto_de(campo(params, "ext_inatividade")));
        return "inat=" + (s.empty() ? std::string("\u2014") : s + "min");
    }
    return {};
}

std::string fmt1(double v) { return base::numero_texto::fixo(v, 1); }

std::string fmt0(double v) { return base::numero_texto::fixo(v, 0); }

namespace {
// The time of the FT or VT interval being timed, up to its length: after the
// point that meets the phase's criterion no further interval is timed, and
// the last one stays complete until the phase ends.
double decorrido_ft_vt(const EstadoEsquema& st, double relogio)
{
    // With a 5 s interval, 3.2 s elapsed stays 3.2 and 7 s is shown as 5. The length is
    // valor_anterior(), the same one both progress texts print beside it.
    return std::min(relogio - st.inicio, static_cast<double>(st.valor_anterior()));
}
}  // namespace

std::string progresso_monitor(const EstadoEsquema& st, double relogio, int reforcos_fase, const TextosProgresso& tr)
{
    (void)reforcos_fase;
    const std::string& q = st.esq;
    const auto s = [](auto n) { return std::to_string(n); };
    if (q == "CRF") return tr.crf;
    if (q == "FR") return "FR" + s(st.n) + ": " + s(st.cont) + "/" + s(st.n) + " resp";
    if (q == "VR") return "VR: " + s(st.cont) + "/" + s(st.valor_atual()) + " resp";
    if (q == "FI" || q == "VI") return fmt1(relogio - st.ultimo_ref) + " / " + s(st.valor_atual()) + "s";
    if (q == "FT" || q == "VT") return fmt1(decorrido_ft_vt(st, relogio)) + " / " + s(st.valor_anterior()) + "s";
    if (q == "DRL") return fmt1(relogio - st.inicio) + " / " + fmt0(st.min_ms / 1000.0) + "s";
    if (q == "DRH") return tr.drh;
    if (q == "EXT") {
        // Whole seconds since st.ultima; the limit is added only when one is set, converted back
        // from milliseconds.
        const std::string p = fmt0(relogio - st.ultima);
        return st.inativ_ms ? p + " / " + fmt0(*st.inativ_ms / 1000.0) + "s" : p + "s";
    }
    // LAG and unknown names end here.
    return "\u2014";
}

std::string _progresso_str_csv(const EstadoEsquema& st, double relogio, int reforcos_fase)
{
    const std::string& q = st.esq;
    const auto s = [](auto n) { return std::to_string(n); };
    if (q == "CRF") return "CRF:" + s(reforcos_fase);
    if (q == "FR") return "FR" + s(st.n) + ":" + s(st.cont) + "/" + s(st.n);
    if (q == "VR") return "VR:" + s(st.cont) + "/" + s(st.valor_atual());
    if (q == "FI" || q == "VI") {
        const int k = st.valor_atual();
        // An FI of 5 s with 2.3 s elapsed reads "FI5:2.3/5s".
        return q + s(k) + ":" + fmt1(relogio - st.ultimo_ref) + "/" + s(k) + "s";
    }
    if (q == "FT" || q == "VT") {
        const int k = st.valor_anterior();
        return q + s(k) + ":" + fmt1(decorrido_ft_vt(st, relogio)) + "/" + s(k) + "s";
    }
    if (q == "DRL") {
        const double e = relogio - st.inicio, m = st.min_ms / 1000.0;
        // The word is chosen from the unrounded time and switches exactly at the minimum: 4.2 s
        // against 4 s gives "IRT4:4.2/4s(disp)".
        return "IRT" + fmt0(m) + ":" + fmt1(e) + "/" + fmt0(m) + "s(" + (e >= m ? "disp" : "aguard") + ")";
    }
    // Counts the entries alvo_ts holds at this moment; entries older than the window are not
    // filtered out here.
    if (q == "DRH") return "DRH:" + s(st.alvo_ts.size()) + "/" + s(st.n_req) + "|" + s(st.janela) + "s";
    if (q == "EXT") {
        const std::string p = fmt0(relogio - st.ultima);
        return st.inativ_ms ? "Ext:" + p + "/" + fmt0(*st.inativ_ms / 1000.0) + "s" : "Ext:" + p + "s";
    }
    return "\u2014";
}

int _min_resp_u(int n_figs)
{
    if (n_figs >= 7) return 50;
    if (n_figs >= 4) return 30;
    return 20;
}

// Shannon entropy of the click shares divided by its maximum, log2(n_figs), so equal shares give 1
// and a single figure taking every click gives 0. For two figures with 15 and 5 clicks, the shares
// 0.75 and 0.25 give 0.8113.
std::optional<double> _calcular_u(const std::vector<long long>& cliques, int n_figs)
{
    long long total = 0;
    for (auto v : cliques) total += v;
    // With one figure the divisor log2(1) would be zero.
    if (n_figs < 2) return std::nullopt;
    if (total < _min_resp_u(n_figs)) return std::nullopt;
    double h = 0.0;
    for (auto v : cliques) {
        // A zero share would make log2 infinite and the product NaN; skipping it counts it as
        // contributing nothing.
        if (v <= 0) continue;
        const double p = static_cast<double>(v) / static_cast<double>(total);
        h += -p * std::log2(p);
    }
    const double u = h / std::log2(static_cast<double>(n_figs));
    return std::round(u * 10000.0) / 10000.0;
}

int _ms_ate(double seg)
{
    // The small subtraction absorbs floating-point excess: 300.0000000001 ms becomes 300, not 301.
    const double ms = std::ceil(seg * 1000.0 - 0.000001);
    // Written as a negation so that NaN also gives 1, along with zero and negative delays.
    if (!(ms >= 1.0)) return 1;
    // Limited before the cast, because converting a double beyond int's range is undefined.
    if (ms > 2e9) return 2'000'000'000;
    return static_cast<int>(ms);
}

std::vector<int> _rc_estado(long long n)
{
    // An 18-step cycle: steps 1 to 9 light the squares in _RC_ORDEM order, steps 10 to 17 put them
    // out in that same order, and step 18 is empty again. n=3 gives 3, 6, 9; n=12 gives 8, 7, 4,
    // 1, 2, 5.
    const long long k = ((n % 18) + 18) % 18;
    std::vector<int> r;
    if (k == 0) return r;
    if (k <= 9) {
        r.assign(_RC_ORDEM, _RC_ORDEM + k);
    } else {
        r.assign(_RC_ORDEM + (k - 9), _RC_ORDEM + 9);
    }
    return r;
}

Tamanhos calcular_tamanhos(int sw, int sh, bool pre_teste, bool tela_cheia, double ratio)
{
    Tamanhos t;
    t.sw = sw;
    t.sh = sh;
    // The ratio is a divisor below, so zero, negative and NaN values are replaced by 1.
    t.ratio = ratio > 0 ? ratio : 1.0;
    t.font_titulo = std::max(14, sh / 45);
    t.font_pontos = std::max(18, sh / 30);
    t.font_esc = std::max(9, sh / 90);
    t.cell_pad = std::max(5, sh / 120);
    t.rc_lado = std::min(static_cast<int>((t.font_pontos + 20) * 1.4), sh / 11);
    // On a 1920-pixel width, a seventh is 274, which the limit brings down to 260.
    t.painel_w = pre_teste ? std::max(180, std::min(sw / 7, 260)) : 0;
    const int sh_util = tela_cheia ? sh : sh - 90;
    const int fig_h_alt = static_cast<int>(sh_util * 0.21);
    const int larg_util = sw - 2 * t.painel_w;
    const int fig_h_lar = static_cast<int>((larg_util * 0.92 - 6 * t.cell_pad) / (3 * t.ratio));
    // The smaller of the two heights fits both directions. At 1920x1080, full screen, ratio 1 and
    // no panel, height allows 226 and width 570, so 226 is used. The floor of 50 applies even when
    // the space computed is smaller or negative.
    t.fig_h = std::max(50, std::min(fig_h_alt, fig_h_lar));
    t.fig_w = static_cast<int>(t.fig_h * t.ratio);
    return t;
}

}  // namespace veltramond::sessao
