// Every control of the two galleries, by its name and the input a person
// gives it, in a shown window: the pictures' cells, their move, trash,
// restore and delete buttons, the bar's folder, trash, refresh and import
// buttons, the folder list, the strip's remove button, the picker's Confirm
// and Cancel; the texts' use, trash, restore, new and edit buttons. Each row
// checks what the person then sees or what is stored on disk.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/galerias/importacao.h"
#include "telas/galerias/nucleo.h"

namespace gl = veltramond::telas::galerias;
namespace ut = veltramond::telas::comum::utils;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path desenhar_figura(const fs::path& p)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    EXPECT_TRUE(img.save(QString::fromStdString(p.string())));
    return p;
}

// Every yes/no and notice answered "yes", the messages kept.
struct Respostas {
    std::vector<QString> msgs;
    Respostas()
    {
        ut::_responder_dialogos([this](const ut::PedidoDialogo& p) {
            msgs.push_back(p.msg);
            return std::string("sim");
        });
    }
    ~Respostas() { ut::_responder_dialogos({}); }
};

// The next window that opens over the gallery (by its name, or its class for
// the toolkit's own), answered by `acao` once it is on screen (a modal box runs its own event loop: the answer comes
// from a timer). One not answered within the bound is turned down, so that no test stays inside it.
void ao_abrir(QObject* dono, const char* nome, std::function<void(QWidget*)> acao)
{
    auto* t = new QTimer(dono);
    const auto fim = std::chrono::steady_clock::now() + 10s;
    QObject::connect(t, &QTimer::timeout, dono, [t, fim, nome, acao] {
        QWidget* m = QApplication::activeModalWidget();
        const bool aberta = m && (m->objectName() == QString::fromLatin1(nome) || m->inherits(nome)) && m->isVisible();
        if (aberta) {
            t->stop();
            t->deleteLater();
            acao(m);
        } else if (std::chrono::steady_clock::now() > fim) {
            t->stop();
            t->deleteLater();
            ADD_FAILURE() << nome << " never opened";
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
        }
    });
    t->start(5);
}

class Controles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(raiz());
        fs::create_directories(raiz() / "_lixeira");
        fs::create_directories(raiz() / "sub");
        // The gallery opens on its first folder.
        desenhar_figura(raiz() / "sub" / "a.png");
        desenhar_figura(raiz() / "sub" / "b.png");
        gl::definir_fonte_uso([] { return gl::MapaUso{}; });
    }
    void TearDown() override
    {
        gl::definir_fonte_uso({});
        gl::_THUMB_EXECUTOR().waitForDone(10000);
    }
    static fs::path raiz() { return gl::PASTA_FIGURAS(); }

    // The cells on screen with a picture, once the grid has drawn `n`.
    static std::vector<QToolButton*> celulas(QWidget* g, std::size_t n)
    {
        std::vector<QToolButton*> r;
        EXPECT_TRUE(vt_teste::esperar_ate(
            "the grid's cells",
            [&] {
                r.clear();
                for (auto* b : g->findChildren<QToolButton*>(QStringLiteral("thumb")))
                    if (b->isVisible() && b->property("_caminho_thumb").isValid()) r.push_back(b);
                return r.size() == n;
            },
            10s))
            << g->findChildren<QToolButton*>(QStringLiteral("thumb")).size() << " thumbs, "
            << g->findChildren<QToolButton*>().size() << " tool buttons";
        return r;
    }
    // The visible button named `nome` whose text is `texto` (any, when empty).
    static QPushButton* botao(QWidget* g, const char* nome, const QString& texto = {})
    {
        for (auto* b : g->findChildren<QPushButton*>(QString::fromLatin1(nome)))
            if (b->isVisible() && (texto.isEmpty() || b->text() == texto)) return b;
        return nullptr;
    }
};

}  // namespace

TEST_F(Controles, GaleriaDeFigurasPeloNomeDeCadaControle)
{
    Respostas r;
    std::vector<std::vector<std::string>> avisos;
    gl::GaleriaEstimulos g(
        nullptr, {}, 13, 11, 36, 768, 1366, true, [&](std::vector<std::string> v) { avisos.push_back(std::move(v)); },
        gl::MapaUso{});
    g.resize(1200, 700);
    ASSERT_TRUE(vt_teste::mostrar(&g));
    auto cel = celulas(&g, 2);
    ASSERT_EQ(cel.size(), 2u);

    // A cell's press picks its picture; the strip's remove button puts it back.
    ASSERT_TRUE(vt_teste::premir(cel[0]));
    ASSERT_EQ(g.get_estimulos().size(), 1u);
    ASSERT_FALSE(avisos.empty());
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "btn_tirar") != nullptr; }, 5s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "btn_tirar")));
    EXPECT_TRUE(g.get_estimulos().empty());

    // Move: the destination box, its one destination (the top folder) chosen.
    ao_abrir(&g, "dlg_destino", [](QWidget* d) { EXPECT_TRUE(vt_teste::premir(d, "btn_destino")); });
    ASSERT_TRUE(vt_teste::premir(botao(&g, "mov")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return gl::arquivos_imagem(raiz()).size() == 1; }, 10s));
    EXPECT_EQ(gl::arquivos_imagem(raiz() / "sub").size(), 1u);

    // Trash: asked, then moved to the trash.
    celulas(&g, 1);
    ASSERT_TRUE(vt_teste::premir(botao(&g, "del")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return gl::arquivos_imagem(raiz() / "_lixeira").size() == 1; }, 10s));
    EXPECT_TRUE(gl::arquivos_imagem(raiz() / "sub").empty());

    // The bar's trash button shows the trash; restore brings the picture back
    // to the top folder.
    ASSERT_TRUE(vt_teste::premir(&g, "btn_lixeira"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "pasta_lixeira_atual") && botao(&g, "restaurar"); }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "restaurar")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return gl::arquivos_imagem(raiz()).size() == 2; }, 10s));

    // A folder of the list shows its pictures; one of the top folder goes to
    // the trash from there and is deleted for good from the trash.
    const QString topo = veltramond::base::i18n::tq("editor.raiz");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "pasta", topo) != nullptr; }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "pasta", topo)));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "pasta_atual", topo) != nullptr; }, 10s));
    celulas(&g, 2);
    ASSERT_TRUE(vt_teste::premir(botao(&g, "del")));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return gl::arquivos_imagem(raiz() / "_lixeira").size() == 1; }, 10s));
    ASSERT_TRUE(vt_teste::premir(&g, "btn_lixeira"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "perm") != nullptr; }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "perm")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return gl::arquivos_imagem(raiz() / "_lixeira").empty(); }, 10s));

    // A new folder: named in its box, Return to accept.
    ao_abrir(&g, "dlg_nome", [](QWidget* d) {
        EXPECT_TRUE(vt_teste::digitar_em(vt_teste::achar(d, "entry_nome"), QStringLiteral("nova")));
        EXPECT_TRUE(vt_teste::teclar(d, Qt::Key_Return));
    });
    ASSERT_TRUE(vt_teste::premir(&g, "btn_nova_subpasta"));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return fs::is_directory(raiz() / "nova"); }, 10s));

    // Refresh shows a picture that came from outside the program (the new
    // folder is the one on show).
    ASSERT_TRUE(
        vt_teste::esperar_ate([&] { return botao(&g, "pasta_atual", QStringLiteral("nova")) != nullptr; }, 10s));
    desenhar_figura(raiz() / "nova" / "de_fora.png");
    ASSERT_TRUE(vt_teste::premir(&g, "btn_atualizar"));
    EXPECT_EQ(celulas(&g, 1).size(), 1u);

    // Import asks where from; Cancel imports nothing.
    ao_abrir(&g, "dlg_origem_importacao", [](QWidget* d) { EXPECT_TRUE(vt_teste::premir(d, "btn_cancelar")); });
    ASSERT_TRUE(vt_teste::premir(&g, "btn_importar"));
    EXPECT_EQ(gl::arquivos_imagem(raiz() / "nova").size(), 1u);
}

// Import from files: "Selecionar arquivos", the picture typed into the file
// chooser as a person types a path, and the picture joins the folder on show.
TEST_F(Controles, ImportarDeArquivosEscolhidos)
{
    Respostas r;
    const fs::path fora = vt_teste::nova_pasta("de_fora");
    desenhar_figura(fora / "nova_figura.png");
    gl::GaleriaEstimulos g(
        nullptr, {}, 13, 11, 36, 768, 1366, true, [](std::vector<std::string>) {}, gl::MapaUso{});
    g.resize(1200, 700);
    ASSERT_TRUE(vt_teste::mostrar(&g));
    ASSERT_EQ(celulas(&g, 2).size(), 2u);
    const auto importada = [&] {
        for (const auto& p : gl::arquivos_imagem(raiz() / "sub"))
            if (fs::path(p).stem() == "nova_figura") return true;
        return false;
    };

    const QString caminho = QString::fromStdString((fora / "nova_figura.png").string());
    ao_abrir(&g, "dlg_origem_importacao", [&g, caminho](QWidget* d) {
        // The file chooser opens once this box has closed.
        ao_abrir(&g, "QFileDialog", [caminho](QWidget* seletor) {
            auto* nome = vt_teste::achar<QLineEdit>(seletor, "fileNameEdit");
            EXPECT_TRUE(vt_teste::digitar_em(nome, caminho));
            EXPECT_TRUE(vt_teste::teclar(nome, Qt::Key_Return));
        });
        EXPECT_TRUE(vt_teste::premir(d, "btn_arquivos"));
    });
    ASSERT_TRUE(vt_teste::premir(&g, "btn_importar"));
    EXPECT_TRUE(vt_teste::esperar_ate("the picture imported", importada, 20s));
    EXPECT_TRUE(vt_teste::esperar_ate(
        "the summary", [&] { return !r.msgs.empty(); }, 20s));
    EXPECT_EQ(celulas(&g, 3).size(), 3u) << "the new picture on the grid";
}

// The picker's Confirm hands the pictures chosen back; Cancel hands nothing.
TEST_F(Controles, EscolhaDeFigurasConfirmaOuCancela)
{
    QWidget dono;
    dono.resize(1366, 768);
    for (const char* nome : {"btn_confirmar", "btn_cancelar"}) {
        SCOPED_TRACE(nome);
        std::vector<std::vector<std::string>> entregues;
        auto* j = new gl::TelaGaleriaEstimulos(&dono, {}, 768, 1366, 13, 11, 36,
                                               [&](std::vector<std::string> v) { entregues.push_back(std::move(v)); });
        QPointer<QWidget> vivo(j);
        ASSERT_TRUE(vt_teste::mostrar(j));
        auto cel = celulas(j, 2);
        ASSERT_EQ(cel.size(), 2u);
        ASSERT_TRUE(vt_teste::premir(cel[1]));
        ASSERT_TRUE(vt_teste::premir(j, nome));
        EXPECT_TRUE(vt_teste::esperar_ate([&] { return vivo.isNull() || !vivo->isVisible(); }, 10s)) << "stayed open";
        if (std::string(nome) == "btn_confirmar") {
            ASSERT_EQ(entregues.size(), 1u);
            EXPECT_EQ(entregues[0].size(), 1u);
        } else {
            EXPECT_TRUE(entregues.empty());
        }
        delete vivo.data();
    }
}

TEST_F(Controles, GaleriaDeTextosPeloNomeDeCadaControle)
{
    Respostas r;
    const fs::path pasta = vt_teste::nova_pasta("textos_controles");
    {
        std::ofstream(pasta / "aula.txt") << "Primeira linha\nSegunda";
    }
    gl::GaleriaInstrucoes g(nullptr, "", pasta.string());
    g.resize(1000, 700);
    ASSERT_TRUE(vt_teste::mostrar(&g));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "gi_usar") != nullptr; }, 10s));

    // Use puts the file's text in the experiment.
    ASSERT_TRUE(vt_teste::premir(botao(&g, "gi_usar")));
    EXPECT_EQ(g.get_texto(), "Primeira linha\nSegunda");

    // Edit opens the text in use; its Confirm keeps what was typed.
    ASSERT_TRUE(vt_teste::premir(&g, "btn_editar_texto"));
    QWidget* editor = nullptr;
    ASSERT_TRUE(vt_teste::esperar_ate(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("editor_texto_uso") && w->isVisible()) editor = w;
            return editor != nullptr;
        },
        10s));
    auto* caixa = vt_teste::achar<QPlainTextEdit>(editor, "caixa");
    ASSERT_NE(caixa, nullptr);
    caixa->selectAll();
    QTest::keyClicks(caixa, QStringLiteral("Outro texto"));
    ASSERT_TRUE(vt_teste::premir(editor, "btn_confirmar"));
    EXPECT_EQ(g.get_texto(), "Outro texto");

    // Trash, then the trash's restore and delete for good.
    ASSERT_TRUE(vt_teste::premir(botao(&g, "gi_excluir")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return fs::exists(pasta / "_lixeira" / "aula.txt"); }, 10s));
    ASSERT_TRUE(vt_teste::premir(&g, "gi_lixeira"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "gi_restaurar") != nullptr; }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "gi_restaurar")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return fs::exists(pasta / "aula.txt"); }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "pasta")));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "gi_excluir") != nullptr; }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "gi_excluir")));
    ASSERT_TRUE(vt_teste::premir(&g, "gi_lixeira"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return botao(&g, "gi_excluir_perm") != nullptr; }, 10s));
    ASSERT_TRUE(vt_teste::premir(botao(&g, "gi_excluir_perm")));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return !fs::exists(pasta / "_lixeira" / "aula.txt"); }, 10s));

    // New, in the top folder: named in its box, and the file is there.
    ASSERT_TRUE(vt_teste::premir(botao(&g, "pasta", veltramond::base::i18n::tq("galerias.raiz_textos"))));
    ao_abrir(&g, "dlg_nome", [](QWidget* d) {
        EXPECT_TRUE(vt_teste::digitar_em(vt_teste::achar(d, "entry_nome"), QStringLiteral("nova")));
        EXPECT_TRUE(vt_teste::premir(d, "btn_ok"));
    });
    ASSERT_TRUE(vt_teste::premir(&g, "gi_nova"));
    EXPECT_TRUE(vt_teste::esperar_ate(
        [&] {
            for (const auto& e : fs::directory_iterator(pasta))
                if (e.path().stem() == "nova") return true;
            return false;
        },
        10s));
}
