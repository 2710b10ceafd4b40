#pragma once
// The session's results file: its name on disk, its remote name and its
// bytes. The analysis program and the labs' spreadsheets read this file, so
// every header, mark and line end here is part of a contract.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "dados/reforco.h"

namespace veltramond::dados::csv_sessao {

using Json = nlohmann::ordered_json;
using Linha = std::vector<Json>;

// Everything the file is made of, as the session engine holds it when the
// session ends (after its pending clicks were folded into the rows).
struct DadosSessaoCsv {
    Json exp = Json::object();             // experiment record
    Json vinculo = Json::object();         // institution membership record (may be null)
    std::optional<std::string> nome_part;  // nullopt: an empty cell
    bool pre_teste = false;
    QDateTime inicio;  // local time the session screen was built
    std::string freq_tipo = "acumulada";
    bool reg_por_min = false;
    bool com_som = false;
    std::vector<std::pair<std::string, long long>> cliques_fig;  // order of first appearance
    const std::vector<Linha>* linhas_p1 = nullptr;
    const std::vector<Linha>* linhas_p2 = nullptr;
    const std::vector<Linha>* linhas_p3 = nullptr;
    const std::vector<Linha>* linhas_pmin = nullptr;
    const std::vector<Linha>* linhas_som = nullptr;
    // Machine facts, passed in so that tests fix them.
    std::string hostname;
    std::string perfil_cor = "padrao";
    std::string versao;
    // Effective conditioned reinforcement of a phase (the experiment store's rule by default).
    std::function<dados::reforco::RC(const Json&)> rc_da_fase;
};

// "%Y%m%d_%H%M%S" of a local time.
std::string carimbo(const QDateTime& t);

// The ten characters that cannot stand in a file name on every system (and
// the blank) become "_"; control characters too. A file downloaded from the
// backend is saved under the same name (historico::nome_local_do_csv applies
// this rule too; a test holds the two together).
std::string nome_seguro(const std::string& texto);

// File name of a participant's session / of a pre-test.
std::string nome_arquivo_sessao(const std::optional<std::string>& nome_part, const std::string& ts);
std::string nome_arquivo_pre_teste(const Json& exp, const std::string& ts);
std::string nome_arquivo(const DadosSessaoCsv& d, const std::string& ts);

// `nome_exibido` when not empty, else `nome`, else `padrao`.
std::string nome_do_experimento(const Json& exp, const std::string& padrao);

// The experiment's slug in remote names: 30 characters, accents dropped,
// anything outside [A-Za-z0-9_-] as "_".
std::string slug_experimento(const Json& exp);
std::string nome_remoto(const Json& exp, const std::string& ts);
// True when `nome` is exactly "<slug>_YYYYMMDD_HHMMSS.csv".
bool nome_pertence(const std::string& nome, const std::string& slug);

// Text of one cell (null: empty; text as it is; numbers as a record holds them).
std::string texto_celula(const Json& v);
// Parameter text of a phase's schedule.
std::string _param_esquema(const Json& fase);
inline const char* _sim_nao(bool v) { return v ? "Sim" : "Nao"; }

// The whole file: byte order mark, CR LF rows, quoted cells where needed,
// every cell through dados::celula_planilha::protegida.
// `fim` is the moment of saving ("Hora_fim").
std::string compor_csv(const DadosSessaoCsv& d, const QDateTime& fim);

struct CsvSalvo {
    std::string caminho;  // full path (UTF-8)
    std::string ts;       // time stamp in its name
    // The results folder refused the file and it lies in the recovery folder
    // (csv_recuperacao.h): `motivo` is the translation key of why, and
    // `pasta_recusada` the results folder that refused it.
    bool em_recuperacao = false;
    std::string motivo;
    std::string pasta_recusada;
    // When the folder that refused is not the one asked for (veltramond.ini,
    // the machine's choice, Documents), the ones asked for, which refused
    // first, when this run looked for them: each folder and why (a
    // translation key), the one asked for first.
    struct Recusada {
        std::string pasta;
        std::string motivo;
    };
    std::vector<Recusada> pedidas;
    // The file lies in the results folder in use, but the folder that was
    // asked for (veltramond.ini, the machine's choice) refused it when this
    // run looked for it: `motivo` and `pasta_recusada` say which and why.
    bool fora_da_pasta_pedida = false;
    // Neither folder took it: nothing of it was left on disk and `caminho`
    // is empty. The session's bytes are held here, with the name they were
    // to have, until a copy is saved elsewhere (salvar_retido) or the person
    // discards them. `motivo_recuperacao` is why the recovery folder refused.
    bool retido = false;
    std::string nome;
    std::string bytes;
    std::string pasta_recuperacao;
    std::string motivo_recuperacao;
};

// Composes and writes the file atomically into `pasta` at moment `agora`,
// which gives the name's time stamp and "Hora_fim" unchanged. When a file of
// that name is already there (two names that sanitise alike, saved in the
// same second) the new one is "<name>_1.csv", "_2" and so on: no session's
// file replaces another's. Throws on failure; nothing is left under the
// final name then.
CsvSalvo salvar_csv(const DadosSessaoCsv& d, const std::filesystem::path& pasta, const QDateTime& agora);

// As salvar_csv; when `pasta` refuses the file, the same bytes go under the
// same name (counter rule alike) to the recovery folder, and the result says
// so. When both refuse, the result holds the bytes (`retido`); never throws
// for a folder's refusal.
CsvSalvo salvar_csv_ou_recuperar(const DadosSessaoCsv& d, const std::filesystem::path& pasta, const QDateTime& agora);

// Writes a held session's bytes under its name (counter rule alike) into
// `pasta`, another place the person chose. The saved file's path; on a
// refusal, the error's code (nothing is left in `pasta` then).
std::pair<std::string, std::error_code> salvar_retido(const CsvSalvo& retido, const std::filesystem::path& pasta);

}  // namespace veltramond::dados::csv_sessao
