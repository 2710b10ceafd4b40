#include "janela/analisador.h"
#include "janela/captura.h"
#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/inicio.h"
#include "janela/lista_linhas.h"
#include "janela/registro.h"
#include "janela/toolbar_pt.h"

#include "apoio_janela.h"
#include "servidor_tls.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <qcustomplot.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

using analisador::janela::App;
using namespace analisador::janela;
using va_teste::dialogos;
using va_teste::fechar_dialogos;

namespace {

class Janela : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry stand-in lives under the test's own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(vt_teste::nova_pasta("registro").string()));
        pasta = vt_teste::nova_pasta("sessoes");
    }
    std::unique_ptr<App> nova_janela(const std::string& pasta_padrao = {}, const std::string& perfil = "padrao")
    {
        auto a = std::make_unique<App>(pasta_padrao, perfil);
        a->setGeometry(260, 110, 1400, 860);
        return a;
    }
    std::filesystem::path pasta;
};

std::vector<std::string> nomes_disponiveis(const App& a)
{
    std::vector<std::string> r;
    for (const auto& e : a._disponiveis)
        r.push_back(e.nome);
    return r;
}

QString texto_de(const QString& tipo, const QString& msg)
{
    const QString icone = tipo == QStringLiteral("aviso") ? QStringLiteral("⚠")
                          : tipo == QStringLiteral("erro") ? QStringLiteral("✕")
                          : tipo == QStringLiteral("info") ? QStringLiteral("✓")
                                                           : QStringLiteral("ℹ");
    return icone + QStringLiteral("  ") + msg;
}

TEST_F(Janela, DialogoIconePorTipoCentradoNaJanelaSemBloquearOChamador)
{
    auto a = nova_janela();
    for (const auto& [tipo, icone] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("erro"), QStringLiteral("✕")}, {QStringLiteral("aviso"), QStringLiteral("⚠")},
             {QStringLiteral("info"), QStringLiteral("✓")}, {QString(), QStringLiteral("ℹ")},
             {QStringLiteral("outro"), QStringLiteral("ℹ")}}) {
        a->_dialogo(tipo, QStringLiteral("linha 1\nlinha 2"));
        auto ds = dialogos(*a);
        ASSERT_EQ(ds.size(), 1u);
        EXPECT_EQ(ds[0].texto, icone + QStringLiteral("  linha 1\nlinha 2"));
        auto* d = a->findChild<QDialog*>(QStringLiteral("dialogo"));
        EXPECT_EQ(d->pos(), QPoint(760, 450));
        EXPECT_EQ(d->size(), QSize(400, 180));
        EXPECT_TRUE(d->windowTitle().isEmpty());
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        fechar_dialogos(*a);
    }
    // A reason of many lines is never cut off: only the height grows.
    a->_dialogo(QStringLiteral("erro"), QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(12));
    auto* d = a->findChild<QDialog*>(QStringLiteral("dialogo"));
    const auto* l = d->findChild<QLabel*>(QStringLiteral("mensagem"));
    EXPECT_EQ(d->width(), 400);
    EXPECT_GT(d->height(), 180);
    EXPECT_GE(d->height(), l->heightForWidth(352) + 24 + 8 + 34 + 20);
    EXPECT_EQ(d->y(), 110 + (860 - d->height()) / 2);
}

TEST_F(Janela, CapturaDescartaCliquesNaJanelaPrincipalAteFechar)
{
    auto a = nova_janela();
    a->show();
    auto* aplicar = a->findChild<QPushButton*>(QStringLiteral("btn_aplicar_filtros"));
    int cliques = 0;
    QObject::connect(aplicar, &QPushButton::clicked, [&] { ++cliques; });
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);

    auto* d = new QDialog(a.get(), Qt::Window);
    d->show();
    Captura::instancia().capturar(d);
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);
    delete d;
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_EQ(cliques, 2);
}

TEST_F(Janela, CarregaPastaFiltraSufixosEAvisaCifrados)
{
    va_teste::sessao(pasta, "a.CSV", "Ana");
    va_teste::selado_sem_chave(pasta, "b.csv.vtrm");
    va_teste::sessao(pasta, "c.txt", "Ana");
    va_teste::sessao(pasta, "d.csv.bak", "Ana");
    auto a = nova_janela(pasta.string());
    a->_usar_pasta_padrao();
    ASSERT_TRUE(va_teste::esperar_carga(*a));

    ASSERT_EQ(a->_todos_csvs.size(), 2u);
    EXPECT_EQ(a->_todos_csvs[0].nome, "a.CSV");
    EXPECT_EQ(a->_todos_csvs[0].participante, "Ana");
    EXPECT_EQ(a->_todos_csvs[0].experimento, "Teste, com vírgula");
    EXPECT_EQ(a->_todos_csvs[0].data, "01/12/2026");
    EXPECT_EQ(a->_todos_csvs[1].nome, "b.csv.vtrm");
    EXPECT_EQ(a->_todos_csvs[1].experimento, "b.csv.vtrm");
    EXPECT_EQ(a->_todos_csvs[1].participante, "?");
    EXPECT_EQ(a->_todos_csvs[1].data, "");
    EXPECT_EQ(a->lbl_pasta->text(), QStringLiteral("2 arquivo(s) de:\n") + QString::fromStdString(pasta.string()));
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"a.CSV", "b.csv.vtrm"}));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 2);

    const auto ds = dialogos(*a);
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(ds[0].texto.startsWith(QStringLiteral("✕  1 de 2 arquivo(s) estão cifrados e não puderam ser abertos.\n\n")));
    EXPECT_GT(ds[0].texto.size(), 70);  // the reader's own reason follows

    QStringList escolhas;
    for (int i = 0; i < a->_combo_exp->count(); ++i)
        escolhas << a->_combo_exp->itemText(i);
    EXPECT_EQ(escolhas, (QStringList{QStringLiteral("Todos"), QStringLiteral("Teste, com vírgula"), QStringLiteral("b.csv.vtrm")}));
}

TEST_F(Janela, PastaSemSessoesSoMudaORotuloEPastaAusenteAvisa)
{
    va_teste::sessao(pasta, "p1.csv", "Ana");
    auto a = nova_janela((pasta / "nao_existe").string());
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(a->_todos_csvs.size(), 1u);

    const auto vazia = vt_teste::nova_pasta("vazia");
    a->_carregar_pasta(vazia.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->lbl_pasta->text(), QStringLiteral("Nenhum CSV em:\n") + QString::fromStdString(vazia.string()));
    EXPECT_EQ(a->_todos_csvs.size(), 1u);
    EXPECT_EQ(a->_disponiveis.size(), 1u);

    a->_usar_pasta_padrao();
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    const auto ds = dialogos(*a);
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds[0].texto, texto_de(QStringLiteral("aviso"),
                                    QStringLiteral("Pasta padrão não configurada.\nUse 'Outro…' para selecionar manualmente.")));
    EXPECT_EQ(a->_todos_csvs.size(), 1u);
}

TEST_F(Janela, ArquivosEscolhidosNaOrdemDoDialogoEListaDeMediaSobrevive)
{
    const auto p1 = va_teste::sessao(pasta, "z.csv", "Zé");
    const auto p2 = va_teste::sessao(pasta, "a.csv", "Ana");
    const auto lixo = pasta / "lixo.dat";
    std::ofstream(lixo) << "nada de sessão";
    auto a = nova_janela();
    a->_para_media.push_back({"antigo.csv", "/outro/antigo.csv"});
    a->escolher_arquivos = [&] {
        return QStringList{QString::fromStdString(p1.string()), QString::fromStdString(p2.string()),
                           QString::fromStdString(lixo.string())};
    };
    a->_selecionar_arquivos();
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    // The count, then how many could not be read and the first one's reason.
    EXPECT_EQ(a->lbl_pasta->text(), QStringLiteral("3 arquivo(s)\nSem leitura: 1. lixo.dat: ") +
                                        texto_motivo(analisador::core::MotivoRecusa::sem_tabela));
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"z.csv", "a.csv", "lixo.dat"}));
    EXPECT_EQ(a->_todos_csvs[2].experimento, "lixo.dat");
    EXPECT_EQ(a->_para_media.size(), 1u);
    EXPECT_TRUE(dialogos(*a).empty());

    // Cancel changes nothing.
    a->escolher_arquivos = [] { return QStringList(); };
    a->_selecionar_arquivos();
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->_todos_csvs.size(), 3u);
}

TEST_F(Janela, FiltrosAplicamSoPorEnterBotaoOuEscolhaESelecaoCai)
{
    va_teste::sessao(pasta, "1.csv", "Mariana", false, "Exp A", "10/03/2024");
    va_teste::sessao(pasta, "2.csv", "Bruno", false, "Exp B", "11/03/2024");
    va_teste::sessao(pasta, "3.csv", "ana", false, "Exp A", "12/03/2024");
    auto a = nova_janela();
    a->show();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(a->_disponiveis.size(), 3u);

    a->_selecionar(a->_disponiveis[0].caminho);
    EXPECT_EQ(a->_sel_caminho, a->_disponiveis[0].caminho);
    EXPECT_EQ(va_teste::cor_linha(*a->lista_disp, 0), cor_tk(QStringLiteral("#1a3a5c")));

    // Typing alone filters nothing; Return does.
    QTest::keyClicks(a->_entry_part, QStringLiteral(" ANA "));
    EXPECT_EQ(a->_disponiveis.size(), 3u);
    QTest::keyClick(a->_entry_part, Qt::Key_Return);
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"1.csv", "3.csv"}));
    EXPECT_TRUE(a->_sel_caminho.empty());
    for (int i = 0; i < va_teste::linhas(*a->lista_disp); ++i)
        EXPECT_EQ(va_teste::cor_linha(*a->lista_disp, i), cor_tk(QStringLiteral("gray22")));

    // Return in a date entry does nothing; the button applies the range.
    a->_entry_data_ini->setText(QStringLiteral("11/03/24"));
    QTest::keyClick(a->_entry_data_ini, Qt::Key_Return);
    EXPECT_EQ(a->_disponiveis.size(), 2u);
    a->findChild<QPushButton*>(QStringLiteral("btn_aplicar_filtros"))->click();
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"3.csv"}));

    // Choosing an experiment from the drop-down applies at once.
    a->_entry_part->clear();
    a->_entry_data_ini->clear();
    a->_combo_exp->setCurrentIndex(a->_combo_exp->findText(QStringLiteral("Exp B")));
    emit a->_combo_exp->activated(a->_combo_exp->currentIndex());
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"2.csv"}));

    // A new load resets the filters.
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->_combo_exp->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(a->_disponiveis.size(), 3u);
}

// The date filters show their whole hint, and a whole date once typed, in
// the font and frame they are drawn with.
TEST_F(Janela, CamposDeDataCabemADicaEUmaData)
{
    auto a = nova_janela();
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    QApplication::processEvents();
    for (QLineEdit* e : {a->_entry_data_ini, a->_entry_data_fim}) {
        SCOPED_TRACE(e->objectName().toStdString());
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(vt_teste::texto_cortado(e), "");
        for (const char* data : {"31/12/2026", "08/08/2008", "00/00/0000"}) {
            const QString texto = QString::fromLatin1(data);
            EXPECT_LE(e->fontMetrics().horizontalAdvance(texto), vt_teste::espaco_do_texto(e))
                << data << " in a " << e->width() << " px entry";
        }
    }
}

TEST_F(Janela, ListaDeMediaSemRepeticaoRemoveELimpa)
{
    for (const char* n : {"a.csv", "b.csv"})
        va_teste::sessao(pasta, n, n);
    auto a = nova_janela();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));

    a->_adicionar_a_media();
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].texto, texto_de(QStringLiteral("aviso"), QStringLiteral("Selecione um participante primeiro.")));
    fechar_dialogos(*a);

    a->_selecionar(a->_disponiveis[1].caminho);
    a->_adicionar_a_media();
    a->_adicionar_a_media();
    a->_selecionar(a->_disponiveis[0].caminho);
    a->_adicionar_a_media();
    ASSERT_EQ(a->_para_media.size(), 2u);
    EXPECT_EQ(a->_para_media[0].nome, "b.csv");
    EXPECT_EQ(va_teste::texto_linha(*a->lista_media, 0), QStringLiteral("✕  b.csv"));
    EXPECT_EQ(a->_sel_caminho, a->_disponiveis[0].caminho);  // the selection stays
    EXPECT_TRUE(dialogos(*a).empty());

    // Clicking a row removes it (after its own click has finished).
    va_teste::clicar_linha(*a->lista_media, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(a->_para_media.size(), 1u);
    EXPECT_EQ(a->_para_media[0].nome, "a.csv");

    a->_limpar_disponiveis();
    EXPECT_TRUE(a->_todos_csvs.empty() && a->_disponiveis.empty() && a->_sel_caminho.empty());
    EXPECT_EQ(a->lbl_pasta->text(), QStringLiteral("Nenhum arquivo carregado"));
    EXPECT_EQ(a->_combo_exp->count(), 2);  // old choices stay
    a->_aplicar_filtros();
    EXPECT_TRUE(a->_disponiveis.empty());
    EXPECT_EQ(a->_para_media.size(), 1u);
    a->_limpar_media();
    EXPECT_TRUE(a->_para_media.empty() && va_teste::linhas(*a->lista_media) == 0);
}

TEST_F(Janela, RotulosLongosDasLinhas)
{
    const std::string longo = std::string(31, 'x') + "1234.csv";  // 39 characters
    va_teste::sessao(pasta, longo, "Ana");
    auto a = nova_janela();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(va_teste::linhas(*a->lista_disp), 1);
    EXPECT_EQ(va_teste::texto_linha(*a->lista_disp, 0), QString::fromStdString(std::string(31, 'x') + "1…"));
}

// ---- reading files for the charts -----------------------------------------

TEST_F(Janela, LeituraIndividualAvisaAbsolutaUmaVezEErros)
{
    const auto abs = va_teste::sessao(pasta, "abs.csv", "Ana", true);
    const auto selado = va_teste::selado_sem_chave(pasta, "s.csv.vtrm");
    auto a = nova_janela();

    EXPECT_FALSE(a->_csv_sel());
    EXPECT_EQ(dialogos(*a).at(0).texto, texto_de(QStringLiteral("aviso"), QStringLiteral("Selecione um participante na lista.")));
    fechar_dialogos(*a);

    a->_sel_caminho = abs.string();
    const auto d = a->_csv_sel();
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->eh_absoluta);
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("aviso"), QStringLiteral("Este arquivo é de frequência absoluta; o Analisador acumulou "
                                                               "os valores só para montar o gráfico, sem alterar o .csv.")));
    fechar_dialogos(*a);
    EXPECT_TRUE(a->_csv_sel().has_value());
    EXPECT_TRUE(dialogos(*a).empty());

    a->_sel_caminho = selado.string();
    EXPECT_FALSE(a->_csv_sel());
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].tipo, QStringLiteral("erro"));
    EXPECT_FALSE(dialogos(*a)[0].texto.contains(QStringLiteral("Não foi possível")));
    fechar_dialogos(*a);

    a->_sel_caminho = (pasta / "sumiu.csv").string();
    EXPECT_FALSE(a->_csv_sel());
    EXPECT_EQ(dialogos(*a).at(0).texto, texto_de(QStringLiteral("erro"), QStringLiteral("Não foi possível ler o CSV selecionado.\n\n"
                                                                                       "o arquivo não existe ou não pôde ser aberto.")));
}

TEST_F(Janela, MediaDizQuaisArquivosFicaramDeForaEContaAbsolutos)
{
    const auto ok = va_teste::sessao(pasta, "ok.csv", "Ana");
    const auto abs = va_teste::sessao(pasta, "abs.csv", "Bia", true);
    const auto selado = va_teste::selado_sem_chave(pasta, "s.csv.vtrm");
    auto a = nova_janela();

    EXPECT_FALSE(a->_csvs_media());
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("aviso"), QStringLiteral("Adicione participantes à lista 'Para média' primeiro.")));
    fechar_dialogos(*a);

    a->_para_media = {{"ok.csv", ok.string()}, {"s.csv.vtrm", selado.string()}, {"abs.csv", abs.string()},
                      {"sumiu.csv", (pasta / "sumiu.csv").string()}};
    const auto lista = a->_csvs_media();
    ASSERT_TRUE(lista.has_value());
    ASSERT_EQ(lista->size(), 2u);
    EXPECT_EQ((*lista)[0].participante, "Ana");
    EXPECT_EQ((*lista)[1].participante, "Bia");
    auto ds = dialogos(*a);
    ASSERT_EQ(ds.size(), 2u);
    EXPECT_EQ(ds[0].texto, texto_de(QStringLiteral("aviso"),
                                    QStringLiteral("2 de 4 arquivo(s) da lista de média não puderam ser lidos e ficaram "
                                                   "fora do gráfico:\ns.csv.vtrm — arquivo cifrado que não pôde ser "
                                                   "aberto.\nsumiu.csv — o arquivo não existe ou não pôde ser aberto.")));
    EXPECT_EQ(ds[1].texto, texto_de(QStringLiteral("aviso"),
                                    QStringLiteral("1 de 2 arquivo(s) da média eram de frequência absoluta; acumulados só "
                                                   "para o gráfico.")));
    fechar_dialogos(*a);

    // Already notified: counted, but no second notice.
    a->_para_media = {{"ok.csv", ok.string()}, {"abs.csv", abs.string()}};
    EXPECT_TRUE(a->_csvs_media().has_value());
    EXPECT_TRUE(dialogos(*a).empty());

    a->_para_media = {{"s.csv.vtrm", selado.string()}, {"sumiu.csv", (pasta / "sumiu.csv").string()}};
    EXPECT_FALSE(a->_csvs_media());
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].tipo, QStringLiteral("erro"));
    EXPECT_FALSE(dialogos(*a)[0].texto.contains(QStringLiteral("Nenhum CSV")));
    fechar_dialogos(*a);

    a->_para_media = {{"sumiu.csv", (pasta / "sumiu.csv").string()}};
    EXPECT_FALSE(a->_csvs_media());
    EXPECT_EQ(dialogos(*a).at(0).texto, texto_de(QStringLiteral("erro"), QStringLiteral("Nenhum CSV válido na lista de média.")));
}

// ---- drawing, colour profile, toolbar, export ------------------------------

struct ChamadaFalsa {
    OpcoesGrafico opcoes;
    size_t registros = 0;
};

// A stand-in builder: clears the figure and draws one line on a dark figure.
Construtor construtor_falso(std::vector<ChamadaFalsa>* chamadas, bool falhar = false)
{
    return [chamadas, falhar](const DadosGrafico& d, QCustomPlot* fig, const OpcoesGrafico& op) {
        if (falhar)
            throw std::runtime_error("série sem pontos");
        chamadas->push_back({op, std::holds_alternative<std::vector<analisador::core::DadosParticipante>>(d)
                                     ? std::get<1>(d).size()
                                     : 1});
        fig->clearPlottables();
        fig->setBackground(QColor(0x1a, 0x1a, 0x1a));
        fig->axisRect()->setBackground(QColor(0x2a, 0x2a, 0x2a));
        auto* g = fig->addGraph();
        g->setData({0, 1, 2, 3, 4}, {0, 2, 3, 7, 9});
        g->setPen(QPen(QColor(op.perfil && *op.perfil == "protanopia" ? "#0072B2" : "#E69F00"), 2));
        fig->xAxis->setRange(0, 4);
        fig->yAxis->setRange(0, 10);
    };
}

TEST_F(Janela, PlotarGuardaUltimoEPerfilRedesenhaSoQuemTemPerfil)
{
    const auto ok = va_teste::sessao(pasta, "ok.csv", "Ana");
    auto a = nova_janela();
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(ok);
    ASSERT_TRUE(dados);

    // Before any chart, a choice only stores the key (field and registry).
    a->_ao_trocar_perfil("Tritanopia (Deficiência de azul)");
    EXPECT_EQ(a->_perfil_cor, "tritanopia");
    EXPECT_EQ(ler_valor_registro("Daltonismo"), "tritanopia");

    a->_plotar(construtor_falso(&chamadas), *dados, {std::string("absoluta"), std::string("tritanopia")});
    ASSERT_EQ(chamadas.size(), 1u);
    ASSERT_TRUE(a->_ultimo_grafico.has_value());

    a->_ao_trocar_perfil("Protanopia (Deficiência de vermelho)");
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[1].opcoes.perfil, "protanopia");
    EXPECT_EQ(chamadas[1].opcoes.modo, "absoluta");  // the first drawing's frequency choice
    EXPECT_EQ(ler_valor_registro("Daltonismo"), "protanopia");
    EXPECT_EQ(a->_menu_perfil->currentText(), QStringLiteral("Padrão (Sem filtro)"));  // the menu itself was not touched here

    // A failing builder keeps the previous chart as the last one.
    a->_plotar(construtor_falso(&chamadas, true), *dados, {std::nullopt, std::string("padrao")});
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].texto, texto_de(QStringLiteral("erro"), QStringLiteral("Erro ao gerar gráfico:\nsérie sem pontos")));
    fechar_dialogos(*a);
    a->_ao_trocar_perfil("Monocromático (Escala de cinza)");
    ASSERT_EQ(chamadas.size(), 3u);
    EXPECT_EQ(chamadas[2].opcoes.perfil, "monocromatico");

    // A chart without a profile is not drawn again.
    a->_plotar(construtor_falso(&chamadas), std::vector{*dados, *dados}, {});
    a->_ao_trocar_perfil("Padrão (Sem filtro)");
    EXPECT_EQ(chamadas.size(), 4u);
    EXPECT_EQ(chamadas[3].registros, 2u);
    EXPECT_EQ(a->_perfil_cor, "padrao");
}

TEST_F(Janela, MenuDePerfilMostraPadraoParaChaveDesconhecida)
{
    auto a = nova_janela({}, "violeta");
    EXPECT_EQ(a->_menu_perfil->currentText(), QStringLiteral("Padrão (Sem filtro)"));
    EXPECT_EQ(a->_perfil_cor, "violeta");
    auto b = nova_janela({}, "deuteranopia");
    EXPECT_EQ(b->_menu_perfil->currentText(), QStringLiteral("Deuteranopia (Deficiência de verde)"));
    QStringList rotulos;
    for (int i = 0; i < b->_menu_perfil->count(); ++i)
        rotulos << b->_menu_perfil->itemText(i);
    EXPECT_EQ(rotulos, (QStringList{QStringLiteral("Padrão (Sem filtro)"), QStringLiteral("Deuteranopia (Deficiência de verde)"),
                                    QStringLiteral("Protanopia (Deficiência de vermelho)"),
                                    QStringLiteral("Tritanopia (Deficiência de azul)"),
                                    QStringLiteral("Monocromático (Escala de cinza)")}));
}

TEST_F(Janela, EntradasIniciaisAmbienteDepoisRegistroDepoisPadrao)
{
    ::unsetenv("VELTRAMOND_CSV");
    ::unsetenv("VELTRAMOND_DALTONISMO");
    auto e = ler_entradas_iniciais();
    EXPECT_EQ(e.pasta_csv, "");
    EXPECT_EQ(e.perfil, "padrao");

    gravar_valor_registro("PastaCSV", "/reg/pasta");
    gravar_valor_registro("Daltonismo", "tritanopia");
    e = ler_entradas_iniciais();
    EXPECT_EQ(e.pasta_csv, "/reg/pasta");
    EXPECT_EQ(e.perfil, "tritanopia");

    ::setenv("VELTRAMOND_CSV", "/env/pasta", 1);
    ::setenv("VELTRAMOND_DALTONISMO", "protanopia", 1);
    e = ler_entradas_iniciais();
    EXPECT_EQ(e.pasta_csv, "/env/pasta");
    EXPECT_EQ(e.perfil, "protanopia");

    ::setenv("VELTRAMOND_DALTONISMO", "", 1);
    gravar_valor_registro("Daltonismo", "");
    EXPECT_EQ(ler_entradas_iniciais().perfil, "padrao");
    ::unsetenv("VELTRAMOND_CSV");
    ::unsetenv("VELTRAMOND_DALTONISMO");
}

// The file choosers (Outro..., Salvar grafico...) speak Portuguese like the rest of the window.
TEST_F(Janela, EscolhaDeArquivosEmPortugues)
{
    QTranslator* tradutor = instalar_textos_do_qt();
    if (tradutor == nullptr) GTEST_SKIP() << "the toolkit's Portuguese translation is not installed here";
    QFileDialog d(nullptr, QStringLiteral("Salvar"), QString(), QStringLiteral("PNG (*.png)"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    struct Caso {
        const char* rotulo;
        QString ingles;
    };
    for (const Caso& c : {Caso{"lookInLabel", QStringLiteral("Look in:")}, Caso{"fileNameLabel", QStringLiteral("File &name:")},
                          Caso{"fileTypeLabel", QStringLiteral("Files of type:")}}) {
        auto* l = d.findChild<QLabel*>(QString::fromLatin1(c.rotulo));
        ASSERT_NE(l, nullptr) << c.rotulo;
        EXPECT_FALSE(l->text().isEmpty()) << c.rotulo;
        EXPECT_NE(l->text(), c.ingles) << c.rotulo << " left in English";
    }
    auto* botoes = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(botoes, nullptr);
    for (QAbstractButton* b : botoes->buttons())
        for (const char* ingles : {"&Save", "Save", "Cancel", "&Cancel"})
            EXPECT_NE(b->text(), QString::fromLatin1(ingles)) << "a button left in English";
    QCoreApplication::removeTranslator(tradutor);
    delete tradutor;
}

TEST_F(Janela, HistoricoDeVistasInicioVoltarAvancar)
{
    auto a = nova_janela();
    a->show();
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    auto* tb = a->_toolbar;
    auto* x = a->_fig->xAxis;

    // Pan with the mouse: the first press records the home view, the release the new one.
    tb->pan();
    EXPECT_TRUE(tb->botao(QStringLiteral("pan"))->isChecked());
    const QPoint centro = a->_fig->axisRect()->rect().center();
    QTest::mousePress(a->_fig, Qt::LeftButton, {}, centro);
    QTest::mouseMove(a->_fig, centro + QPoint(-120, 0));
    QTest::mouseRelease(a->_fig, Qt::LeftButton, {}, centro + QPoint(-120, 0));
    QCoreApplication::processEvents();
    ASSERT_EQ(tb->tamanho_historico(), 2);
    const QCPRange depois_pan = x->range();
    EXPECT_GT(depois_pan.lower, 0.0);

    // A second view, then back, back, forward, home.
    x->setRange(1, 2);
    tb->push_current();
    tb->back();
    EXPECT_DOUBLE_EQ(x->range().lower, depois_pan.lower);
    tb->back();
    EXPECT_DOUBLE_EQ(x->range().lower, 0.0);
    tb->back();  // nothing before the first view
    EXPECT_DOUBLE_EQ(x->range().lower, 0.0);
    tb->forward();
    tb->forward();
    EXPECT_DOUBLE_EQ(x->range().lower, 1.0);
    tb->home();
    EXPECT_DOUBLE_EQ(x->range().upper, 4.0);
    // A new view after going back drops the views ahead.
    x->setRange(0, 0.5);
    tb->push_current();
    EXPECT_EQ(tb->tamanho_historico(), 2);

    // Pan and zoom are exclusive toggles.
    tb->zoom();
    EXPECT_FALSE(tb->botao(QStringLiteral("pan"))->isChecked());
    EXPECT_EQ(a->_fig->selectionRectMode(), QCP::srmZoom);
    tb->zoom();
    EXPECT_EQ(a->_fig->selectionRectMode(), QCP::srmNone);

    // A new chart starts a new history.
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    EXPECT_EQ(tb->tamanho_historico(), 0);
}

TEST_F(Janela, ItensDaToolbarNaOrdemComDicas)
{
    auto a = nova_janela();
    a->show();
    const std::vector<std::pair<QString, QString>> esperado{
        {QStringLiteral("home"), QStringLiteral("Restaurar vista original")}, {QStringLiteral("back"), QStringLiteral("Vista anterior")},
        {QStringLiteral("forward"), QStringLiteral("Próxima vista")}, {QStringLiteral("pan"), QStringLiteral("Mover gráfico (botão esquerdo)")},
        {QStringLiteral("zoom"), QStringLiteral("Ampliar área selecionada")},
        {QStringLiteral("configure_subplots"), QStringLiteral("Ajustar margens e espaçamento")},
        {QStringLiteral("save_figure"), QStringLiteral("Salvar imagem do gráfico")}};
    int x_anterior = -1;
    for (const auto& [op, dica] : esperado) {
        auto* b = a->_toolbar->botao(op);
        ASSERT_NE(b, nullptr) << op.toStdString();
        EXPECT_EQ(b->toolTip(), dica);
        EXPECT_GT(b->x(), x_anterior);
        x_anterior = b->x();
    }
    EXPECT_EQ(a->_toolbar->botao(QStringLiteral("home"))->text(), QStringLiteral("Início"));
}

TEST_F(Janela, DialogoDeMargensAoVivoRecusaBordasCruzadasERestaura)
{
    auto a = nova_janela();
    Margens figura{0.1, 0.25, 0.97, 0.97, 0.2, 0.2};
    figura.left = 0.1234;
    int aplicacoes = 0;
    a->_toolbar->ler_margens = [&] { return figura; };
    a->_toolbar->aplicar_margens = [&](const Margens& m) {
        figura = m;
        ++aplicacoes;
    };
    a->_toolbar->configure_subplots();
    QWidget* d = a->_toolbar->dialogo_margens();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configuração do gráfico"));
    EXPECT_DOUBLE_EQ(a->_toolbar->sliders[QStringLiteral("left")], 0.123);
    EXPECT_DOUBLE_EQ(a->_toolbar->sliders[QStringLiteral("bottom")], 0.25);
    EXPECT_EQ(Captura::instancia().detentor(), nullptr == d ? nullptr : (d->isVisible() ? d : nullptr));

    auto* esquerda = d->findChild<QSlider*>(QStringLiteral("left"));
    esquerda->setValue(40);  // 0.2
    EXPECT_DOUBLE_EQ(figura.left, 0.2);
    EXPECT_DOUBLE_EQ(figura.bottom, 0.25);
    esquerda->setValue(199);  // 0.995 would cross the right edge: refused
    EXPECT_DOUBLE_EQ(figura.left, 0.2);
    EXPECT_DOUBLE_EQ(a->_toolbar->sliders[QStringLiteral("left")], 0.995);

    d->findChild<QPushButton*>(QStringLiteral("restaurar"))->click();
    EXPECT_DOUBLE_EQ(figura.left, 0.1);
    EXPECT_DOUBLE_EQ(figura.bottom, 0.18);
    EXPECT_DOUBLE_EQ(figura.right, 0.97);
    EXPECT_DOUBLE_EQ(figura.top, 0.95);
    EXPECT_DOUBLE_EQ(figura.wspace, 0.2);
    EXPECT_DOUBLE_EQ(figura.hspace, 0.2);
    EXPECT_EQ(esquerda->value(), 20);
    EXPECT_EQ(aplicacoes, 2);
    delete d;
}

TEST_F(Janela, ExportaPngPdfSvgA150DpiComFundoDaFigura)
{
    auto a = nova_janela();
    a->show();
    a->_fig->setFixedSize(800, 450);
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    const auto saida = vt_teste::nova_pasta("export");

    QString nome;
    a->escolher_nome_salvar = [&] { return nome; };
    for (const char* ext : {"png", "pdf", "svg"}) {
        nome = QString::fromStdString((saida / (std::string("g.") + ext)).string());
        a->_salvar();
        const auto ds = dialogos(*a);
        ASSERT_EQ(ds.size(), 1u) << ext;
        EXPECT_EQ(ds[0].texto, texto_de(QStringLiteral("info"), QStringLiteral("Gráfico salvo em:\n") + nome));
        fechar_dialogos(*a);
    }

    QImage png(QString::fromStdString((saida / "g.png").string()));
    ASSERT_FALSE(png.isNull());
    EXPECT_LE(png.width(), 1200);
    EXPECT_LE(png.height(), 675);
    EXPECT_GT(png.width(), 1000);  // cropped to the drawing, not to nothing
    EXPECT_EQ(png.pixelColor(0, 0), QColor(0x1a, 0x1a, 0x1a));
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 150.0, 0.5);

    QFile pdf(QString::fromStdString((saida / "g.pdf").string()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    QFile svg(QString::fromStdString((saida / "g.svg").string()));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    bool raiz_svg = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("svg"))
            raiz_svg = true;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(raiz_svg);
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString((saida / "g.svg").string())).isValid());

    // Cancelled: nothing written, nothing said. Unknown format: the error.
    nome.clear();
    a->_salvar();
    EXPECT_TRUE(dialogos(*a).empty());
    nome = QString::fromStdString((saida / "g.bmp").string());
    a->_salvar();
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_TRUE(dialogos(*a)[0].texto.startsWith(QStringLiteral("✕  Erro ao salvar:\n")));
    EXPECT_FALSE(std::filesystem::exists(saida / "g.bmp"));
}

TEST_F(Janela, BannerDeAtualizacaoEUmDownloadPorVez)
{
    auto a = nova_janela();
    EXPECT_FALSE(a->_banner_update->isVisibleTo(a.get()));
    a->_mostrar_banner_update("2.10");
    EXPECT_TRUE(a->_banner_update->isVisibleTo(a.get()));
    EXPECT_EQ(a->_lbl_banner_update->text(), QStringLiteral("⬆  Nova versão v2.10 disponível — clique aqui para baixar"));

    // No backend configured: the worker ends with the link error, and a
    // click while it runs starts nothing.
    a->config_backend = ConfigBackend{};
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("⬇  Baixar Analisador standalone"));
    QTest::mouseClick(a->_lbl_banner_update, Qt::LeftButton);
    EXPECT_TRUE(a->_baixando);
    EXPECT_FALSE(a->_btn_download->isEnabled());
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("Obtendo URL…"));
    a->_iniciar_download_instalador();  // ignored while one runs
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !a->_baixando; }, std::chrono::seconds(20)));
    EXPECT_TRUE(a->_btn_download->isEnabled());
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("⬇  Baixar Analisador Veltramond"));
    EXPECT_EQ(a->_lbl_download_prog->text(), QStringLiteral("Erro: não foi possível obter o link de download."));
}

}  // namespace

namespace {

// The chart's status line names a file cut short (its chart is drawn from the
// rows it has) and a refused file with its reason, in pt, en and es; a whole
// file, or a session trimmed by hand, leaves it empty.
TEST_F(Janela, LinhaDeEstadoDoGraficoDizArquivoCortadoERecusado)
{
    const auto inteiro = va_teste::sessao(pasta, "inteiro.csv", "Ana");
    std::string texto;
    {
        std::ifstream f(inteiro, std::ios::binary);
        texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    const auto gravar = [&](const std::string& nome, const std::string& bytes) {
        std::ofstream(pasta / nome, std::ios::binary) << bytes;
        return (pasta / nome).string();
    };
    const auto cortado = gravar("cortado.csv", texto.substr(0, texto.find("\r\n120,2,") + 7));
    const auto aparado = gravar("aparado.csv", "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Bia\r\n"
                                               "Respostas durante exibicao das figuras\r\n"
                                               "Tempo_em_segundos,Fase,Cliques_A.jpg,Cliques_B.jpg,Pontos,Quantidade_Figuras\r\n"
                                               "500,1,3,1,2,2\r\n\r\nRespostas durante tela vazia\r\n\r\n"
                                               "Textos e respostas ao fim da fase\r\n");
    const auto longo = gravar("longo.csv", "\xEF\xBB\xBFTitulo,Exp\r\nRespostas durante exibicao das figuras\r\n"
                                           "Tempo_em_segundos,Fase,Cliques_A.jpg,Pontos\r\n1,1,1,0\r\n99999999,1,2,0\r\n");
    auto a = nova_janela();
    a->show();
    auto* estado = a->findChild<RotuloElidido*>(QStringLiteral("estado_grafico"));
    ASSERT_TRUE(estado);
    const auto desenhar = [&](const std::string& caminho) {
        a->_selecionar(caminho);
        a->disparar_grafico("_grafico_individual");
        return estado->completo();
    };
    const struct {
        const char* idioma;
        const char* cortado;
        const char* recusado;
    } linguas[] = {
        {"pt", "cortado.csv termina antes da sua última seção", "longo.csv não pôde ser lido: os tempos percorrem mais de 1.000.000 segundos"},
        {"en", "cortado.csv ends before its last section", "longo.csv could not be read: its times run over more than 1,000,000 seconds"},
        {"es", "cortado.csv termina antes de su última sección", "No se pudo leer longo.csv: sus tiempos recorren más de 1.000.000 segundos"},
    };
    // The language goes back to the environment's rule whatever the test's outcome.
    struct VoltaIdioma {
        ~VoltaIdioma() { definir_idioma({}); }
    } volta;
    for (const auto& l : linguas) {
        SCOPED_TRACE(l.idioma);
        definir_idioma(l.idioma);
        EXPECT_TRUE(desenhar(cortado).startsWith(QString::fromUtf8(l.cortado))) << estado->completo().toStdString();
        // Drawn all the same, from the 119 whole rows (the one cut short is left out).
        ASSERT_TRUE(a->_ultimo_grafico);
        EXPECT_EQ(std::get<0>(a->_ultimo_grafico->args).tempo_s.size(), 119u);
        EXPECT_TRUE(estado->toolTip() == estado->completo());
        EXPECT_TRUE(desenhar(inteiro.string()).isEmpty());
        EXPECT_TRUE(desenhar(aparado).isEmpty());
        EXPECT_EQ(std::get<0>(a->_ultimo_grafico->args).tempo_s, (std::vector<std::int64_t>{500}));
        EXPECT_TRUE(desenhar(longo).startsWith(QString::fromUtf8(l.recusado))) << estado->completo().toStdString();
        ASSERT_EQ(dialogos(*a).size(), 1u);
        EXPECT_TRUE(dialogos(*a)[0].texto.endsWith(texto_motivo(analisador::core::MotivoRecusa::tempo_longo)));
        fechar_dialogos(*a);
    }
    definir_idioma("pt");

    // The average names both, and the line shows what its width holds.
    a->_para_media = {{"cortado.csv", cortado}, {"longo.csv", longo}, {"inteiro.csv", inteiro.string()}};
    a->disparar_grafico("_grafico_media");
    ASSERT_TRUE(va_teste::esperar_media(*a));
    fechar_dialogos(*a);
    EXPECT_TRUE(estado->completo().startsWith(QStringLiteral("cortado.csv termina antes")));
    EXPECT_TRUE(estado->completo().contains(QStringLiteral("  ·  longo.csv não pôde ser lido: ")));
    EXPECT_LE(estado->fontMetrics().horizontalAdvance(estado->text()), estado->contentsRect().width());
}

TEST_F(Janela, CadaBotaoDesenhaIndividualEMediaSemErro)
{
    va_teste::sessao(pasta, "a.csv", "Ana");
    va_teste::sessao(pasta, "b.csv", "Bia", true);
    va_teste::sessao(pasta, "c.csv", "Caio");
    auto a = nova_janela();
    a->show();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    for (const auto& e : a->_disponiveis) {
        a->_selecionar(e.caminho);
        a->_adicionar_a_media();
    }
    ASSERT_FALSE(a->_disponiveis.empty());
    a->_selecionar(a->_disponiveis[0].caminho);
    for (const auto* tabela : {&App::BOTOES_INDIVIDUAL(), &App::BOTOES_MEDIA()}) {
        for (const auto& b : *tabela) {
            for (const char* modo : {"acumulada", "absoluta"}) {
                a->definir_modo_freq(modo);
                a->findChild<QPushButton*>(QString::fromUtf8(b.manipulador))->click();
                ASSERT_TRUE(va_teste::esperar_media(*a)) << b.manipulador;
                for (const auto& d : dialogos(*a))
                    EXPECT_NE(d.tipo, QStringLiteral("erro")) << b.manipulador << ": " << d.texto.toStdString();
                fechar_dialogos(*a);
                ASSERT_TRUE(a->_ultimo_grafico.has_value()) << b.manipulador;
                EXPECT_EQ(a->_ultimo_grafico->kwargs.perfil.has_value(), b.com_perfil) << b.manipulador;
                EXPECT_EQ(a->_ultimo_grafico->kwargs.modo == std::optional<std::string>(modo), b.com_modo) << b.manipulador;
                EXPECT_GE(a->_fig->axisRectCount(), 1) << b.manipulador;
            }
        }
    }
    // The margins dialog reads what the last chart's builder chose.
    const Margens m = a->_toolbar->ler_margens();
    EXPECT_LT(m.left, m.right);
    EXPECT_LT(m.bottom, m.top);
}

}  // namespace

namespace {

TEST_F(Janela, ZoomPorRetanguloEntraNoHistorico)
{
    auto a = nova_janela();
    a->show();
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    a->_toolbar->zoom();
    const QRect r = a->_fig->axisRect()->rect();
    const QPoint de = r.topLeft() + QPoint(r.width() / 4, r.height() / 4);
    const QPoint ate = r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
    QTest::mousePress(a->_fig, Qt::LeftButton, {}, de);
    QTest::mouseMove(a->_fig, ate);
    QTest::mouseRelease(a->_fig, Qt::LeftButton, {}, ate);
    QCoreApplication::processEvents();
    EXPECT_EQ(a->_toolbar->tamanho_historico(), 2);
    EXPECT_LT(a->_fig->xAxis->range().size(), 4.0 * 0.5);
    a->_toolbar->home();
    EXPECT_DOUBLE_EQ(a->_fig->xAxis->range().size(), 4.0);
}

const std::string INSTALADOR_GUI = [] {
    std::string s = "MZ";
    s.resize(300 * 1024, 'c');
    return s;
}();

ConfigBackend backend_local(va_teste::ServidorTls& s, const std::string& rota_instalador)
{
    const std::string url = s.url(rota_instalador);
    s.servidor.Get("/rest/v1/config_sistema", [url](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"([{"analisador_url_download":")" + url +
                          R"(","analisador_url_fallback":null,"analisador_versao":"99.0"}])",
                      "application/json");
    });
    ConfigBackend c;
    c.url_config = s.url("/rest/v1/config_sistema?select=analisador_url_download,analisador_url_fallback,analisador_versao");
    c.chave = "chave";
    c.ca_arquivo = va_teste::certificado_teste().cert.string();
    return c;
}

TEST_F(Janela, VerificacaoMostraBannerEDownloadSalvaNaPastaPadrao)
{
    va_teste::ServidorTls s;
    s.servidor.Get("/instalador.exe", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(INSTALADOR_GUI, "application/octet-stream");
    });
    auto a = nova_janela(pasta.string());
    a->config_backend = backend_local(s, "/instalador.exe");
    a->VERSION = "2.1.4";

    a->_checar_update_bg();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return a->_banner_update->isVisibleTo(a.get()); }, std::chrono::seconds(20)));
    EXPECT_EQ(a->_lbl_banner_update->text(), QStringLiteral("⬆  Nova versão v99.0 disponível — clique aqui para baixar"));

    a->_btn_download->click();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !a->_baixando; }, std::chrono::seconds(20)));
    const auto destino = pasta / NOME_INSTALADOR;
    EXPECT_TRUE(std::filesystem::exists(destino));
    EXPECT_EQ(std::filesystem::file_size(destino), INSTALADOR_GUI.size());
    EXPECT_EQ(a->_lbl_download_prog->text(), QStringLiteral("✓  Salvo em: ") + QString::fromStdString(destino.string()));
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("⬇  Baixar Analisador Veltramond"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !dialogos(*a).empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(dialogos(*a)[0].texto, texto_de(QStringLiteral("info"), QStringLiteral("Instalador salvo em:\n") +
                                                                       QString::fromStdString(destino.string()) +
                                                                       QStringLiteral("\n\nExecute o arquivo para instalar.")));
}

TEST_F(Janela, FecharAJanelaDuranteODownloadNaoQuebraNada)
{
    va_teste::ServidorTls s;
    std::mutex m;
    std::condition_variable cv;
    bool liberado = false, pedido = false;
    s.servidor.Get("/lento.exe", [&](const httplib::Request&, httplib::Response& r) {
        std::unique_lock l(m);
        pedido = true;
        cv.notify_all();
        cv.wait_for(l, std::chrono::seconds(30), [&] { return liberado; });
        r.set_content(INSTALADOR_GUI, "application/octet-stream");
    });
    auto a = nova_janela(pasta.string());
    a->config_backend = backend_local(s, "/lento.exe");
    a->_iniciar_download_instalador();
    bool chegou;
    {
        std::unique_lock l(m);
        chegou = cv.wait_for(l, std::chrono::seconds(30), [&] { return pedido; });
    }
    a.reset();  // the window goes while the worker waits for data
    {
        std::lock_guard l(m);
        liberado = true;
    }
    cv.notify_all();
    ASSERT_TRUE(chegou) << "the download never asked for the file";
    // The worker finishes and posts to a window that is gone.
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return std::filesystem::exists(pasta / NOME_INSTALADOR); }, std::chrono::seconds(20)));
    QTest::qWait(0);
    SUCCEED();
}

}  // namespace

namespace {

TEST_F(Janela, PastaPadraoExistenteCarregaSozinhaAposConstruir)
{
    va_teste::sessao(pasta, "p1.csv", "Ana");
    auto a = nova_janela(pasta.string());
    EXPECT_TRUE(a->_todos_csvs.empty());  // not before the event loop runs
    EXPECT_EQ(a->lbl_pasta->text(), QStringLiteral("Nenhum arquivo carregado"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !a->_todos_csvs.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(a->lbl_pasta->text(), QStringLiteral("1 arquivo(s) de:\n") + QString::fromStdString(pasta.string()));
    EXPECT_EQ(a->minimumSize(), QSize(1050, 680));
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Analisador Veltramond™"));
}

}  // namespace

namespace {

TEST_F(Janela, SalvarDaToolbarGravaAFiguraInteiraSemMensagem)
{
    auto a = nova_janela();
    a->show();
    a->_fig->setFixedSize(800, 450);
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    const auto arquivo = vt_teste::nova_pasta("tb") / "t.png";
    a->_toolbar->pedir_nome_salvar = [&] { return QString::fromStdString(arquivo.string()); };
    a->_toolbar->botao(QStringLiteral("save_figure"))->click();
    const QImage img(QString::fromStdString(arquivo.string()));
    EXPECT_EQ(img.size(), QSize(800, 450));  // the figure's own size, not cropped
    EXPECT_TRUE(dialogos(*a).empty());
}

}  // namespace
