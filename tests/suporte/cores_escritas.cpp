/*
 * Scans C++ source as plain text and lists the colours spelled out in it. cores_escritas walks a
 * folder, leaves out the exempt files and hands the rest to cores_no_texto, which goes through the
 * characters once as a small state machine. Hexadecimal colours are caught during that pass,
 * colour names when a string literal closes, and numeric or Qt:: colours when a line ends, from a
 * copy of the line with texts and comments blanked. One text's entries thus come out in the order
 * they were noticed; only cores_escritas sorts.
 */
#include "suporte/cores_escritas.h"

#include "suporte/pasta_temporaria.h"

#include <QColor>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cctype>
#include <set>

namespace fs = std::filesystem;

namespace vt_teste {

namespace {

bool hexa(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Wider than hexa: a letter, digit or underscore right after six hex digits means a longer word,
// not a colour.
bool de_nome(char c) { return hexa(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_'; }

// The names Qt knows and the greys gray0..gray100 / grey0..grey100.
bool nome_de_cor(std::string nome)
{
    // Built once, on the first call, and kept in lower case to match the lowered argument.
    static const std::set<std::string> nomes = [] {
        std::set<std::string> n;
        for (const QString& q : QColor::colorNames()) n.insert(q.toStdString());
        for (int i = 0; i <= 100; ++i) n.insert("gray" + std::to_string(i)), n.insert("grey" + std::to_string(i));
        n.erase("transparent");
        return n;
    }();
    // The argument is a copy, so "White" can be lowered to match "white"; the unsigned char keeps
    // bytes above 127 in the range std::tolower accepts.
    std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return std::tolower(c); });
    return nomes.count(nome) > 0;
}

// The colour names of one string literal: the whole literal, or words after
// a sheet's colour property. Words anywhere else (a key, a message) are not colours.
std::vector<std::string> nomes_no_literal(const std::string& corpo)
{
    if (nome_de_cor(corpo)) return {"\"" + corpo + "\""};
    // "border:1px solid gray30" captures "border" and "1px solid gray30"; the words px and solid
    // are no colour names, so the result is "border:gray30". A value ends at ; { } or %, so a
    // placeholder such as %1 cuts it short.
    static const QRegularExpression propriedade(
        QStringLiteral("\\b((?:alternate-|selection-)?(?:background|color|border|outline|gridline)(?:-[a-z]+)*)"
                       "\\s*:\\s*([^;{}%]*)"));
    static const QRegularExpression palavra(QStringLiteral("[A-Za-z]+[0-9]*"));
    std::vector<std::string> achados;
    for (auto m = propriedade.globalMatch(QString::fromStdString(corpo)); m.hasNext();) {
        const auto p = m.next();
        for (auto w = palavra.globalMatch(p.captured(2)); w.hasNext();) {
            const std::string nome = w.next().captured(0).toStdString();
            if (nome_de_cor(nome)) achados.push_back(p.captured(1).toStdString() + ":" + nome);
        }
    }
    return achados;
}

// The colours in the code of one line, its texts and comments blanked.
std::vector<std::string> cores_no_codigo(const QString& linha)
{
    // A QColor or qRgb/qRgba whose first argument is a number, made in an
    // expression or as a variable ("QColor cor(0xDC, ...)", "QColor c{1, ...}").
    static const QRegularExpression numerica(
        QStringLiteral("(?<![\\w:])(QColor|qRgba?)(?:\\s+\\w+)?\\s*[({]\\s*(0[xX][0-9A-Fa-f]+|[0-9]+)"));
    // Qt's named colours; transparent and a bitmap's color0/color1 are no colours.
    static const QRegularExpression nomeada(QStringLiteral(
        "(?<![\\w:])Qt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|"
        "yellow|darkYellow|gray|darkGray|lightGray)(?!\\w)"));
    std::vector<std::string> achadas;
    for (auto m = numerica.globalMatch(linha); m.hasNext();) {
        const auto a = m.next();
        // The entry is written with "(" and without a variable's name: "QColor c{1, 2, 3}" is
        // reported as "QColor(1".
        achadas.push_back((a.captured(1) + QLatin1Char('(') + a.captured(2)).toStdString());
    }
    for (auto m = nomeada.globalMatch(linha); m.hasNext();) achadas.push_back(m.next().captured(0).toStdString());
    return achadas;
}

}  // namespace

std::vector<std::string> cores_no_texto(const std::string& texto, const RegraDoCodigo& mais)
{
    std::vector<std::string> achadas;
    enum class Em { codigo, literal, caractere, linha, bloco } em = Em::codigo;
    int linha = 1;
    std::size_t inicio = 0;  // of the string literal being read
    int linha_inicio = 1;
    std::string codigo;  // the current line, its texts and comments blanked
    const auto ler_codigo = [&](int n) {
        const QString q = QString::fromStdString(codigo);
        for (const std::string& a : cores_no_codigo(q)) achadas.push_back(std::to_string(n) + ": " + a);
        if (mais)
            for (const std::string& a : mais(q)) achadas.push_back(std::to_string(n) + ": " + a);
        codigo.clear();
    };
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        const char d = i + 1 < texto.size() ? texto[i + 1] : '\0';
        // The line is read before the count moves on, so its entries carry its own number.
        if (c == '\n') ler_codigo(linha), ++linha;
        // The state before this character. Quotes and comment marks are code on one side only, and
        // the blanked copy keeps a character only when both sides are code.
        const Em antes = em;
        switch (em) {
        case Em::codigo:
            if (c == '/' && d == '/')
                em = Em::linha, ++i;
            else if (c == '/' && d == '*')
                em = Em::bloco, ++i;
            else if (c == '"')
                em = Em::literal, inicio = i + 1, linha_inicio = linha;
            else if (c == '\'')
                em = Em::caractere;
            break;
        case Em::literal:
        case Em::caractere:
            // An escaped character is skipped, so \" does not close the literal. A newline ends an
            // unclosed literal unread, which keeps a stray quote from swallowing the lines after
            // it.
            if (c == '\\')
                ++i;
            else if ((em == Em::literal && c == '"') || (em == Em::caractere && c == '\'') || c == '\n') {
                if (em == Em::literal && c == '"')
                    for (const std::string& n : nomes_no_literal(texto.substr(inicio, i - inicio)))
                        achadas.push_back(std::to_string(linha_inicio) + ": " + n);
                em = Em::codigo;
            }
            break;
        case Em::linha:
            if (c == '\n') em = Em::codigo;
            break;
        case Em::bloco:
            if (c == '*' && d == '/') em = Em::codigo, ++i;
            break;
        }
        if ((em == Em::codigo || em == Em::literal) && c == '#') {
            // "#1B365D;" gives n = 6 with a ; after it and is reported; "#1B365DFF" gives n = 8
            // and "#define" n = 3, so neither is.
            std::size_t n = 0;
            while (i + 1 + n < texto.size() && hexa(texto[i + 1 + n])) ++n;
            const bool fim = i + 1 + n >= texto.size() || !de_nome(texto[i + 1 + n]);
            if (n == 6 && fim) achadas.push_back(std::to_string(linha) + ": " + texto.substr(i, 7));
        }
        if (c != '\n') codigo += antes == Em::codigo && em == Em::codigo ? c : ' ';
    }
    // The last line may have no newline to trigger its reading.
    ler_codigo(linha);
    return achadas;
}

std::vector<std::string> cores_escritas(const fs::path& raiz, const std::vector<std::string>& livres,
                                        const RegraDoCodigo& mais)
{
    std::vector<std::string> achadas;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string rel = e.path().lexically_relative(raiz).generic_string();
        // "estilo" frees "estilo/a.cpp" but not "estilo_b.cpp". Entries take no trailing slash,
        // since one is added here.
        const bool livre = std::any_of(livres.begin(), livres.end(),
                                       [&](const std::string& l) { return rel == l || rel.rfind(l + "/", 0) == 0; });
        if (livre) continue;
        for (const std::string& a : cores_no_texto(ler_arquivo(e.path()), mais)) achadas.push_back(rel + ":" + a);
    }
    std::sort(achadas.begin(), achadas.end());
    return achadas;
}

}  // namespace vt_teste
