// The load's reading stopped on one thread as on many, and the keys that
// open a row of the file lists.
#include "janela/analisador.h"
#include "janela/estilo.h"
#include "janela/leitura.h"
#include "janela/lista_linhas.h"

#include "apoio_janela.h"
#include "fixture_janela.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <stop_token>

using namespace analisador::janela;

namespace {

// A stop asked while a file is being read ends the reading: nothing is
// handed over, on one thread (a machine of one core, or a folder of one
// file) as on several, and on one thread no file is started after it.
TEST(LerEmOrdem, PedidoDeParadaDuranteALeituraNaoEntregaNada)
{
    const auto pasta = vt_teste::nova_pasta("leitura");
    const struct {
        const char* caso;
        unsigned threads;
        std::size_t arquivos;
    } casos[] = {
        {"um nucleo", 1, 4},
        {"pasta de um arquivo", 8, 1},
        {"varios nucleos", 4, 6},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::vector<std::string> caminhos;
        for (std::size_t i = 0; i < c.arquivos; ++i)
            caminhos.push_back((pasta / (std::to_string(i) + ".csv")).string());
        vt_teste::Sinal lendo, soltar;
        std::atomic<int> lidos{0}, entregues{0};
        // The first file is held: every other one comes after it.
        const Leitor ler = [&](const std::string& caminho) {
            ++lidos;
            if (caminho == caminhos.front()) {
                lendo.soltar();
                soltar.esperar();
            }
            return ler_sessao(caminho);
        };
        std::stop_source parada;
        auto leitura = std::async(std::launch::async, [&] {
            ler_em_ordem(
                caminhos, ler, [&](std::size_t, Lido&&) { ++entregues; }, c.threads, parada.get_token());
        });
        ASSERT_TRUE(lendo.esperar());
        parada.request_stop();
        soltar.soltar();
        ASSERT_EQ(leitura.wait_for(vt_teste::ESPERA_MAXIMA), std::future_status::ready);
        EXPECT_EQ(entregues.load(), 0);
        // On one thread the file being read is the last one started (on
        // several, the others may have taken theirs before the stop).
        if (c.threads == 1 || c.arquivos == 1) {
            EXPECT_EQ(lidos.load(), 1);
        }
    }
}

class Teclas : public va_teste::Janela,
               public ::testing::WithParamInterface<std::pair<Qt::Key, Qt::KeyboardModifiers>> {};

// Space, Return and the keypad's Enter on the current row of the available
// files choose that file (its row is marked); on the averaging list they
// take the current row out, as a click does.
TEST_P(Teclas, AbremALinhaAtualDasListas)
{
    const auto [tecla, modificadores] = GetParam();
    for (const char* nome : {"a.csv", "b.csv", "c.csv", "d.csv"}) va_teste::sessao(pasta, nome, "Ana");
    auto a = nova_janela();
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    auto* disp = a->findChild<ListaLinhas*>(QStringLiteral("lista_disp"));
    auto* media = a->findChild<ListaLinhas*>(QStringLiteral("lista_media"));
    ASSERT_TRUE(disp && media);

    va_teste::clicar_linha(*disp, 0);
    QTest::keyClick(disp, Qt::Key_Down);
    QTest::keyClick(disp, Qt::Key_Down);
    QTest::keyClick(disp, tecla, modificadores);
    EXPECT_EQ(a->_sel_caminho, a->_disponiveis[2].caminho);
    const QColor sel = cor_tk(QStringLiteral("#1a3a5c"));
    for (int i = 0; i < va_teste::linhas(*disp); ++i) EXPECT_EQ(va_teste::cor_linha(*disp, i) == sel, i == 2) << i;

    for (const int linha : {0, 1}) {
        va_teste::clicar_linha(*disp, linha);
        QTest::mouseClick(a->findChild<QPushButton*>(QStringLiteral("btn_adicionar_media")), Qt::LeftButton);
    }
    ASSERT_EQ(va_teste::linhas(*media), 2);
    media->setFocus(Qt::TabFocusReason);
    QTest::keyClick(media, Qt::Key_Down);
    QTest::keyClick(media, Qt::Key_Down);
    QTest::keyClick(media, tecla, modificadores);
    QCoreApplication::processEvents();
    ASSERT_EQ(a->_para_media.size(), 1u);
    EXPECT_EQ(a->_para_media[0].caminho, a->_disponiveis[0].caminho);
}

INSTANTIATE_TEST_SUITE_P(Tabela, Teclas,
                         ::testing::Values(std::pair{Qt::Key_Space, Qt::KeyboardModifiers(Qt::NoModifier)},
                                           std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier)},
                                           std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}),
                         [](const auto& i) {
                             return i.param.first == Qt::Key_Space    ? std::string("espaco")
                                    : i.param.first == Qt::Key_Return ? std::string("return")
                                                                      : std::string("enter_do_teclado_numerico");
                         });

}  // namespace
