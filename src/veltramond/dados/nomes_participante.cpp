/*
 * Validates participants' names, keeps a list of recent ones per environment in a JSON file, and
 * finds the recent name closest to a given one. Every read goes through ler_json, which turns any
 * failure into an empty result, so loading can drop to the older single-name file. Recording
 * reloads the list, puts the new name in front and rewrites the whole file, keeping the other
 * environments' entries. Duplicates and similarity are both judged on the form _normalizar gives,
 * and Comparador counts the characters two such forms share.
 */
#include "dados/nomes_participante.h"

#include <fstream>
#include <map>
#include <sstream>

#include <QChar>
#include <QString>
#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"
#include "base/log_arquivo.h"
#include "base/utf8.h"

namespace veltramond::dados::nomes_participante {

namespace {

using Json = nlohmann::ordered_json;

using base::qs;

std::u32string pontos(const QString& s)
{
    std::u32string r;
    for (const char32_t c : s.toUcs4()) r += c;
    return r;
}

// The extra characters are tested first because none of them is a letter or a number. The 0x80
// bound protects the narrowing cast: U+012D cut to one byte would be 0x2D and pass as a hyphen.
// Combining marks fall to the default, so an accent is accepted only as part of a composed letter,
// not as a letter followed by U+0301.
bool permitido(char32_t c)
{
    if (c < 0x80 && std::string_view(_EXTRA_PERMITIDOS).find(static_cast<char>(c)) != std::string_view::npos)
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    // the three categories of characters with a numeric type
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

// Missing, unreadable, malformed and non-object files all give nullopt. A caller that must tell a
// missing file from a damaged one has to look at the disk itself, as _registrar_nome_local does.
std::optional<Json> ler_json(const std::filesystem::path& p)
{
    try {
        std::ifstream f(p, std::ios::binary);
        if (!f) return std::nullopt;
        std::stringstream ss;
        ss << f.rdbuf();
        Json j = base::json_entrada::ler_ou_lancar<Json>(ss.str());
        if (!j.is_object()) return std::nullopt;
        return j;
    } catch (...) {
        return std::nullopt;
    }
}

bool nao_vazio_aparado(const std::string& s) { return !qs(s).trimmed().isEmpty(); }

// A stamp that is absent in form or cannot be parsed counts as `agora`, so a bad date never makes
// a name expire.
QDateTime ler_usado_em(const Json& v, const QDateTime& agora)
{
    if (!v.is_string()) return agora;
    QDateTime t = QDateTime::fromString(qs(v.get<std::string>()), Qt::ISODateWithMs);
    if (!t.isValid()) return agora;
    return t.toLocalTime();  // a stamp with an offset is compared as the local moment it names
}

// Longest common block in a[alo,ahi) and b[blo,bhi): earliest in a, then in b;
// in texts of 200 code points or more, b's very frequent characters start no block.
struct Bloco {
    // Start in a, start in b, and length; n == 0 means the ranges share no block.
    std::size_t i, j, n;
};

// Holds references to both texts, which must outlive it. b2j_ lists the positions of each
// character of b in ascending order, and maior() relies on that order to stop early.
class Comparador {
public:
    Comparador(const std::u32string& a, const std::u32string& b) : a_(a), b_(b)
    {
        for (std::size_t j = 0; j < b.size(); ++j) b2j_[b[j]].push_back(j);
        // For 200 code points the limit is 200 / 100 + 1 = 3, so a character that occurs 4 times
        // leaves the index.
        if (b.size() >= 200) {
            const std::size_t limite = b.size() / 100 + 1;
            for (auto it = b2j_.begin(); it != b2j_.end();)
                it = it->second.size() > limite ? b2j_.erase(it) : std::next(it);
        }
    }
    // j2len holds, for the previous i, the length of the common run ending at each j, so a match
    // at (i, j) is one longer than the run at (i-1, j-1). With a = "xab" and b = "ab", i=1 gives
    // length 1 at j=0, then i=2 finds it and gives 2 at j=1, hence bi = 2+1-2 = 1 and bj = 0. The
    // strict k > bn keeps the earliest of equal blocks.
    Bloco maior(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi) const
    {
        std::size_t bi = alo, bj = blo, bn = 0;
        std::map<std::size_t, std::size_t> j2len;
        for (std::size_t i = alo; i < ahi; ++i) {
            std::map<std::size_t, std::size_t> novo;
            auto it = b2j_.find(a_[i]);
            if (it != b2j_.end()) {
                for (const std::size_t j : it->second) {
                    if (j < blo) continue;
                    if (j >= bhi) break;
                    auto ant = j > 0 ? j2len.find(j - 1) : j2len.end();
                    const std::size_t k = (ant != j2len.end() ? ant->second : 0) + 1;
                    novo[j] = k;
                    if (k > bn) {
                        bi = i + 1 - k;
                        bj = j + 1 - k;
                        bn = k;
                    }
                }
            }
            j2len.swap(novo);
        }
        // These loops compare the texts directly, so a block can grow over characters dropped from
        // the index. When nothing was found, bi and bj still stand at the range starts, and only a
        // match right there can yield a block.
        while (bi > alo && bj > blo && a_[bi - 1] == b_[bj - 1]) {
            --bi;
            --bj;
            ++bn;
        }
        while (bi + bn < ahi && bj + bn < bhi && a_[bi + bn] == b_[bj + bn]) ++bn;
        return {bi, bj, bn};
    }
    // Takes the longest block, then repeats on what lies to its left in both texts and to its
    // right in both texts. The pushed ranges exclude the block, so the work ends, and the order of
    // the stack does not affect the sum.
    std::size_t casados() const
    {
        std::size_t m = 0;
        std::vector<std::array<std::size_t, 4>> pilha{{0, a_.size(), 0, b_.size()}};
        while (!pilha.empty()) {
            const auto [alo, ahi, blo, bhi] = pilha.back();
            pilha.pop_back();
            const Bloco x = maior(alo, ahi, blo, bhi);
            if (x.n == 0) continue;
            m += x.n;
            if (alo < x.i && blo < x.j) pilha.push_back({alo, x.i, blo, x.j});
            if (x.i + x.n < ahi && x.j + x.n < bhi) pilha.push_back({x.i + x.n, ahi, x.j + x.n, bhi});
        }
        return m;
    }

private:
    const std::u32string& a_;
    const std::u32string& b_;
    std::map<char32_t, std::vector<std::size_t>> b2j_;
};

}  // namespace

// The first failing rule decides the answer: empty, then length, then characters. Length is
// counted in code points, so 60 letters "é" pass although they take 120 bytes in UTF-8.
std::string validar_nome(const std::string& nome)
{
    if (nome.empty()) return "identificacao.erro_vazio";
    const auto cps = qs(nome).toUcs4();
    if (cps.size() > LIMITE_NOME) return "identificacao.erro_longo";
    for (const char32_t c : cps)
        if (!permitido(c)) return "identificacao.erro_chars";
    return "";
}

// Decomposition splits an accented letter into its base and marks, and the marks have a non-zero
// combining class: "José" becomes "jose".
std::string _normalizar(const std::string& nome)
{
    const QString d = qs(nome).toLower().normalized(QString::NormalizationForm_KD);
    std::u32string r;
    for (const char32_t c : d.toUcs4())
        if (QChar::combiningClass(c) == 0) r += c;
    return QString::fromUcs4(r.data(), static_cast<qsizetype>(r.size())).toStdString();
}

std::filesystem::path _nomes_locais_path() { return base::PASTA_LOCAL() / "nomes_locais.json"; }
std::filesystem::path _ultimo_nome_path() { return base::PASTA_LOCAL() / "ultimo_nome.json"; }

// Milliseconds are written as six digits: 7 ms gives ".007000", and 0 ms gives no fraction. The
// point, six digits and the terminator fill the 8-byte buffer exactly.
std::string _texto_usado_em(const QDateTime& t)
{
    std::string s = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    const int ms = t.time().msec();
    if (ms) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%06d", ms * 1000);
        s += buf;
    }
    return s;
}

// Entries may be plain strings, which carry no date and count as used now, or objects with a name
// and a stamp; others are skipped. Once the environment has an array, even an empty one, the
// single-name file is not consulted. Expiry is not applied here.
std::vector<RegistroNome> _carregar_registros(const std::string& ambiente, const QDateTime& agora)
{
    std::vector<RegistroNome> r;
    if (const auto j = ler_json(_nomes_locais_path())) {
        auto it = j->find(ambiente);
        if (it != j->end() && it->is_array()) {
            for (const Json& e : *it) {
                if (e.is_string()) {
                    if (nao_vazio_aparado(e.get<std::string>())) r.push_back({e.get<std::string>(), agora});
                } else if (e.is_object()) {
                    auto n = e.find("nome");
                    if (n == e.end() || !n->is_string() || !nao_vazio_aparado(n->get<std::string>())) continue;
                    auto u = e.find("usado_em");
                    r.push_back({n->get<std::string>(), u == e.end() ? agora : ler_usado_em(*u, agora)});
                }
            }
            return r;
        }
    }
    if (const auto j = ler_json(_ultimo_nome_path())) {
        auto it = j->find(ambiente);
        if (it != j->end() && it->is_string() && nao_vazio_aparado(it->get<std::string>()))
            r.push_back({it->get<std::string>(), agora});
    }
    return r;
}

// A name used exactly _DIAS_EXPIRACAO days ago is still listed. Expired names are only hidden:
// they stay in the file until the cap in _registrar_nome_local pushes them out.
std::vector<std::string> _listar_nomes_locais(const std::string& ambiente, const QDateTime& agora)
{
    const QDateTime corte = agora.addDays(-_DIAS_EXPIRACAO);
    std::vector<std::string> r;
    for (const auto& reg : _carregar_registros(ambiente, agora))
        if (reg.usado_em >= corte) r.push_back(reg.nome);
    return r;
}

void _registrar_nome_local(const std::string& nome, const std::string& ambiente, const QDateTime& agora)
{
    try {
        const std::string forma = _normalizar(nome);
        // The new entry goes first and older ones with the same normalised form are dropped, so
        // recording "José" replaces "jose". Undated entries loaded here are written back with
        // `agora` as their stamp.
        std::vector<RegistroNome> regs{{nome, agora}};
        for (auto& reg : _carregar_registros(ambiente, agora))
            if (_normalizar(reg.nome) != forma) regs.push_back(std::move(reg));
        // New names enter at the front, so the cut falls on the tail, where the names recorded
        // longest ago are.
        if (regs.size() > static_cast<std::size_t>(_MAX_NOMES)) regs.resize(_MAX_NOMES);
        Json tudo = Json::object();
        // Starting from the stored object preserves the other environments. If it cannot be read,
        // any status but not_found counts as a damaged file; links are not followed, so a dangling
        // one counts as present.
        if (const auto j = ler_json(_nomes_locais_path())) {
            tudo = *j;
        } else if (std::error_code ec; std::filesystem::symlink_status(_nomes_locais_path(), ec).type() !=
                                       std::filesystem::file_type::not_found) {
            // Damaged: set aside, as every other store of ours does, before
            // the new list replaces it; left alone when it cannot be.
            if (!base::de_lado::por_de_lado(_nomes_locais_path())) {
                base::_log_arquivo("ERRO",
                                   "[NOMES] nomes_locais.json danificado e impossivel de por de lado: nada gravado");
                return;
            }
            base::_log_arquivo("AVISO", "[NOMES] nomes_locais.json danificado posto de lado");
        }
        Json lista = Json::array();
        for (const auto& reg : regs) lista.push_back({{"nome", reg.nome}, {"usado_em", _texto_usado_em(reg.usado_em)}});
        tudo[ambiente] = std::move(lista);
        // Whole file or nothing: a half-written list would lose the other environment's names.
        base::io_atomico::escrever_json_atomico(_nomes_locais_path(), tudo,
                                                base::io_atomico::OpcoesJson{std::nullopt, false});
    } catch (...) {
    }
}

// Twice the matched characters over the total length. "ana" against "anna" matches "an" and then
// "a": 2 * 3 / 7 = 0.857, above the threshold. Two empty texts return 1 before the division by
// zero.
double _razao_similar(const std::u32string& a, const std::u32string& b)
{
    const std::size_t t = a.size() + b.size();
    if (t == 0) return 1.0;
    return 2.0 * static_cast<double>(Comparador(a, b).casados()) / static_cast<double>(t);
}

// Only a byte-identical candidate is skipped; one that differs in case or accent scores 1.0. On a
// tie the earlier candidate wins. The candidate is passed first because the ratio can depend on
// the order of its arguments.
std::string _mais_parecido(const std::string& nome, const std::vector<std::string>& candidatos)
{
    const std::u32string alvo = pontos(qs(_normalizar(nome)));
    std::string melhor;
    double razao = 0.0;
    for (const auto& c : candidatos) {
        if (c == nome) continue;
        const double r = _razao_similar(pontos(qs(_normalizar(c))), alvo);
        if (r > razao) {
            razao = r;
            melhor = c;
        }
    }
    return razao >= _LIMIAR_SIMILAR ? melhor : std::string();
}

}  // namespace veltramond::dados::nomes_participante
