// Why a file was not read, in each language: every reason says its own
// sentence, the one its language file holds for it, and no two reasons say
// the same; the data-source line after a load carries that sentence.
#include "janela/idiomas.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <string>
#include <tuple>
#include <vector>

namespace {

using analisador::core::MotivoRecusa;
using analisador::janela::definir_idioma;
using analisador::janela::NaoLidosPorMotivo;
using analisador::janela::texto_motivo;
using analisador::janela::texto_nao_lidos;

struct Motivo {
    const char* nome;
    MotivoRecusa motivo;
    bool cifrado;       // a sealed file that could not be opened (its reason stays nenhum)
    const char* chave;  // its sentence in the language files
};

const std::vector<Motivo>& motivos()
{
    static const std::vector<Motivo> m{
        {"ilegivel", MotivoRecusa::ilegivel, false, "analisador_janela.motivo_ilegivel"},
        {"nao_utf8", MotivoRecusa::nao_utf8, false, "analisador_janela.motivo_nao_utf8"},
        {"texto_invalido", MotivoRecusa::texto_invalido, false, "analisador_janela.motivo_texto_invalido"},
        {"sem_tabela", MotivoRecusa::sem_tabela, false, "analisador_janela.motivo_sem_tabela"},
        {"sem_colunas", MotivoRecusa::sem_colunas, false, "analisador_janela.motivo_sem_colunas"},
        {"sem_linhas", MotivoRecusa::sem_linhas, false, "analisador_janela.motivo_sem_linhas"},
        {"sem_figuras", MotivoRecusa::sem_figuras, false, "analisador_janela.motivo_sem_figuras"},
        {"tempo_longo", MotivoRecusa::tempo_longo, false, "analisador_janela.motivo_tempo_longo"},
        {"grande_demais", MotivoRecusa::grande_demais, false, "analisador_janela.motivo_grande_demais"},
        {"pontos_demais", MotivoRecusa::pontos_demais, false, "analisador_janela.motivo_pontos_demais"},
        {"cifrado", MotivoRecusa::nenhum, true, "analisador_janela.motivo_cifrado"},
    };
    return m;
}

// The language file itself, as it is built into the program.
QJsonObject arquivo_de(const std::string& idioma)
{
    QFile f(QStringLiteral(":/idiomas_analisador/") + QString::fromStdString(idioma) + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A sentence of the file as a pattern: its text as written, each {field}
// any number as the window writes numbers.
QRegularExpression padrao(const QString& modelo)
{
    QString p = QRegularExpression::escape(modelo);
    p.replace(QRegularExpression(QStringLiteral(R"(\\\{\w+\\\})")), QStringLiteral("[0-9][0-9 .,\\x{00A0}\\x{202F}]*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(p));
}

// The data-source line after a load in which one file (or `n`) failed for `m`.
QString linha_da_fonte(const Motivo& m, std::size_t n)
{
    std::vector<NaoLidosPorMotivo> grupos;
    analisador::janela::contar_nao_lido(grupos, "a.csv", m.motivo, m.cifrado);
    for (std::size_t i = 1; i < n; ++i)
        analisador::janela::contar_nao_lido(grupos, "b" + std::to_string(i) + ".csv", m.motivo, m.cifrado);
    return texto_nao_lidos(grupos);
}

// What the line says of `m` alone.
QString frase(const Motivo& m)
{
    const QString linha = linha_da_fonte(m, 1);
    const QString antes = QStringLiteral("a.csv: ");
    const auto onde = linha.indexOf(antes);
    return onde < 0 ? QString() : linha.mid(onde + antes.size());
}

class MotivoEmCadaIdioma : public ::testing::TestWithParam<std::tuple<std::size_t, const char*>> {
protected:
    void TearDown() override { definir_idioma({}); }
};

TEST_P(MotivoEmCadaIdioma, LinhaDaFonteDizAFraseDoProprioMotivo)
{
    const auto& [i, idioma] = GetParam();
    const Motivo& m = motivos()[i];
    definir_idioma(idioma);
    const QJsonObject arquivo = arquivo_de(idioma);
    ASSERT_FALSE(arquivo.isEmpty()) << "no language file for " << idioma;
    const QJsonValue modelo = arquivo.value(QString::fromLatin1(m.chave));
    ASSERT_TRUE(modelo.isString()) << idioma << " has no sentence for " << m.nome;

    const QString dita = frase(m);
    EXPECT_TRUE(padrao(modelo.toString()).match(dita).hasMatch())
        << "said: " << dita.toStdString() << "\nits own: " << modelo.toString().toStdString();
    if (!m.cifrado) {
        EXPECT_EQ(texto_motivo(m.motivo), dita) << "the reason as the list's pointer and the chart's notice say it";
    }
    // Several files of that reason: the same sentence closes their group.
    EXPECT_TRUE(linha_da_fonte(m, 3).endsWith(dita)) << linha_da_fonte(m, 3).toStdString();

    for (std::size_t j = 0; j < motivos().size(); ++j) {
        if (j == i) continue;
        EXPECT_NE(frase(motivos()[j]), dita) << motivos()[j].nome << " says the same as " << m.nome;
    }
}

INSTANTIATE_TEST_SUITE_P(Tabela, MotivoEmCadaIdioma,
                         ::testing::Combine(::testing::Range<std::size_t>(0, motivos().size()),
                                            ::testing::Values("pt", "en", "es")),
                         [](const ::testing::TestParamInfo<MotivoEmCadaIdioma::ParamType>& p) {
                             return std::string(motivos()[std::get<0>(p.param)].nome) + "_" + std::get<1>(p.param);
                         });

}  // namespace
