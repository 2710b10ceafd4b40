// The window with many files: every file listed after a load (those it
// could not read marked), clicks and keys on the list, the averaged chart
// drawn as before, and a load that leaves the window answering.
#include "janela/analisador.h"
#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/lista_linhas.h"

#include "apoio_janela.h"
#include "graficos/figura.h"
#include "graficos/graficos.h"
#include "suporte/como_pessoa.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcustomplot.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>

using analisador::janela::App;
using namespace analisador::janela;

namespace {

class JanelaEscala : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(vt_teste::nova_pasta("registro").string()));
        pasta = vt_teste::nova_pasta("sessoes");
    }
    std::unique_ptr<App> nova_janela()
    {
        auto a = std::make_unique<App>();
        a->setGeometry(0, 0, 1366, 768);
        return a;
    }
    // The files put in the averaging list, and each as the reader gives it
    // (a file it cannot read fails the test and is left out).
    static std::vector<analisador::core::DadosParticipante> para_media(App& a, const std::vector<std::string>& caminhos)
    {
        std::vector<analisador::core::DadosParticipante> lista;
        for (const auto& c : caminhos) {
            a._para_media.push_back({nome_do_caminho(c), c});
            auto d = analisador::core::parse_csv(c);
            EXPECT_TRUE(d) << c;
            if (d) lista.push_back(std::move(*d));
        }
        return lista;
    }
    // n files P000.csv … of participants Ana0, Bia1, Caio2, Ana3, …
    std::vector<std::string> muitos(int n)
    {
        static const char* const NOMES[] = {"Ana", "Bia", "Caio"};
        std::vector<std::string> r;
        for (int i = 0; i < n; ++i) {
            char nome[32];
            std::snprintf(nome, sizeof nome, "P%03d.csv", i);
            r.push_back(va_teste::sessao(pasta, nome, NOMES[i % 3] + std::to_string(i)).string());
        }
        return r;
    }
    // n sessions unlike each other: lengths, gaps in time (fractional
    // points on the common grid), counts, and some in absolute mode.
    std::vector<std::string> distintas(int n)
    {
        std::mt19937 rnd(19);
        std::vector<std::string> r;
        for (int i = 0; i < n; ++i) {
            const bool absoluta = i % 3 == 2;
            std::string c = std::string("\xEF\xBB\xBFTitulo,Exp\r\nParticipante,P") + std::to_string(i) +
                            "\r\nData,01/12/2026\r\nTipo_de_registro," + (absoluta ? "absoluta" : "acumulada") +
                            "\r\n,Fase,Esquema,Parametro_esquema\r\nConfiguracao,1,CRF,—\r\n,2,EXT,—\r\n\r\n"
                            "Respostas durante exibicao das figuras\r\nTempo_em_segundos,Fase,Cliques_A.jpg,"
                            "Cliques_B.png,Cliques_C,Cliques_fig4,Cliques_fig5,Cliques_fig6,Cliques_fig7,Cliques_fig8,"
                            "Cliques_fig9,Pontos,Progresso,Reforco_condicionado,Quantidade_Figuras,Figura_alvo,"
                            "LAG_apresentado,LAG_apresentado_acumulado,U_imprevisibilidade\r\n";
            const int segundos = 30 + static_cast<int>(rnd() % 60);
            long soma[3] = {0, 0, 0};
            for (int t = 1; t <= segundos; t += 1 + static_cast<int>(rnd() % 3)) {
                long v[3];
                for (int k = 0; k < 3; ++k) {
                    v[k] = static_cast<long>(rnd() % 4);
                    soma[k] += v[k];
                }
                const long* cel = absoluta ? v : soma;
                c += std::to_string(t) + (t <= segundos / 2 ? ",1," : ",2,") + std::to_string(cel[0]) + "," +
                     std::to_string(cel[1]) + "," + std::to_string(cel[2]) + ",0,0,0,0,0,0,0,x,Nao,3,—,1,0,\r\n";
            }
            const auto p = pasta / ("D" + std::to_string(i) + ".csv");
            std::ofstream(p, std::ios::binary) << c;
            r.push_back(p.string());
        }
        return r;
    }
    std::filesystem::path pasta;
};

// A reader that holds every file until the test lets go (bounded on both sides).
class LeituraPresa {
public:
    Leitor leitor()
    {
        return [this](const std::string& caminho) {
            std::unique_lock l(m_);
            ++esperando_;
            mudou_.notify_all();
            mudou_.wait_for(l, std::chrono::seconds(20), [this] { return solto_; });
            l.unlock();
            return ler_sessao(caminho);
        };
    }
    bool algum_esperando()
    {
        std::unique_lock l(m_);
        return mudou_.wait_for(l, std::chrono::seconds(10), [this] { return esperando_ > 0; });
    }
    void soltar()
    {
        {
            std::lock_guard l(m_);
            solto_ = true;
        }
        mudou_.notify_all();
    }
    ~LeituraPresa() { soltar(); }

private:
    std::mutex m_;
    std::condition_variable mudou_;
    int esperando_ = 0;
    bool solto_ = false;
};

// Tells when a worker has returned: the last copy of the reader it was given
// goes with the thread's own state, after everything it posts is queued.
class FimDoLeitor {
public:
    Leitor envolver(Leitor ler)
    {
        auto marca = std::make_shared<Marca>(*this);
        return [ler = std::move(ler), marca](const std::string& caminho) { return ler(caminho); };
    }
    bool esperar()
    {
        std::unique_lock l(m_);
        return mudou_.wait_for(l, std::chrono::seconds(10), [this] { return fim_; });
    }

private:
    struct Marca {
        explicit Marca(FimDoLeitor& f) : dono(f) {}
        ~Marca()
        {
            {
                std::lock_guard l(dono.m_);
                dono.fim_ = true;
            }
            dono.mudou_.notify_all();
        }
        FimDoLeitor& dono;
    };
    std::mutex m_;
    std::condition_variable mudou_;
    bool fim_ = false;
};

TEST_F(JanelaEscala, ListaMostraCadaArquivoDeUmaCargaGrande)
{
    const auto caminhos = muitos(300);
    auto a = nova_janela();
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->lbl_pasta->completo(),
              QStringLiteral("300 arquivo(s) de:\n") + QString::fromStdString(pasta.string()));
    ASSERT_EQ(a->_todos_csvs.size(), 300u);
    ASSERT_EQ(va_teste::linhas(*a->lista_disp), 300);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(a->_todos_csvs[static_cast<std::size_t>(i)].caminho, caminhos[static_cast<std::size_t>(i)]);
        EXPECT_EQ(va_teste::texto_linha(*a->lista_disp, i), QString::asprintf("P%03d.csv", i));
        EXPECT_EQ(a->_todos_csvs[static_cast<std::size_t>(i)].participante, std::string(i % 3 == 0   ? "Ana"
                                                                                        : i % 3 == 1 ? "Bia"
                                                                                                     : "Caio") +
                                                                                std::to_string(i));
    }
    // The last row is reached by scrolling and drawn where the list shows it.
    const QModelIndex ultima = a->lista_disp->model()->index(299, 0);
    a->lista_disp->scrollTo(ultima);
    QApplication::processEvents();
    const QRect r = a->lista_disp->visualRect(ultima);
    EXPECT_TRUE(a->lista_disp->viewport()->rect().contains(r))
        << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
        << a->lista_disp->viewport()->width() << "x" << a->lista_disp->viewport()->height();
    EXPECT_EQ(a->lista_disp->indexAt(r.center()).row(), 299);
}

TEST_F(JanelaEscala, CliqueETeclasSelecionamONoFiltradoEMediaRemovePorClique)
{
    muitos(120);
    auto a = nova_janela();
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));

    a->_entry_part->setText(QStringLiteral("bia"));
    QTest::keyClick(a->_entry_part, Qt::Key_Return);
    ASSERT_EQ(a->_disponiveis.size(), 40u);
    ASSERT_EQ(va_teste::linhas(*a->lista_disp), 40);
    EXPECT_EQ(va_teste::texto_linha(*a->lista_disp, 2), QStringLiteral("P007.csv"));

    const QColor sel = cor_tk(QStringLiteral("#1a3a5c"));
    const QColor normal = cor_tk(QStringLiteral("gray22"));
    auto marcadas = [&] {
        std::vector<int> r;
        for (int i = 0; i < va_teste::linhas(*a->lista_disp); ++i) {
            const QColor c = va_teste::cor_linha(*a->lista_disp, i);
            EXPECT_TRUE(c == sel || c == normal) << i;
            if (c == sel) r.push_back(i);
        }
        return r;
    };
    // A mouse click on a row in sight, then on one further down after scrolling.
    for (const int linha : {2, 33}) {
        va_teste::clicar_linha(*a->lista_disp, linha);
        EXPECT_EQ(a->_sel_caminho, a->_disponiveis[static_cast<std::size_t>(linha)].caminho);
        EXPECT_EQ(marcadas(), std::vector<int>{linha});
    }
    // Keys: down twice from the clicked row, then Space selects it.
    QTest::keyClick(a->lista_disp, Qt::Key_Down);
    QTest::keyClick(a->lista_disp, Qt::Key_Down);
    QTest::keyClick(a->lista_disp, Qt::Key_Space);
    EXPECT_EQ(a->_sel_caminho, a->_disponiveis[35].caminho);
    EXPECT_EQ(marcadas(), std::vector<int>{35});

    a->findChild<QPushButton*>(QStringLiteral("btn_adicionar_media"))->click();
    va_teste::clicar_linha(*a->lista_disp, 36);
    a->findChild<QPushButton*>(QStringLiteral("btn_adicionar_media"))->click();
    ASSERT_EQ(va_teste::linhas(*a->lista_media), 2);
    EXPECT_EQ(va_teste::texto_linha(*a->lista_media, 1),
              QStringLiteral("✕  ") + QString::fromStdString(a->_disponiveis[36].nome));
    va_teste::clicar_linha(*a->lista_media, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(a->_para_media.size(), 1u);
    EXPECT_EQ(a->_para_media[0].caminho, a->_disponiveis[36].caminho);
    EXPECT_EQ(va_teste::linhas(*a->lista_media), 1);
}

// The averaged frequency chart draws the lines the whole-list builder draws
// from the same files, in both modes.
TEST_F(JanelaEscala, MediaDeFrequenciaDesenhaOQueAListaInteiraDesenha)
{
    std::vector<std::string> caminhos = distintas(7);
    caminhos.push_back(va_teste::sessao(pasta, "abs.csv", "Duda", true).string());
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    auto lista = para_media(*a, caminhos);
    ASSERT_EQ(lista.size(), caminhos.size());
    for (const char* modo : {"acumulada", "absoluta"}) {
        SCOPED_TRACE(modo);
        ASSERT_TRUE(vt_teste::premir(a.get(), (std::string("radio_") + modo).c_str()));
        a->disparar_grafico("_grafico_media");
        ASSERT_TRUE(va_teste::esperar_media(*a));
        va_teste::fechar_dialogos(*a);
        ASSERT_TRUE(a->_ultimo_grafico.has_value());
        QCustomPlot antes;
        antes.resize(a->_fig->size());
        analisador::graficos::gerar_grafico_media(lista, &antes, modo, "padrao");
        ASSERT_EQ(a->_fig->graphCount(), antes.graphCount());
        ASSERT_GT(antes.graphCount(), 0);
        for (int g = 0; g < antes.graphCount(); ++g) {
            const auto* novo = a->_fig->graph(g)->data().data();
            const auto* velho = antes.graph(g)->data().data();
            EXPECT_EQ(a->_fig->graph(g)->name(), antes.graph(g)->name());
            ASSERT_EQ(novo->size(), velho->size()) << g;
            for (int i = 0; i < velho->size(); ++i) {
                EXPECT_EQ(novo->at(i)->key, velho->at(i)->key);
                EXPECT_EQ(novo->at(i)->value, velho->at(i)->value) << "graph " << g << " point " << i;
            }
        }
    }
}

// The averaged cumulative-by-phase chart is averaged once and a change of
// profile redraws it from the kept panels: each drawing is the one the
// whole-list builder makes with that profile, and the window keeps one
// record of the list, not all of them.
TEST_F(JanelaEscala, AcumuladoPorFaseMedioRedesenhaDoQueFoiCalculado)
{
    const std::vector<std::string> caminhos = distintas(5);
    auto a = nova_janela();
    auto lista = para_media(*a, caminhos);
    ASSERT_EQ(lista.size(), caminhos.size());
    a->disparar_grafico("_grafico_acumulado_fase_media");
    ASSERT_TRUE(va_teste::esperar_media(*a));
    va_teste::fechar_dialogos(*a);
    ASSERT_TRUE(a->_ultimo_grafico.has_value());
    EXPECT_TRUE(std::holds_alternative<analisador::core::DadosParticipante>(a->_ultimo_grafico->args));
    const struct {
        const char* rotulo;  // empty: as first drawn
        std::string perfil;
    } passos[] = {{"", a->_perfil_cor},
                  {"Monocromático (Escala de cinza)", "monocromatico"},
                  {"Deuteranopia (Deficiência de verde)", "deuteranopia"}};
    for (const auto& p : passos) {
        SCOPED_TRACE(p.perfil);
        if (*p.rotulo) a->_ao_trocar_perfil(p.rotulo);
        QCustomPlot esperado;
        esperado.resize(a->_fig->size());
        analisador::graficos::gerar_grafico_acumulado_por_fase_media(lista, &esperado, p.perfil);
        ASSERT_GT(esperado.graphCount(), 0);
        ASSERT_EQ(a->_fig->graphCount(), esperado.graphCount());
        for (int g = 0; g < esperado.graphCount(); ++g) {
            const auto* novo = a->_fig->graph(g);
            const auto* velho = esperado.graph(g);
            EXPECT_EQ(novo->name(), velho->name());
            EXPECT_EQ(novo->pen(), velho->pen()) << g;
            ASSERT_EQ(novo->data()->size(), velho->data()->size()) << g;
            for (int i = 0; i < velho->data()->size(); ++i) {
                EXPECT_EQ(novo->data()->at(i)->key, velho->data()->at(i)->key);
                EXPECT_EQ(novo->data()->at(i)->value, velho->data()->at(i)->value) << "graph " << g << " point " << i;
            }
        }
        // The texts too: the title names the list's size.
        const auto textos = [](QCustomPlot& f) {
            std::vector<QString> r;
            for (int i = 0; i < f.itemCount(); ++i)
                if (auto* t = qobject_cast<QCPItemText*>(f.item(i))) r.push_back(t->text());
            return r;
        };
        EXPECT_EQ(textos(*a->_fig), textos(esperado));
    }
}

TEST_F(JanelaEscala, JanelaRespondeDuranteACargaEContaOsArquivos)
{
    muitos(6);
    auto a = nova_janela();
    a->show();
    LeituraPresa presa;
    a->_ler_arquivo = presa.leitor();
    a->_carregar_pasta(pasta.string());
    // The call returned with every file still held by the reader; the count
    // shows once the worker has listed the folder.
    ASSERT_TRUE(presa.algum_esperando());
    EXPECT_TRUE(a->carregando());
    const QString contagem = QStringLiteral("Lendo arquivos… 0 de 6\n") + QString::fromStdString(pasta.string());
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return a->lbl_pasta->completo() == contagem; }, std::chrono::seconds(10)))
        << a->lbl_pasta->completo().toStdString();

    // The event loop runs meanwhile: a timer fires and a button answers.
    bool disparou = false;
    QTimer::singleShot(0, a.get(), [&] { disparou = true; });
    int cliques = 0;
    auto* aplicar = a->findChild<QPushButton*>(QStringLiteral("btn_aplicar_filtros"));
    QObject::connect(aplicar, &QPushButton::clicked, [&] { ++cliques; });
    QTest::mouseClick(aplicar, Qt::LeftButton);
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return disparou; }, std::chrono::seconds(5)));
    EXPECT_EQ(cliques, 1);
    EXPECT_TRUE(a->carregando());
    EXPECT_TRUE(a->_todos_csvs.empty());

    QSignalSpy fim(a.get(), &App::carga_concluida);
    presa.soltar();
    ASSERT_TRUE(fim.wait(20000));
    EXPECT_FALSE(a->carregando());
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 6);
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("6 arquivo(s) de:\n") + QString::fromStdString(pasta.string()));
}

// The folder is listed on the load's worker: the call returns while the
// listing is still held, the window goes on answering, and the files show
// once it is let go. A folder gone by then says so and keeps the lists.
TEST_F(JanelaEscala, PastaEhListadaNoTrabalhadorSemPararAJanela)
{
    muitos(3);
    auto a = nova_janela();
    std::mutex m;
    std::condition_variable mudou;
    bool listando = false;
    bool solto = false;
    bool listou = false;
    a->_listar_pasta = [&](const std::string& p) {
        std::unique_lock l(m);
        listando = true;
        mudou.notify_all();
        mudou.wait_for(l, std::chrono::seconds(5), [&] { return solto; });
        listou = true;
        return listar_sessoes(p);
    };
    a->_carregar_pasta(pasta.string());
    {
        std::unique_lock l(m);
        EXPECT_FALSE(listou) << "the folder was listed before the call returned";
        ASSERT_TRUE(mudou.wait_for(l, std::chrono::seconds(10), [&] { return listando; }));
    }
    EXPECT_TRUE(a->carregando());
    bool virou = false;
    QTimer::singleShot(0, a.get(), [&] { virou = true; });
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return virou; }, std::chrono::seconds(5)));
    {
        std::lock_guard l(m);
        solto = true;
    }
    mudou.notify_all();
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->_todos_csvs.size(), 3u);

    a->_listar_pasta = listar_sessoes;
    const auto sumida = (pasta / "sumida").string();
    a->_carregar_pasta(sumida);
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    EXPECT_EQ(a->_todos_csvs.size(), 3u);
    EXPECT_TRUE(a->lbl_pasta->completo().startsWith(QStringLiteral("3 arquivo(s)")))
        << a->lbl_pasta->completo().toStdString();
    const auto ds = va_teste::dialogos(*a);
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_TRUE(
        ds[0].texto.contains(QStringLiteral("Não foi possível abrir a pasta:\n") + QString::fromStdString(sumida)));
}

TEST_F(JanelaEscala, NovaCargaOuLimparEncerraACargaEmCurso)
{
    muitos(4);
    const auto outra = vt_teste::nova_pasta("outra");
    const auto unico = va_teste::sessao(outra, "so.csv", "Zé");
    auto a = nova_janela();
    {
        LeituraPresa presa;
        a->_ler_arquivo = presa.leitor();
        a->_carregar_pasta(pasta.string());
        ASSERT_TRUE(presa.algum_esperando());
        a->_ler_arquivo = ler_sessao;
        presa.soltar();
        // The second load replaces the first, whose files never show.
        a->_carregar_pasta(outra.string());
        ASSERT_TRUE(va_teste::esperar_carga(*a));
    }
    // The first load's thread was joined before the second began: whatever it
    // posted is queued by now, and must change nothing when it runs.
    QCoreApplication::processEvents();
    ASSERT_EQ(a->_todos_csvs.size(), 1u);
    EXPECT_EQ(a->_todos_csvs[0].caminho, unico.string());
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 1);

    LeituraPresa presa;
    a->_ler_arquivo = presa.leitor();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(presa.algum_esperando());
    presa.soltar();
    a->_limpar_disponiveis();
    EXPECT_FALSE(a->carregando());
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->_todos_csvs.empty());
    EXPECT_EQ(va_teste::linhas(*a->lista_disp), 0);
    EXPECT_EQ(a->lbl_pasta->completo(), QStringLiteral("Nenhum arquivo carregado"));

    // A window closed during a load stops it first.
    LeituraPresa ultima;
    a->_ler_arquivo = ultima.leitor();
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(ultima.algum_esperando());
    ultima.soltar();
    a.reset();
}

// Every averaged chart, folded file by file on a worker, exports the PNG the
// whole-list builder exports from the same files; a list the transitions
// refuse gives the builder's error and leaves the last chart as it was.
TEST_F(JanelaEscala, CadaMediaExportaOQueAListaInteiraExporta)
{
    std::vector<std::string> caminhos = distintas(5);
    caminhos.push_back(va_teste::sessao(pasta, "fixa.csv", "Duda").string());
    caminhos.push_back(va_teste::sessao(pasta, "abs.csv", "Eva", true).string());
    auto a = nova_janela();
    // Shown, so the figure has the size it keeps from one chart to the next.
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    auto lista = para_media(*a, caminhos);
    ASSERT_EQ(lista.size(), caminhos.size());
    const auto bytes = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    int desenhados = 0;
    for (const auto& b : App::BOTOES_MEDIA()) {
        for (const char* modo : {"acumulada", "absoluta"}) {
            if (!b.com_modo && std::string_view(modo) == "absoluta") continue;
            SCOPED_TRACE(std::string(b.manipulador) + " " + modo);
            ASSERT_TRUE(vt_teste::premir(a.get(), (std::string("radio_") + modo).c_str()));
            OpcoesGrafico op;
            if (b.com_modo) op.modo = modo;
            if (b.com_perfil) op.perfil = a->_perfil_cor;
            QCustomPlot esperado;
            esperado.resize(a->_fig->size());
            std::optional<std::string> erro;
            try {
                construtor_por_nome(b.construtor)(DadosGrafico(lista), &esperado, op);
            } catch (const std::exception& e) {
                erro = e.what();
            }
            a->_ultimo_grafico.reset();
            a->disparar_grafico(b.manipulador);
            EXPECT_TRUE(a->calculando_media());
            ASSERT_TRUE(va_teste::esperar_media(*a));
            const auto ds = va_teste::dialogos(*a);
            va_teste::fechar_dialogos(*a);
            if (erro) {
                EXPECT_FALSE(a->_ultimo_grafico.has_value());
                ASSERT_FALSE(ds.empty());
                EXPECT_TRUE(ds.back().texto.endsWith(QString::fromStdString(*erro))) << ds.back().texto.toStdString();
                continue;
            }
            ASSERT_TRUE(a->_ultimo_grafico.has_value());
            // One record is kept for the redraws, not the list.
            EXPECT_TRUE(std::holds_alternative<analisador::core::DadosParticipante>(a->_ultimo_grafico->args));
            const auto p_janela = pasta / "janela.png";
            const auto p_lista = pasta / "lista.png";
            ASSERT_FALSE(analisador::graficos::exportar_figura(a->_fig, p_janela, 100));
            ASSERT_FALSE(analisador::graficos::exportar_figura(&esperado, p_lista, 100));
            const std::string png = bytes(p_janela);
            EXPECT_GT(png.size(), 1000u);
            EXPECT_TRUE(png == bytes(p_lista));
            ++desenhados;
        }
    }
    EXPECT_GE(desenhados, 9);
}

// The window answers while an average is read, the status line counts its
// files, and a new chart request or the averaging list's "Limpar" ends it:
// nothing of the old one is drawn when what it posted runs.
TEST_F(JanelaEscala, MediaNoTrabalhadorResponde_NovoPedidoOuLimparAEncerra)
{
    const auto caminhos = muitos(6);
    auto a = nova_janela();
    a->show();
    for (const auto& c : caminhos) a->_para_media.push_back({nome_do_caminho(c), c});
    a->_renderizar_media();
    auto* estado = a->findChild<RotuloElidido*>(QStringLiteral("estado_grafico"));
    ASSERT_TRUE(estado);
    {
        LeituraPresa presa;
        a->_ler_arquivo = presa.leitor();
        a->disparar_grafico("_grafico_lag_media");
        ASSERT_TRUE(presa.algum_esperando());
        EXPECT_TRUE(a->calculando_media());
        EXPECT_EQ(estado->completo(), QStringLiteral("Lendo arquivos… 0 de 6"));
        bool disparou = false;
        QTimer::singleShot(0, a.get(), [&] { disparou = true; });
        EXPECT_TRUE(vt_teste::esperar_ate([&] { return disparou; }, std::chrono::seconds(5)));
        EXPECT_TRUE(a->calculando_media());
        EXPECT_FALSE(a->_ultimo_grafico.has_value());
        // A second average replaces the first, which never draws.
        a->_ler_arquivo = ler_sessao;
        presa.soltar();
        a->disparar_grafico("_grafico_distribuicao_media");
        ASSERT_TRUE(va_teste::esperar_media(*a));
    }
    QCoreApplication::processEvents();
    va_teste::fechar_dialogos(*a);
    ASSERT_TRUE(a->_ultimo_grafico.has_value());
    QCustomPlot esperado;
    esperado.resize(a->_fig->size());
    std::vector<analisador::core::DadosParticipante> lista;
    for (const auto& c : caminhos) lista.push_back(*analisador::core::parse_csv(c));
    analisador::graficos::gerar_grafico_distribuicao_media(lista, &esperado, a->_perfil_cor);
    EXPECT_EQ(a->_fig->plottableCount(), esperado.plottableCount());
    EXPECT_EQ(a->_fig->graphCount(), 0);  // bars, not the LAG line
    EXPECT_TRUE(estado->completo().isEmpty());

    // A colour profile chosen while the files are read is the one drawn.
    {
        LeituraPresa presa;
        a->_ler_arquivo = presa.leitor();
        a->disparar_grafico("_grafico_acumulado_fase_media");
        ASSERT_TRUE(presa.algum_esperando());
        a->_ao_trocar_perfil("Monocromático (Escala de cinza)");
        presa.soltar();
        ASSERT_TRUE(va_teste::esperar_media(*a));
        a->_ler_arquivo = ler_sessao;
    }
    ASSERT_TRUE(a->_ultimo_grafico.has_value());
    EXPECT_EQ(a->_ultimo_grafico->kwargs.perfil, std::optional<std::string>("monocromatico"));
    QCustomPlot mono;
    mono.resize(a->_fig->size());
    analisador::graficos::gerar_grafico_acumulado_por_fase_media(lista, &mono, "monocromatico");
    ASSERT_GT(mono.graphCount(), 0);
    EXPECT_EQ(a->_fig->graph(0)->pen(), mono.graph(0)->pen());
    va_teste::fechar_dialogos(*a);

    // "Limpar" of the averaging list: the chart stays, the count goes.
    const auto* antes = a->_fig->plottable(0);
    LeituraPresa presa;
    a->_ler_arquivo = presa.leitor();
    a->disparar_grafico("_grafico_u_media");
    ASSERT_TRUE(presa.algum_esperando());
    presa.soltar();
    a->_limpar_media();
    EXPECT_FALSE(a->calculando_media());
    QCoreApplication::processEvents();
    EXPECT_EQ(a->_fig->plottable(0), antes);
    EXPECT_TRUE(estado->completo().isEmpty());
    EXPECT_EQ(va_teste::linhas(*a->lista_media), 0);

    // An individual chart asked for meanwhile wins too.
    for (const auto& c : caminhos) a->_para_media.push_back({nome_do_caminho(c), c});
    LeituraPresa outra;
    a->_ler_arquivo = outra.leitor();
    a->disparar_grafico("_grafico_taxa_u_media");
    ASSERT_TRUE(outra.algum_esperando());
    outra.soltar();
    a->_ler_arquivo = ler_sessao;
    a->_selecionar(caminhos[0]);
    a->disparar_grafico("_grafico_individual");
    EXPECT_FALSE(a->calculando_media());
    QCoreApplication::processEvents();
    va_teste::fechar_dialogos(*a);
    ASSERT_TRUE(a->_ultimo_grafico.has_value());
    EXPECT_EQ(std::get<analisador::core::DadosParticipante>(a->_ultimo_grafico->args).participante, "Ana0");
    EXPECT_GT(a->_fig->graphCount(), 0);

    // A window closed during an average stops it first.
    LeituraPresa ultima;
    a->_ler_arquivo = ultima.leitor();
    a->disparar_grafico("_grafico_media");
    ASSERT_TRUE(ultima.algum_esperando());
    ultima.soltar();
    a.reset();
}

// An average whose result is already queued when a new chart request or
// "Limpar" comes: the result runs after them and must change nothing.
TEST_F(JanelaEscala, MediaJaNaFilaDepoisDeNovoPedidoOuLimparNaoDesenha)
{
    const auto caminhos = muitos(3);
    // Before the window, so they outlive its workers whatever fails.
    LeituraPresa presa_lag;
    LeituraPresa presa_u;
    FimDoLeitor fim_lag;
    FimDoLeitor fim_u;
    auto a = nova_janela();
    a->show();
    for (const auto& c : caminhos) a->_para_media.push_back({nome_do_caminho(c), c});
    auto* estado = a->findChild<RotuloElidido*>(QStringLiteral("estado_grafico"));
    ASSERT_TRUE(estado);
    QSignalSpy concluidos(a.get(), &App::grafico_concluido);
    // Starts an average and lets it finish without the window taking its result.
    const auto na_fila = [&](const char* manipulador, LeituraPresa& presa, FimDoLeitor& fim) {
        a->_ler_arquivo = fim.envolver(presa.leitor());
        a->disparar_grafico(manipulador);
        ASSERT_TRUE(presa.algum_esperando());
        a->_ler_arquivo = ler_sessao;
        presa.soltar();
        ASSERT_TRUE(fim.esperar());
        EXPECT_TRUE(a->calculando_media());
        EXPECT_EQ(concluidos.count(), 0);
    };

    ASSERT_NO_FATAL_FAILURE(na_fila("_grafico_lag_media", presa_lag, fim_lag));
    a->disparar_grafico("_grafico_distribuicao_media");
    ASSERT_TRUE(va_teste::esperar_media(*a));
    // The first chart finished is the one asked for last.
    std::vector<analisador::core::DadosParticipante> lista;
    for (const auto& c : caminhos) lista.push_back(*analisador::core::parse_csv(c));
    QCustomPlot esperado;
    esperado.resize(a->_fig->size());
    analisador::graficos::gerar_grafico_distribuicao_media(lista, &esperado, a->_perfil_cor);
    ASSERT_TRUE(a->_ultimo_grafico.has_value());
    EXPECT_EQ(a->_fig->graphCount(), 0);  // bars, not the LAG line
    EXPECT_EQ(a->_fig->plottableCount(), esperado.plottableCount());
    QCoreApplication::processEvents();
    EXPECT_EQ(concluidos.count(), 1);
    EXPECT_EQ(a->_fig->graphCount(), 0);
    va_teste::fechar_dialogos(*a);

    const auto* antes = a->_fig->plottable(0);
    concluidos.clear();
    ASSERT_NO_FATAL_FAILURE(na_fila("_grafico_u_media", presa_u, fim_u));
    a->_limpar_media();
    EXPECT_FALSE(a->calculando_media());
    QCoreApplication::processEvents();
    EXPECT_EQ(concluidos.count(), 0);
    EXPECT_EQ(a->_fig->plottable(0), antes);
    EXPECT_EQ(a->_fig->graphCount(), 0);  // no U line either
    EXPECT_TRUE(estado->completo().isEmpty());
    EXPECT_TRUE(va_teste::dialogos(*a).empty());
}

// Files the load could not read stay listed, marked in both lists (dimmed,
// italic, the reason on the pointer), and their chart still says why.
TEST_F(JanelaEscala, ArquivoSemLeituraFicaListadoMarcadoESemGrafico)
{
    const auto gravar = [&](const std::string& nome, const std::string& bytes) {
        std::ofstream(pasta / nome, std::ios::binary) << bytes;
        return nome;
    };
    const struct {
        std::string nome;
        std::optional<analisador::core::MotivoRecusa> motivo;  // nothing: read; nenhum: sealed
    } arquivos[] = {
        {va_teste::sessao(pasta, "a_lido.csv", "Ana").filename().string(), std::nullopt},
        {gravar("b_latin1.csv", "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Jos\xE9\r\n"),
         analisador::core::MotivoRecusa::nao_utf8},
        {gravar("c_sem_tabela.csv", "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Bia\r\n"),
         analisador::core::MotivoRecusa::sem_tabela},
        {va_teste::selado_sem_chave(pasta, "d_selado.csv.vtrm").filename().string(),
         analisador::core::MotivoRecusa::nenhum},
        {va_teste::sessao(pasta, "e_lido.csv", "Bia").filename().string(), std::nullopt},
    };
    auto a = nova_janela();
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    va_teste::fechar_dialogos(*a);  // the sealed file's notice
    ASSERT_EQ(va_teste::linhas(*a->lista_disp), 5);

    // The brightest pixel of a row's text, painted as the list paints it.
    const auto brilho_do_texto = [](ListaLinhas& lista, int linha) {
        const QRect r = lista.visualRect(lista.model()->index(linha, 0)).adjusted(8, 4, -8, -4);
        const QImage img = lista.viewport()->grab(r).toImage();
        int maximo = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) maximo = std::max(maximo, qGray(img.pixel(x, y)));
        return maximo;
    };
    struct VoltaIdioma {
        ~VoltaIdioma() { definir_idioma({}); }
    } volta;
    for (const char* lingua : {"pt", "en", "es"}) {
        SCOPED_TRACE(lingua);
        definir_idioma(lingua);
        for (int i = 0; i < 5; ++i) {
            const auto& esperado = arquivos[i];
            SCOPED_TRACE(esperado.nome);
            const QModelIndex indice = a->lista_disp->model()->index(i, 0);
            EXPECT_EQ(va_teste::texto_linha(*a->lista_disp, i), QString::fromStdString(esperado.nome));
            EXPECT_EQ(indice.data(ModeloLinhas::PapelSemLeitura).toBool(), esperado.motivo.has_value());
            const QString dica = indice.data(Qt::ToolTipRole).toString();
            if (!esperado.motivo) {
                EXPECT_TRUE(dica.isEmpty()) << dica.toStdString();
                EXPECT_EQ(indice.data(Qt::ForegroundRole).value<QColor>(), cor_tk(COR_TEXTO_BOTAO));
                continue;
            }
            const QString motivo = *esperado.motivo == analisador::core::MotivoRecusa::nenhum
                                       ? t("analisador_janela.motivo_cifrado")
                                       : texto_motivo(*esperado.motivo);
            EXPECT_EQ(dica, t("analisador_janela.estado_recusado",
                              {{"arquivo", QString::fromStdString(esperado.nome)}, {"motivo", motivo}}));
            EXPECT_FALSE(motivo.isEmpty());
        }
    }
    // Painted dimmer than a read file's row, whose text keeps the buttons' colour.
    const int lido = brilho_do_texto(*a->lista_disp, 0);
    EXPECT_GE(lido, qGray(cor_tk(COR_TEXTO_BOTAO).rgb()) - 8);
    for (int i = 1; i <= 3; ++i)
        EXPECT_LE(brilho_do_texto(*a->lista_disp, i), qGray(cor_tk(QStringLiteral("gray55")).rgb()) + 8) << i;

    // Its chart: the reader's reason, nothing drawn.
    definir_idioma("pt");
    va_teste::clicar_linha(*a->lista_disp, 1);
    a->disparar_grafico("_grafico_individual");
    ASSERT_EQ(va_teste::dialogos(*a).size(), 1u);
    EXPECT_TRUE(va_teste::dialogos(*a)[0].texto.endsWith(texto_motivo(analisador::core::MotivoRecusa::nao_utf8)));
    EXPECT_FALSE(a->_ultimo_grafico);
    va_teste::fechar_dialogos(*a);

    // Added to the average it keeps its mark there; a read one does not.
    a->findChild<QPushButton*>(QStringLiteral("btn_adicionar_media"))->click();
    va_teste::clicar_linha(*a->lista_disp, 4);
    a->findChild<QPushButton*>(QStringLiteral("btn_adicionar_media"))->click();
    ASSERT_EQ(va_teste::linhas(*a->lista_media), 2);
    EXPECT_TRUE(a->lista_media->model()->index(0, 0).data(ModeloLinhas::PapelSemLeitura).toBool());
    EXPECT_FALSE(a->lista_media->model()->index(1, 0).data(ModeloLinhas::PapelSemLeitura).toBool());
    EXPECT_LT(brilho_do_texto(*a->lista_media, 0), brilho_do_texto(*a->lista_media, 1) - 40);

    // Mended and loaded again: its averaging row drops the mark, and adding
    // it once more still leaves one row of it.
    std::filesystem::copy_file(pasta / arquivos[0].nome, pasta / arquivos[1].nome,
                               std::filesystem::copy_options::overwrite_existing);
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    va_teste::fechar_dialogos(*a);
    ASSERT_EQ(va_teste::linhas(*a->lista_media), 2);
    EXPECT_FALSE(a->lista_media->model()->index(0, 0).data(ModeloLinhas::PapelSemLeitura).toBool());
    EXPECT_FALSE(a->lista_disp->model()->index(1, 0).data(ModeloLinhas::PapelSemLeitura).toBool());
    va_teste::clicar_linha(*a->lista_disp, 1);
    a->findChild<QPushButton*>(QStringLiteral("btn_adicionar_media"))->click();
    EXPECT_EQ(va_teste::linhas(*a->lista_media), 2);
}

TEST(TextosDaJanela, ProgressoNasTresLinguas)
{
    // The language goes back to the environment's rule whatever the outcome.
    struct VoltaIdioma {
        ~VoltaIdioma() { definir_idioma({}); }
    } volta;
    const struct {
        const char* idioma;
        const char* texto;
    } casos[] = {
        {"pt", "Lendo arquivos… 12 de 3000"},
        {"en", "Reading files… 12 of 3000"},
        {"es", "Leyendo archivos… 12 de 3000"},
    };
    for (const auto& c : casos) {
        definir_idioma(c.idioma);
        EXPECT_EQ(texto_progresso(12, 3000), QString::fromUtf8(c.texto)) << c.idioma;
    }
}

}  // namespace
