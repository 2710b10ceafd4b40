/*
 * Works behind a session history table: it formats stored rows into cells, filters them, finds the
 * CSV files that belong to them, and saves, mails or exports the data. Rows are loosely typed
 * JSON, so field access goes through campo and tem, which tolerate missing fields and rows that
 * are not objects. A file is tied to a session purely by its name, first by an experiment slug and
 * then by the date stamp after it. Single-subject and batch delivery share the same steps: pick a
 * destination, reserve a unique name, download, then optionally mail and copy. The mail and export
 * entry points turn standard exceptions into a result the caller can show.
 */
#include "telas/historico/tela_historico_nucleo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include <QString>
#include <QTemporaryDir>

#include "base/_base.h"
#include "base/celula_planilha.h"
#include "base/json_entrada.h"
#include "dados/email_csv.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "base/io_atomico.h"
#include "base/pastas_escritas.h"
#include "base/tempo_iso.h"
#include "base/log_arquivo.h"
#include "dados/csv_sessao.h"
#include "base/i18n.h"
#include "base/texto_erro.h"

namespace veltramond::telas::historico {

namespace fs = std::filesystem;
using base::i18n::t;

namespace {

const char* const TRACO = "\u2014";

// Both conversions go through char8_t so the bytes count as UTF-8 on every platform; building a
// path from a plain std::string would use the platform's narrow encoding and could garble accented
// names.
fs::path caminho(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string texto(const fs::path& p)
{
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Gives text for any JSON value: null becomes empty, booleans become "True" or "False", and a
// number such as 12 becomes "12". Strings are returned without the quotes that dump would add.
std::string texto_de(const nlohmann::json& v)
{
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    return v.dump();
}

// Hands back a reference, either into the row or to one shared static null, so the result must not
// outlive the row. A missing field and a stored null look the same here; use tem where the
// difference matters.
const nlohmann::json& campo(const Linha& row, const char* chave)
{
    static const nlohmann::json nulo;
    if (!row.is_object()) return nulo;
    const auto it = row.find(chave);
    return it == row.end() ? nulo : *it;
}

bool tem(const Linha& row, const char* chave) { return row.is_object() && row.contains(chave); }

std::optional<base::tempo_iso::Instante> ler_iso(const nlohmann::json& v, bool sem_fuso_local)
{
    if (!v.is_string()) return std::nullopt;
    std::string s = v.get<std::string>();
    // A trailing Z is rewritten as a numeric offset, so "12:00:00Z" becomes "12:00:00+00:00". The
    // search resumes six characters on, just past the inserted text.
    for (std::size_t p = s.find('Z'); p != std::string::npos; p = s.find('Z', p + 6)) s.replace(p, 1, "+00:00");
    return base::tempo_iso::ler(s, sem_fuso_local);
}

std::tm local(base::tempo_iso::Instante i)
{
    // floor rounds down even before 1970: half a second before the epoch gives -1, which is
    // 23:59:59 of the previous day in UTC, where truncation would give 0.
    const auto seg = std::chrono::floor<std::chrono::seconds>(i).time_since_epoch().count();
    const std::time_t tt = static_cast<std::time_t>(seg);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

std::string formatar(const std::tm& tm, const char* fmt)
{
    char buf[64];
    // strftime returns 0 when the result does not fit the 64 bytes, so an overlong format yields
    // an empty string rather than a cut one.
    const std::size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

// The first `n` characters (code points) of UTF-8 text.
std::string primeiros(const std::string& s, std::size_t n)
{
    std::size_t i = 0, contados = 0;
    while (i < s.size() && contados < n) {
        // One step takes the lead byte and the inner loop takes its continuation bytes (10xxxxxx),
        // so the cut never lands inside a character. Text shorter than n comes back whole.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++contados;
    }
    return s.substr(0, i);
}

// The record stores a boolean; a number is taken as one too, a text is not.
bool concluida(const nlohmann::json& v)
{
    return (v.is_boolean() || v.is_number()) && base::json_entrada::verdadeiro(v);
}

// Goes through QString so that accented letters are lowered too, which a byte-wise tolower would
// not do for UTF-8.
std::string minusculas(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

void log_info(const std::string& msg) { base::_log_arquivo("INFO", msg); }

std::string nome_item(const nlohmann::json& it)
{
    if (!it.is_object()) return {};
    const auto f = it.find("name");
    return f != it.end() && f->is_string() ? f->get<std::string>() : std::string();
}

}  // namespace

const std::vector<std::pair<std::string, int>> _PERIODOS = {
    {"7 dias", 7}, {"30 dias", 30}, {"90 dias", 90}, {"1 ano", 365}};

int dias_do_periodo(const std::string& chave)
{
    for (const auto& [k, d] : _PERIODOS)
        if (k == chave) return d;
    // An unknown key falls back to 30 days instead of failing.
    return 30;
}

// Shows local time: "2024-03-01T14:05:00Z" reads "01/03 11h05" on a machine at UTC-3. Text that
// cannot be parsed still shows its first ten characters, and an empty, null or non-text value
// shows a dash.
std::string _fmt_data(const nlohmann::json& valor)
{
    if (const auto i = ler_iso(valor, false)) return formatar(local(*i), "%d/%m %Hh%M");
    if (valor.is_string() && !valor.get<std::string>().empty()) return primeiros(valor.get<std::string>(), 10);
    return TRACO;
}

// Unlike _fmt_data, this keeps the year and seconds and loses nothing: a value that cannot be
// parsed is returned in full, and null or empty text stays empty.
std::string _iso_local(const nlohmann::json& valor)
{
    if (valor.is_null() || (valor.is_string() && valor.get<std::string>().empty())) return {};
    if (const auto i = ler_iso(valor, false)) return formatar(local(*i), "%Y-%m-%d %H:%M:%S");
    return texto_de(valor);
}

// Accepts a number or a text holding a whole number, and gives a dash for anything else. Below 60
// the value stays in seconds; above that, minutes are not split into hours: 125 gives "2m05s" and
// 3725 gives "62m05s".
std::string _fmt_dur(const nlohmann::json& valor)
{
    long long s = 0;
    if (valor.is_number()) {
        // A fraction loses it; a number past 64 bits is no duration.
        const auto n = base::json_entrada::inteiro(valor, {.fracao = base::json_entrada::Fracao::truncar});
        if (!n) return TRACO;
        s = *n;
    } else if (valor.is_string()) {
        std::string txt = valor.get<std::string>();
        const auto ini = txt.find_first_not_of(" \t\r\n");
        const auto fim = txt.find_last_not_of(" \t\r\n");
        if (ini == std::string::npos) return TRACO;
        txt = txt.substr(ini, fim - ini + 1);
        std::size_t p = (txt[0] == '+' || txt[0] == '-') ? 1 : 0;
        // Rejects a lone sign, and caps the length at 18 characters so that stoll below cannot
        // overflow 64 bits and throw.
        if (p == txt.size() || txt.size() > 18) return TRACO;
        for (std::size_t k = p; k < txt.size(); ++k)
            if (txt[k] < '0' || txt[k] > '9') return TRACO;
        s = std::stoll(txt);
    } else {
        return TRACO;
    }
    if (s < 60) return std::to_string(s) + "s";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lldm%02llds", s / 60, s % 60);
    return buf;
}

std::string _aviso_copia_local(std::size_t n)
{
    if (n == 0) return {};
    return t(n == 1 ? "historico.aviso_copia_local_singular" : "historico.aviso_copia_local_plural", {{"n", n}});
}

// Pairs each header with its relative width. The order must match the order in which celulas
// pushes its values, since the two are tied by position only.
std::vector<std::pair<std::string, int>> _colunas()
{
    return {{t("historico.col_data"), 2},     {t("historico.col_maquina"), 2}, {t("historico.col_experimento"), 4},
            {t("historico.col_sujeito"), 2},  {t("historico.col_res"), 1},     {t("historico.col_ref"), 1},
            {t("historico.col_concluido"), 2}};
}

std::vector<int> calc_col_widths(int sw)
{
    const auto cols = _colunas();
    int soma = 0;
    for (const auto& c : cols) soma += c.second;
    // 80 pixels are held back and the rest is shared out by weight. The weights add up to 14, so
    // sw = 780 gives 50 per unit and widths 100, 100, 200, 100, 50, 50, 100. No column goes below
    // 30, so on a narrow screen the widths can add up to more than sw.
    const double unit = static_cast<double>(sw - 80) / soma;
    std::vector<int> r;
    for (const auto& c : cols) r.push_back(std::max(30, static_cast<int>(std::floor(unit * c.second))));
    return r;
}

fs::path _dir_appdata() { return base::PASTA_LOCAL(); }

// The result e-mail code keeps the same file; its reader and writer share one
// lock, so an address stored there at the same moment is not lost.
std::string _ler_email_prof(const std::string& inst) { return dados::email_csv::ler_email_salvo("professor_" + inst); }

void _salvar_email_prof(const std::string& inst, const std::string& email)
{
    dados::email_csv::salvar_email("professor_" + inst, email);
}

// A missing or null machine number counts as machine 1. The filter and the choice list both
// compare this finished label, so they stay in step with what the table shows.
std::string label_maquina(const Linha& row)
{
    const auto& n = campo(row, "numero_maquina");
    return t("historico.maquina_label", {{"n", n.is_null() ? nlohmann::json(1) : n}});
}

std::vector<std::string> celulas(const Linha& row)
{
    std::vector<std::string> v;
    v.push_back(_fmt_data(tem(row, "iniciado_em") ? campo(row, "iniciado_em") : nlohmann::json("")));
    v.push_back(label_maquina(row));
    // The dash and the "0" defaults below apply to an absent field only; a field stored as null
    // passes tem and gives an empty cell. The subject is treated differently: absent, null and
    // empty all show the dash.
    v.push_back(tem(row, "experimento_nome") ? texto_de(campo(row, "experimento_nome")) : TRACO);
    const std::string suj = texto_de(campo(row, "sujeito"));
    v.push_back(suj.empty() ? TRACO : suj);
    v.push_back(tem(row, "total_respostas") ? texto_de(campo(row, "total_respostas")) : "0");
    v.push_back(tem(row, "total_reforcos") ? texto_de(campo(row, "total_reforcos")) : "0");
    v.push_back(concluida(campo(row, "concluido")) ? "\u2713" : "\u2717");
    return v;
}

// Active filters combine with AND, and an empty value or the "all" choice switches a filter off.
// The original row order is kept.
std::vector<Linha> aplicar_filtros(const std::vector<Linha>& dados, const Filtros& f)
{
    // Only the chosen value is lowered, so "Aula" matches rows stored as "aula"; the stored text
    // is compared as it is.
    const std::string amb = f.ambiente != "Todos" ? minusculas(f.ambiente) : std::string();
    const bool por_maq = !f.maquina.empty() && f.maquina != f.todas_maquinas;
    const bool por_exp = !f.experimento.empty() && f.experimento != f.todos_experimentos;
    const std::string suj = QString::fromStdString(f.sujeito).trimmed().toLower().toStdString();
    std::vector<Linha> r;
    for (const auto& row : dados) {
        if (!amb.empty() && texto_de(campo(row, "ambiente")) != amb) continue;
        // f.maquina has to be a label as label_maquina builds it, not a bare number.
        if (por_maq && label_maquina(row) != f.maquina) continue;
        if (por_exp && texto_de(campo(row, "experimento_nome")) != f.experimento) continue;
        if (!suj.empty()) {
            const auto& s = campo(row, "sujeito");
            // The subject filter finds a substring regardless of case, so " ana " matches
            // "Mariana". While it is active, rows whose subject is not text count as empty and
            // drop out.
            if (minusculas(s.is_string() ? s.get<std::string>() : std::string()).find(suj) == std::string::npos)
                continue;
        }
        r.push_back(row);
    }
    return r;
}

std::vector<std::string> escolhas_maquina(const std::vector<Linha>& dados)
{
    // The set removes duplicates and sorts by the label's text, not by machine number, so "10"
    // would sort before "2".
    std::set<std::string> s;
    for (const auto& row : dados) s.insert(label_maquina(row));
    return {s.begin(), s.end()};
}

std::vector<std::string> escolhas_experimento(const std::vector<Linha>& dados)
{
    std::set<std::string> s;
    for (const auto& row : dados) {
        const std::string e = texto_de(campo(row, "experimento_nome"));
        if (!e.empty()) s.insert(e);
    }
    return {s.begin(), s.end()};
}

ResumoLote resumo_lote(const std::vector<Linha>& filtrados)
{
    std::set<std::string> sujs, exps;
    std::map<std::string, std::set<std::pair<std::string, std::string>>> por_sujeito;
    for (const auto& row : filtrados) {
        const auto& s = campo(row, "sujeito");
        if (s.is_string() && !s.get<std::string>().empty()) {
            sujs.insert(s.get<std::string>());
            // The experiment name goes in even when it is empty, because arquivos_do_lote needs
            // the pair to work out the slugs of unnamed experiments. The list of experiment names
            // below leaves empty ones out.
            por_sujeito[s.get<std::string>()].emplace(texto_de(campo(row, "experimento_nome")),
                                                      texto_de(campo(row, "ambiente")));
        }
        const auto& e = campo(row, "experimento_nome");
        if (e.is_string() && !e.get<std::string>().empty()) exps.insert(e.get<std::string>());
    }
    // The count covers every filtered row, including those without a usable subject, so it can
    // exceed what the subject map accounts for.
    return {{sujs.begin(), sujs.end()}, {exps.begin(), exps.end()}, filtrados.size(), std::move(por_sujeito)};
}

// ---- stored files --------------------------------------------------------

std::vector<nlohmann::json> listar_csvs_padrao(const std::string& inst, const std::string& sujeito)
{
    return dados::historico::listar_csvs(inst, sujeito);
}

// Returns the local start date with the day before and the day after, as YYYYMMDD, so a file
// stamped across midnight or in another time zone still matches. An unreadable start gives an
// empty set.
std::set<std::string> datas_sessao(const nlohmann::json& iniciado_em)
{
    std::set<std::string> r;
    const auto i = ler_iso(iniciado_em, false);
    if (!i) return r;
    const std::tm tm = local(*i);
    using namespace std::chrono;
    // Going through sys_days lets the day arithmetic cross month and year ends: 2024-03-01 yields
    // 20240229, 20240301 and 20240302.
    const sys_days dia{year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                       day{static_cast<unsigned>(tm.tm_mday)}};
    for (int d : {-1, 0, 1}) {
        const year_month_day ymd{dia + days{d}};
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()));
        r.insert(buf);
    }
    return r;
}

// Collects every slug the files of this experiment may carry: the one derived from the name alone,
// plus one for each stored experiment with exactly that name.
std::set<std::string> slugs_experimento_padrao(const std::string& nome, const std::string& ambiente)
{
    using dados::csv_sessao::slug_experimento;
    std::set<std::string> r{slug_experimento(nlohmann::ordered_json{{"nome", nome}})};
    // The session ending records an experiment without a name as "", while
    // its files are named after the slug of no name at all.
    if (nome.empty()) r.insert(slug_experimento(nlohmann::ordered_json::object()));
    std::vector<std::string> ambientes{ambiente};
    // An environment other than the two known ones, including an empty one, makes the search cover
    // both.
    if (ambiente != "aula" && ambiente != "pesquisa") ambientes = {"aula", "pesquisa"};
    for (const auto& amb : ambientes) {
        // The try sits inside the loop so that a failure in one environment does not stop the
        // lookup in the other.
        try {
            for (const auto& exp : dados::gerenciador::listar(amb)) {
                const auto it = exp.find("nome");
                if (it != exp.end() && it->is_string() && it->get<std::string>() == nome)
                    r.insert(slug_experimento(exp));
            }
        } catch (...) {
            // An unreadable store leaves the name's own slug.
        }
    }
    return r;
}

// Returns the 15 characters that follow the slug and one separator. In "20240301_143005" the
// callers read the day from positions 0 to 7 and the last part from position 9. No matching slug
// gives nullopt, which means the file belongs to another experiment.
std::optional<std::string> carimbo_do_nome(const std::string& nome, const std::set<std::string>& slugs)
{
    for (const auto& slug : slugs)
        if (dados::csv_sessao::nome_pertence(nome, slug)) return nome.substr(slug.size() + 1, 15);
    return std::nullopt;
}

std::vector<nlohmann::json> _encontrar_csvs_sessao(const Linha& row, const std::string& inst, const ListarCsvs& listar,
                                                   const SlugsExperimento& slugs_de)
{
    const auto& s = campo(row, "sujeito");
    if (!s.is_string() || s.get<std::string>().empty()) return {};
    // Without a start there is no session to tie a file to: offering every
    // file of the subject would hand over other sessions' data.
    const auto datas = datas_sessao(campo(row, "iniciado_em"));
    if (datas.empty()) return {};
    const auto slugs = slugs_de(texto_de(campo(row, "experimento_nome")), texto_de(campo(row, "ambiente")));
    const auto lista = listar(inst, s.get<std::string>());
    std::vector<std::pair<nlohmann::json, std::string>> do_experimento;
    // The experiment check runs first and the stamps are kept, so both date rules below work on
    // the same candidates without parsing the names again.
    for (const auto& it : lista)
        if (const auto c = carimbo_do_nome(nome_item(it), slugs)) do_experimento.emplace_back(it, *c);
    std::vector<nlohmann::json> r;
    for (const auto& [it, c] : do_experimento)
        if (datas.count(c.substr(0, 8))) r.push_back(it);
    if (!r.empty()) return r;
    // Older versions ended the name in the year and month instead of the time.
    std::set<std::string> meses;
    for (const auto& d : datas) meses.insert(d.substr(0, 6));
    // Reached only when no file matched by day. It compares the last six characters of the stamp
    // with the year and month, so "202403" fits a start on 2024-03-15. Near a month's end the
    // neighbouring day adds a second month.
    for (const auto& [it, c] : do_experimento)
        if (meses.count(c.substr(9, 6))) r.push_back(it);
    return r;
}

// Makes a subject usable as a single folder name by replacing separators, colons and control
// characters, so "a/b" becomes "a_b". Bytes above 0x7F pass through, which keeps UTF-8 letters
// whole.
std::string pasta_do_sujeito(const std::string& sujeito)
{
    std::string r;
    for (const char c : sujeito) {
        const auto u = static_cast<unsigned char>(c);
        r += (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    // Names made only of dots would refer to the current or parent folder, so ".." becomes "__".
    // An empty subject also lands here and becomes "_", so files never fall straight into the base
    // folder.
    if (r.find_first_not_of('.') == std::string::npos) r = std::string(std::max<std::size_t>(r.size(), 1), '_');
    return r;
}

// Builds folder / subject folder / file name. Callers treat nullopt as "skip this file" and carry
// on with the rest.
std::optional<fs::path> destino_arquivo(const fs::path& pasta, const std::string& sujeito,
                                        const std::string& nome_remoto)
{
    const std::string local = dados::historico::nome_local_do_csv(sujeito, nome_remoto);
    const fs::path p = caminho(local);
    // A stored name comes from the server: anything but one plain file name
    // could write outside the subject's folder.
    if (local.empty() || p.has_parent_path() || p.has_root_path() || local == "." || local == ".." ||
        local.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    return pasta / caminho(pasta_do_sujeito(sujeito)) / p;
}

std::string texto_salvos(std::size_t n, const std::string& pasta)
{
    // Zero takes the plural here ("0 arquivos salvos"), while texto_encontrados uses the singular
    // for zero.
    const char* s = n != 1 ? "s" : "";
    return std::to_string(n) + " arquivo" + s + " salvo" + s + " em:\n" + pasta;
}

std::string texto_encontrados(std::size_t n)
{
    const char* s = n > 1 ? "s" : "";
    return std::to_string(n) + " arquivo" + s + " encontrado" + s + ".";
}

namespace {

// Copies with the file's times and permissions; false on any failure.
bool copiar_com_tempos(const fs::path& de, const fs::path& para)
{
    std::error_code ec;
    fs::create_directories(para.parent_path(), ec);
    if (ec) return false;
    fs::copy_file(de, para, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // From here on the content is in place, so trouble with the time or the permissions does not
    // turn the copy into a failure.
    const auto tempo = fs::last_write_time(de, ec);
    if (!ec) fs::last_write_time(para, tempo, ec);
    fs::permissions(para, fs::status(de, ec).permissions(), ec);
    return true;
}

// The caller owns tmp and must keep it alive while it uses the returned path, because the folder
// is deleted when the QTemporaryDir is destroyed.
std::optional<fs::path> pasta_temporaria(QTemporaryDir& tmp)
{
    tmp.setAutoRemove(true);
    if (!tmp.isValid()) return std::nullopt;
    return caminho(tmp.path().toStdString());
}

// The detail goes to the log only; the user gets a general translated message.
Desfecho erro_inesperado(const std::string& onde, const std::string& erro)
{
    log_info("[HISTORICO] " + onde + ": " + erro);
    return {false, t("historico.erro_inesperado")};
}

}  // namespace

// Gives the first free variant of a path: "dados.csv", then "dados (2).csv", then "dados (3).csv".
// It knows only the names reserved through this same object and does not look at the disk, so one
// instance has to serve a whole operation.
fs::path NomesUnicos::reservar(const fs::path& p)
{
    const std::string pai = texto(p.parent_path());
    const std::string tronco = texto(p.stem());
    const std::string ext = texto(p.extension());
    for (int n = 1;; ++n) {
        const std::string nome = n == 1 ? tronco + ext : tronco + " (" + std::to_string(n) + ")" + ext;
        const fs::path candidato = p.parent_path() / caminho(nome);
        // The key is lowercase because "A.csv" and "a.csv" are one file on case-insensitive file
        // systems. It includes the folder, so equal names under different subjects do not collide.
        if (usados_.insert(minusculas(pai + "/" + nome)).second) return candidato;
    }
}

// Downloads each (subject, file) into the subject's folder under `pasta`;
// two stored names that map to one local name both survive.
static std::vector<std::string> _baixar_para_pasta(const std::string& inst,
                                                   const std::vector<std::pair<std::string, nlohmann::json>>& pares,
                                                   const std::string& pasta)
{
    std::vector<std::string> escritos;
    NomesUnicos nomes;
    for (const auto& [sujeito, it] : pares) {
        const std::string nome = nome_item(it);
        if (nome.empty()) continue;
        const auto destino = destino_arquivo(caminho(pasta), sujeito, nome);
        if (!destino) continue;
        const fs::path alvo = nomes.reservar(*destino);
        // Only files that were really downloaded are reported. A failed one is skipped without
        // stopping the rest, though its name stays reserved.
        if (dados::historico::download_csv(inst, sujeito, nome, texto(alvo))) escritos.push_back(texto(alvo));
    }
    return escritos;
}

std::vector<std::string> executar_dl_local(const std::string& inst, const std::string& sujeito,
                                           const std::vector<nlohmann::json>& itens, const std::string& pasta)
{
    std::vector<std::pair<std::string, nlohmann::json>> pares;
    for (const auto& it : itens) pares.emplace_back(sujeito, it);
    return _baixar_para_pasta(inst, pares, pasta);
}

Desfecho executar_dl_email(const std::string& inst, const std::string& sujeito, const std::string& nome_exp,
                           const std::vector<nlohmann::json>& itens, const std::string& dest,
                           const std::optional<std::string>& pasta_local, const std::string& perfil)
{
    try {
        QTemporaryDir tmp;
        const auto dir = pasta_temporaria(tmp);
        if (!dir) return erro_inesperado("pasta temporaria", "nao criada");
        std::vector<std::string> baixados;
        std::size_t falhas_copia = 0;
        NomesUnicos nomes;
        for (const auto& it : itens) {
            const std::string nome = nome_item(it);
            if (nome.empty()) continue;
            const auto no_tmp = destino_arquivo(*dir, sujeito, nome);
            if (!no_tmp) continue;
            // Flat in the working folder: the attachments carry the bare names.
            const fs::path trab = nomes.reservar(*dir / no_tmp->filename());
            // The download comes first because the working copy feeds both the mail and the
            // optional local copy. A local copy that fails is only counted, and the count is added
            // to the success message.
            if (!dados::historico::download_csv(inst, sujeito, nome, texto(trab))) continue;
            baixados.push_back(texto(trab));
            if (pasta_local && !pasta_local->empty()) {
                // Uses the name reserved in the working folder, so two files that map to one local
                // name stay apart here as well.
                const fs::path copia = caminho(*pasta_local) / caminho(pasta_do_sujeito(sujeito)) / trab.filename();
                if (!copiar_com_tempos(trab, copia)) ++falhas_copia;
            }
        }
        Desfecho d;
        if (baixados.empty()) {
            d = {false, t("historico.nenhum_arquivo_baixado_servidor")};
        } else if (dados::email_csv::enviar_csvs(baixados, nome_exp, sujeito, dest, perfil).first) {
            d = {true, t("historico.email_enviado_para", {{"dest", dest}}) + _aviso_copia_local(falhas_copia)};
        } else {
            d = {false, t("historico.falha_enviar_email")};
        }
        std::error_code ec;
        // The mail call has finished with the files by now. A removal error is swallowed so that
        // it cannot change the outcome already decided.
        fs::remove_all(*dir, ec);
        return d;
    } catch (const std::exception& e) {
        return erro_inesperado("envio individual", e.what());
    }
}

std::vector<std::pair<std::string, nlohmann::json>> _listar_csvs_sujeitos(const std::string& inst,
                                                                          const std::vector<std::string>& sujeitos,
                                                                          const ListarCsvs& listar)
{
    std::vector<std::pair<std::string, nlohmann::json>> r;
    for (const auto& s : sujeitos)
        for (const auto& it : listar(inst, s)) r.emplace_back(s, it);
    return r;
}

std::vector<std::pair<std::string, nlohmann::json>> arquivos_do_lote(const std::string& inst, const ResumoLote& lote,
                                                                     const ListarCsvs& listar,
                                                                     const SlugsExperimento& slugs_de)
{
    std::map<std::string, std::set<std::string>> slugs;
    // Slugs are gathered per subject rather than for the whole batch: if one subject did
    // experiment A and another did B, neither receives the other's experiment files.
    for (const auto& [sujeito, exps] : lote.experimentos_do_sujeito)
        for (const auto& [nome, amb] : exps) slugs[sujeito].merge(slugs_de(nome, amb));
    std::vector<std::pair<std::string, nlohmann::json>> r;
    for (auto& [sujeito, it] : _listar_csvs_sujeitos(inst, lote.sujeitos, listar)) {
        // A subject's folder also holds sessions the user may not see (the
        // other environment, other experiments).
        const auto s = slugs.find(sujeito);
        if (s != slugs.end() && carimbo_do_nome(nome_item(it), s->second)) r.emplace_back(sujeito, std::move(it));
    }
    return r;
}

std::vector<std::string> executar_lote_local(const std::string& inst, const ResumoLote& lote, const std::string& pasta)
{
    return _baixar_para_pasta(inst, arquivos_do_lote(inst, lote), pasta);
}

Desfecho executar_lote_email(const std::string& inst, const ResumoLote& lote, const std::string& dest,
                             const std::optional<std::string>& pasta_local, const std::string& perfil)
{
    try {
        const auto pares = arquivos_do_lote(inst, lote);
        QTemporaryDir tmp;
        const auto dir = pasta_temporaria(tmp);
        if (!dir) return erro_inesperado("pasta temporaria", "nao criada");
        std::vector<std::string> baixados;
        std::size_t falhas_copia = 0;
        NomesUnicos nomes;
        Desfecho d;
        try {
            for (const auto& [sujeito, it] : pares) {
                const std::string nome = nome_item(it);
                if (nome.empty()) continue;
                const auto no_tmp = destino_arquivo(*dir, sujeito, nome);
                if (!no_tmp) continue;
                // Unlike the single-subject mail, the subject folder is kept inside the working
                // folder, so files with equal names from different subjects keep their names.
                const fs::path trab = nomes.reservar(*no_tmp);
                fs::create_directories(trab.parent_path());
                if (!dados::historico::download_csv(inst, sujeito, nome, texto(trab))) continue;
                baixados.push_back(texto(trab));
                if (pasta_local && !pasta_local->empty()) {
                    // The path relative to the working folder is subject folder plus file name, so
                    // the local copy gets the same layout.
                    const fs::path copia = caminho(*pasta_local) / trab.lexically_relative(*dir);
                    if (!copiar_com_tempos(trab, copia)) ++falhas_copia;
                }
            }
            if (baixados.empty()) {
                d = {false, t("historico.nenhum_arquivo_baixado_servidor")};
            } else if (dados::email_csv::enviar_csvs_zip(baixados, "dados_lote", dest, lote.sujeitos, lote.experimentos,
                                                         perfil)) {
                d = {true, t("historico.zip_enviado_para", {{"dest", dest}}) + _aviso_copia_local(falhas_copia)};
            } else {
                d = {false, t("historico.falha_enviar_email")};
            }
        } catch (...) {
            // Clears the working folder and passes the exception on; the outer handler then logs
            // it and builds the result.
            std::error_code ec;
            fs::remove_all(*dir, ec);
            throw;
        }
        std::error_code ec;
        fs::remove_all(*dir, ec);
        return d;
    } catch (const std::exception& e) {
        return erro_inesperado("envio em lote", e.what());
    }
}

// ---- export --------------------------------------------------------------

const std::vector<std::string> COLUNAS_EXPORTACAO = {"iniciado_em",    "finalizado_em",    "duracao_segundos",
                                                     "ambiente",       "experimento_nome", "sujeito",
                                                     "numero_maquina", "total_respostas",  "total_erros",
                                                     "total_reforcos", "fase_final",       "total_fases",
                                                     "concluido"};

namespace {

// Every cell passes the spreadsheet rule of the session file.
std::string campo_csv(const std::string& bruto)
{
    // Protection runs before quoting, so any character it adds is covered by the check below. Then
    // a"b,c is written as "a""b,c", while values without commas, quotes or line breaks stay bare.
    const std::string v = base::celula_planilha::protegida(bruto);
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string r = "\"";
    for (const char c : v) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

}  // namespace

std::string texto_exportacao(const std::vector<Linha>& linhas)
{
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, so accented
    // letters display correctly.
    std::string out = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < COLUNAS_EXPORTACAO.size(); ++i) out += (i ? "," : "") + COLUNAS_EXPORTACAO[i];
    out += "\r\n";
    for (const auto& row : linhas) {
        // Header and cells walk the same column list, so reordering or extending that list keeps
        // them aligned. A field the row lacks becomes an empty cell, not a missing one.
        for (std::size_t i = 0; i < COLUNAS_EXPORTACAO.size(); ++i) {
            const std::string& col = COLUNAS_EXPORTACAO[i];
            std::string v;
            if (col == "iniciado_em" || col == "finalizado_em") {
                // An unreadable stamp comes back as it was stored: a text cell like any other.
                v = _iso_local(campo(row, col.c_str()));
            } else {
                const auto& c = campo(row, col.c_str());
                v = c.is_string() ? c.get<std::string>() : texto_de(c);
            }
            out += (i ? "," : "") + campo_csv(v);
        }
        out += "\r\n";
    }
    return out;
}

// The parameter hides the helper function of the same name inside this body. The whole text is
// built before it is handed to the writer, and a standard exception from any step comes back as
// false with a message.
std::pair<bool, std::string> exportar_csv(const fs::path& caminho, const std::vector<Linha>& linhas)
{
    try {
        base::pastas_escritas::lembrar(caminho.parent_path());
        base::io_atomico::escrever_atomico(caminho, texto_exportacao(linhas));
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, base::texto_do_erro(e, base::log_de_modulo("HISTORICO"), "exportar " + texto(caminho))};
    }
}

}  // namespace veltramond::telas::historico
