/*
 * Drives the real program on a private X server and judges it by the pixels it shows. ServidorX
 * starts Xvfb, hands child processes an environment that points at it, sends input through xdotool
 * and reads windows and images over one xcb connection opened at first need. Free functions find
 * boxes, pieces and bands of an exact colour in those images. Passeio joins the two: it starts the
 * server, then the program, and walks from the profile screen to a session. Each step waits for
 * colours the step before should have brought up, and clicks are confirmed in a file of handled
 * input, so the steps keep their order.
 */
#include "suporte/x_real.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include <QStandardPaths>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "base/config_store.h"
#include "suporte/pasta_temporaria.h"

namespace vt_teste::x {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

QString programa(const char* nome) { return QStandardPaths::findExecutable(QString::fromLatin1(nome)); }

// The first name not found on the PATH, ready to be quoted in a skip message; empty when all are
// there.
std::string ausente(std::initializer_list<const char*> nomes)
{
    for (const char* n : nomes)
        if (programa(n).isEmpty()) return n;
    return {};
}

// Asks first, then kills: up to 3 s for each, so a hung program costs a test about 6 s. A process
// that never started returns at once.
void encerrar(QProcess& p)
{
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

namespace {

std::string ler_texto_xvfb(const fs::path& arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

bool ServidorX::iniciar(QSize tamanho)
{
    tamanho_ = tamanho;
    // What the server says goes to a file, to quote when it does not come up
    // (and so that no unread pipe can ever hold it in a write).
    erros_xvfb_ = vt_teste::nova_pasta("xvfb") / "stderr.txt";
    // The display number is read from standard output, so error text must not be mixed into it.
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_.setStandardErrorFile(QString::fromStdString(erros_xvfb_.string()));
    // With -displayfd the server picks a free display itself and writes its number to descriptor
    // 1, its standard output, so tests running side by side do not fight over one number. The
    // depth of 24 is what ler_do_servidor() can read.
    xvfb_.start(programa("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(tamanho.width()).arg(tamanho.height()), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted(10000)) {
        ADD_FAILURE() << "Xvfb did not start: " << xvfb_.errorString().toStdString();
        return false;
    }
    // The server writes its display number, then a line end, once it accepts
    // clients. With the whole suite at -j16 on eight cores, one server stayed
    // silent past the 10 s this wait used to allow.
    QByteArray saida;
    // The number may come in pieces, say "10" and then "3\n", so the output is gathered until the
    // line end shows it is whole. A server that has ended stops the wait early.
    esperar(
        [&] {
            xvfb_.waitForReadyRead(100);
            saida += xvfb_.readAllStandardOutput();
            return saida.contains('\n') || xvfb_.state() == QProcess::NotRunning;
        },
        45s, 20ms);
    if (!saida.contains('\n')) {
        ADD_FAILURE() << "Xvfb gave no display number ("
                      << (xvfb_.state() == QProcess::NotRunning ? "it ended" : "still running after 45 s")
                      << "); it wrote:\n"
                      << ler_texto_xvfb(erros_xvfb_);
        return false;
    }
    // "103\n" becomes ":103".
    display_ = QStringLiteral(":") + QString::fromLatin1(saida.trimmed());
    return true;
}

void ServidorX::encerrar()
{
    // The connection goes before its server does, and the null pointer lets conectar() open a new
    // one later.
    if (conexao_) xcb_disconnect(conexao_);
    conexao_ = nullptr;
    // Qualified, because inside the class the bare name finds this method and not the free
    // function.
    x::encerrar(xvfb_);
}

// The caller's environment with the display replaced. Wayland's variable is taken out so that a
// program started from a desktop session cannot reach that desktop.
QProcessEnvironment ServidorX::ambiente() const
{
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("DISPLAY"), display_);
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    amb.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The first window a program shows on X starts the toolkit's accessibility
    // bridge, which asks D-Bus for the session bus. With no bus named, the
    // D-Bus library forks this many-threaded process to run its launcher
    // (whether that is installed or not), and the fork's child allocates
    // before its exec. In the sanitizer build that allocation can wait
    // forever for an allocator lock that another thread held at the fork: the
    // show, and the program with it, never returns. A bus address that
    // cannot be reached fails at once, without a fork, and the bridge stays
    // off, as it does when the launch fails.
    amb.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") +
                   QString::fromStdString((vt_teste::home_temporaria() / "sem-barramento-de-sessao").string()));
    return amb;
}

// True only when the program ended by itself, in time and with code 0. A missing tool comes from
// programa() as an empty name, fails to start and gives false too.
bool ServidorX::rodar(const QString& prog, const QStringList& args, int limite_ms) const
{
    QProcess p;
    p.setProcessEnvironment(ambiente());
    p.start(prog, args);
    if (!p.waitForFinished(limite_ms)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ServidorX::xdotool(const QStringList& args) const { return rodar(programa("xdotool"), args); }

// Opens the connection at first use and keeps it for later calls. xcb_connect() hands back an
// object even on failure, which must still be disconnected; clearing the pointer then lets the
// next call try again.
bool ServidorX::conectar() const
{
    if (conexao_) return true;
    conexao_ = xcb_connect(display_.toLatin1().constData(), &numero_tela_);
    if (!xcb_connection_has_error(conexao_)) return true;
    xcb_disconnect(conexao_);
    conexao_ = nullptr;
    return false;
}

// Waits for the reply to a request made on conexao_. The caller owns what it gets and frees it
// with std::free(). Null stands for an X error (a window that has gone, for one), a lost
// connection or 5 s of silence.
void* ServidorX::resposta(unsigned int sequencia) const
{
    // xcb buffers requests, and polling does not send them: without the flush the reply might
    // never come.
    xcb_flush(conexao_);
    // Polled, so that a server that stops answering cannot hold the test.
    void* r = nullptr;
    xcb_generic_error_t* erro = nullptr;
    const bool chegou = esperar(
        [&] { return xcb_poll_for_reply(conexao_, sequencia, &r, &erro) != 0 || xcb_connection_has_error(conexao_); },
        5s, 2ms);
    std::free(erro);
    if (chegou) return r;
    std::free(r);
    return nullptr;
}

// 0 when the server cannot be asked, which is also X's own value for no focus at all. X uses 1
// when the focus follows the pointer, so a small number here is not a window.
std::uint32_t ServidorX::foco() const
{
    if (!conectar()) return 0;
    void* r = resposta(xcb_get_input_focus(conexao_).sequence);
    if (!r) return 0;
    const std::uint32_t janela = static_cast<xcb_get_input_focus_reply_t*>(r)->focus;
    std::free(r);
    return janela;
}

namespace {

// Frees an xcb reply at the end of its scope, a null one included. It must not be copied, since
// both copies would free the same block.
template <typename R>
struct Livre {
    R* r;
    ~Livre() { std::free(r); }
};

}  // namespace

std::uint32_t ServidorX::raiz() const
{
    if (!conectar()) return 0;
    auto r = xcb_setup_roots_iterator(xcb_get_setup(conexao_));
    // The setup data lists the screens one after another, so the one the display name chose is
    // reached by stepping numero_tela_ times.
    for (int i = 0; i < numero_tela_ && r.rem > 0; ++i) xcb_screen_next(&r);
    return r.data ? r.data->root : 0;
}

// The mapped children of the root, from bottom to top as X lists them, so the last one is the
// topmost.
std::vector<std::uint32_t> ServidorX::empilhadas() const
{
    std::vector<std::uint32_t> r;
    if (!conectar()) return r;
    Livre<xcb_query_tree_reply_t> arvore{
        static_cast<xcb_query_tree_reply_t*>(resposta(xcb_query_tree(conexao_, raiz()).sequence))};
    if (!arvore.r) return r;
    const xcb_window_t* filhos = xcb_query_tree_children(arvore.r);
    for (int i = 0; i < xcb_query_tree_children_length(arvore.r); ++i) {
        Livre<xcb_get_window_attributes_reply_t> a{static_cast<xcb_get_window_attributes_reply_t*>(
            resposta(xcb_get_window_attributes(conexao_, filhos[i]).sequence))};
        // A window destroyed since the list was made has no reply and is left out.
        if (a.r && a.r->map_state == XCB_MAP_STATE_VIEWABLE) r.push_back(filhos[i]);
    }
    return r;
}

// Climbs from parent to parent until the next one up is the root. For a window 5 inside a frame 9
// that is a root child, the answer is 9; for a root child it is the window itself. 0 when a window
// on the way has gone, for the root, or after 16 levels.
std::uint32_t ServidorX::topo_de(std::uint32_t janela) const
{
    if (!conectar()) return 0;
    for (int i = 0; i < 16; ++i) {
        Livre<xcb_query_tree_reply_t> arvore{
            static_cast<xcb_query_tree_reply_t*>(resposta(xcb_query_tree(conexao_, janela).sequence))};
        if (!arvore.r) return 0;
        if (arvore.r->parent == arvore.r->root) return janela;
        janela = arvore.r->parent;
    }
    return 0;
}

bool ServidorX::sem_gerenciador(std::uint32_t janela) const
{
    if (!conectar()) return false;
    Livre<xcb_get_window_attributes_reply_t> a{static_cast<xcb_get_window_attributes_reply_t*>(
        resposta(xcb_get_window_attributes(conexao_, janela).sequence))};
    // Windows with this flag are placed by their own program, and a window manager leaves them
    // alone.
    return a.r && a.r->override_redirect;
}

// The caller must have connected already. The 0 argument (only_if_exists) makes the server create
// a name it does not know, so a 0 result means that no reply came.
std::uint32_t ServidorX::atomo(const char* nome) const
{
    Livre<xcb_intern_atom_reply_t> a{static_cast<xcb_intern_atom_reply_t*>(
        resposta(xcb_intern_atom(conexao_, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome).sequence))};
    return a.r ? a.r->atom : std::uint32_t{0};
}

// Reads a property made of 32-bit items as text: atoms by their names, other types as decimal
// numbers. Empty when the property is absent or has another item size, as plain text does.
std::vector<std::string> ServidorX::propriedade(std::uint32_t janela, const char* nome) const
{
    std::vector<std::string> r;
    if (!conectar()) return r;
    const xcb_atom_t prop = atomo(nome);
    // The length is counted in 32-bit units: at most 1024 items are read and the rest is left out.
    Livre<xcb_get_property_reply_t> v{static_cast<xcb_get_property_reply_t*>(
        resposta(xcb_get_property(conexao_, 0, janela, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024).sequence))};
    if (!v.r || v.r->format != 32) return r;
    const auto* itens = static_cast<const std::uint32_t*>(xcb_get_property_value(v.r));
    // The length comes in bytes, so 8 bytes are two items.
    const int n = xcb_get_property_value_length(v.r) / 4;
    for (int i = 0; i < n; ++i) {
        if (v.r->type != XCB_ATOM_ATOM) {
            r.push_back(std::to_string(itens[i]));
            continue;
        }
        Livre<xcb_get_atom_name_reply_t> a{
            static_cast<xcb_get_atom_name_reply_t*>(resposta(xcb_get_atom_name(conexao_, itens[i]).sequence))};
        // The name in the reply has no ending zero, so it is taken with its length.
        if (a.r)
            r.emplace_back(xcb_get_atom_name_name(a.r), static_cast<std::size_t>(xcb_get_atom_name_name_length(a.r)));
    }
    return r;
}

// Sends the message a window manager sends for its close button: the program is asked and may
// refuse or put up a question. True says only that the message went out, not that the window
// closed.
bool ServidorX::pedir_fechamento(std::uint32_t janela) const
{
    if (!conectar()) return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = janela;
    ev.type = atomo("WM_PROTOCOLS");
    ev.data.data32[0] = atomo("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask X delivers the event to the client that created the window.
    xcb_send_event(conexao_, 0, janela, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    return xcb_flush(conexao_) > 0;
}

// At most one window for each root child, in stacking order from the bottom. For a managed window
// the result is the program's own window and not its frame, because the process number is looked
// for on each in turn.
std::vector<std::uint32_t> ServidorX::janelas_do_processo(qint64 pid) const
{
    std::vector<std::uint32_t> r;
    if (!conectar()) return r;
    // A top-level window is a root child (override-redirect) or the child of
    // a frame that is one (managed).
    for (const std::uint32_t topo : empilhadas()) {
        std::vector<std::uint32_t> candidatas{topo};
        Livre<xcb_query_tree_reply_t> arvore{
            static_cast<xcb_query_tree_reply_t*>(resposta(xcb_query_tree(conexao_, topo).sequence))};
        if (arvore.r) {
            const xcb_window_t* filhos = xcb_query_tree_children(arvore.r);
            candidatas.insert(candidatas.end(), filhos, filhos + xcb_query_tree_children_length(arvore.r));
        }
        for (const std::uint32_t w : candidatas) {
            const auto p = propriedade(w, "_NET_WM_PID");
            if (!p.empty() && p.front() == std::to_string(pid)) {
                r.push_back(w);
                break;
            }
        }
    }
    return r;
}

// Position on the screen and size without the border. X gives a window's position relative to its
// parent, so the corner is translated to the root: a borderless window at (4, 24) inside a frame
// whose inner area starts at (100, 50) comes out at (104, 74).
QRect ServidorX::geometria(std::uint32_t janela) const
{
    if (!conectar()) return {};
    Livre<xcb_get_geometry_reply_t> g{
        static_cast<xcb_get_geometry_reply_t*>(resposta(xcb_get_geometry(conexao_, janela).sequence))};
    if (!g.r) return {};
    Livre<xcb_translate_coordinates_reply_t> t{static_cast<xcb_translate_coordinates_reply_t*>(
        resposta(xcb_translate_coordinates(conexao_, janela, g.r->root, 0, 0).sequence))};
    if (!t.r) return {};
    return QRect(t.r->dst_x, t.r->dst_y, g.r->width, g.r->height);
}

// The whole screen straight from the server. A null image means the pixels could not be had or are
// not laid out as QImage's RGB32 expects them, and tela() then takes another way.
QImage ServidorX::ler_do_servidor() const
{
    if (!conectar()) return {};
    const xcb_setup_t* setup = xcb_get_setup(conexao_);
    auto raiz = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < numero_tela_ && raiz.rem > 0; ++i) xcb_screen_next(&raiz);
    const xcb_screen_t* s = raiz.data;
    if (!s || s->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return {};
    const int w = s->width_in_pixels, h = s->height_in_pixels;
    const auto pedido =
        xcb_get_image(conexao_, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels, ~0u);
    auto* r = static_cast<xcb_get_image_reply_t*>(resposta(pedido.sequence));
    if (!r) return {};
    // A QImage made over foreign bytes does not own them, so copy() has to come before the reply
    // is freed.
    QImage img;
    // Depth 24 in 32-bit pixels, least significant byte first: the bytes of RGB32.
    if (xcb_get_image_data_length(r) == w * h * 4)
        img = QImage(xcb_get_image_data(r), w, h, w * 4, QImage::Format_RGB32).copy();
    std::free(r);
    return img;
}

// Tries the xcb connection first and the "import" tool only when that fails. The result is RGB32
// or null; the colour searches below read scan lines as 32-bit pixels and depend on it.
QImage ServidorX::tela() const
{
    QImage img = ler_do_servidor();
    if (!img.isNull()) return img;
    // The server's process number keeps tests that run at once from writing over each other's
    // file.
    const fs::path arquivo = vt_teste::home_temporaria() / ("vt_tela_" + std::to_string(xvfb_.processId()) + ".png");
    if (!rodar(programa("import"),
               {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(arquivo.string())}))
        return {};
    img = QImage(QString::fromStdString(arquivo.string())).convertToFormat(QImage::Format_RGB32);
    std::error_code ec;
    fs::remove(arquivo, ec);
    return img;
}

// Also saves the picture, in the format the file's suffix names. Without an image no file is
// written, and a failed save does not change the result.
QImage ServidorX::tela(const fs::path& arquivo) const
{
    const QImage img = tela();
    if (!img.isNull()) img.save(QString::fromStdString(arquivo.string()));
    return img;
}

// The short sleep lets the program see the pointer arrive before the button goes down. True means
// that xdotool did its part; whether the program handled the click is what
// Passeio::esperar_entrada() tells.
bool ServidorX::clicar(QPoint p, int botao) const
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                    QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QString::number(botao)});
}

// The name is one X knows, such as "Return", not a character to type.
bool ServidorX::tecla(const char* nome) const { return xdotool({QStringLiteral("key"), QString::fromLatin1(nome)}); }

bool ServidorX::digitar(const QString& texto, int atraso_ms) const
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(atraso_ms), texto});
}

namespace {

bool mesma_cor(const QImage& img, int x, int y, QRgb cor)
{
    // The top byte is masked off on both sides: it carries no colour in RGB32, and the colour
    // constants here leave it at zero.
    return (reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF) == (cor & 0xFFFFFF);
}

// Turns a region given in fractions of the image into pixels. The right and bottom ends are left
// out: QRectF(0.25, 0, 0.5, 0.5) on 800x600 gives columns 200 to 599 and rows 0 to 299. A null
// image gives an empty rectangle, so the loops over it do not run.
QRect em_pixels(const QImage& img, QRectF regiao)
{
    const int x0 = static_cast<int>(regiao.left() * img.width()), x1 = static_cast<int>(regiao.right() * img.width());
    const int y0 = static_cast<int>(regiao.top() * img.height()), y1 = static_cast<int>(regiao.bottom() * img.height());
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).intersected(img.rect());
}

}  // namespace

// One box around every pixel of exactly this colour in the region, connected or not: two buttons
// of the same colour come back as a single box spanning both, where pecas() would tell them apart.
// Blended edge pixels do not match. Fewer than minimo matches count as nothing found, which keeps
// stray pixels out.
std::optional<QRect> caixa(const QImage& img, QRgb cor, QRectF regiao, int minimo)
{
    const QRect area = em_pixels(img, regiao);
    // Starting beyond the far edges lets the first match set all four sides.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if ((linha[x] & 0xFFFFFF) == (cor & 0xFFFFFF)) {
                ++n;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    }
    if (n < minimo) return std::nullopt;
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

namespace {
bool pixel_difere(QRgb p, QRgb q)
{
    // The three channel differences are added up, so slight shifts in shade pass: 30 in each makes
    // 90 and counts as equal, 31, 30 and 30 make 91 and count as different.
    return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90;
}
}  // namespace

// Counts only where both images have pixels; what one has beyond the other's size is not compared.
int diferentes(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += pixel_difere(a.pixel(x, y), b.pixel(x, y));
    return n;
}

// The box around all differing pixels, for a failure message: differences at (10, 20) and (14, 22)
// give "5x3 at 10,20".
std::string onde_diferem(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (pixel_difere(a.pixel(x, y), b.pixel(x, y))) r |= QRect(x, y, 1, 1);
    if (r.isNull()) return "none";
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// Finds the entry by its background, then looks for any pixel of the second colour inside its box.
// Typed text in that colour would count as well, so this suits an empty entry. One false is no
// proof, since a blinking cursor can be off in that image: ask repeatedly.
bool cursor_na_entrada(const QImage& img, QRgb fundo, QRgb texto, QRectF regiao)
{
    const auto entrada = caixa(img, fundo, regiao, 2000);
    if (!entrada) return false;
    for (int y = entrada->top(); y <= entrada->bottom(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = entrada->left(); x <= entrada->right(); ++x)
            if ((linha[x] & 0xFFFFFF) == (texto & 0xFFFFFF)) return true;
    }
    return false;
}

// Each connected piece of the colour as its own box, found by a flood fill that stays inside the
// region. Pieces that touch only at a corner are separate, as only the four side neighbours are
// followed. The result is in reading order: row by row, left to right.
std::vector<QRect> pecas(const QImage& img, QRgb cor, QRectF regiao, int minimo)
{
    const QRect area = em_pixels(img, regiao);
    // Indexed by y * width + x over the whole image, not over the region.
    std::vector<char> visto(static_cast<std::size_t>(img.width()) * img.height(), 0);
    std::vector<QRect> achadas;
    std::vector<QPoint> pilha;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            auto& v = visto[static_cast<std::size_t>(y) * img.width() + x];
            if (v || !mesma_cor(img, x, y, cor)) continue;
            v = 1;
            pilha.assign(1, QPoint(x, y));
            QRect r(x, y, 1, 1);
            int n = 0;
            while (!pilha.empty()) {
                const QPoint p = pilha.back();
                pilha.pop_back();
                ++n;
                r = r.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (!area.contains(q)) continue;
                    auto& vq = visto[static_cast<std::size_t>(q.y()) * img.width() + q.x()];
                    if (vq || !mesma_cor(img, q.x(), q.y(), cor)) continue;
                    // Marked when pushed, not when popped: otherwise a pixel with several
                    // neighbours in the piece would be stacked and counted more than once.
                    vq = 1;
                    pilha.push_back(q);
                }
            }
            if (n >= minimo) achadas.push_back(r);
        }
    std::sort(achadas.begin(), achadas.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    // Tops that differ by a few pixels belong to one row: 100, 104 and 200 give rows 0, 0 and 1.
    // Each top is compared with the one before it, so 100, 105 and 110 stay together. Numbering
    // the rows first gives the second sort a consistent order, which a comparison with a tolerance
    // would not be.
    std::vector<std::pair<int, QRect>> por_linha;
    int linha = 0;
    for (std::size_t i = 0; i < achadas.size(); ++i) {
        if (i > 0 && achadas[i].top() - por_linha.back().second.top() > 6) ++linha;
        por_linha.emplace_back(linha, achadas[i]);
    }
    std::sort(por_linha.begin(), por_linha.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.left() < b.second.left();
    });
    for (std::size_t i = 0; i < achadas.size(); ++i) achadas[i] = por_linha[i].second;
    return achadas;
}

// Where each horizontal band of the colour begins, from top to bottom. A row belongs to a band
// when it holds at least largura pixels of the colour, side by side or not. Bands on rows 50 to 89
// and 100 to 139 give two points, at y 50 and y 100. The x is the leftmost match on the first row,
// which rounded corners can put to the right of the band's edge.
std::vector<QPoint> faixas(const QImage& img, QRgb cor, int largura)
{
    std::vector<QPoint> inicios;
    bool dentro = false;
    for (int y = 0; y < img.height(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int n = 0, x0 = -1;
        for (int x = 0; x < img.width(); ++x)
            if ((linha[x] & 0xFFFFFF) == (cor & 0xFFFFFF)) {
                if (x0 < 0) x0 = x;
                ++n;
            }
        const bool faixa = n >= largura;
        if (faixa && !dentro) inicios.emplace_back(x0, y);
        dentro = faixa;
    }
    return inicios;
}

// Reads a size such as "1280x720" from the environment. Anything else ("1280", "0x720", letters)
// gives the default, as does an unset variable.
QSize tamanho_pedido(const char* variavel, QSize padrao)
{
    const char* t = std::getenv(variavel);
    if (!t) return padrao;
    const QStringList wh = QString::fromLatin1(t).split(QLatin1Char('x'));
    if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) return QSize(wh[0].toInt(), wh[1].toInt());
    return padrao;
}

void Passeio::SetUp()
{
    // The skip returns from SetUp() at once, but TearDown() still runs, with neither server nor
    // program started.
    if (const auto falta = ausente({"Xvfb", "xdotool"}); !falta.empty()) GTEST_SKIP() << falta << " is not installed";
    capturas_ = vt_teste::nova_pasta("capturas");
    // The variable sends the pictures to a folder of the caller's choice instead of the new one.
    if (const char* pasta = std::getenv("VT_CAPTURAS")) capturas_ = pasta;
    sonda_ = vt_teste::nova_pasta("sonda") / "entradas.txt";
}

QProcessEnvironment Passeio::ambiente_do_programa() const
{
    QProcessEnvironment amb = x_.ambiente();
    // Names the file in which the program notes the input it handles, the one entradas() reads.
    amb.insert(QStringLiteral("VELTRAMOND_SONDA_ENTRADA"), QString::fromStdString(sonda_.string()));
    return amb;
}

std::vector<std::string> Passeio::entradas() const
{
    std::vector<std::string> linhas;
    std::ifstream f(sonda_);
    // Only whole lines: the program may be writing the last one.
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A tail without a line end is left for a later call: "a\nb" gives only "a".
    for (std::size_t i = 0, fim; (fim = texto.find('\n', i)) != std::string::npos; i = fim + 1)
        linhas.push_back(texto.substr(i, fim - i));
    return linhas;
}

// The first line of this kind from index desde on. Take entradas().size() before the click and
// pass it here; with a smaller index an older line of the same kind would pass for the answer.
// Nothing when the limit runs out.
std::optional<std::string> Passeio::esperar_entrada(std::size_t desde, const char* tipo,
                                                    std::chrono::milliseconds limite) const
{
    // The spaces keep a kind from matching inside a longer word.
    const std::string procurado = std::string(" ") + tipo + " ";
    std::optional<std::string> achou;
    esperar(
        [&] {
            const auto linhas = entradas();
            for (std::size_t i = desde; i < linhas.size() && !achou; ++i)
                if (linhas[i].find(procurado) != std::string::npos) achou = linhas[i];
            return achou.has_value();
        },
        limite, 10ms);
    return achou;
}

// The number after "avisos=", whose 7 characters are skipped: "avisos=3" gives 3. Without that
// field the answer is -1, which keeps it apart from a count of 0.
int avisos_na_entrada(const std::string& linha)
{
    const auto p = linha.find("avisos=");
    if (p == std::string::npos) return -1;
    return std::atoi(linha.c_str() + p + 7);
}

// An empty environment stands for the fixture's own. True means that the process started, not that
// it shows a window yet.
bool Passeio::abrir_programa(const QString& programa, const QStringList& args, QProcessEnvironment ambiente)
{
    app_.setProcessEnvironment(ambiente.isEmpty() ? ambiente_do_programa() : ambiente);
    app_.start(programa, args);
    return app_.waitForStarted(10000);
}

namespace {

// Counts every such line in the log, because the file can hold those of earlier starts. Only a
// rise over an earlier count says anything about the present one; a missing file counts as 0.
std::size_t splashes_fechadas_no_log()
{
    veltramond::base::log_esvaziar();
    std::ifstream f(veltramond::base::PASTA_LOG() / "veltramond.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t n = 0;
    for (std::size_t i = 0; (i = log.find("[ARRANQUE] splash fechada", i)) != std::string::npos; ++i) ++n;
    return n;
}

}  // namespace

// Needs the count that abrir_veltramond() takes before the start. It also gives true when the
// program has ended, so that a crash does not use up the whole limit: true alone does not say that
// the program is running.
bool Passeio::esperar_fim_do_arranque(std::chrono::seconds limite)
{
    return esperar(
        [&] { return splashes_fechadas_no_log() > arranques_antes_ || app_.state() == QProcess::NotRunning; }, limite,
        250ms);
}

bool Passeio::abrir_veltramond(QProcessEnvironment ambiente)
{
    // Counted before the start, or a fast start could already be in the number and the wait for it
    // would never end.
    arranques_antes_ = splashes_fechadas_no_log();
    // Errors come out with the test's own, while standard output is dropped so that no unread pipe
    // builds up.
    app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app_.setStandardOutputFile(QProcess::nullDevice());
    return abrir_programa(QString::fromStdString((vt_teste::pasta_bin() / "Veltramond").string()), {},
                          std::move(ambiente));
}

void Passeio::comecar_veltramond(const char* variavel_tamanho, QSize tamanho, const nlohmann::ordered_json& ajustes)
{
    ASSERT_TRUE(x_.iniciar(tamanho_pedido(variavel_tamanho, tamanho)));
    resultados_ = vt_teste::nova_pasta("resultados");
    nlohmann::ordered_json todos = {{"idioma", "pt"},
                                    {"pasta_csv", resultados_.string()},
                                    {"modo_janela", "tela_cheia"}};
    // Merged key by key: a caller that gives only "idioma" keeps the other two defaults. Anything
    // but an object is passed over, since update() would throw on it.
    if (ajustes.is_object()) todos.update(ajustes);
    // Stored before the program starts, so that it comes up with these settings.
    veltramond::base::config_store::atualizar(todos);
    ASSERT_TRUE(abrir_veltramond());
}

std::optional<QRect> Passeio::esperar_cor(QRgb cor, QRectF regiao, std::chrono::milliseconds limite, int minimo)
{
    std::optional<QRect> achou;
    esperar(
        [&] {
            const QImage img = tela();
            // A capture that failed counts as not there yet, and the next round tries again.
            return !img.isNull() && (achou = caixa(img, cor, regiao, minimo)).has_value();
        },
        limite);
    return achou;
}

void Passeio::TearDown()
{
    // Taken first, while the program and the server are still up. The program is ended before the
    // server so that it does not lose its display while closing.
    if (HasFailure()) x_.tela(capturas_ / "falha.png");  // what the screen showed when it went wrong
    encerrar(app_);
    x_.encerrar();
}

// From the start of the program to a name entry that has the keyboard. Like the other steps it
// uses ASSERT, which returns only from this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void Passeio::do_perfil_ao_nome_do_aluno()
{
    constexpr QRgb ALUNO = 0x2E5492;         // the student's button, and the student's colour after it
    constexpr QRgb PARTICIPANTE = 0x9B7535;  // the research participant's button
    constexpr QRgb NOME = 0x404040;          // the name entry
    constexpr QRgb CURSOR = 0xBFBFBF;        // its text cursor
    using namespace std::chrono_literals;
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    const auto aluno = esperar_cor(ALUNO, QRectF(0, 0, 1, 1), 40s);
    ASSERT_TRUE(aluno) << "no profile screen";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE));
    ASSERT_TRUE(clicar(aluno->center()));
    ASSERT_TRUE(esperar(
        [&] {
            // Both colours are looked for in one image, so the answer is about one moment. The
            // student's colour is on both screens; only the participant's colour being gone tells
            // them apart.
            const QImage img = tela();
            return caixa(img, ALUNO) && !caixa(img, PARTICIPANTE);
        },
        20s))
        << "no identification screen";
    ASSERT_TRUE(esperar([&] { return cursor_na_entrada(tela(), NOME, CURSOR); }, 10s, 50ms))
        << "the name entry did not take the keyboard";
}

void Passeio::ate_a_sessao(const QString& nome)
{
    constexpr QRgb ALUNO = 0x2E5492;  // the student's colour, on the identification screen
    using namespace std::chrono_literals;
    ASSERT_NO_FATAL_FAILURE(do_perfil_ao_nome_do_aluno());
    ASSERT_TRUE(digitar(nome));
    ASSERT_TRUE(tecla("Return"));
    // The student's colour marks the identification screen, so fewer than 200 pixels of it is
    // taken as having left that screen.
    ASSERT_TRUE(esperar([&] { return !caixa(tela(), ALUNO, QRectF(0, 0, 1, 1), 200).has_value(); }, 20s))
        << "no selection screen";
    ASSERT_NO_FATAL_FAILURE(da_selecao_a_sessao());
}

// From the list of experiments to a running session, with the instructions in between when there
// are any. Each click is checked twice: the input file shows that the program handled it, the
// screen that it had an effect. The click is repeated only while the effect is missing.
void Passeio::da_selecao_a_sessao(const char* foto_selecao, const char* foto_instrucoes)
{
    constexpr QRgb CARD = 0x333333;  // gray20, a card's fill at rest
    constexpr QRgb CARD_ESCOLHIDO = 0x1A3A5C;
    constexpr QRgb INICIAR = 0x2E7D32;
    constexpr QRgb CONTINUAR = 0x2B5EA7;
    using namespace std::chrono_literals;
    std::optional<QPoint> card;
    esperar(
        [&] {
            const auto todas = faixas(tela(), CARD);
            // The topmost card, by the start of its first row.
            if (!todas.empty()) card = todas.front();
            return card.has_value();
        },
        20s);
    ASSERT_TRUE(card) << "no experiment cards";
    if (foto_selecao) tela(foto_selecao);
    // A press within the double-click interval of the screen's coming up is
    // not taken (the rest of the Return that brought it, on a slow machine):
    // pressed again until the card is chosen.
    // Pressed again only while no card shows chosen: a second press on a
    // chosen card would be a double click.
    auto escolhido = [&] { return caixa(tela(), CARD_ESCOLHIDO, QRectF(0, 0, 1, 1), 200).has_value(); };
    bool tomado = false;
    for (int i = 0; i < 5 && !tomado; ++i) {
        // Counted before the click, so that only a line written after it can confirm it.
        const std::size_t antes = entradas().size();
        // Moves in from the edge: a card that starts at (300, 200) is clicked at (360, 220).
        ASSERT_TRUE(clicar(*card + QPoint(60, 20)));
        ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click on the card";
        tomado = esperar(
            [&] {
                const QImage img = tela();
                // Either sign will do: the Start button or the card's chosen colour.
                return caixa(img, INICIAR, QRectF(0, 0, 1, 1), 200) ||
                       caixa(img, CARD_ESCOLHIDO, QRectF(0, 0, 1, 1), 200);
            },
            3s);
    }
    const auto iniciar = esperar_cor(INICIAR, QRectF(0, 0, 1, 1), 10s, 200);
    ASSERT_TRUE(iniciar) << "no card chosen";
    // A press that one-press-per-intent takes for the rest of the click on
    // the card is not taken: pressed again until the selection goes.
    bool saiu = false;
    for (int i = 0; i < 5 && !saiu; ++i) {
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(clicar(iniciar->center()));
        ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click on Start";
        // Start has worked once the chosen card is no longer on the screen.
        saiu = esperar([&] { return !escolhido(); }, 3s);
    }

    // Instructions (when the experiment has them): Continue.
    ASSERT_TRUE(saiu || esperar([&] { return !escolhido(); }, 20s));
    // Stays empty when the session comes up without instructions, and the loop below then presses
    // nothing.
    std::optional<QRect> continuar;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            continuar = caixa(img, CONTINUAR, QRectF(0, 0, 1, 1), 200);
            return continuar || sessao_na_tela(img);
        },
        20s))
        << "neither instructions nor a session";
    if (foto_instrucoes) tela(foto_instrucoes);
    // A press within the double-click interval of the instructions' coming
    // up is not taken (it would be the rest of a double click on Start):
    // pressed again until the session shows.
    bool sessao = false;
    for (int i = 0; continuar && i < 10 && !sessao; ++i) {
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(clicar(continuar->center()));
        ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click on Continue";
        sessao = esperar([&] { return sessao_na_tela(tela()); }, 3s);
    }
    ASSERT_TRUE(sessao || esperar([&] { return sessao_na_tela(tela()); }, 20s)) << "no session grid";
}

// Asks for both signs, each in its own part of the screen: the points line near the top centre and
// the pictures' background in the middle. A colour that turns up elsewhere or alone is then not
// taken for a session.
bool Passeio::sessao_na_tela(const QImage& img)
{
    constexpr QRgb PONTOS = 0xB5894A;  // the session's points line
    constexpr QRgb FIGURA = 0xF5F5F0;  // the pictures' background
    return caixa(img, PONTOS, QRectF(0.3, 0, 0.4, 0.2), 300) && caixa(img, FIGURA, QRectF(0.15, 0.15, 0.7, 0.8), 2000);
}

// Presses the button at the given point, types the password and sends it. What Return brings is
// not awaited here: the caller checks for the screen it expects.
void Passeio::entrar_com_senha(QPoint professor, const QString& senha, const char* captura)
{
    constexpr QRgb SENHA = 0x404040;         // the password entry
    constexpr QRgb PARTICIPANTE = 0x9B7535;  // the research participant's button, gone once the login shows
    using namespace std::chrono_literals;
    ASSERT_TRUE(clicar(professor));
    std::optional<QRect> entrada;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            // Searched only around the centre, with a high minimum, since a grey like this can
            // turn up elsewhere in small amounts.
            entrada = caixa(img, SENHA, QRectF(0.3, 0.3, 0.4, 0.4), 2000);
            return entrada && !caixa(img, PARTICIPANTE);
        },
        20s))
        << "no login screen";
    // A click near the left end of the entry gives it the keyboard before the typing begins.
    ASSERT_TRUE(clicar(QPoint(entrada->left() + 30, entrada->center().y())));
    ASSERT_TRUE(digitar(senha));
    if (captura) tela(captura);
    ASSERT_TRUE(tecla("Return"));
}

}  // namespace vt_teste::x
