#pragma once
// Walks through a program on a real X server: the test starts its own Xvfb
// on a display number that the server picks itself (-displayfd), so parallel
// runs never meet, drives it with xdotool (real X input), reads the screen
// and finds controls by their exact colours. Every wait here has a bound;
// the server is ended by its process id.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "suporte/espera.h"

struct xcb_connection_t;

namespace vt_teste::x {

// Full path of a program on PATH, empty when it is not installed.
QString programa(const char* nome);

// The first of `nomes` that is not installed, or the empty string.
std::string ausente(std::initializer_list<const char*> nomes);

// The screen size named by the environment variable `variavel` ("1366x768"),
// to walk another size by hand; `padrao` when unset or malformed.
QSize tamanho_pedido(const char* variavel, QSize padrao = QSize(1920, 1080));

// The tests' one bounded wait, looking every `passo`: a look here reads the screen.
inline ::testing::AssertionResult esperar(const std::function<bool()>& ok, std::chrono::milliseconds limite,
                                          std::chrono::milliseconds passo = std::chrono::milliseconds(200),
                                          std::source_location onde = std::source_location::current())
{
    return vt_teste::esperar_ate(ok, limite, passo, onde);
}

// Ends a started process: terminate, then kill, each wait bounded.
void encerrar(QProcess& p);

// One Xvfb and the helper programs that act on it.
class ServidorX {
public:
    ServidorX() = default;
    ServidorX(const ServidorX&) = delete;
    ServidorX& operator=(const ServidorX&) = delete;
    ~ServidorX() { encerrar(); }

    bool iniciar(QSize tamanho);
    void encerrar();
    QString display() const { return display_; }
    QSize tamanho() const { return tamanho_; }

    // The environment of a program shown on this server (xcb, no Wayland).
    QProcessEnvironment ambiente() const;

    // Runs a helper against this display; false on failure or after `limite_ms`.
    bool rodar(const QString& prog, const QStringList& args, int limite_ms = 10000) const;
    bool xdotool(const QStringList& args) const;

    // The whole screen as RGB32; a null image on failure. Read straight from
    // the server (a tenth of what a run of ImageMagick's import costs, which
    // is the fallback), so a walk can poll the screen often.
    QImage tela() const;
    // The same, also kept in `arquivo` to look at.
    QImage tela(const std::filesystem::path& arquivo) const;

    // No --sync: it waits for a motion that never comes when the pointer is
    // already there (two buttons in the same place, one screen apart).
    bool clicar(QPoint p, int botao = 1) const;
    bool tecla(const char* nome) const;
    bool digitar(const QString& texto, int atraso_ms = 12) const;

    // The window that has the keyboard (0: none or unknown, 1: the one under the pointer).
    std::uint32_t foco() const;

    // The root window; 0 when unknown.
    std::uint32_t raiz() const;
    // What a window manager sees of the windows. The root's children that
    // are on screen, bottom to top (a managed window is inside its frame).
    std::vector<std::uint32_t> empilhadas() const;
    // The root's child that holds `janela` (itself when it is one); 0 when unknown.
    std::uint32_t topo_de(std::uint32_t janela) const;
    // Whether the window manager is bypassed (override-redirect).
    bool sem_gerenciador(std::uint32_t janela) const;
    // A property of `janela` as atom names (_NET_WM_STATE, _NET_WM_WINDOW_TYPE)
    // or window ids (WM_TRANSIENT_FOR, as their decimal text).
    std::vector<std::string> propriedade(std::uint32_t janela, const char* nome) const;
    // The window manager's close request (WM_DELETE_WINDOW), as the close
    // button or Alt+F4 sends it.
    bool pedir_fechamento(std::uint32_t janela) const;
    // The top-level windows of process `pid` that are on screen (with their
    // _NET_WM_PID, as the toolkit sets it).
    std::vector<std::uint32_t> janelas_do_processo(qint64 pid) const;
    // The geometry of `janela` on the root.
    QRect geometria(std::uint32_t janela) const;

private:
    QImage ler_do_servidor() const;
    bool conectar() const;
    // The reply to request `sequencia` (to free), or null after a bound.
    void* resposta(unsigned int sequencia) const;
    std::uint32_t atomo(const char* nome) const;

    mutable xcb_connection_t* conexao_ = nullptr;
    mutable int numero_tela_ = 0;
    QProcess xvfb_;
    std::filesystem::path erros_xvfb_;  // the server's own messages
    QString display_;
    QSize tamanho_;
};

// Bounding box of the pixels of exactly `cor` inside `regiao` (fractions of
// the image), when at least `minimo` have it.
std::optional<QRect> caixa(const QImage& img, QRgb cor, QRectF regiao = QRectF(0, 0, 1, 1), int minimo = 150);

// Whether the box of `fundo` (a text entry's fill) inside `regiao` holds a
// pixel of exactly `texto`: on an empty entry, its text cursor, drawn only
// while the entry has the keyboard in the active window. The cursor blinks:
// poll for it.
bool cursor_na_entrada(const QImage& img, QRgb fundo, QRgb texto, QRectF regiao = QRectF(0, 0, 1, 1));

// The separate patches of exactly `cor` inside `regiao` (at least `minimo`
// pixels each), in reading order: top to bottom, rows of patches whose tops
// lie within a few pixels read left to right.
std::vector<QRect> pecas(const QImage& img, QRgb cor, QRectF regiao = QRectF(0, 0, 1, 1), int minimo = 150);

// How many pixels differ clearly (by more than 90 over the three channels)
// between two images of the same place.
int diferentes(const QImage& a, const QImage& b);
// The smallest rectangle holding every pixel that `diferentes` counts, as
// text for a failure message ("none" when the two images agree).
std::string onde_diferem(const QImage& a, const QImage& b);

// Top left corners of the wide bands of `cor` (rows with at least `largura`
// such pixels), top to bottom: the cards of a list.
std::vector<QPoint> faixas(const QImage& img, QRgb cor, int largura = 400);

// A walk through the program: one server, the program under test, and a
// folder for screenshots (VT_CAPTURAS when set). Skipped where Xvfb or
// xdotool is missing; on failure the last screen is kept as falha.png.
class Passeio : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QImage tela(const char* guardar = nullptr) { return guardar ? x_.tela(capturas_ / guardar) : x_.tela(); }

    // The program's environment on this server, with its input probe on:
    // a line in a file for each input it has handled (see the program's
    // telas/janela/sonda_entrada.h).
    QProcessEnvironment ambiente_do_programa() const;
    // The probe's lines so far: "<n> <tecla|botao|movimento> avisos=<k>
    // janela=<w>x<h> tela=<w>x<h>" (the sizes the window and its screen are
    // laid out for).
    std::vector<std::string> entradas() const;
    // Waits for a line of `tipo` after the first `desde` lines: the program
    // has handled that input and what followed from it. That line, or
    // nothing after `limite`.
    std::optional<std::string> esperar_entrada(std::size_t desde, const char* tipo,
                                               std::chrono::milliseconds limite = std::chrono::seconds(10)) const;

    // Starts `programa` on the server with `ambiente` (the server's own when
    // empty); false when it does not start within a bound.
    bool abrir_programa(const QString& programa, const QStringList& args = {}, QProcessEnvironment ambiente = {});
    // The built program, in the test's private home, its errors on the test's
    // own output.
    bool abrir_veltramond(QProcessEnvironment ambiente = {});
    // Waits for the program started last by abrir_veltramond to close its
    // splash (the line its log writes then), or to end; false after `limite`.
    // The start under the sanitizers on a loaded machine takes tens of
    // seconds: a walk waits for it here with a wide bound, and gives the
    // first screen its usual one afterwards.
    bool esperar_fim_do_arranque(std::chrono::seconds limite = std::chrono::seconds(180));

    // The usual start of a walk through the program: the server at the size
    // named by the environment variable `variavel_tamanho` (`tamanho` when
    // unset), the program's settings (Portuguese, a fresh results folder in
    // resultados_, full screen; `ajustes` over them) and the program started.
    // Call it under ASSERT_NO_FATAL_FAILURE.
    void comecar_veltramond(const char* variavel_tamanho, QSize tamanho, const nlohmann::ordered_json& ajustes = {});

    // Waits for a patch of exactly `cor` (at least `minimo` pixels) inside
    // `regiao`: where it is, or nothing after `limite`.
    std::optional<QRect> esperar_cor(QRgb cor, QRectF regiao = QRectF(0, 0, 1, 1),
                                     std::chrono::milliseconds limite = std::chrono::seconds(20), int minimo = 150);

    // From the profile screen, once the start is over, to the student's
    // identification with its name entry holding the keyboard. Call it under
    // ASSERT_NO_FATAL_FAILURE.
    void do_perfil_ao_nome_do_aluno();

    // From the profile screen to a running session: the student, the name
    // `nome`, the first experiment, its instructions. Call it under
    // ASSERT_NO_FATAL_FAILURE.
    void ate_a_sessao(const QString& nome = QStringLiteral("Lua Azul"));
    // From the experiment selection to a running session of its first
    // experiment; the two pictures, when named, of the selection and of the
    // instructions. Call it under ASSERT_NO_FATAL_FAILURE.
    void da_selecao_a_sessao(const char* foto_selecao = nullptr, const char* foto_instrucoes = nullptr);
    // The session shows its grid: the points line and at least one picture.
    static bool sessao_na_tela(const QImage& img);

    // From the profile screen to the login sent: a click on the professor's
    // button at `professor`, `senha` typed into the login screen's password
    // entry (the screen kept as `captura` when given) and Return. Call it
    // under ASSERT_NO_FATAL_FAILURE.
    void entrar_com_senha(QPoint professor, const QString& senha, const char* captura = nullptr);

    bool clicar(QPoint p) { return x_.clicar(p); }
    bool tecla(const char* nome) { return x_.tecla(nome); }
    bool digitar(const QString& texto) { return x_.digitar(texto); }
    // The pointer out of the way, so that no button shows its hover colour.
    bool afastar_ponteiro()
    {
        return x_.xdotool({QStringLiteral("mousemove"), QStringLiteral("2"), QStringLiteral("2")});
    }

    ServidorX x_;
    QProcess app_;
    std::filesystem::path capturas_;
    std::filesystem::path sonda_;
    std::filesystem::path resultados_;  // comecar_veltramond's results folder
    std::size_t arranques_antes_ = 0;   // closed splashes in the log before the last start
};

// The notices showing or waiting in a probe's line; -1 when it has none.
int avisos_na_entrada(const std::string& linha);

}  // namespace vt_teste::x
