// The window with its files: dialogs and capture, loading a folder and the
// chosen files, the filters, the averaging list and reading files for the charts.
#include <QSignalSpy>

#include "janela/analisador.h"
#include "janela/captura.h"
#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/inicio.h"
#include "janela/lista_linhas.h"
#include "janela/registro.h"
#include "janela/toolbar_pt.h"

#include "fixture_janela.h"
#include "suporte/como_pessoa.h"
#include "apoio_janela.h"
#include "servidor_tls.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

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

using va_teste::Janela;
using va_teste::texto_de;

namespace {

// Copies the names in list order, so comparing the result with a vector checks which files passed
// the filter and their order at once.
std::vector<std::string> nomes_disponiveis(const App& a)
{
    std::vector<std::string> r;
    for (const auto& e : a._disponiveis) r.push_back(e.nome);
    return r;
}

TEST_F(Janela, DialogoIconePorTipoCentradoNaJanelaSemBloquearOChamador)
{
    auto a = nova_janela();
    // An empty or unknown type is no error: both "" and "outro" fall back to the ℹ icon, and the
    // type's name itself is not shown.
    for (const auto& [tipo, icone] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("erro"), QStringLiteral("✕")},
                                                  {QStringLiteral("aviso"), QStringLiteral("⚠")},
                                                  {QStringLiteral("info"), QStringLiteral("✓")},
                                                  {QString(), QStringLiteral("ℹ")},
                                                  {QStringLiteral("outro"), QStringLiteral("ℹ")}}) {
        // The checks below run while the box is still open, so this call has to return without
        // waiting for the person's answer.
        a->_dialogo(tipo, QStringLiteral("linha 1\nlinha 2"));
        auto ds = dialogos(*a);
        // ASSERT, not EXPECT: with no dialog the index below would read past the end of the
        // vector.
        ASSERT_EQ(ds.size(), 1u);
        EXPECT_EQ(ds[0].texto, icone + QStringLiteral("  linha 1\nlinha 2"));
        auto* d = a->findChild<QDialog*>(QStringLiteral("dialogo"));
        // The y follows the same rule as the last line of this test: 110 + (860 - 180) / 2 = 450.
        // The x of 760 with a width of 400 puts the middle at 960.
        EXPECT_EQ(d->pos(), QPoint(760, 450));
        EXPECT_EQ(d->size(), QSize(400, 180));
        EXPECT_TRUE(d->windowTitle().isEmpty());
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        // Each box goes before the next type is tried, or the count of 1 would fail and findChild
        // could return the older box.
        fechar_dialogos(*a);
    }
    // A reason of many lines is never cut off: only the height grows.
    a->_dialogo(QStringLiteral("erro"), QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(12));
    // The text is 40 letters and a space, 41 characters, repeated 12 times: 492 characters with
    // spaces where the label can wrap.
    auto* d = a->findChild<QDialog*>(QStringLiteral("dialogo"));
    const auto* l = d->findChild<QLabel*>(QStringLiteral("mensagem"));
    EXPECT_EQ(d->width(), 400);
    EXPECT_GT(d->height(), 180);
    // 352 is the fixed width of 400 less 48. The height the wrapped text needs at that width, plus
    // 86 px for the rest of the box, is the least the dialog may have.
    EXPECT_GE(d->height(), l->heightForWidth(352) + 24 + 8 + 34 + 20);
    // A taller box stays centred, so its top moves up: a height of 300 would give 110 + (860 -
    // 300) / 2 = 390.
    EXPECT_EQ(d->y(), 110 + (860 - d->height()) / 2);
}

TEST_F(Janela, CapturaDescartaCliquesNaJanelaPrincipalAteFechar)
{
    auto a = nova_janela();
    a->show();
    auto* aplicar = a->findChild<QPushButton*>(QStringLiteral("btn_aplicar_filtros"));
    int cliques = 0;
    QObject::connect(aplicar, &QPushButton::clicked, [&] { ++cliques; });
    // A first click with no capture shows that the button and the counter work; without it, an
    // unchanged count later would prove nothing.
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);

    // Qt::Window makes the dialog a window of its own although the main window is its parent, so
    // the click below lands on a widget outside the dialog.
    auto* d = new QDialog(a.get(), Qt::Window);
    d->show();
    Captura::instancia().capturar(d);
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);
    // Nothing releases the capture by hand: the dialog's destruction has to end it. If it did not,
    // the next click would be dropped too and the count would stay at 1.
    delete d;
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_EQ(cliques, 2);
}

TEST_F(Janela, CarregaPastaFiltraSufixosEAvisaCifrados)
{
    // Four files, two kept: the suffix matches in any case (a.CSV), and a sealed .csv.vtrm counts
    // as a session file. The .txt and the .csv.bak are passed over, though their content is a
    // valid session.
    va_teste::sessao(pasta, "a.CSV", "Ana");
    va_teste::selado_sem_chave(pasta, "b.csv.vtrm");
    va_teste::sessao(pasta, "c.txt", "Ana");
    va_teste::sessao(pasta, "d.csv.bak", "Ana");
    // The window reads its default folder by itself shortly after it is made
    // (no event runs before the spy is set); a load asked for here as well
    // could be followed by that one and find its count not yet written.
    auto a = nova_janela(pasta.string());
    QSignalSpy carregada(a.get(), &App::carga_concluida);
    // Returns as soon as the signal comes; the 30 seconds are only the limit before the test gives
    // up.
    ASSERT_TRUE(carregada.wait(30000));

    ASSERT_EQ(a->_todos_csvs.size(), 2u);
    EXPECT_EQ(a->_todos_csvs[0].nome, "a.CSV");
    EXPECT_EQ(a->_todos_csvs[0].participante, "Ana");
    EXPECT_EQ(a->_todos_csvs[0].experimento, "Teste, com vírgula");
    EXPECT_EQ(a->_todos_csvs[0].data, "01/12/2026");
    EXPECT_EQ(a->_todos_csvs[1].nome, "b.csv.vtrm");
    // A file that cannot be opened keeps its row. Its own name stands in for the experiment, "?"
    // for the participant, and the date is left empty.
    EXPECT_EQ(a->_todos_csvs[1].experimento, "b.csv.vtrm");
    EXPECT_EQ(a->_todos_csvs[1].participante, "?");
    EXPECT_EQ(a->_todos_csvs[1].data, "");
    // With one file not read, the count, name and reason share a line. The total of 2 still
    // includes that file.
    EXPECT_EQ(a->lbl_pasta->completo(),
              QStringLiteral("2 arquivo(s) de:\n") + QString::fromStdString(pasta.string()) +
                  QStringLiteral("\nSem leitura: 1. b.csv.vtrm: arquivo cifrado que não pôde ser aberto."));
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"a.CSV", "b.csv.vtrm"}));
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 2);

    const auto ds = dialogos(*a);
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(
        ds[0].texto.startsWith(QStringLiteral("✕  1 de 2 arquivo(s) estão cifrados e não puderam ser abertos.\n\n")));
    // The opening checked above is 64 characters long with its two line breaks, so passing 70
    // takes at least 7 more characters of reason.
    EXPECT_GT(ds[0].texto.size(), 70);  // the reader's own reason follows

    QStringList escolhas;
    for (int i = 0; i < a->_combo_exp->count(); ++i) escolhas << a->_combo_exp->itemText(i);
    EXPECT_EQ(escolhas, (QStringList{QStringLiteral("Todos"), QStringLiteral("Teste, com vírgula"),
                                     QStringLiteral("b.csv.vtrm")}));
}

// A sealed file that could not be opened is a file not read like a damaged
// one: the data-source line counts it, and gives every reason of the load,
// each with its first file and how many more it kept out.
TEST_F(Janela, LinhaSemLeituraContaSeladosComOsIlegiveis)
{
    const QString cifrado = QStringLiteral("arquivo cifrado que não pôde ser aberto.");
    const QString sem_tabela = texto_motivo(analisador::core::MotivoRecusa::sem_tabela);
    // One folder to build, by kind of file, with the note its load has to give. Good sessions add
    // to the total but not to the count of files not read.
    struct Caso {
        std::vector<std::string> sessoes, ruins, selados;
        QString nota;  // the line under the folder, empty when none
    };
    // Reasons come in the order of their first file's name, not by kind: selado.csv.vtrm follows
    // ruim.csv, but a_selado.csv.vtrm comes before it. In the fourth case three damaged files
    // share a reason, so r1.csv is named with "e mais 2", and with the sealed one the count is 4
    // of 5 files.
    const std::vector<Caso> casos = {
        {{"ok.csv"},
         {"ruim.csv"},
         {"selado.csv.vtrm"},
         QStringLiteral("Sem leitura: 2.\nruim.csv: ") + sem_tabela + QStringLiteral("\nselado.csv.vtrm: ") + cifrado},
        {{"ok.csv"},
         {"ruim.csv"},
         {"a_selado.csv.vtrm"},
         QStringLiteral("Sem leitura: 2.\na_selado.csv.vtrm: ") + cifrado + QStringLiteral("\nruim.csv: ") +
             sem_tabela},
        {{"ok.csv"},
         {},
         {"selado.csv.vtrm", "z.csv.vtrm"},
         QStringLiteral("Sem leitura: 2.\nselado.csv.vtrm e mais 1: ") + cifrado},
        {{"ok.csv"},
         {"r1.csv", "r2.csv", "r3.csv"},
         {"s.csv.vtrm"},
         QStringLiteral("Sem leitura: 4.\nr1.csv e mais 2: ") + sem_tabela + QStringLiteral("\ns.csv.vtrm: ") +
             cifrado},
        {{"ok.csv"}, {"ruim.csv"}, {}, QStringLiteral("Sem leitura: 1. ruim.csv: ") + sem_tabela},
        {{"ok.csv", "p.csv"}, {}, {}, QString()},
    };
    // One window serves each case in turn, so the line must be rebuilt by each load and keep
    // nothing of the folder before.
    auto a = nova_janela();
    for (const Caso& c : casos) {
        const auto p = vt_teste::nova_pasta("fonte");
        for (const auto& n : c.sessoes) va_teste::sessao(p, n, "Ana");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the folder is loaded.
        for (const auto& n : c.ruins) std::ofstream(p / n) << "nada de sessão";
        for (const auto& n : c.selados) va_teste::selado_sem_chave(p, n);
        SCOPED_TRACE(c.nota.toStdString());
        a->_carregar_pasta(p.string());
        // The load ends after the call returns; the label is compared only once it is over.
        ASSERT_TRUE(va_teste::esperar_carga(*a));
        // Files not read count in the total too: the first case gives 1 + 1 + 1 = 3, with 2 of
        // them in the note.
        const std::size_t total = c.sessoes.size() + c.ruins.size() + c.selados.size();
        QString esperado = QString::number(total) + QStringLiteral(" arquivo(s) de:\n") +
                           QString::fromStdString(p.string());
        if (!c.nota.isEmpty()) esperado += QStringLiteral("\n") + c.nota;
        EXPECT_EQ(a->lbl_pasta->completo().toStdString(), esperado.toStdString());
        // The sealed files are still told in their own dialog.
        EXPECT_EQ(dialogos(*a).size(), c.selados.empty() ? 0u : 1u);
        // Left open, this case's dialog would be counted in the next one, which expects 0 or 1.
        fechar_dialogos(*a);
    }
}

// Every reason a load gives reaches the person at every size. Seven files
// not read for four reasons (one of them a chart past its points) all show
// on a screen of 1920 x 1080; eight reasons, or a screen of 1366 x 768, show
// what the panel holds, with no line cut by the box, the last one ending in
// an ellipsis when more is left out, and every reason in the tooltip. In pt,
// en and es.
TEST_F(Janela, LinhaDaFonteDaTodosOsMotivosEmCadaTamanho)
{
    using M = analisador::core::MotivoRecusa;
    // The common head of the bodies below: a byte order mark and three lines ended by CRLF. The T
    // after \xBF also ends the hex escape; a title starting with a letter from A to F would be
    // swallowed into it.
    const std::string h = "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Ze\r\nRespostas durante exibicao das figuras\r\n";
    std::string nove_figuras, uns, dois;
    // Nine figure columns, A to I, with a value for each in two rows. Each piece ends in a comma,
    // so the fixed columns can be appended straight after it.
    for (char c = 'A'; c <= 'I'; ++c) {
        nove_figuras += std::string("Cliques_") + c + ".jpg,";
        uns += "1,";
        dois += "2,";
    }
    // Each body is built to be refused for the reason that is its key, so a change to the reader's
    // checks or their order can move a file to another reason. The last two kinds of limit are
    // kept apart by their times: 99999999 with one figure is refused as tempo_longo, while 900000
    // with nine figures is refused as pontos_demais.
    const std::map<M, std::string> conteudo = {
        {M::sem_tabela, "nada de sessão\r\n"},
        {M::nao_utf8, h + "Tempo_em_segundos,Fase,Cliques_A.jpg,Pontos\r\n1,1,\xFF,0\r\n"},
        {M::texto_invalido, h + "Tempo_em_segundos,Fase,Cliques_A.jpg,Pontos\r\n1,1,3\r0\r\n"},
        {M::sem_colunas, h + "Tempo,Etapa,Cliques_A.jpg\r\n1,1,3\r\n"},
        {M::tempo_longo, h + "Tempo_em_segundos,Fase,Cliques_A.jpg,Pontos\r\n1,1,1,0\r\n99999999,1,2,0\r\n"},
        {M::sem_linhas, h + "Tempo_em_segundos,Fase,Cliques_A.jpg,Pontos\r\n"},
        {M::pontos_demais, h + "Tempo_em_segundos,Fase," + nove_figuras + "Pontos,Quantidade_Figuras\r\n1,1," + uns +
                               "0,9\r\n900000,1," + dois + "0,9\r\n"},
    };
    struct Conjunto {
        const char* nome;
        std::vector<std::pair<M, int>> motivos;  // reason, files
        bool ilegivel;                           // and one that cannot be opened
    };
    // The first set makes 3 + 2 + 1 + 1 = 7 files for four reasons. The second makes one file for
    // each of seven reasons, and the link that cannot be opened brings the eighth.
    const Conjunto conjuntos[] = {
        {"quatro motivos",
         {{M::sem_tabela, 3}, {M::nao_utf8, 2}, {M::texto_invalido, 1}, {M::pontos_demais, 1}},
         false},
        {"oito motivos",
         {{M::sem_tabela, 1},
          {M::nao_utf8, 1},
          {M::texto_invalido, 1},
          {M::sem_colunas, 1},
          {M::tempo_longo, 1},
          {M::sem_linhas, 1},
          {M::pontos_demais, 1}},
         true},
    };
    // The language is shared by the whole process, so it must be put back for the tests that
    // follow. A destructor does it even when an ASSERT leaves the test halfway.
    struct VoltaIdioma {
        ~VoltaIdioma() { definir_idioma({}); }
    } volta;
    for (const Conjunto& c : conjuntos) {
        const auto p = vt_teste::nova_pasta("fonte");
        // One readable session makes the load succeed; a folder where nothing can be read is not
        // what is measured here.
        va_teste::sessao(p, "ok.csv", "Ana");
        std::vector<M> motivos;
        for (const auto& [m, n] : c.motivos) {
            // Pushed before the files are written because the size of this vector numbers them:
            // the first set gives r1_0 to r1_2, r2_0, r2_1, r3_0 and r4_0, with no name used
            // twice.
            motivos.push_back(m);
            for (int i = 0; i < n; ++i)
                std::ofstream(p / ("r" + std::to_string(motivos.size()) + "_" + std::to_string(i) + ".csv"),
                              std::ios::binary)
                    << conteudo.at(m);
        }
        if (c.ilegivel) {
            // The link's target does not exist, so opening it fails for whoever runs the test,
            // even an account that file permissions do not stop. The .csv name still lets the
            // loader pick it up.
            std::filesystem::create_symlink(p / "nao_existe", p / "z_ilegivel.csv");
            motivos.push_back(M::ilegivel);
        }
        for (const char* idioma : {"pt", "en", "es"})
            for (const auto& [w, h_tela] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
                SCOPED_TRACE(std::string(c.nome) + ", " + idioma + " " + std::to_string(w) + "x" +
                             std::to_string(h_tela));
                // Set before the window is made, so that its texts and the reasons asked for below
                // are in the same language.
                definir_idioma(idioma);
                auto a = nova_janela(p.string());
                a->setGeometry(0, 0, w, h_tela);
                a->show();
                // The window first loads its default folder by itself. That load has to end before
                // the button asks for another, or the wait after the press could be met by the
                // wrong one.
                ASSERT_TRUE(va_teste::esperar_carga(*a));
                QTest::mouseClick(a->findChild<QPushButton*>(QStringLiteral("btn_pasta_automatica")), Qt::LeftButton);
                ASSERT_TRUE(va_teste::esperar_carga(*a));
                // Lets pending layout and resize events run, since the text is cut to a box whose
                // size is measured below.
                QApplication::processEvents();
                auto* linha = a->findChild<RotuloElidido*>(QStringLiteral("lbl_pasta"));
                ASSERT_TRUE(linha);
                // completo() holds the whole text and text() what is left after cutting it to the
                // box. The reasons must all be in the first; the second only has to fit.
                const QString todo = linha->completo();
                EXPECT_EQ(linha->toolTip(), todo);
                const QString visivel = linha->text();
                // The shown text breaks its lines to fit, perhaps inside a reason. Turning the
                // breaks into spaces lets a wrapped reason still be found.
                QString corrido = visivel;
                corrido.replace(QLatin1Char('\n'), QLatin1Char(' '));
                bool todos_visiveis = true;
                for (const M m : motivos) {
                    EXPECT_TRUE(todo.contains(texto_motivo(m))) << texto_motivo(m).toStdString();
                    todos_visiveis = todos_visiveis && corrido.contains(texto_motivo(m));
                }
                // What shows fits its box: no line cut at the bottom or the side.
                const QStringList linhas = visivel.split(QLatin1Char('\n'));
                // Height is checked as lines times line spacing: five lines at 16 px would need 80
                // px inside the label's margins.
                EXPECT_LE(static_cast<int>(linhas.size()) * linha->fontMetrics().lineSpacing(),
                          linha->contentsRect().height());
                for (const QString& l : linhas)
                    EXPECT_LE(linha->fontMetrics().horizontalAdvance(l), linha->contentsRect().width())
                        << l.toStdString();
                // Showing each reason is demanded only of the four reasons on the wide screen.
                // Elsewhere it is allowed to fall short, but then the text must end in an
                // ellipsis.
                if (!c.ilegivel && w == 1920) {
                    EXPECT_TRUE(todos_visiveis) << visivel.toStdString();
                } else if (!todos_visiveis) {
                    EXPECT_TRUE(visivel.endsWith(QChar(0x2026))) << visivel.toStdString();
                }
            }
    }
}

TEST_F(Janela, PastaSemSessoesSoMudaORotuloEPastaAusenteAvisa)
{
    va_teste::sessao(pasta, "p1.csv", "Ana");
    // The default folder does not exist, so the list below can only come from the load asked for
    // by hand.
    auto a = nova_janela((pasta / "nao_existe").string());
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(a->_todos_csvs.size(), 1u);

    const auto vazia = vt_teste::nova_pasta("vazia");
    a->_carregar_pasta(vazia.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("Nenhum CSV em:\n") + QString::fromStdString(vazia.string()));
    // An empty folder replaces the label alone: the session loaded before stays in both lists,
    // although the label now names another folder.
    EXPECT_EQ(a->_todos_csvs.size(), 1u);
    EXPECT_EQ(a->_disponiveis.size(), 1u);

    a->_usar_pasta_padrao();
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    const auto ds = dialogos(*a);
    // Exactly one dialog in the whole test so far: neither the missing default folder at start nor
    // the empty folder opened one, only the request for the default folder did.
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds[0].texto,
              texto_de(QStringLiteral("aviso"),
                       QStringLiteral("Pasta padrão não configurada.\nUse 'Outro…' para selecionar manualmente.")));
    EXPECT_EQ(a->_todos_csvs.size(), 1u);
}

TEST_F(Janela, ArquivosEscolhidosNaOrdemDoDialogoEListaDeMediaSobrevive)
{
    // Made and chosen as z then a, so a sort by name would show up in the list's order below.
    const auto p1 = va_teste::sessao(pasta, "z.csv", "Zé");
    const auto p2 = va_teste::sessao(pasta, "a.csv", "Ana");
    // Neither the suffix nor the content is a session's. Files picked by hand are not filtered by
    // suffix as a folder's are, so this one gets a row and counts as not read.
    const auto lixo = pasta / "lixo.dat";
    std::ofstream(lixo) << "nada de sessão";
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    // An entry from a path that is in no load here: if loading rebuilt the averaging list from the
    // loaded files, this one would vanish.
    a->_para_media.push_back({"antigo.csv", "/outro/antigo.csv"});
    // Stands in for the file chooser, so no real dialog waits for an answer. It holds references
    // to the paths above, which must outlive the press.
    a->escolher_arquivos = [&] {
        return QStringList{QString::fromStdString(p1.string()), QString::fromStdString(p2.string()),
                           QString::fromStdString(lixo.string())};
    };
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_outro"));
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    // The count, then how many could not be read and the first one's reason.
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("3 arquivo(s)\nSem leitura: 1. lixo.dat: ") +
                                            texto_motivo(analisador::core::MotivoRecusa::sem_tabela));
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"z.csv", "a.csv", "lixo.dat"}));
    EXPECT_EQ(a->_todos_csvs[2].experimento, "lixo.dat");
    EXPECT_EQ(a->_para_media.size(), 1u);
    // A damaged file is told on the label alone; the dialog is kept for sealed files.
    EXPECT_TRUE(dialogos(*a).empty());

    // Cancel changes nothing.
    a->escolher_arquivos = [] { return QStringList(); };
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_outro"));
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->_todos_csvs.size(), 3u);
}

TEST_F(Janela, FiltrosAplicamSoPorEnterBotaoOuEscolhaESelecaoCai)
{
    // The names are chosen for the filter: "ana" lies inside "Mariana" and is the whole of the
    // third name, while "Bruno" lacks it.
    va_teste::sessao(pasta, "1.csv", "Mariana", false, "Exp A", "10/03/2024");
    va_teste::sessao(pasta, "2.csv", "Bruno", false, "Exp B", "11/03/2024");
    va_teste::sessao(pasta, "3.csv", "ana", false, "Exp A", "12/03/2024");
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(a->_disponiveis.size(), 3u);

    va_teste::clicar_linha(*a->lista_disp, 0);
    EXPECT_EQ(a->_sel_caminho, a->_disponiveis[0].caminho);
    EXPECT_EQ(va_teste::cor_linha(*a->lista_disp, 0), cor_tk(QStringLiteral("#1a3a5c")));

    // Typing alone filters nothing; Return does.
    QTest::keyClicks(a->_entry_part, QStringLiteral(" ANA "));
    EXPECT_EQ(a->_disponiveis.size(), 3u);
    QTest::keyClick(a->_entry_part, Qt::Key_Return);
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"1.csv", "3.csv"}));
    // Applying a filter forgets the chosen path as well as the row's colour; a path kept alone
    // would let a chart be drawn from a file no row marks as chosen.
    EXPECT_TRUE(a->_sel_caminho.empty());
    for (int i = 0; i < va_teste::linhas(*a->lista_disp); ++i)
        EXPECT_EQ(va_teste::cor_linha(*a->lista_disp, i), cor_tk(QStringLiteral("gray22")));

    // Return in a date entry does nothing; the button applies the range.
    a->_entry_data_ini->setText(QStringLiteral("11/03/24"));
    QTest::keyClick(a->_entry_data_ini, Qt::Key_Return);
    EXPECT_EQ(a->_disponiveis.size(), 2u);
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_aplicar_filtros"));
    // The filters add up: the date drops 1.csv of 10/03, and the participant text, still in its
    // field, drops 2.csv of Bruno. That leaves 3.csv of 12/03.
    EXPECT_EQ(nomes_disponiveis(*a), (std::vector<std::string>{"3.csv"}));

    // Choosing an experiment from the drop-down applies at once.
    a->_entry_part->clear();
    // Both fields are emptied first because choosing an experiment applies them too; with " ANA "
    // still there, Bruno's file would not come back.
    a->_entry_data_ini->clear();
    a->_combo_exp->setFocus();
    // Steps down with the keyboard as a person would. The second condition stops at the last
    // entry, so a missing "Exp B" fails the check below instead of looping for ever.
    while (a->_combo_exp->currentText() != QStringLiteral("Exp B") &&
           a->_combo_exp->currentIndex() + 1 < a->_combo_exp->count())
        ASSERT_TRUE(vt_teste::teclar(a.get(), Qt::Key_Down));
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
    // Font and frame are measured once the window is really on screen, when its style has been
    // applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    QApplication::processEvents();
    for (QLineEdit* e : {a->_entry_data_ini, a->_entry_data_fim}) {
        SCOPED_TRACE(e->objectName().toStdString());
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(vt_teste::texto_cortado(e), "");
        // Digits may differ in width in some fonts, so dates of equal length but different digits
        // are tried.
        for (const char* data : {"31/12/2026", "08/08/2008", "00/00/0000"}) {
            const QString texto = QString::fromLatin1(data);
            EXPECT_LE(e->fontMetrics().horizontalAdvance(texto), vt_teste::espaco_do_texto(e))
                << data << " in a " << e->width() << " px entry";
        }
    }
}

TEST_F(Janela, ListaDeMediaSemRepeticaoRemoveELimpa)
{
    for (const char* n : {"a.csv", "b.csv"}) va_teste::sessao(pasta, n, n);
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    const auto adicionar = [&] { EXPECT_TRUE(vt_teste::premir(a.get(), "btn_adicionar_media")); };

    // With nothing selected, the press only warns and adds nothing, which the count of 2 further
    // down also depends on.
    adicionar();
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].texto,
              texto_de(QStringLiteral("aviso"), QStringLiteral("Selecione um participante primeiro.")));
    fechar_dialogos(*a);

    va_teste::clicar_linha(*a->lista_disp, 1);
    adicionar();
    adicionar();
    va_teste::clicar_linha(*a->lista_disp, 0);
    adicionar();
    // Three presses, two entries: the second press on b.csv is ignored without a dialog. The list
    // keeps the order of adding, so b.csv comes before a.csv.
    ASSERT_EQ(a->_para_media.size(), 2u);
    EXPECT_EQ(a->_para_media[0].nome, "b.csv");
    EXPECT_EQ(va_teste::texto_linha(*a->lista_media, 0), QStringLiteral("✕  b.csv"));
    EXPECT_EQ(a->_sel_caminho, a->_disponiveis[0].caminho);  // the selection stays
    EXPECT_TRUE(dialogos(*a).empty());

    // Clicking a row removes it (after its own click has finished).
    va_teste::clicar_linha(*a->lista_media, 0);
    // The removal waits for the event loop, so without this call the list would still hold two
    // entries.
    QCoreApplication::processEvents();
    ASSERT_EQ(a->_para_media.size(), 1u);
    EXPECT_EQ(a->_para_media[0].nome, "a.csv");

    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_limpar_disp"));
    EXPECT_TRUE(a->_todos_csvs.empty() && a->_disponiveis.empty() && a->_sel_caminho.empty());
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("Nenhum arquivo carregado"));
    EXPECT_EQ(a->_combo_exp->count(), 2);  // old choices stay
    // Filtering starts again from the loaded files, which the clear also emptied, so applying
    // cannot bring the rows back.
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_aplicar_filtros"));
    EXPECT_TRUE(a->_disponiveis.empty());
    EXPECT_EQ(a->_para_media.size(), 1u);
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_limpar_media"));
    EXPECT_TRUE(a->_para_media.empty() && va_teste::linhas(*a->lista_media) == 0);
}

TEST_F(Janela, RotulosLongosDasLinhas)
{
    // 31 letters, 4 digits and the 4 characters of ".csv" make 39.
    const std::string longo = std::string(31, 'x') + "1234.csv";  // 39 characters
    va_teste::sessao(pasta, longo, "Ana");
    auto a = nova_janela();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    ASSERT_EQ(va_teste::linhas(*a->lista_disp), 1);
    // The first 32 characters stay, 31 letters and the "1", followed by the ellipsis; the suffix
    // is cut off with the rest.
    EXPECT_EQ(va_teste::texto_linha(*a->lista_disp, 0), QString::fromStdString(std::string(31, 'x') + "1…"));
}

// ---- reading files for the charts -----------------------------------------

TEST_F(Janela, LeituraIndividualAvisaAbsolutaUmaVezEErros)
{
    const auto abs = va_teste::sessao(pasta, "abs.csv", "Ana", true);
    const auto selado = va_teste::selado_sem_chave(pasta, "s.csv.vtrm");
    auto a = nova_janela();

    EXPECT_FALSE(a->_csv_sel());
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("aviso"), QStringLiteral("Selecione um participante na lista.")));
    fechar_dialogos(*a);

    // The path is set directly, with no folder loaded and no row clicked: reading for a chart
    // depends on this field, not on the list.
    a->_sel_caminho = abs.string();
    const auto d = a->_csv_sel();
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->eh_absoluta);
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("aviso"),
                       QStringLiteral("Este arquivo é de frequência absoluta; o Analisador acumulou "
                                      "os valores só para montar o gráfico, sem alterar o .csv.")));
    fechar_dialogos(*a);
    // The same file is read again and still gives its data; only the notice is held back, because
    // this window has already given it.
    EXPECT_TRUE(a->_csv_sel().has_value());
    EXPECT_TRUE(dialogos(*a).empty());

    a->_sel_caminho = selado.string();
    EXPECT_FALSE(a->_csv_sel());
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].tipo, QStringLiteral("erro"));
    // A sealed file's error is shown in the reader's own words, without the general sentence that
    // the missing file below gets.
    EXPECT_FALSE(dialogos(*a)[0].texto.contains(QStringLiteral("Não foi possível")));
    fechar_dialogos(*a);

    a->_sel_caminho = (pasta / "sumiu.csv").string();
    EXPECT_FALSE(a->_csv_sel());
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("erro"), QStringLiteral("Não foi possível ler o CSV selecionado.\n\n"
                                                              "o arquivo não existe ou não pôde ser aberto.")));
}

// The average as a person asks for it, its button, read on the window's
// worker: what was left out and why, the absolute files counted once, and
// the error when nothing could be read.
TEST_F(Janela, MediaDizQuaisArquivosFicaramDeForaEContaAbsolutos)
{
    const auto ok = va_teste::sessao(pasta, "ok.csv", "Ana");
    const auto abs = va_teste::sessao(pasta, "abs.csv", "Bia", true);
    const auto selado = va_teste::selado_sem_chave(pasta, "s.csv.vtrm");
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    // Runs one average from start to end: replaces the list, redraws its rows, presses the button
    // and waits for the reading. Each call starts from a known list, but the window remembers
    // which absolute files it has already told of.
    const auto media = [&](std::vector<analisador::janela::EntradaLista> lista) {
        a->_para_media = std::move(lista);
        a->_renderizar_media();
        // Emptied before the press, so a chart found afterwards was drawn by this average and is
        // not left from the one before.
        a->_ultimo_grafico.reset();
        EXPECT_TRUE(vt_teste::premir(a.get(), "_grafico_media"));
        EXPECT_TRUE(va_teste::esperar_media(*a));
    };

    media({});
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("aviso"),
                       QStringLiteral("Adicione participantes à lista 'Para média' primeiro.")));
    EXPECT_FALSE(a->_ultimo_grafico);
    fechar_dialogos(*a);

    media({{"ok.csv", ok.string()},
           {"s.csv.vtrm", selado.string()},
           {"abs.csv", abs.string()},
           {"sumiu.csv", (pasta / "sumiu.csv").string()}});
    auto ds = dialogos(*a);
    // Two separate notices, in order: first the files left out, named in the order of the list,
    // then the absolute ones. The first counts against the 4 listed files and the second against
    // the 2 that were read, ok.csv and abs.csv.
    ASSERT_EQ(ds.size(), 2u);
    EXPECT_EQ(ds[0].texto,
              texto_de(QStringLiteral("aviso"),
                       QStringLiteral("2 de 4 arquivo(s) da lista de média não puderam ser lidos e ficaram "
                                      "fora do gráfico:\ns.csv.vtrm: arquivo cifrado que não pôde ser "
                                      "aberto.\nsumiu.csv: o arquivo não existe ou não pôde ser aberto.")));
    EXPECT_EQ(ds[1].texto,
              texto_de(QStringLiteral("aviso"),
                       QStringLiteral("1 de 2 arquivo(s) da média eram de frequência absoluta; acumulados só "
                                      "para o gráfico.")));
    EXPECT_TRUE(a->_ultimo_grafico) << "the two files read are drawn";
    fechar_dialogos(*a);

    // Already notified: counted, but no second notice.
    media({{"ok.csv", ok.string()}, {"abs.csv", abs.string()}});
    EXPECT_TRUE(dialogos(*a).empty());
    EXPECT_TRUE(a->_ultimo_grafico);

    // Nothing read: the sealed file's own sentence, before the general one.
    media({{"s.csv.vtrm", selado.string()}, {"sumiu.csv", (pasta / "sumiu.csv").string()}});
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].tipo, QStringLiteral("erro"));
    // A sealed file in a list where nothing could be read decides the message; the general
    // sentence is left for lists like the next one, which hold only a missing file.
    EXPECT_FALSE(dialogos(*a)[0].texto.contains(QStringLiteral("Nenhum CSV")));
    EXPECT_FALSE(a->_ultimo_grafico);
    fechar_dialogos(*a);

    media({{"sumiu.csv", (pasta / "sumiu.csv").string()}});
    EXPECT_EQ(dialogos(*a).at(0).texto,
              texto_de(QStringLiteral("erro"), QStringLiteral("Nenhum CSV válido na lista de média.")));
    EXPECT_FALSE(a->_ultimo_grafico);
}

}  // namespace

namespace {

TEST_F(Janela, PastaPadraoExistenteCarregaSozinhaAposConstruir)
{
    va_teste::sessao(pasta, "p1.csv", "Ana");
    auto a = nova_janela(pasta.string());
    // Making the window only schedules the load, so code that runs right after the constructor
    // still sees empty lists.
    EXPECT_TRUE(a->_todos_csvs.empty());  // not before the event loop runs
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("Nenhum arquivo carregado"));
    // Waits on the list itself, for 5 seconds at most. ASSERT stops here if nothing loads, since
    // the label below would then still be the starting one.
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !a->_todos_csvs.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("1 arquivo(s) de:\n") + QString::fromStdString(pasta.string()));
    EXPECT_EQ(a->minimumSize(), QSize(1050, 680));
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Analisador Veltramond™"));
}

}  // namespace
