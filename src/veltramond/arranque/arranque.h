#pragma once
// Start-up bookkeeping that needs no widgets: the task list, the progress
// record shared between the start-up thread and the interface thread, the
// task log line, and the membership record read before the first screen.

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltramond::arranque {

// Translation keys of the start-up tasks, in the order they run; task n is
// the n-th key and its short name (for the log) the last dotted word.
inline constexpr std::array<std::string_view, 3> ARRANQUE_TAREFAS = {"splash.arranque.dados",
                                                                     "splash.arranque.provisionamento",
                                                                     "splash.arranque.tela"};

std::string nome_curto(std::string_view chave);

// "[ARRANQUE] 1/3 dados: 412 ms" (+ " (detalhe)").
std::string linha_tarefa(int n, int total, std::string_view nome, long long ms, std::string_view detalhe = {});

// What the splash shows for a progress state (n, pronto).
struct Pintura {
    int n = 1;
    int total = 3;
    std::string chave;
    double fracao = 0.0;
};
Pintura pintura_de(int n, bool pronto);

// Wall-clock seconds (fractional).
double agora();
// Whole milliseconds between two wall-clock seconds, cut toward zero.
long long ms_entre(double inicio, double fim);

// The start-up worker's steps, each one injected so that tests can make
// any of them fail.
struct Passos {
    std::function<void(int)> marcar_tarefa;
    std::function<void()> migrar;              // errors ignored
    std::function<void()> limpar_temporarios;  // errors ignored
    std::function<void()> importar_exemplos;   // errors go to the crash recorder
    std::function<void()> provisionar;         // errors ignored
    std::function<void(const std::string&)> fim_tarefa;
    std::function<void()> registrar_crash;  // called inside the catch block
    std::function<void()> terminou;         // sets _fundo_terminou last
};
// Runs tasks 1 and 2 in order on the calling thread; always reaches `terminou`.
void executar_tarefas(const Passos& p);

// The institution membership record of vinculo.json; {} when missing,
// unreadable or not an object. Never throws.
nlohmann::ordered_json ler_vinculo(const std::filesystem::path& arquivo);

// The membership record's group: instituicao when not empty, else fingerprint.
std::string grupo_de(const nlohmann::ordered_json& vinculo);
// A text field of a record, "" when absent or not text.
std::string texto_de(const nlohmann::ordered_json& reg, const char* chave);

}  // namespace veltramond::arranque
