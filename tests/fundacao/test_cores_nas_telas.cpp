// Screens ask the style module for colours by role: a colour written in a
// screen's code, a "#rrggbb" or a colour name ("gray30", "white", "color:red"
// in a sheet), a QColor or qRgb of numbers, or one of Qt's named colours
// (Qt::white), would bypass the names, and, where it means a state, the
// colour-blind palette. Only the style module writes colour values. A role
// goes into a sheet one way, css(role), and is a QColor by itself: the older
// spellings (QLatin1String(cor::x), hex(cor::x), qcor(cor::x), ...) are
// refused too, so that one way stays the one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <QColor>
#include <QRegularExpression>

#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;

namespace {

bool hexa(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool de_nome(char c) { return hexa(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_'; }

// Every colour name a screen could hand to the palette or to a sheet: the
// names Qt knows and the X11 greys gray0..gray100 / grey0..grey100.
// "transparent" is no colour.
bool nome_de_cor(std::string nome)
{
    static const std::set<std::string> nomes = [] {
        std::set<std::string> n;
        for (const QString& q : QColor::colorNames()) n.insert(q.toStdString());
        for (int i = 0; i <= 100; ++i) n.insert("gray" + std::to_string(i)), n.insert("grey" + std::to_string(i));
        n.erase("transparent");
        return n;
    }();
    std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return std::tolower(c); });
    return nomes.count(nome) > 0;
}

// The colour names of one string literal: the whole literal ("white"), or
// words after a sheet's colour property ("color:white", "border:1px solid
// gray30"). Words anywhere else (a key, a message) are not colours.
std::vector<std::string> nomes_no_texto(const std::string& corpo)
{
    std::vector<std::string> achados;
    if (nome_de_cor(corpo)) return {"\"" + corpo + "\""};
    static const QRegularExpression propriedade(
        QStringLiteral("\\b((?:alternate-|selection-)?(?:background|color|border|outline|gridline)(?:-[a-z]+)*)"
                       "\\s*:\\s*([^;{}%]*)"));
    static const QRegularExpression palavra(QStringLiteral("[A-Za-z]+[0-9]*"));
    const QString q = QString::fromStdString(corpo);
    for (auto m = propriedade.globalMatch(q); m.hasNext();) {
        const auto p = m.next();
        for (auto w = palavra.globalMatch(p.captured(2)); w.hasNext();) {
            const std::string nome = w.next().captured(0).toStdString();
            if (nome_de_cor(nome)) achados.push_back(p.captured(1).toStdString() + ":" + nome);
        }
    }
    return achados;
}

// What the code (outside texts and comments) of one line writes as a colour,
// or as an older spelling of a role: "QColor(0xB5", "qRgb(38", "Qt::white",
// "QLatin1String(cor::".
std::vector<std::string> cores_no_codigo(const QString& linha)
{
    // A QColor or qRgb/qRgba whose first argument is a number, made in an
    // expression or as a variable ("QColor cor(0xDC, ...)", "QColor c{1, ...}").
    static const QRegularExpression numerica(
        QStringLiteral("(?<![\\w:])(QColor|qRgba?)(?:\\s+\\w+)?\\s*[({]\\s*(0[xX][0-9A-Fa-f]+|[0-9]+)"));
    // Qt's named colours; transparent and the bitmap's color0/color1 are no colours.
    static const QRegularExpression nomeada(QStringLiteral(
        "(?<![\\w:])Qt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|"
        "yellow|darkYellow|gray|darkGray|lightGray)(?!\\w)"));
    // A role turned into text or a colour by hand, alone or as one side of a choice.
    static const QRegularExpression antiga(
        QStringLiteral("(?<![\\w])(?:\\w+::)*(QLatin1String|QLatin1StringView|fromLatin1|fromUtf8|hex|qcor)\\s*\\("
                       "\\s*(?:[^;()\"]*\\?\\s*)?(?:\\w+::)*cor::"));
    std::vector<std::string> achadas;
    for (auto m = numerica.globalMatch(linha); m.hasNext();) {
        const auto a = m.next();
        achadas.push_back((a.captured(1) + QLatin1Char('(') + a.captured(2)).toStdString());
    }
    for (auto m = nomeada.globalMatch(linha); m.hasNext();) achadas.push_back(m.next().captured(0).toStdString());
    for (auto m = antiga.globalMatch(linha); m.hasNext();)
        achadas.push_back(m.next().captured(1).toStdString() + "(cor::");
    return achadas;
}

// The "#rrggbb", colour names and colours in code of `texto` outside its
// comments, each as "<line>: <literal>".
std::vector<std::string> cores_fora_de_comentarios(const std::string& texto)
{
    std::vector<std::string> achadas;
    enum class Em { codigo, texto, caractere, linha, bloco } em = Em::codigo;
    int linha = 1;
    std::size_t inicio = 0;  // of the string literal being read
    int linha_inicio = 1;
    std::string codigo;  // the current line with its texts and comments blanked
    const auto ler_codigo = [&](int n) {
        for (const std::string& a : cores_no_codigo(QString::fromStdString(codigo)))
            achadas.push_back(std::to_string(n) + ": " + a);
        codigo.clear();
    };
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        const char d = i + 1 < texto.size() ? texto[i + 1] : '\0';
        if (c == '\n') ler_codigo(linha), ++linha;
        const Em antes = em;
        switch (em) {
        case Em::codigo:
            if (c == '/' && d == '/')
                em = Em::linha, ++i;
            else if (c == '/' && d == '*')
                em = Em::bloco, ++i;
            else if (c == '"')
                em = Em::texto, inicio = i + 1, linha_inicio = linha;
            else if (c == '\'')
                em = Em::caractere;
            break;
        case Em::texto:
        case Em::caractere:
            if (c == '\\')
                ++i;
            else if ((em == Em::texto && c == '"') || (em == Em::caractere && c == '\'') || c == '\n') {
                if (em == Em::texto && c == '"')
                    for (const std::string& n : nomes_no_texto(texto.substr(inicio, i - inicio)))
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
        if ((em == Em::codigo || em == Em::texto) && c == '#') {
            std::size_t n = 0;
            while (i + 1 + n < texto.size() && hexa(texto[i + 1 + n])) ++n;
            const bool fim = i + 1 + n >= texto.size() || !de_nome(texto[i + 1 + n]);
            if (n == 6 && fim) achadas.push_back(std::to_string(linha) + ": " + texto.substr(i, 7));
        }
        if (c != '\n') codigo += antes == Em::codigo && em == Em::codigo ? c : ' ';
    }
    ler_codigo(linha);
    return achadas;
}

// "<file>:<line>: <literal>" of every colour written in the .h and .cpp
// files under `raiz`, but in the files and folders of `livres` (relative).
std::vector<std::string> cores_escritas(const fs::path& raiz, const std::vector<std::string>& livres)
{
    std::vector<std::string> achadas;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string rel = e.path().lexically_relative(raiz).generic_string();
        const bool livre = std::any_of(livres.begin(), livres.end(),
                                       [&](const std::string& l) { return rel == l || rel.rfind(l + "/", 0) == 0; });
        if (livre) continue;
        for (const std::string& a : cores_fora_de_comentarios(vt_teste::ler_arquivo(e.path())))
            achadas.push_back(rel + ":" + a);
    }
    std::sort(achadas.begin(), achadas.end());
    return achadas;
}

// The style module is where colours are named.
const std::vector<std::string> LIVRES{"comum/estilo.h", "comum/estilo_cores.h"};

TEST(CoresNasTelas, SoOModuloDeEstiloEscreveCores)
{
    // `achados`: what is refused, "<line>: <what>" each, in the file's order.
    struct Caso {
        const char* arquivo;
        const char* texto;
        std::vector<std::string> achados;
    };
    const Caso casos[] = {
        {"login/a.cpp", "f(\"#1B365D\");\n", {"1: #1B365D"}},
        {"login/b.cpp", "int b;\nauto s = QStringLiteral(\"QLabel{color:#abcdef;}\");\n", {"2: #abcdef"}},
        // A comment marker inside a text is text.
        {"mini/c.cpp", "auto u = \"http://x\"; auto c = \"#1b365d\";\n", {"1: #1b365d"}},
        {"mini/d.h", "const char* d = 'x' == 'y' ? \"#0A0A0A\" : \"gray10\";\n", {"1: #0A0A0A", "1: \"gray10\""}},
        {"editor/e.cpp", "// the navy, \"#1B365D\", \"gray30\"\nint e;\n", {}},
        {"editor/f.cpp", "/* \"#1B365D\"\n \"#2a4d7a\" color:white */ int f;\n", {}},
        // Not colours: a longer word, a preprocessor line.
        {"editor/g.cpp", "#define G \"#1B365D12\"\n#include \"g.h\"\n", {}},
        // A colour name as a whole literal, any case, a grey of either spelling, a name Qt knows.
        {"editor/n.cpp",
         "f(\"gray17\");\nauto a = css(\"grey85\"), b = qcor(\"White\");\nrotulo(p, t, 12, \"lightgreen\");\n",
         {"1: \"gray17\"", "2: \"grey85\"", "2: \"White\"", "3: \"lightgreen\""}},
        // A name after a sheet's colour property, on any property that takes one.
        {"editor/s.cpp",
         "auto s = QStringLiteral(\"QPushButton{background:%1;color:white;}\"\n"
         "\"QFrame{border:1px solid gray30;} QLabel{background-color: black}\");\n",
         {"1: color:white", "2: border:gray30", "2: background-color:black"}},
        // Not colours: words in keys, messages and names, a sheet with roles, "transparent", an unknown grey.
        {"editor/w.cpp",
         "tq(\"comum.red\"); log(\"white list\"); f(\"tan \"); auto k = \"background\";\n"
         "folha(\"QLabel{color:@texto;background:transparent;border:none;}\"); f(\"transparent\", \"gray101\");\n"
         "obj->setObjectName(QStringLiteral(\"btn_red\")); f(\"color\", \"navyblue\");\n",
         {}},
        {"comum/estilo.h", "inline constexpr const char* marca = \"#1B365D\"; const char* b = \"gray30\";\n", {}},
        {"comum/estilo_cores.h", "inline constexpr const char* marca = \"#1B365D\"; const char* b = \"white\";\n", {}},
        // Every other place is refused: another screen, the style module's neighbours, a folder named like it.
        {"experimentos/h.cpp", "f(\"#1B365D\");\n", {"1: #1B365D"}},
        {"comum/utils.cpp", "f(\"#1B365D\"); g(\"gray30\");\n", {"1: #1B365D", "1: \"gray30\""}},
        {"comum/estilo.h.orig/i.h", "f(\"#1B365D\");\n", {"1: #1B365D"}},
        // A colour of numbers, in hex or decimal, spaced or not.
        {"execucao/q.cpp",
         "cor_texto(l, QColor(0xB5, 0x89, 0x4A));\np.fill(QColor( 38, 38, 38));\nauto a = qRgb(1, 2, 3), b = "
         "qRgba(0x10, 0, 0, 9);\n"
         "QColor cor(0xDC, 0xE4, 0xEE); const QColor c{1, 2, 3};\n",
         {"1: QColor(0xB5", "2: QColor(38", "3: qRgb(1", "3: qRgba(0x10", "4: QColor(0xDC", "4: QColor(1"}},
        // Qt's named colours.
        {"execucao/r.cpp",
         "f(Qt::white);\npal.setColor(QPalette::Window, Qt::black); g(Qt::darkGray, Qt::red);\n",
         {"1: Qt::white", "2: Qt::black", "2: Qt::darkGray", "2: Qt::red"}},
        // The older spellings of a role, qualified or not, alone or in a choice.
        {"login/v.cpp",
         "a(QLatin1String(cor::marca)); b(QString::fromLatin1(estilo::cor::ouro));\n"
         "c(estilo::hex(cor::texto), base::cores::qcor(x ? comum::estilo::cor::botao : cor::borda));\n"
         "d(QString::fromUtf8(cor::erro), QLatin1StringView(cor::ok));\n",
         {"1: QLatin1String(cor::", "1: fromLatin1(cor::", "2: hex(cor::", "2: qcor(cor::", "3: fromUtf8(cor::",
          "3: QLatin1StringView(cor::"}},
        // Not colours: a role as a colour or in a sheet, a colour of variables or
        // of a name, transparency, other Qt:: names, a name in a text or a comment.
        {"login/x.cpp",
         "a(QColor(cor::ouro), css(cor::marca), cor::texto, QColor(r, g, b), QColor(), hex(nome), qcor(c.cor));\n"
         "b(Qt::transparent, Qt::color0, Qt::AlignLeft, Qt::whiteSpace, MeuQColor(1), QColor(cor::x).lighter(120));\n"
         "f(\"QColor(1, 2, 3) Qt::white\"); // QColor(0xB5, 0, 0) Qt::black QLatin1String(cor::x)\n"
         "/* qRgb(1, 2, 3)\n Qt::red */ g(QLatin1String(\"x\"), std::string(cor::ouro));\n",
         {}},
        {"comum/estilo_cores.h", "QColor(0xB5, 0x89, 0x4A); Qt::white; QLatin1String(cor::x);\n", {}},
    };
    const fs::path raiz = vt_teste::nova_pasta("cores");
    std::vector<std::string> esperadas;
    for (const Caso& c : casos) {
        fs::create_directories((raiz / c.arquivo).parent_path());
        std::ofstream(raiz / c.arquivo) << c.texto;
        for (const std::string& a : c.achados) esperadas.push_back(std::string(c.arquivo) + ":" + a);
    }
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(cores_escritas(raiz, LIVRES), esperadas);
}

TEST(CoresNasTelas, NenhumaTelaEscreveUmaCor)
{
    // Each one found: give it a role in telas/comum/estilo_cores.h (cor::, or
    // @role in a folha() sheet) and ask for that.
    EXPECT_EQ(cores_escritas(VT_TELAS_FONTES, LIVRES), std::vector<std::string>{});
}

}  // namespace
