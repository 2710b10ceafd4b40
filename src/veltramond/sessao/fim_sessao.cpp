/*
 * Gathers what the end of a session leaves behind from the engine's counters and the inputs the
 * screen held: the inputs of the results file, the usage event and the history record. The three
 * builders read the engine through const references and keep nothing between calls; the caller
 * passes in the closing instant where one is needed. The experiment and link records are loose
 * JSON, so the helpers at the top turn missing or odd fields into defaults. The two switches at
 * the end stand apart and read config.json at each call.
 */
#include "sessao/fim_sessao.h"

#include <fstream>
#include <set>
#include <sstream>

#include "base/_base.h"
#include "base/cores.h"
#include "base/versao.h"
#include "base/json_entrada.h"

#include <QSysInfo>

namespace veltramond::sessao::fim_sessao {

namespace {

base::tempo_iso::Instante instante(const QDateTime& t)
{
    // Milliseconds since the epoch are the same in any time zone, so a local or a UTC QDateTime
    // gives the same instant.
    return base::tempo_iso::Instante(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

std::string texto(const sessao::Json& r, const char* k)
{
    if (!r.is_object()) return {};
    auto it = r.find(k);
    // An absent key and a null both give empty text; a number or another type goes through the CSV
    // cell conversion, where a plain string read would throw.
    return (it == r.end() || it->is_null()) ? std::string() : dados::csv_sessao::texto_celula(*it);
}

// Falls back to 1 for a missing, zero or unreadable number. Text is read up to its first
// non-digit: "12b" gives 12, while "abc" makes stoll throw and ends as 1.
long long numero_maquina_inteiro(const sessao::Json& v)
{
    if (!v.is_object()) return 1;
    auto it = v.find("numero_maquina");
    if (it == v.end()) return 1;
    try {
        long long n = 0;
        // A machine's number: a fraction loses it; past 64 bits it names no machine.
        namespace je = base::json_entrada;
        if (it->is_number())
            n = je::inteiro(*it, {.fracao = je::Fracao::truncar}).value_or(1);
        else if (it->is_string())
            n = std::stoll(it->get<std::string>());
        // Null, booleans and other types leave n at 0 and so also end as 1.
        return n == 0 ? 1 : n;
    } catch (...) {
        return 1;
    }
}

const sessao::Json& fases_de(const sessao::Json& exp)
{
    // Static because a reference is returned: a local array would dangle. Otherwise the result
    // points into exp, which must outlive it.
    static const sessao::Json vazio = sessao::Json::array();
    if (!exp.is_object()) return vazio;
    auto it = exp.find("fases");
    return (it != exp.end() && it->is_array()) ? *it : vazio;
}

}  // namespace

DadosSessaoCsv dados_do_motor(const sessao::MotorSessao& m, const EntradaSessao& e)
{
    DadosSessaoCsv d;
    d.exp = e.exp;
    d.vinculo = e.vinculo;
    d.nome_part = e.nome_part;
    d.pre_teste = e.pre_teste;
    d.inicio = e.inicio;
    d.freq_tipo = m.opcoes().freq_tipo;
    d.reg_por_min = m.opcoes().reg_por_min;
    d.com_som = m.opcoes().com_som;
    d.cliques_fig = m.cliques_fig();
    // These pointers lead into the engine, so m must outlive the returned value.
    d.linhas_p1 = &m.linhas_p1();
    d.linhas_p2 = &m.linhas_p2();
    d.linhas_p3 = &m.linhas_p3();
    d.linhas_pmin = &m.linhas_pmin();
    d.linhas_som = &m.linhas_som();
    d.hostname = QSysInfo::machineHostName().toStdString();
    d.perfil_cor = base::cores::perfil_atual();
    d.versao = base::versao::VERSION;
    return d;
}

sessao::Json evento_encerrada(const sessao::MotorSessao& m, const EntradaSessao& e, const QDateTime& agora_utc)
{
    const sessao::Json& fases = fases_de(e.exp);
    std::set<std::string> vistos;
    sessao::Json esquemas = sessao::Json::array();
    for (const sessao::Json& f : fases) {
        const std::string c = texto(f, "esquema");
        // The set only filters repeats; the array keeps first-seen order. Phases CRF, EXT, CRF
        // give CRF, EXT, while num_fases still counts 3.
        if (vistos.insert(c).second) esquemas.push_back(c);
    }
    // Whole seconds, the rest dropped: 61999 ms gives 61. An invalid start gives 0.
    const long long dur = e.inicio_sessao.isValid() ? e.inicio_sessao.msecsTo(agora_utc) / 1000 : 0;
    return sessao::Json{{"perfil", e.ambiente}, {"pre_teste", e.pre_teste}, {"num_fases", fases.size()},
                        {"esquemas", esquemas}, {"duracao_segundos", dur},  {"pontuacao_final", m.pontos()}};
}

dados::historico::Sessao historico_da_sessao(const sessao::MotorSessao& m, const EntradaSessao& e,
                                             const std::string& machine_id, const std::string& hostname,
                                             const QDateTime& agora_utc)
{
    dados::historico::Sessao s;
    s.instituicao = texto(e.vinculo, "instituicao");
    s.machine_id = machine_id;
    s.hostname = hostname;
    s.numero_maquina = numero_maquina_inteiro(e.vinculo);
    s.experimento_nome = texto(e.exp, "nome");
    s.ambiente = e.ambiente;
    s.sujeito = e.nome_part.value_or(std::string());
    s.iniciado_em = instante(e.inicio_sessao);
    s.finalizado_em = instante(agora_utc);
    long long total = 0;
    for (const auto& [nome, n] : m.cliques_fig()) total += n;
    s.total_respostas = total;
    s.total_erros = m.cliques_vazia();
    s.total_reforcos = m.pontos();
    // The engine counts phases from 0, the record from 1.
    s.fase_final = m.fase_idx() + 1;
    s.total_fases = static_cast<long long>(fases_de(e.exp).size());
    // The engine sets this when a phase ends with no next one; encerrar_agora alone does not set
    // it.
    s.concluido = m.concluido();
    return s;
}

// Students may e-mail their results unless the settings say otherwise (any trouble reading them: allowed).
bool email_aluno_ativo()
{
    try {
        std::ifstream f(base::PASTA_DADOS() / "dados" / "config.json", std::ios::binary);
        if (!f) return true;
        std::stringstream ss;
        ss << f.rdbuf();
        const sessao::Json j = base::json_entrada::ler_ou_lancar<sessao::Json>(ss.str());
        if (!j.is_object()) return true;
        auto it = j.find("email_aluno_ativo");
        if (it == j.end()) return true;
        if (it->is_boolean()) return it->get<bool>();
        if (it->is_number()) return it->get<double>() != 0.0;
        if (it->is_string()) return !it->get<std::string>().empty();
        // A key that is present but null, or an empty list or object, means off, unlike an absent
        // key.
        return !it->is_null() && !it->empty();
    } catch (...) {
        return true;
    }
}

// Reads values as email_aluno_ativo does, but each fallback is false: session data is sent only on
// an explicit setting.
bool sync_sessao_ativo()
{
    try {
        std::ifstream f(base::PASTA_DADOS() / "dados" / "config.json", std::ios::binary);
        if (!f) return false;
        std::stringstream ss;
        ss << f.rdbuf();
        const sessao::Json j = base::json_entrada::ler_ou_lancar<sessao::Json>(ss.str());
        if (!j.is_object()) return false;
        auto it = j.find("sync_dados_sessao");
        if (it == j.end()) return false;
        const sessao::Json& v = *it;
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number()) return v.get<double>() != 0.0;
        // Any non-empty text turns it on, even "0"; the number 0 turns it off.
        if (v.is_string()) return !v.get<std::string>().empty();
        return !v.is_null() && !v.empty();
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::sessao::fim_sessao
