// The galleries on a real X server, driven with real X input: the test starts
// its own Xvfb and the gallery window, clicks where a person would (the
// window lists its visible buttons and labels in a file, so the clicks need
// no fixed coordinates), and checks the pool on disk. Skipped where Xvfb or
// xdotool is not installed.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using namespace std::chrono_literals;

// Gives the waits in this file a default limit of 15 s. The window and the disk change in another
// process, so the tests wait for a condition to come true instead of checking once.
bool esperar(const std::function<bool()>& ok, std::chrono::milliseconds limite = 15s)
{
    return xr::esperar(ok, limite, 150ms);
}

// Writes a real 320 × 200 picture. A failed ASSERT leaves only this helper, so SetUp would carry
// on, but googletest does not run the test body after a fatal failure in SetUp.
void figura(const fs::path& p)
{
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    ASSERT_TRUE(img.save(QString::fromStdString(p.string())));
}

// One line of the window's list. An `objeto` that starts with # marks an entry that is no button:
// "#rotulo" is a label and "#foco" the keyboard focus. `x` and `y` are used as they stand as the
// point to click.
struct Botao {
    std::string texto, objeto, caminho;
    int x = 0, y = 0;
};

class GaleriasX : public xr::Passeio {
protected:
    void SetUp() override
    {
        xr::Passeio::SetUp();
        // A skip inside the base SetUp only returns from that function, so the flag has to be
        // checked here before any folder is made.
        if (IsSkipped()) return;
        home_ = vt_teste::nova_pasta("home_x");
        figuras_ = home_ / "Veltramond" / "figuras";
        fs::create_directories(figuras_ / "fotos");
        fs::create_directories(figuras_ / "_lixeira");
        // Each picture has a part in the first test: a1 and a3 are selected, a2 is the locked one
        // and a4 goes to the trash and back.
        for (const char* n : {"a1.png", "a2.png", "a3.png", "a4.png"}) figura(figuras_ / "fotos" / n);
        fora_ = vt_teste::nova_pasta("fora");
        figura(fora_ / "b1.png");
        figura(fora_ / "b2.png");
        // The name says picture but the bytes do not decode, so the import of this folder has two
        // good files and one to report.
        std::ofstream(fora_ / "ruim.png") << "nao e uma imagem";
        lista_ = home_ / "botoes.txt";
    }
    void TearDown() override
    {
        // HasFailure is true after a failed EXPECT as well as a failed ASSERT. A skipped test has
        // neither, so an unset `home_` is not walked.
        if (HasFailure()) {
            // What the window showed last, and where the data went.
            std::ifstream f(lista_);
            std::cerr << "--- botoes ---\n" << f.rdbuf() << "\n--- home ---\n";
            for (const auto& e : fs::recursive_directory_iterator(home_)) std::cerr << e.path() << "\n";
            std::cerr << app_.readAllStandardError().toStdString();
        }
        xr::Passeio::TearDown();
    }

    // Starts the X server, then the window inside it, and returns false as soon as the server
    // fails. The order matters because the program's environment is taken from `x_` once the
    // server runs. SetUp has already filled the folders the window will read.
    bool iniciar(const QString& aba = QStringLiteral("0"))
    {
        if (!x_.iniciar(QSize(1366, 768))) return false;
        QProcessEnvironment amb = x_.ambiente();
        amb.insert(QStringLiteral("HOME"), QString::fromStdString(home_.string()));
        // The data folder then follows HOME: <home>/Veltramond.
        amb.remove(QStringLiteral("XDG_DATA_HOME"));
        // These are removed too, so a value set on the machine that runs the tests does not reach
        // the window.
        amb.remove(QStringLiteral("XDG_CONFIG_HOME"));
        amb.remove(QStringLiteral("LOCALAPPDATA"));
        amb.insert(QStringLiteral("APPDIR"), QString::fromStdString(vt_teste::pasta_bin().string()));
        // Must be the same path that botoes() reads, or no search would find anything.
        amb.insert(QStringLiteral("VT_BOTOES"), QString::fromStdString(lista_.string()));
        amb.insert(QStringLiteral("VT_ABA"), aba);
        // Marks a2.png as locked. The first test depends on this exact picture being the one
        // without a Delete button.
        amb.insert(QStringLiteral("VT_FIGURAS_TRAVADAS"),
                   QString::fromStdString((figuras_ / "fotos" / "a2.png").string()));
        // The window program sits in a "tests" folder beside the bin folder: for build/bin it is
        // build/tests/vitrine_galerias.
        return abrir_programa(QString::fromStdString(
                                  (vt_teste::pasta_bin().parent_path() / "tests" / "vitrine_galerias").string()),
                              {}, amb);
    }

    bool xdotool(const QStringList& args) { return x_.xdotool(args); }

    // The class of the widget that has the keyboard, as the window lists it.
    std::string foco() const
    {
        // The "#foco" entry carries the widget class in its text field. With no such entry the
        // result is empty, which a waiting caller treats as not yet.
        for (const auto& b : botoes())
            if (b.objeto == "#foco") return b.texto;
        return {};
    }

    // Reads the list afresh on each call, so the result is a snapshot of that moment. A file that
    // does not exist yet gives an empty vector, not an error. Fields are separated by tabs and
    // found by position, so an empty path still keeps its place.
    std::vector<Botao> botoes() const
    {
        std::vector<Botao> r;
        std::ifstream f(lista_);
        std::string linha;
        while (std::getline(f, linha)) {
            std::istringstream s(linha);
            Botao b;
            std::string x, y;
            std::getline(s, b.texto, '\t');
            std::getline(s, b.objeto, '\t');
            std::getline(s, b.caminho, '\t');
            std::getline(s, x, '\t');
            std::getline(s, y, '\t');
            // A line with fewer than five fields leaves `y` empty. It is dropped here because stoi
            // throws on an empty string.
            if (y.empty()) continue;
            b.x = std::stoi(x);
            b.y = std::stoi(y);
            r.push_back(b);
        }
        return r;
    }

    // Waits for a visible button (or label) matching `ok`.
    std::optional<Botao> achar(const std::function<bool(const Botao&)>& ok, std::chrono::milliseconds limite = 15s)
    {
        std::optional<Botao> achou;
        // Every round tests `ok` on a new snapshot, and the first match in file order wins. If the
        // limit passes without one, the result stays empty.
        esperar(
            [&] {
                for (const auto& b : botoes())
                    if (ok(b)) {
                        achou = b;
                        return true;
                    }
                return false;
            },
            limite);
        return achou;
    }
    std::optional<Botao> por_texto(const std::string& t)
    {
        // The text must match in full, and labels are left out so that a caption with the same
        // words is not clicked in place of the button.
        return achar([&](const Botao& b) { return b.objeto != "#rotulo" && b.texto == t; });
    }
    bool rotulo_com(const std::string& trecho)
    {
        // Looks for a fragment and waits up to 15 s for it. This suits text that should appear; it
        // is a slow way to show that a text is absent.
        return achar([&](const Botao& b) { return b.objeto == "#rotulo" && b.texto.find(trecho) != std::string::npos; })
            .has_value();
    }
    bool clicar(const std::optional<Botao>& b)
    {
        // An empty search result becomes false, so a search can be passed straight in and one
        // ASSERT_TRUE covers both finding and clicking.
        if (!b) return false;
        return x_.clicar(QPoint(b->x, b->y));
    }
    // The Move/Delete button of the cell that shows `nome`: same column, below the thumbnail.
    std::optional<Botao> da_celula(const std::string& nome, const std::string& objeto)
    {
        // The cell is recognised by position alone: less than 5 px apart sideways and less than
        // 200 px below the thumbnail. With a thumbnail at (300, 250), a button at (302, 380)
        // matches, while one at (300, 480) is 230 px down and belongs to another row.
        return achar([&](const Botao& b) {
            if (b.objeto != objeto) return false;
            for (const auto& t : botoes())
                if (t.objeto == "thumb" && fs::path(t.caminho).filename() == nome)
                    return std::abs(t.x - b.x) < 5 && b.y > t.y && b.y - t.y < 200;
            return false;
        });
    }

    // `figuras_` and `lista_` lie inside `home_`, with the list outside the picture pool. `fora_`
    // is a separate folder, so importing from it brings in files from outside the pool.
    fs::path home_, figuras_, fora_, lista_;
};

// One long session in which later steps lean on earlier ones: a4.png, trashed near the start, is
// the picture restored at the end.
TEST_F(GaleriasX, EscolherImportarLixeiraRestaurarEProtegida)
{
    ASSERT_TRUE(iniciar());
    // Choose two pictures: their numbers show on the cells.
    auto thumb = [&](const char* nome) {
        // Thumbnails are matched by file name, because their text changes with the selection and
        // holds the number.
        return achar([&](const Botao& b) { return b.objeto == "thumb" && fs::path(b.caminho).filename() == nome; });
    };
    ASSERT_TRUE(clicar(thumb("a1.png")));
    ASSERT_TRUE(clicar(thumb("a3.png")));
    // a1 was clicked first and a3 second, so a "2" on a thumbnail shows that both clicks were
    // counted.
    EXPECT_TRUE(achar([](const Botao& b) { return b.objeto == "thumb" && b.texto == "2"; }));

    // Trash a free picture, answering Yes.
    ASSERT_TRUE(clicar(da_celula("a4.png", "del")));
    ASSERT_TRUE(clicar(por_texto("Sim")));
    // The click returns before the other process has moved the file, hence the wait.
    ASSERT_TRUE(esperar([&] { return fs::exists(figuras_ / "_lixeira" / "a4.png"); }));
    EXPECT_FALSE(fs::exists(figuras_ / "fotos" / "a4.png"));

    // The picture of a locked experiment has no Delete and only explains.
    const auto agora = botoes();
    int x_a2 = -1;
    for (const auto& b : agora)
        if (b.objeto == "thumb" && fs::path(b.caminho).filename() == "a2.png") x_a2 = b.x;
    // Without this check a missing a2.png would leave -1, no button would be near that column, and
    // the next loop would pass without testing anything.
    ASSERT_GE(x_a2, 0);
    // Absence cannot be waited for, so this looks at the single snapshot that also gave the column
    // of a2.png.
    for (const auto& b : agora) EXPECT_FALSE(b.objeto == "del" && std::abs(b.x - x_a2) < 5);
    ASSERT_TRUE(clicar(da_celula("a2.png", "mov")));
    EXPECT_TRUE(rotulo_com("Experimento publicado"));
    ASSERT_TRUE(clicar(por_texto("OK")));
    EXPECT_TRUE(fs::exists(figuras_ / "fotos" / "a2.png"));

    // Import a folder with an unreadable picture: progress, then the summary names it.
    ASSERT_TRUE(clicar(achar([](const Botao& b) { return b.objeto == "btn_importar"; })));
    ASSERT_TRUE(clicar(achar([](const Botao& b) { return b.objeto == "btn_pasta"; })));
    ASSERT_TRUE(
        achar([](const Botao& b) { return b.texto.find("colher") != std::string::npos; }));  // the folder chooser
    // xdotool types into whatever holds the keyboard, so text sent before the entry has it would
    // go elsewhere.
    ASSERT_TRUE(esperar([&] { return foco() == "QLineEdit"; })) << "the chooser's path entry did not take the keyboard";
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QString::fromStdString(fora_.string())}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(rotulo_com("ruim.png"));
    // The folder holds b1, b2 and ruim.png, and only the first two decode. Waiting for the summary
    // also gives the import time to finish before the files are checked.
    EXPECT_TRUE(rotulo_com("2 de 3"));
    EXPECT_TRUE(fs::exists(figuras_ / "fotos" / "b1.jpg"));
    EXPECT_TRUE(fs::exists(figuras_ / "fotos" / "b2.jpg"));
    ASSERT_TRUE(clicar(por_texto("OK")));

    // Restore from the trash into the root of the pool.
    ASSERT_TRUE(clicar(achar([](const Botao& b) { return b.objeto == "btn_lixeira"; })));
    ASSERT_TRUE(clicar(por_texto("Restaurar")));
    // The picture came from "fotos" but is expected in the root of the pool, not back in its old
    // folder.
    ASSERT_TRUE(esperar([&] { return fs::exists(figuras_ / "a4.png"); }));
    EXPECT_TRUE(fs::is_empty(figuras_ / "_lixeira"));
}

TEST_F(GaleriasX, EditarEUsarTextoDeInstrucao)
{
    // The text has to exist before the window starts, so it is written ahead of iniciar().
    fs::create_directories(home_ / "Veltramond" / "instrucoes");
    std::ofstream(home_ / "Veltramond" / "instrucoes" / "roteiro.txt") << "Toque na figura certa.\nBoa sorte.";
    ASSERT_TRUE(iniciar(QStringLiteral("1")));
    ASSERT_TRUE(clicar(achar([](const Botao& b) { return b.objeto == "btn_editar_texto"; })));
    const auto confirmar = achar([](const Botao& b) { return b.objeto == "btn_confirmar"; });
    // The button's position is kept and clicked after the typing, so the test relies on it not
    // moving meanwhile.
    ASSERT_TRUE(confirmar);
    ASSERT_TRUE(esperar([&] { return foco() == "QPlainTextEdit"; })) << "the text box did not take the keyboard";
    // Moves the cursor to the end of the text, so that the typed words follow "Boa sorte."
    // wherever the cursor started.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral(" Obrigado!")}));
    ASSERT_TRUE(clicar(confirmar));
    EXPECT_TRUE(rotulo_com("Obrigado!"));
    ASSERT_TRUE(clicar(por_texto("Usar")));
    // The line break of the file shows as a space in the label. The match is by fragment, so the
    // added word may follow it.
    EXPECT_TRUE(rotulo_com("Toque na figura certa. Boa sorte."));
}

}  // namespace
