// The analysis window's buttons, by their names and the presses and keys a
// person gives them in the shown window: the data source's two buttons, the
// filters, a row of each list, adding to and clearing each list, every
// chart button of both columns, the frequency mode, the colour profile and
// Save. Each step checks what the person then sees or what is written.
#include "apoio_janela.h"
#include "fixture_janela.h"

#include "suporte/como_pessoa.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <qcustomplot.h>

#include <filesystem>
#include <string>

namespace {

using va_teste::Janela;

// The chart drawn from nothing by the button named `nome`: a plot on the
// canvas once the press has been handled (an average once read).
::testing::AssertionResult desenha(analisador::janela::App& a, const char* nome)
{
    a._fig->clearPlottables();
    a._fig->replot();
    auto r = vt_teste::premir(&a, nome);
    if (!r) return r;
    if (!va_teste::esperar_media(a)) return ::testing::AssertionFailure() << nome << ": the average never ended";
    QCoreApplication::processEvents();
    if (!va_teste::dialogos(a).empty())
        return ::testing::AssertionFailure() << nome << " said: " << va_teste::dialogos(a)[0].texto.toStdString();
    if (a._fig->plottableCount() == 0) return ::testing::AssertionFailure() << nome << " drew nothing";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(Janela, CadaBotaoPeloNomeEPelaEntradaDeUmaPessoa)
{
    const auto p1 = va_teste::sessao(pasta, "1.csv", "Mariana", false, "Exp A", "10/03/2024");
    const auto p2 = va_teste::sessao(pasta, "2.csv", "Bruno", false, "Exp B", "11/03/2024");
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));

    // "Outro": the files the chooser gives, in its order.
    a->escolher_arquivos = [&] { return QStringList{QString::fromStdString(p2.string())}; };
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_outro"));
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 1);
    // The list's Clear empties it.
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_limpar_disp"));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 0);

    // The automatic folder: the default one, read again.
    a->_pasta_padrao = pasta.string();
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_pasta_automatica"));
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(va_teste::linhas(*a->lista_disp), 2);

    // The filters: Return in the participant's field, the button, the
    // experiment chosen from the list with the keyboard.
    ASSERT_TRUE(vt_teste::digitar_em(vt_teste::achar(a.get(), "entry_part"), QStringLiteral("bru")));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 2) << "typing alone filtered";
    ASSERT_TRUE(vt_teste::teclar(a.get(), Qt::Key_Return));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 1);
    vt_teste::achar<QLineEdit>(a.get(), "entry_part")->clear();
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_aplicar_filtros"));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 2);
    auto* exp = vt_teste::achar<QComboBox>(a.get(), "combo_exp");
    ASSERT_TRUE(vt_teste::ao_alcance(exp));
    exp->setFocus();
    ASSERT_TRUE(vt_teste::teclar(a.get(), Qt::Key_Down));  // "Todos" to the first experiment
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 1);
    exp->setFocus();
    ASSERT_TRUE(vt_teste::teclar(a.get(), Qt::Key_Up));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 2);

    // A row's click chooses it; every individual chart button then draws.
    va_teste::clicar_linha(*a->lista_disp, 0);
    ASSERT_FALSE(a->_sel_caminho.empty());
    for (const auto& b : analisador::janela::App::BOTOES_INDIVIDUAL()) EXPECT_TRUE(desenha(*a, b.manipulador));

    // The frequency mode follows its two options.
    ASSERT_TRUE(vt_teste::premir(a.get(), "radio_absoluta"));
    EXPECT_EQ(a->modo_freq(), "absoluta");
    va_teste::fechar_dialogos(*a);  // the once-only notice on absolute counts
    ASSERT_TRUE(vt_teste::premir(a.get(), "radio_acumulada"));
    EXPECT_EQ(a->modo_freq(), "acumulada");

    // Added to the average, each file once; every average button draws.
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_adicionar_media"));
    va_teste::clicar_linha(*a->lista_disp, 1);
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_adicionar_media"));
    ASSERT_EQ(va_teste::linhas(*a->lista_media), 2);
    for (const auto& b : analisador::janela::App::BOTOES_MEDIA()) EXPECT_TRUE(desenha(*a, b.manipulador));

    // The colour profile, chosen with the keyboard, is kept for the next chart.
    auto* perfil = vt_teste::achar<QComboBox>(a.get(), "menu_perfil");
    ASSERT_TRUE(vt_teste::ao_alcance(perfil));
    const std::string antes = a->_perfil_cor;
    perfil->setFocus();
    ASSERT_TRUE(vt_teste::teclar(a.get(), perfil->currentIndex() + 1 < perfil->count() ? Qt::Key_Down : Qt::Key_Up));
    EXPECT_NE(a->_perfil_cor, antes);

    // Save writes the chart where the chooser says.
    const auto destino = pasta / "grafico.png";
    a->escolher_nome_salvar = [&] { return QString::fromStdString(destino.string()); };
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_salvar"));
    EXPECT_TRUE(std::filesystem::exists(destino));

    // The average list's Clear empties it; a message box closes with its OK.
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_limpar_media"));
    EXPECT_EQ(va_teste::linhas(*a->lista_media), 0);
    va_teste::fechar_dialogos(*a);  // Save's own word
    ASSERT_TRUE(vt_teste::premir(a.get(), "_grafico_media"));
    auto aviso = a->findChildren<QDialog*>(QStringLiteral("dialogo"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(aviso.size(), 1) << "an empty average said nothing";
    QPointer<QDialog> ref(aviso[0]);
    ASSERT_TRUE(vt_teste::premir(aviso[0], "btn_ok"));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return ref.isNull() || !ref->isVisible(); }, std::chrono::seconds(10)));
}
