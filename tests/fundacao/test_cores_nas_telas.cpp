// Screens ask the style module for colours by role: a colour written in a
// screen's code, a "#rrggbb" or a colour name ("gray30", "white", "color:red"
// in a sheet), a QColor or qRgb of numbers, or one of Qt's named colours
// (Qt::white), would bypass the names, and, where it means a state, the
// colour-blind palette. Only the style module writes colour values. A role
// goes into a sheet one way, css(role), and is a QColor by itself: the older
// spellings (QLatin1String(cor::x), hex(cor::x), qcor(cor::x), ...) are
// refused too, so that one way stays the one way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QRegularExpression>

#include "suporte/cores_escritas.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;

namespace {

// The lab program's own rule on top of the shared scan: a role turned into
// text or a colour another way than the one way ("QLatin1String(cor::",
// "hex(cor::", ...).
std::vector<std::string> papel_escrito_a_mao(const QString& linha)
{
    // A role turned into text or a colour by hand, alone or as one side of a choice.
    static const QRegularExpression antiga(
        QStringLiteral("(?<![\\w])(?:\\w+::)*(QLatin1String|QLatin1StringView|fromLatin1|fromUtf8|hex|qcor)\\s*\\("
                       "\\s*(?:[^;()\"]*\\?\\s*)?(?:\\w+::)*cor::"));
    std::vector<std::string> achadas;
    for (auto m = antiga.globalMatch(linha); m.hasNext();)
        achadas.push_back(m.next().captured(1).toStdString() + "(cor::");
    return achadas;
}

std::vector<std::string> cores_escritas(const fs::path& raiz, const std::vector<std::string>& livres)
{
    return vt_teste::cores_escritas(raiz, livres, papel_escrito_a_mao);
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
