#pragma once

// One session CSV as the analyzer holds it, and the reader that builds it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace analisador::core {

struct DadosParticipante {
    std::string titulo;
    std::string participante;
    std::string data;
    std::vector<std::string> figuras;
    std::vector<std::int64_t> tempo_s;
    std::vector<std::int64_t> fases;
    // Cumulative counts per figure, whatever the file's recording mode.
    std::map<std::string, std::vector<std::int64_t>> cliques;
    std::vector<std::optional<std::int64_t>> lag_apresentado;
    std::vector<std::optional<double>> u_imprevisibilidade;
    std::map<std::int64_t, std::string> esquemas;
    std::map<std::int64_t, std::string> ref_condicionado;
    bool eh_absoluta = false;
    // Points earned since the session's start (one per reinforcer), per tick;
    // the reinforcement rate per phase is counted from them. Empty when the
    // record was built by hand without them.
    std::vector<std::optional<std::int64_t>> pontos;
};

// A sealed file that cannot be opened; what() is a finished text for the user.
class ArquivoCifradoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a file gave no record.
enum class MotivoRecusa {
    nenhum,          // it gave one
    ilegivel,        // missing, a folder, or the read failed
    nao_utf8,        // its bytes are no UTF-8 text
    texto_invalido,  // the CSV split refuses it (a lone CR, a quote inside a cell, a cell too long) or an infinite
                     // count
    sem_tabela,      // no per-second table: no title, nothing after it, or an empty header
    sem_colunas,     // the header lacks Tempo_em_segundos, Fase or Pontos
    sem_linhas,      // no data row could be kept
    sem_figuras,     // no figure column left
    tempo_longo,     // its time line runs past the longest session the reader takes
    grande_demais,   // more counts or figures than its bytes can hold
    pontos_demais,   // its charts would draw more points than PONTOS_MAXIMOS_GRAFICO
};

// What reading one file gave: the record, or why there is none; and whether
// the text stops before the sections that every session file ends with (a
// file cut short: the record holds the rows that were there).
struct LeituraCsv {
    std::optional<DadosParticipante> dados;
    MotivoRecusa motivo = MotivoRecusa::nenhum;
    bool incompleto = false;
};

// The longest time line the reader takes, in seconds: the charts resample a
// session on one point per second, so this bounds what they hold whatever the
// file's size (a session trimmed by hand keeps its late times in a few bytes).
inline constexpr std::int64_t TEMPO_MAXIMO_S = 1'000'000;

// The most points one chart draws: its series (figures, or LAG and U) times
// the seconds of the grid it resamples them on. A record, and an average of
// records, whose charts would need more is refused before any grid is made,
// so what a chart holds is bounded by this whatever the time line says.
inline constexpr std::int64_t PONTOS_MAXIMOS_GRAFICO = 4'000'000;

// The series a record's charts draw at most on one grid: one per figure, and
// never fewer than the two of LAG and U.
inline constexpr std::int64_t series_do_registro(std::int64_t n_figuras) { return n_figuras < 2 ? 2 : n_figuras; }

// An average whose grid and series together pass PONTOS_MAXIMOS_GRAFICO
// (records read one by one can each be under it while their figures, or
// their phases' lengths, add up past it).
class GraficoGrandeDemais : public std::runtime_error {
public:
    GraficoGrandeDemais() : std::runtime_error("o grafico pediria pontos demais") {}
};

// The record of one session file, or nothing when the file cannot be used.
// Throws ArquivoCifradoError (only) for a sealed file that does not open.
std::optional<DadosParticipante> parse_csv(const std::filesystem::path& caminho);

// The same read, with the reason for a refusal and the note of a file cut
// short. Throws ArquivoCifradoError as parse_csv does.
LeituraCsv ler_csv(const std::filesystem::path& caminho);
LeituraCsv ler_csv_bytes(std::string_view bytes, const std::filesystem::path& caminho);

// The same, from bytes already in memory; `caminho` names the file (its
// folder holds the study key of a sealed file, its name is the fallback title).
std::optional<DadosParticipante> parse_csv_bytes(std::string bytes, const std::filesystem::path& caminho);

// The file's text: sealed files opened, UTF-8 checked, one BOM dropped.
// Throws ArquivoCifradoError for a sealed file that does not open and
// std::runtime_error for any other failure.
std::string _ler_texto(const std::filesystem::path& caminho);

std::string _limpar_nome_figura(std::string_view nome);

// ler_csv_bytes with every data row through the general CSV split, as the
// reader was before its quick row loop: the tests compare the two.
LeituraCsv _ler_csv_bytes_geral(std::string_view bytes, const std::filesystem::path& caminho);

}  // namespace analisador::core
