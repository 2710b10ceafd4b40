/*
 * Formats start-up progress for the log and the splash, runs the background start-up steps in a
 * fixed order, and reads the membership record leniently. In executar_tarefas a failing step is
 * swallowed so that the next one still runs. The record readers turn missing or mistyped data into
 * empty values, so a caller tests for empty instead of catching.
 */
#include "arranque/arranque.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>

#include "base/json_entrada.h"

namespace veltramond::arranque {

std::string nome_curto(std::string_view chave)
{
    const auto p = chave.rfind('.');
    return std::string(p == std::string_view::npos ? chave : chave.substr(p + 1));
}

std::string linha_tarefa(int n, int total, std::string_view nome, long long ms, std::string_view detalhe)
{
    std::string s = "[ARRANQUE] " + std::to_string(n) + "/" + std::to_string(total) + " " + std::string(nome) + ": " +
                    std::to_string(ms) + " ms";
    if (!detalhe.empty()) s += " (" + std::string(detalhe) + ")";
    return s;
}

Pintura pintura_de(int n, bool pronto)
{
    Pintura p;
    p.total = static_cast<int>(ARRANQUE_TAREFAS.size());
    if (pronto) {
        p.n = p.total;
        p.chave = "splash.arranque.pronto";
        p.fracao = 1.0;
        return p;
    }
    // n is clamped to the task list: with three tasks, 0 paints task 1 and 9 paints task 3.
    const int m = std::min(std::max(1, n), p.total);
    p.n = m;
    p.chave = std::string(ARRANQUE_TAREFAS[static_cast<size_t>(m - 1)]);
    // Counts finished tasks, not the running one: n = 2 of 3 gives 1/3, and only pronto reaches
    // 1.0.
    p.fracao = static_cast<double>(m - 1) / static_cast<double>(p.total);
    return p;
}

double agora()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// From 10.0 to 10.4129 gives 412; a system clock set back between the two readings gives a
// negative number.
long long ms_entre(double inicio, double fim) { return static_cast<long long>(std::trunc((fim - inicio) * 1000.0)); }

void executar_tarefas(const Passos& p)
{
    try {
        p.marcar_tarefa(1);
    } catch (...) {
    }
    try {
        p.migrar();
    } catch (...) {
    }
    try {
        p.limpar_temporarios();
    } catch (...) {
    }
    try {
        p.importar_exemplos();
    } catch (...) {
        try {
            p.registrar_crash();
        } catch (...) {
        }
    }
    try {
        p.fim_tarefa({});
    } catch (...) {
    }
    try {
        p.marcar_tarefa(2);
    } catch (...) {
    }
    try {
        p.provisionar();
    } catch (...) {
    }
    try {
        p.fim_tarefa({});
    } catch (...) {
    }
    // Comes after both tasks were closed by fim_tarefa, whatever failed before.
    p.terminou();
}

nlohmann::ordered_json ler_vinculo(const std::filesystem::path& arquivo)
{
    try {
        std::ifstream in(arquivo, std::ios::binary);
        if (!in) return nlohmann::ordered_json::object();
        auto j = base::json_entrada::ler<nlohmann::ordered_json>(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        if (!j.is_object()) return nlohmann::ordered_json::object();
        return j;
    } catch (...) {
        return nlohmann::ordered_json::object();
    }
}

std::string texto_de(const nlohmann::ordered_json& reg, const char* chave)
{
    if (!reg.is_object()) return {};
    const auto it = reg.find(chave);
    // The type is tested first because get<std::string> throws on null or a number.
    if (it == reg.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::string grupo_de(const nlohmann::ordered_json& vinculo)
{
    const std::string inst = texto_de(vinculo, "instituicao");
    return inst.empty() ? texto_de(vinculo, "fingerprint") : inst;
}

}  // namespace veltramond::arranque
