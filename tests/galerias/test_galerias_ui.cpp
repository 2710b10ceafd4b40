/*
 * Exercises the picture gallery, its picker window, the text gallery and the folder column by
 * calling their inner operations through ver() instead of pressing their controls, then checks the
 * choice held, the files on disk and the messages shown. The picture tests share one folder and
 * one global source of picture usage, which their fixture resets around each test; the text tests
 * hand their own folder to the gallery. Dialogos takes the person's place at the dialogs, so it
 * must exist before a call that may ask or warn. Thumbnails, imports and the trimming of pasted
 * lines may finish after the call that starts them, so the tests wait on a condition first.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QPushButton>
#include <QToolButton>

#include "galerias_teste.h"
#include "suporte/pasta_temporaria.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/galerias/modulo.h"
#include "telas/galerias/corpo_galeria.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/galerias/importacao.h"
#include "telas/comum/utils.h"
#include "suporte/espera.h"
#include "base/i18n.h"
#include "base/io_atomico.h"

namespace gl = veltramond::telas::galerias;
namespace ut = veltramond::telas::comum::utils;
namespace fs = std::filesystem;
using veltramond::dados::gerenciador::UsoFigura;

namespace {

// The galleries take and return paths as std::string, so expected values are brought to the same
// form before comparing.
std::string s8(const fs::path& p) { return p.string(); }

// Binary mode keeps CRLF, a byte order mark and invalid UTF-8 exactly as given. An existing file
// is replaced, and the stream closes on return, so the next reader sees the whole content.
void gravar_bytes(const fs::path& p, const std::string& conteudo)
{
    std::ofstream f(p, std::ios::binary);
    f << conteudo;
}
// Reads without newline translation, so a comparison covers the exact bytes. A file that cannot be
// opened gives an empty string.
std::string ler_bytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
// Writes a real picture that can be decoded, in the format its extension names. The folder must
// exist already; the path comes back so that the call can be nested.
fs::path figura(const fs::path& p, QColor cor = Qt::darkCyan)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(cor);
    EXPECT_TRUE(img.save(QString::fromStdString(p.string())));
    return p;
}

// Answers every dialog with `resposta` and records the messages.
struct Dialogos {
    std::vector<QString> msgs;
    // Read again at each dialog, so a test can change the answer halfway through.
    std::string resposta = "sim";
    // The responder holds a pointer to this object, so the object must stay where it is until its
    // destructor takes the responder away.
    Dialogos()
    {
        ut::_responder_dialogos([this](const ut::PedidoDialogo& p) {
            msgs.push_back(p.msg);
            return resposta;
        });
    }
    // Also clears a responder that a test put in place of this one, before the locals it captured
    // go out of scope.
    ~Dialogos() { ut::_responder_dialogos({}); }
};

// Fixture for tests that work in the shared picture folder. Each starts with nothing there but an
// empty trash, and with no picture in use.
class GaleriaFiguras : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files left by an earlier test would change the counts and the numbered names expected
        // here.
        fs::remove_all(gl::PASTA_FIGURAS());
        fs::create_directories(gl::PASTA_FIGURAS() / "_lixeira");
        gl::definir_fonte_uso([] { return gl::MapaUso{}; });
    }
    void TearDown() override
    {
        gl::definir_fonte_uso({});
        // Thumbnail tasks may still be reading pictures; waiting up to ten seconds keeps them from
        // overlapping the next test's removal of the folder.
        gl::_THUMB_EXECUTOR().waitForDone(10000);
    }
    fs::path raiz() const { return gl::PASTA_FIGURAS(); }
};

}  // namespace

// A pick's number is its place in the choice, so taking one out renumbers those after it. The
// callback receives the whole choice, not the change.
TEST_F(GaleriaFiguras, EscolhaNumeradaNaOrdemComLimiteENotificacao)
{
    std::vector<std::string> nomes{"a.png", "b.png", "c.png", "d.png", "e.png",
                                   "f.png", "g.png", "h.png", "i.png", "j.png"};
    std::vector<std::string> p;
    for (const auto& n : nomes) p.push_back(s8(figura(raiz() / n)));
    std::vector<std::vector<std::string>> avisos;
    gl::GaleriaEstimulos g(
        nullptr, {p[0], s8(raiz() / "sumiu.png")}, 13, 11, 36, 768, 1366, false,
        [&](std::vector<std::string> v) { avisos.push_back(std::move(v)); }, gl::MapaUso{});
    EXPECT_EQ(g.get_estimulos(), std::vector<std::string>{p[0]});  // the missing file is dropped
    ver(&g).toggle(p[0]);
    EXPECT_TRUE(g.get_estimulos().empty());
    ver(&g).atualizar_galeria();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).botoes_thumb().size() == 10; }));
    // Picks a, b, c and then b again, which takes b out. The choice is a, c, so c's number falls
    // from 3 to 2 and b's cell loses its text.
    ver(&g).toggle(p[0]);
    ver(&g).toggle(p[1]);
    ver(&g).toggle(p[2]);
    ver(&g).toggle(p[1]);
    ASSERT_FALSE(avisos.empty());
    EXPECT_EQ(avisos.back(), (std::vector<std::string>{p[0], p[2]}));
    EXPECT_EQ(ver(&g).botoes_thumb()[p[2]]->text(), QStringLiteral("2"));
    EXPECT_EQ(ver(&g).botoes_thumb()[p[1]]->text(), QString());
    // Changing the returned list must leave the gallery's own choice at two pictures.
    auto copia = g.get_estimulos();
    copia.push_back("x");
    EXPECT_EQ(g.get_estimulos().size(), 2u);
    // Seven more picks, d to j, on top of a and c fill the choice to its limit of nine.
    for (int i = 3; i < 10; ++i) ver(&g).toggle(p[static_cast<std::size_t>(i)]);
    EXPECT_EQ(g.get_estimulos().size(), 9u);
    const auto n_avisos = avisos.size();
    ver(&g).toggle(p[1]);  // a tenth pick is ignored
    EXPECT_EQ(g.get_estimulos().size(), 9u);
    EXPECT_EQ(avisos.size(), n_avisos);
    // The order is now a, c, d to j, which puts j, the last one picked, in ninth place.
    EXPECT_EQ(ver(&g).numero_estimulo(p[9]), 9);

    // set_estimulos keeps order and existing files, and does not notify.
    g.set_estimulos({p[5], s8(raiz() / "nada.png"), p[4]});
    EXPECT_EQ(g.get_estimulos(), (std::vector<std::string>{p[5], p[4]}));
    EXPECT_EQ(avisos.size(), n_avisos);
}

TEST_F(GaleriaFiguras, ProtegidaOuMapaIlegivelRecusamLixeiraEMover)
{
    const auto trava = s8(figura(raiz() / "trava.png"));
    const auto livre = s8(figura(raiz() / "livre.png"));
    fs::create_directory(raiz() / "outra");
    gl::MapaUso mapa;
    // The first list names both experiments and the second only Exp B. The refusal must name those
    // of the second list, as the message checks below show.
    mapa[gl::chave_uso(trava)] = UsoFigura{{"Exp A", "Exp B"}, {"Exp B"}, true};
    gl::definir_fonte_uso([mapa] { return mapa; });
    Dialogos d;
    // No usage map is passed here, so the lock can reach the gallery only through the source set
    // above.
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {});
    // The empty name selects the top folder, where both pictures lie.
    ver(&g).selecionar_subpasta("");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).botoes_thumb().size() == 2; }));
    for (const auto& [i, c] : ver(&g).cell_cache())
        if (c.caminho == trava) {
            // The test never shows the gallery, so isVisible() would be false even for a button
            // left available; isHidden() tells them apart.
            EXPECT_TRUE(c.btn_del->isHidden());
            EXPECT_NE(c.badge, nullptr);
        }

    // Both ways out of the folder are tried on the locked picture, and each must refuse with one
    // message and leave the file in place.
    ver(&g).excluir_figura(trava);
    EXPECT_FALSE(ver(&g).fazer_mover(trava, "outra"));
    EXPECT_TRUE(fs::exists(trava));
    ASSERT_EQ(d.msgs.size(), 2u);  // only the protection box, twice
    EXPECT_TRUE(d.msgs[0].contains(QStringLiteral("Exp B")));
    EXPECT_FALSE(d.msgs[0].contains(QStringLiteral("Exp A")));

    // The store's lists cannot be read: nothing may be moved or trashed.
    gl::definir_fonte_uso([]() -> gl::MapaUso { throw std::runtime_error("ilegivel"); });
    d.msgs.clear();
    ver(&g).excluir_figura(livre);
    EXPECT_FALSE(ver(&g).fazer_mover(livre, "outra"));
    EXPECT_TRUE(fs::exists(livre));
    EXPECT_EQ(d.msgs.size(), 2u);

    // A lock set while the question was open is honoured.
    gl::definir_fonte_uso([] { return gl::MapaUso{}; });
    d.msgs.clear();
    // Answers yes, but locks the picture first. The usage must therefore be read again after the
    // answer; a check made only before the question would let the picture go to the trash.
    ut::_responder_dialogos([&](const ut::PedidoDialogo& p) {
        d.msgs.push_back(p.msg);
        gl::MapaUso agora;
        agora[gl::chave_uso(livre)] = UsoFigura{{"Novo"}, {"Novo"}, true};
        gl::definir_fonte_uso([agora] { return agora; });
        return std::string("sim");
    });
    ver(&g).excluir_figura(livre);
    EXPECT_TRUE(fs::exists(livre));
}

TEST_F(GaleriaFiguras, LixeiraERestauroGuardamNomesOcupados)
{
    const auto gato = s8(figura(raiz() / "gato.png", Qt::red));
    const auto outro = s8(figura(raiz() / "outro.png"));
    // Occupies the name in the trash. The content is plain text, so it is easy to tell from the
    // picture, while the extension still makes it count as an image file.
    gravar_bytes(raiz() / "_lixeira" / "gato.png", "ja na lixeira");
    Dialogos d;
    gl::GaleriaEstimulos g(nullptr, {outro, gato}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    ver(&g).selecionar_subpasta("");
    // The picture must enter the trash under another name and leave the choice, while the other
    // pick stays.
    ver(&g).excluir_figura(gato);
    EXPECT_FALSE(fs::exists(gato));
    EXPECT_EQ(ler_bytes(raiz() / "_lixeira" / "gato.png"), "ja na lixeira");
    EXPECT_EQ(gl::arquivos_imagem(raiz() / "_lixeira").size(), 2u);
    EXPECT_EQ(g.get_estimulos(), std::vector<std::string>{outro});

    // Restoring into a root that holds the name keeps both.
    gravar_bytes(raiz() / "gato.png", "novo gato");
    ver(&g).selecionar_subpasta("_lixeira");
    std::string na_lixeira;
    // Finds the trashed picture by elimination, so the test does not depend on how the trash
    // numbers a taken name.
    for (const auto& n : gl::arquivos_imagem(raiz() / "_lixeira"))
        if (n != "gato.png") na_lixeira = n;
    ver(&g).restaurar_figura(s8(raiz() / "_lixeira" / na_lixeira));
    EXPECT_EQ(ler_bytes(raiz() / "gato.png"), "novo gato");
    // The three are outro.png, the new gato.png and the restored picture under a free name.
    EXPECT_EQ(gl::arquivos_imagem(raiz()).size(), 3u);

    // Moving numbers the name in the destination and keeps the choice's place.
    fs::create_directory(raiz() / "sub");
    gravar_bytes(raiz() / "sub" / "outro.png", "sub");
    // The name is taken in the destination, so the file arrives as outro_1.png and the choice must
    // follow it to the new path.
    ASSERT_TRUE(ver(&g).fazer_mover(outro, "sub"));
    EXPECT_EQ(g.get_estimulos(), std::vector<std::string>{s8(raiz() / "sub" / "outro_1.png")});
    EXPECT_EQ(ler_bytes(raiz() / "sub" / "outro.png"), "sub");

    // From here the dialogs are answered no, so the permanent deletion must leave the trash's
    // count unchanged.
    d.resposta = "nao";
    const auto n_antes = gl::arquivos_imagem(raiz() / "_lixeira").size();
    ver(&g).excluir_permanente(s8(raiz() / "_lixeira" / "gato.png"));
    EXPECT_EQ(gl::arquivos_imagem(raiz() / "_lixeira").size(), n_antes);
}

TEST_F(GaleriaFiguras, ImportacaoNoTrabalhadorRelataFalhasENuncaCaiNaLixeira)
{
    const fs::path fora = vt_teste::nova_pasta("fora");
    figura(fora / "boa.png");
    // Has a picture's extension but content that cannot be decoded, so it has to end up among the
    // failures.
    gravar_bytes(fora / "ruim.png", "nao e imagem");
    Dialogos d;
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    // Imports with the trash on show; the new picture must land in the top folder instead.
    ver(&g).selecionar_subpasta("_lixeira");
    std::optional<gl::ResumoImportacao> fim;
    // Set before the import starts, so that its end cannot be missed.
    ver(&g).ao_fim_importacao() = [&](const gl::ResumoImportacao& r) { fim = r; };
    ver(&g).converter_e_importar({s8(fora / "boa.png"), s8(fora / "ruim.png")});
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return fim.has_value(); }));
    // One of the two files is good, so the summary holds one import and one failure. The bad file
    // must not stop the good one.
    EXPECT_EQ(fim->importadas, 1);
    ASSERT_EQ(fim->falhas.size(), 1u);
    EXPECT_EQ(fim->falhas[0].nome, "ruim.png");
    // The import converts, so boa.png arrives as boa.jpg.
    EXPECT_TRUE(fs::exists(raiz() / "boa.jpg"));
    EXPECT_TRUE(gl::arquivos_imagem(raiz() / "_lixeira").empty());
    // Failures are gathered into a single message that names the file.
    ASSERT_EQ(d.msgs.size(), 1u);
    EXPECT_TRUE(d.msgs[0].contains(QStringLiteral("ruim.png")));
}

// Fixture for the text tests. The folder is passed to the gallery, so these tests do not touch the
// picture folder.
class GaleriaTextos : public ::testing::Test {
protected:
    void SetUp() override { pasta = vt_teste::nova_pasta("textos"); }
    fs::path pasta;
};

TEST_F(GaleriaTextos, TextoEmUsoLimitadoENuncaTrocadoPorArquivoIlegivel)
{
    std::string trinta;
    for (int i = 1; i <= 30; ++i) trinta += "linha " + std::to_string(i) + "\n";
    gl::GaleriaInstrucoes g(nullptr, "  \n" + trinta, s8(pasta));
    EXPECT_TRUE(fs::is_directory(pasta / "_lixeira"));
    // The text is cut at 25 lines: the blank one and then "linha 1" to "linha 24". The last eight
    // characters are therefore the whole of "linha 24".
    EXPECT_EQ(g.get_texto().substr(g.get_texto().size() - 8), "linha 24");  // blank first line counts

    // The bytes E7 F5 are not valid UTF-8. The literal is split because the "e" that follows is a
    // hex digit and would be read as part of the escape.
    gravar_bytes(pasta / "velho.txt",
                 "Instru\xE7\xF5"
                 "es em Latin-1");
    // Valid UTF-8 with a byte order mark, CRLF line ends and a final newline; none of the three
    // may reach the text in use.
    gravar_bytes(pasta / "bom.md", "\xEF\xBB\xBFPrimeira\r\nSegunda\r\n");
    Dialogos d;
    const std::string antes = g.get_texto();
    // A file that cannot be decoded is refused with one message and leaves the text in use as it
    // was.
    EXPECT_FALSE(ver(&g).usar(pasta / "velho.txt"));
    EXPECT_EQ(g.get_texto(), antes);
    EXPECT_EQ(d.msgs.size(), 1u);
    ASSERT_TRUE(ver(&g).usar(pasta / "bom.md"));
    EXPECT_EQ(g.get_texto(), "Primeira\nSegunda");
    EXPECT_EQ(ver(&g).lbl_previa()->text(), QStringLiteral("Primeira\nSegunda"));
}

TEST_F(GaleriaTextos, EditorNaoSalvaSobreArquivoIlegivelESalvaAtomicamente)
{
    Dialogos d;
    gl::GaleriaInstrucoes g(nullptr, "", s8(pasta));
    const std::string bruto = "caf\xE9 \xFF\xFE bytes";
    gravar_bytes(pasta / "antigo.txt", bruto);
    // No editor may open on bytes that cannot be decoded, since saving from it would replace the
    // original content.
    ver(&g).editar(pasta / "antigo.txt");
    for (auto* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), QStringLiteral("editor_arquivo"));
    EXPECT_EQ(ler_bytes(pasta / "antigo.txt"), bruto);
    EXPECT_EQ(d.msgs.size(), 1u);

    // The spaces around the name are trimmed and .txt is added, which gives "aula 1.txt" as an
    // empty file.
    const auto novo = ver(&g).criar_instrucao("  aula 1 ");
    ASSERT_TRUE(novo);
    EXPECT_EQ(novo->filename(), "aula 1.txt");
    EXPECT_EQ(fs::file_size(*novo), 0u);
    // Saving writes UTF-8 and drops the newlines at the end, but keeps the blank line inside and
    // the spaces around "fim".
    ASSERT_TRUE(ver(&g).salvar_edicao(*novo, QStringLiteral("Ol\u00e1\n\n  fim  \n\n")));
    EXPECT_EQ(ler_bytes(*novo), "Ol\xC3\xA1\n\n  fim  ");
    // A name that already ends in .txt does not get a second extension, so this finds the file
    // just saved.
    EXPECT_EQ(ver(&g).criar_instrucao("aula 1.txt"), novo);  // an existing file is not emptied
    EXPECT_EQ(ler_bytes(*novo), "Ol\xC3\xA1\n\n  fim  ");
    // A slash would lead into another folder, so it is refused as part of a name.
    EXPECT_FALSE(ver(&g).criar_instrucao("a/b"));
    EXPECT_FALSE(ver(&g).salvar_edicao(pasta / "antigo.txt" / "x.txt", QStringLiteral("x")));  // parent is a file

    // Trash and restore keep both files of one name.
    gravar_bytes(pasta / "_lixeira" / "aula 1.txt", "na lixeira");
    ASSERT_TRUE(ver(&g).excluir(*novo, false));
    EXPECT_EQ(ler_bytes(pasta / "_lixeira" / "aula 1.txt"), "na lixeira");
    // The older file keeps its name and the one just trashed gets another, which makes two.
    EXPECT_EQ(gl::arquivos_texto(pasta / "_lixeira").size(), 2u);
}

// Every failure of the text gallery reaches its dialog as a translated
// sentence of the failure's kind, in the chosen language, never in the
// system's words.
TEST_F(GaleriaTextos, FalhasChegamAoDialogoTraduzidasEmCadaIdioma)
{
    namespace i18n = veltramond::base::i18n;
    namespace io = veltramond::base::io_atomico;
    // Built once, before the language changes, so the messages must be translated when the failure
    // happens and not when the gallery is created.
    gl::GaleriaInstrucoes g(nullptr, "", s8(pasta));
    gravar_bytes(pasta / "arquivo.txt", "x");
    struct Caso {
        const char* nome;
        std::function<bool()> agir;  // false: the gallery reported a failure
        // A function, not a ready string, so that the expected sentence is looked up in the
        // language loaded at that moment.
        std::function<QString()> esperado;
        int sistema;  // errno whose own words must not be shown
    };
    const Caso casos[] = {
        {"disk full while saving",
         [&] {
             // Makes the write stage fail as if the disk were full. It is switched off right after
             // the save, so the later cases meet the real disk.
             io::_simular_falha(io::Falha{io::Etapa::escrita, 0, ENOSPC, {}});
             const bool ok = ver(&g).salvar_edicao(pasta / "aula.txt", QStringLiteral("texto"));
             io::_simular_falha(std::nullopt);
             return ok;
         },
         [] {
             return i18n::tq("galerias.falha_salvar",
                             {{"nome", "aula.txt"}, {"erro", i18n::t("comum.erro_sem_espaco")}});
         },
         ENOSPC},
        {"a file where the folder should be",
         [&] { return ver(&g).salvar_edicao(pasta / "arquivo.txt" / "x.txt", QStringLiteral("x")); },
         [] {
             return i18n::tq("galerias.falha_salvar", {{"nome", "x.txt"}, {"erro", i18n::t("comum.erro_nao_e_pasta")}});
         },
         ENOTDIR},
        {"deleting what is gone", [&] { return ver(&g).excluir_permanente(pasta / "sumiu.txt", false); },
         [] {
             return i18n::tq("galerias.falha_excluir",
                             {{"nome", "sumiu.txt"}, {"erro", i18n::t("comum.erro_nao_encontrado")}});
         },
         ENOENT},
        {"moving what is gone to the trash", [&] { return ver(&g).excluir(pasta / "sumiu.txt", false); },
         [] {
             return i18n::tq("galerias.falha_mover",
                             {{"nome", "sumiu.txt"}, {"erro", i18n::t("comum.erro_nao_encontrado")}});
         },
         ENOENT},
    };
    // Runs the four failures in three languages, twelve rounds in all.
    for (const char* idioma : {"pt", "en", "es"}) {
        i18n::carregar(idioma);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(idioma) + ": " + c.nome);
            // A new recorder for each round, so a count of one means exactly one message for that
            // failure.
            Dialogos d;
            EXPECT_FALSE(c.agir());
            ASSERT_EQ(d.msgs.size(), 1u);
            EXPECT_EQ(d.msgs[0], c.esperado());
            EXPECT_FALSE(d.msgs[0].contains(QString::fromStdString(std::generic_category().message(c.sistema))));
        }
    }
    // Puts Portuguese back for the tests that follow.
    i18n::carregar("pt");
}

// The limit of 25 lines must hold both for typed and for pasted text, which reach the editor by
// different routes.
TEST_F(GaleriaTextos, EditorDoTextoEmUsoRecusaAVigesimaSextaLinha)
{
    gl::GaleriaInstrucoes g(nullptr, "", s8(pasta));
    ver(&g).abrir_editor_texto();
    QPlainTextEdit* caixa = nullptr;
    QPushButton* confirmar = nullptr;
    // Opening the editor returns at once, so its window is looked up by object name among the
    // top-level widgets.
    for (auto* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("editor_texto_uso")) {
            caixa = w->findChild<QPlainTextEdit*>(QStringLiteral("caixa"));
            confirmar = w->findChild<QPushButton*>(QStringLiteral("btn_confirmar"));
        }
    ASSERT_TRUE(caixa && confirmar);
    // Sends the key straight to the box, which needs no focus and passes through its key handling
    // as a typed Return does.
    auto enter = [&] {
        QKeyEvent ev(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(caixa, &ev);
    };
    // An empty box already has one line, so 24 presses reach 25 and the last six must be refused.
    for (int i = 0; i < 30; ++i) enter();
    EXPECT_EQ(caixa->blockCount(), 25);
    // Pasted lines beyond the limit are cut from the end.
    caixa->moveCursor(QTextCursor::Start);
    // Inserting text raises no key press, so the limit has to act on the content. The box goes
    // from 25 to 28 lines and the last three, all empty, are cut.
    caixa->insertPlainText(QStringLiteral("a\nb\nc\n"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return caixa->blockCount() == 25; }));
    EXPECT_TRUE(caixa->toPlainText().startsWith(QStringLiteral("a\nb\nc\n")));
    confirmar->click();
    // Closed means no visible window of that name; one that is hidden but not yet destroyed may
    // still be listed.
    ASSERT_TRUE(vt_teste::esperar_ate([&] {
        for (auto* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("editor_texto_uso") && w->isVisible()) return false;
        return true;
    }));
    // The 22 empty lines left after "c" are dropped when the text is confirmed.
    EXPECT_EQ(g.get_texto(), "a\nb\nc");
}

TEST_F(GaleriaFiguras, JanelaDeSelecaoEntregaAEscolhaAoConfirmar)
{
    const auto a = s8(figura(raiz() / "a.png"));
    const auto b = s8(figura(raiz() / "b.png"));
    // Optional, so that a callback that never ran differs from one that handed over an empty
    // choice.
    std::optional<std::vector<std::string>> recebido;
    auto* janela = new gl::TelaGaleriaEstimulos(nullptr, {b, s8(raiz() / "sumiu.png")}, 768, 1366, 13, 11, 36,
                                                [&](std::vector<std::string> v) { recebido = std::move(v); });
    // The window takes three quarters of the 1366 by 768 given: 1024 by 576, with the half pixel
    // dropped. Centred, it starts at (1366 - 1024) / 2 = 171 and (768 - 576) / 2 = 96.
    EXPECT_EQ(janela->geometry(), QRect(171, 96, 1024, 576));
    // The new pick goes after b, which was already chosen; the missing file given at the start
    // takes no place.
    ver(ver(janela).galeria()).toggle(a);
    ver(janela).confirmar();
    ASSERT_TRUE(recebido);
    EXPECT_EQ(*recebido, (std::vector<std::string>{b, a}));
}

// The folder column follows every change of the entries or of the marked
// one, and is left as it is (the same buttons) when neither changed.
TEST(CorpoGaleria, ColunaDePastasSegueAsMudancasEFicaQuandoNadaMuda)
{
    using E = gl::CorpoGaleria::Entrada;
    using Grupos = std::vector<std::vector<E>>;
    gl::CorpoGaleria corpo(nullptr, 110, 150, 768, 11);
    // What the column shows, in order: text and look of each entry.
    auto mostradas = [&] {
        std::vector<std::pair<std::string, std::string>> r;
        auto* lay = corpo.pastas()->conteudo()->layout();
        // Follows the layout's order, not the order of creation. Items that are not buttons are
        // skipped.
        for (int i = 0; i < lay->count(); ++i)
            if (auto* b = qobject_cast<QPushButton*>(lay->itemAt(i)->widget()))
                r.emplace_back(b->text().toStdString(), b->objectName().toStdString());
        return r;
    };
    // Each entry has its text and then its key; the third value gives the trash its own look.
    const E a{QStringLiteral("a"), "a"}, b{QStringLiteral("b"), "b"}, lixo{QStringLiteral("Lixeira"), "_lixeira", true};
    using Esperado = std::vector<std::pair<std::string, std::string>>;
    // The cases run in order on the same column, so each one tests the change from the case before
    // it; moving one changes what its neighbours test.
    const struct {
        const char* caso;
        Grupos grupos;
        // Compared with an entry's key, not its text: "b" marks the entry shown as "B".
        std::string atual;
        Esperado esperado;
    } casos[] = {
        {"first", {{a}, {lixo}}, "a", {{"a", "pasta_atual"}, {"Lixeira", "pasta_lixeira"}}},
        {"other marked", {{a}, {lixo}}, "_lixeira", {{"a", "pasta"}, {"Lixeira", "pasta_lixeira_atual"}}},
        {"new folder",
         {{a, b}, {lixo}},
         "_lixeira",
         {{"a", "pasta"}, {"b", "pasta"}, {"Lixeira", "pasta_lixeira_atual"}}},
        {"new text",
         {{a, {QStringLiteral("B"), "b"}}, {lixo}},
         "b",
         {{"a", "pasta"}, {"B", "pasta_atual"}, {"Lixeira", "pasta_lixeira"}}},
        {"folder gone", {{a}, {lixo}}, "a", {{"a", "pasta_atual"}, {"Lixeira", "pasta_lixeira"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        corpo.mostrar_pastas(c.grupos, c.atual);
        EXPECT_EQ(mostradas(), c.esperado);
        // Shown again unchanged: the very same buttons stay.
        auto* lay = corpo.pastas()->conteudo()->layout();
        // A QPointer turns null when its button is destroyed. A plain pointer could match a new
        // button created at the same address.
        const QPointer<QWidget> primeiro = lay->itemAt(0)->widget();
        corpo.mostrar_pastas(c.grupos, c.atual);
        // Carries out pending deleteLater() calls now, so a button that was replaced is really
        // gone before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(primeiro && lay->itemAt(0)->widget() == primeiro.data());
        EXPECT_EQ(mostradas(), c.esperado);
    }
}
