/*
 * Holds the rules behind the window's file lists, without widgets. A folder is listed into sorted
 * paths, and the records loaded from files are narrowed by experiment, participant and date into
 * rows that keep the record order. The filter's dates and the records' dates go through the same
 * parser, so both accept the same forms. The functions keep no state between calls beyond the
 * compiled date patterns.
 */
#include "janela/filtros.h"
#include "janela/texto_qt.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <regex>
#include <set>

namespace analisador::janela {

namespace {

// Day and month as the C library's strptime reads them: one or two digits,
// a blank-led single digit for the day included.
const std::string DIA = "(3[01]|[12][0-9]|0[1-9]|[1-9]| [1-9])";
const std::string MES = "(1[0-2]|0[1-9]|[1-9])";

// Gives nothing for a date the calendar lacks, such as 31/02. Year 0 needs its own test because
// chrono accepts it.
std::optional<std::chrono::year_month_day> montar(int ano, int mes, int dia)
{
    const std::chrono::year_month_day ymd{std::chrono::year{ano}, std::chrono::month{static_cast<unsigned>(mes)},
                                          std::chrono::day{static_cast<unsigned>(dia)}};
    if (!ymd.ok() || ano < 1) return std::nullopt;
    return ymd;
}

}  // namespace

// Each pattern must match the whole text, so surrounding blanks or a trailing time make it fail. A
// text of the right shape but with an impossible date falls through and ends as nothing.
std::optional<std::chrono::year_month_day> ler_data(const std::string& texto)
{
    static const std::regex dmY("^" + DIA + "/" + MES + "/([0-9]{4})$");
    static const std::regex dmy("^" + DIA + "/" + MES + "/([0-9]{2})$");
    static const std::regex Ymd("^([0-9]{4})-" + MES + "-" + DIA + "$");
    std::smatch m;
    if (std::regex_match(texto, m, dmY)) {
        if (auto d = montar(std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[1]))) return d;
    }
    if (std::regex_match(texto, m, dmy)) {
        int ano = std::stoi(m[3]);
        // The pivot is strptime's: 69 becomes 1969 and 68 becomes 2068.
        ano += ano >= 69 ? 1900 : 2000;
        if (auto d = montar(ano, std::stoi(m[2]), std::stoi(m[1]))) return d;
    }
    if (std::regex_match(texto, m, Ymd)) return montar(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    return std::nullopt;
}

std::vector<EntradaLista> filtrar(const std::vector<RegistroArquivo>& registros, const ValoresFiltro& filtro)
{
    const QString part = q(filtro.participante).trimmed().toLower();
    // A bound that cannot be parsed, including a half-typed one, counts as no bound instead of
    // hiding every row.
    const auto ini = ler_data(q(filtro.data_ini).trimmed().toStdString());
    const auto fim = ler_data(q(filtro.data_fim).trimmed().toStdString());

    std::vector<EntradaLista> saida;
    for (const auto& r : registros) {
        if (filtro.experimento != "Todos" && filtro.experimento != r.experimento) continue;
        // The participant matches on any part of the text, ignoring case: "an" finds "Ana".
        if (!part.isEmpty() && !q(r.participante).toLower().contains(part)) continue;
        if (ini || fim) {
            // A record whose own date cannot be read passes whatever the bounds are, so unreadable
            // files stay listed. Both bounds are inclusive.
            if (const auto d = ler_data(r.data)) {
                if ((ini && *d < *ini) || (fim && *d > *fim)) continue;
            }
        }
        saida.push_back({r.nome, r.caminho, r.recusa});
    }
    return saida;
}

std::string rotulo_linha(const std::string& nome)
{
    const QString s = q(nome);
    // Counting code points rather than bytes or UTF-16 units keeps the cut from splitting a
    // character's encoding. A name of 35 becomes 32 plus the ellipsis.
    const QList<uint> pontos = s.toUcs4();
    if (pontos.size() <= 34) return nome;
    const QList<uint> corte(pontos.begin(), pontos.begin() + 32);
    return (QString::fromUcs4(reinterpret_cast<const char32_t*>(corte.constData()), corte.size()) + QChar(0x2026))
        .toStdString();
}

std::vector<std::string> escolhas_experimento(const std::vector<RegistroArquivo>& registros)
{
    std::set<std::string> distintos;  // byte order of UTF-8 is code-point order
    for (const auto& r : registros) distintos.insert(r.experimento);
    // Placed outside the sorted set so it stays first, and it is the sole choice when there are no
    // records.
    std::vector<std::string> saida{"Todos"};
    saida.insert(saida.end(), distintos.begin(), distintos.end());
    return saida;
}

std::optional<std::vector<std::string>> listar_sessoes(const std::string& pasta)
{
    QDir dir(q(pasta));
    if (!dir.exists() || !dir.isReadable()) return std::nullopt;
    const QStringList nomes =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<std::string> caminhos;
    const bool com_barra = !pasta.empty() && (pasta.back() == '/' || pasta.back() == QDir::separator().toLatin1());
    for (const QString& nome : nomes) {
        const QString baixo = nome.toLower();
        // The name alone decides; the entry's type is not checked here.
        if (!baixo.endsWith(QStringLiteral(".csv")) && !baixo.endsWith(QStringLiteral(".csv.vtrm"))) continue;
        std::string caminho = pasta;
        // Adds a separator only when the folder text lacks one, so "dados/" and "dados" both join
        // with a single one.
        if (!com_barra) caminho += QDir::separator().toLatin1();
        caminho += nome.toStdString();
        caminhos.push_back(std::move(caminho));
    }
    // The directory listing was asked for unsorted, so this gives the order callers see.
    std::sort(caminhos.begin(), caminhos.end());
    return caminhos;
}

std::string nome_do_caminho(const std::string& caminho)
{
#ifdef _WIN32
    const auto pos = caminho.find_last_of("/\\");
#else
    const auto pos = caminho.find_last_of('/');
#endif
    // Text without a separator comes back whole, and text ending in one gives an empty name. A
    // backslash separates only on Windows; elsewhere it is a legal character in names.
    return pos == std::string::npos ? caminho : caminho.substr(pos + 1);
}

}  // namespace analisador::janela
