#pragma once
// The session history screen without widgets: formatting of the history rows,
// the filters, the matching of a session's stored files, the downloads and
// e-mails of subjects' files, the export of the list and the remembered staff
// address. Blocking functions here run on worker threads.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::historico {

using Linha = nlohmann::json;  // one history row as dados::historico::listar gives it

// Period keys of the filter, in display order, with their days.
extern const std::vector<std::pair<std::string, int>> _PERIODOS;
// Days of a period key; 30 for a key outside _PERIODOS.
int dias_do_periodo(const std::string& chave);

// Every stamp here comes from the backend, which writes UTC: a stamp without
// an offset is read as UTC by all the readers below.

// Short local date "%d/%m %Hh%M". Unreadable: the first ten characters, or
// "—" for an empty value.
std::string _fmt_data(const nlohmann::json& valor);
// Local "%Y-%m-%d %H:%M:%S"; unreadable: as it came.
std::string _iso_local(const nlohmann::json& valor);
// "59s", "1m05s", "62m05s"; "—" when the value is not a whole number.
std::string _fmt_dur(const nlohmann::json& valor);
// Suffix of a success text when `n` local copies failed ("" for none).
std::string _aviso_copia_local(std::size_t n);

// The table's seven (title, weight) columns, titles in the current language.
std::vector<std::pair<std::string, int>> _colunas();
// Pixel widths of the columns for a screen `sw` pixels wide.
std::vector<int> calc_col_widths(int sw);

std::filesystem::path _dir_appdata();
// The staff's last address for the institution ("" when none).
std::string _ler_email_prof(const std::string& inst);
// Remembers it; never fails towards the caller.
void _salvar_email_prof(const std::string& inst, const std::string& email);

// "Máquina N" of a row (N = 1 when the row has none).
std::string label_maquina(const Linha& row);
// The seven cell texts of a row, in column order.
std::vector<std::string> celulas(const Linha& row);

// The filter values as the screen holds them (catch-all texts included).
struct Filtros {
    std::string ambiente;     // "Todos", "Aula", "Pesquisa"
    std::string maquina;      // a machine label or the catch-all text
    std::string experimento;  // an experiment name or the catch-all text
    std::string sujeito;      // as typed
    std::string todas_maquinas;
    std::string todos_experimentos;
};
std::vector<Linha> aplicar_filtros(const std::vector<Linha>& dados, const Filtros& f);
// Choices of the machine and experiment menus (without the catch-all), sorted by code point.
std::vector<std::string> escolhas_maquina(const std::vector<Linha>& dados);
std::vector<std::string> escolhas_experimento(const std::vector<Linha>& dados);

// Subjects, experiments and session count of a batch over the filtered rows.
struct ResumoLote {
    std::vector<std::string> sujeitos;
    std::vector<std::string> experimentos;
    std::size_t sessoes = 0;
    // Per subject, the (experiment name, environment) of its rows: a batch
    // takes only the files of these, not every file stored for the subject.
    std::map<std::string, std::set<std::pair<std::string, std::string>>> experimentos_do_sujeito;
};
ResumoLote resumo_lote(const std::vector<Linha>& filtrados);

// ---- stored files --------------------------------------------------------

using ListarCsvs = std::function<std::vector<nlohmann::json>(const std::string& inst, const std::string& sujeito)>;
// The real listing (no experiment prefix).
std::vector<nlohmann::json> listar_csvs_padrao(const std::string& inst, const std::string& sujeito);

// Slugs that begin the stored names of an experiment's session files, for a
// history row's experiment name and environment: the name's own slug and
// those of this machine's experiments of that name (whose display name, when
// set, makes the slug).
using SlugsExperimento = std::function<std::set<std::string>(const std::string& nome, const std::string& ambiente)>;
std::set<std::string> slugs_experimento_padrao(const std::string& nome, const std::string& ambiente);
// The stamp "YYYYMMDD_HHMMSS" of a stored name "<slug>_YYYYMMDD_HHMMSS.csv" of
// one of the slugs; nullopt for a name of another experiment.
std::optional<std::string> carimbo_do_nome(const std::string& nome, const std::set<std::string>& slugs);

// Local day stamps "%Y%m%d" of the day before, the day and the day after a
// start stamp; empty when it cannot be read.
std::set<std::string> datas_sessao(const nlohmann::json& iniciado_em);
// The stored objects that belong to the session of `row`: its subject's files
// of its experiment dated within a day of its start (else, for older names
// ending in "_YYYYMM", of its month). Nothing without a readable start.
std::vector<nlohmann::json> _encontrar_csvs_sessao(const Linha& row, const std::string& inst,
                                                   const ListarCsvs& listar = listar_csvs_padrao,
                                                   const SlugsExperimento& slugs = slugs_experimento_padrao);

// Folder name of a subject: the name itself unless it could leave the folder
// it is put in (separators, drive colons, control characters, only dots).
std::string pasta_do_sujeito(const std::string& sujeito);
// pasta / subject folder / local name of the stored name; nullopt when the
// local name is not one plain file name.
std::optional<std::filesystem::path> destino_arquivo(const std::filesystem::path& pasta, const std::string& sujeito,
                                                     const std::string& nome_remoto);

// "3 arquivos salvos em:\n<pasta>" and "2 arquivos encontrados." (fixed Portuguese texts).
std::string texto_salvos(std::size_t n, const std::string& pasta);
std::string texto_encontrados(std::size_t n);

struct Desfecho {
    bool ok = false;
    std::string msg;
};

// One subject's files into pasta/<subject>/; the paths written, in order.
std::vector<std::string> executar_dl_local(const std::string& inst, const std::string& sujeito,
                                           const std::vector<nlohmann::json>& itens, const std::string& pasta);
// One subject's files as attachments of one e-mail, with an optional local copy.
Desfecho executar_dl_email(const std::string& inst, const std::string& sujeito, const std::string& nome_exp,
                           const std::vector<nlohmann::json>& itens, const std::string& dest,
                           const std::optional<std::string>& pasta_local, const std::string& perfil);

// Every stored file of every subject, subjects in the given order.
std::vector<std::pair<std::string, nlohmann::json>> _listar_csvs_sujeitos(
    const std::string& inst, const std::vector<std::string>& sujeitos, const ListarCsvs& listar = listar_csvs_padrao);
// The batch's files: each subject's stored files of the experiments of its
// rows in the batch, subjects in the batch's order.
std::vector<std::pair<std::string, nlohmann::json>> arquivos_do_lote(
    const std::string& inst, const ResumoLote& lote, const ListarCsvs& listar = listar_csvs_padrao,
    const SlugsExperimento& slugs = slugs_experimento_padrao);
std::vector<std::string> executar_lote_local(const std::string& inst, const ResumoLote& lote, const std::string& pasta);
Desfecho executar_lote_email(const std::string& inst, const ResumoLote& lote, const std::string& dest,
                             const std::optional<std::string>& pasta_local, const std::string& perfil);

// One run's destinations: a path already taken in this run (compared without
// case, as some file systems do) gets " (2)", " (3)"... before its extension,
// so two stored names that map to one local name do not overwrite each other.
class NomesUnicos {
public:
    std::filesystem::path reservar(const std::filesystem::path& caminho);

private:
    std::set<std::string> usados_;
};

// ---- export of the list --------------------------------------------------

extern const std::vector<std::string> COLUNAS_EXPORTACAO;
// The whole export file: byte-order mark, header, one CR LF record per row;
// every cell through dados::celula_planilha::protegida.
std::string texto_exportacao(const std::vector<Linha>& linhas);
// Writes the export atomically; (true, "") or (false, the failure's translated text).
std::pair<bool, std::string> exportar_csv(const std::filesystem::path& caminho, const std::vector<Linha>& linhas);

}  // namespace veltramond::telas::historico
