#pragma once
// Pure pieces of the session engine: reading phase values, the schedule
// state, progress texts, the U value and the screen-relative sizes.

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::sessao {

using Json = nlohmann::ordered_json;

// Whole number from a stored value: integers, integral reals and texts of
// digits (blanks and a sign allowed); anything else is none.
std::optional<long long> ler_inteiro(const Json& valor);
// Text form of a stored value (numbers in decimal, null as empty).
std::string texto_de(const Json& valor);
std::string aparar(const std::string& s);
// Last path component, extension included.
std::string nome_figura(const std::string& caminho);
// Key of an object, or null when the object lacks it or is not an object.
const Json& campo(const Json& obj, const char* chave);

// List of whole values of VR, VI and VT (never empty, each at least 1).
std::vector<int> _parse_lista(const std::string& s, int media);

// Schedule state of the running phase. Keys that a schedule does not use stay at their defaults.
struct EstadoEsquema {
    std::string esq;
    int n = 0;     // FR requirement, LAG lag
    int cont = 0;  // FR and VR responses since the last point
    std::vector<int> lista;
    long long idx = 0;
    double ultimo_ref = 0.0;  // FI, VI
    double inicio = 0.0;      // FT, VT, DRL
    double min_ms = 0.0;      // DRL
    bool esperando = true;    // DRL
    int janela = 0;           // DRH, seconds
    int n_req = 0;            // DRH
    std::vector<double> alvo_ts;
    std::optional<double> inativ_ms;  // EXT
    double ultima = 0.0;              // EXT
    std::vector<std::string> buffer;  // LAG

    int valor_atual() const;     // lista[idx mod len]
    int valor_anterior() const;  // lista[max(0, idx-1) mod len]
};

// Numeric parameter with its default: missing, empty, null or 0 give the
// default; unreadable values also give it; others are raised to at least 1.
int param_int(const Json& params, const char* chave, int padrao);

// Builds the state of a phase's schedule at grid time `agora`; lists are
// shuffled with `rng`.
EstadoEsquema criar_estado(const Json& fase, double agora, std::mt19937_64& rng);

// Summary of a schedule's parameters for the phase cards and the monitor.
std::string _resumo_params(const std::string& esq, const Json& params);

// "execucao.progresso_*" texts need translation; the caller passes a translator.
struct TextosProgresso {
    std::string crf;  // already translated CRF line
    std::string drh;  // already translated DRH line
};
std::string progresso_monitor(const EstadoEsquema& st, double relogio, int reforcos_fase, const TextosProgresso& tr);
std::string _progresso_str_csv(const EstadoEsquema& st, double relogio, int reforcos_fase);

int _min_resp_u(int n_figs);
// U as a real number, or none for the empty text.
std::optional<double> _calcular_u(const std::vector<long long>& cliques, int n_figs);

// Timer delay in whole milliseconds for `seg` seconds: ceil(seg*1000 - 1e-6), at least 1.
int _ms_ate(double seg);

// Positions of the conditioned-reinforcer square lit after n steps.
std::vector<int> _rc_estado(long long n);
inline constexpr int _RC_ORDEM[9] = {3, 6, 9, 8, 7, 4, 1, 2, 5};

// Screen-relative sizes of the session screen, computed once per session.
struct Tamanhos {
    int sw = 0, sh = 0;
    int font_titulo = 0, font_pontos = 0, font_esc = 0, cell_pad = 0, rc_lado = 0;
    double ratio = 1.0;
    int painel_w = 0;
    int fig_w = 0, fig_h = 0;
};
Tamanhos calcular_tamanhos(int sw, int sh, bool pre_teste, bool tela_cheia, double ratio);

std::string fmt1(double v);  // one decimal, fixed
std::string fmt0(double v);  // no decimals, rounded

}  // namespace veltramond::sessao
