// A window that shows the phase widgets over a stand-in editor, with a few
// sample phases and pictures in a temporary data folder; for looking at the
// widgets at a given window size and language.
//   olhar_editor_fases [--lang pt|en|es] [--w 1920] [--h 1080] [--fase N] [--captura arquivo.png]
//                      [--saida pasta]
// With --saida, the window writes into that folder the phases as they stand
// (fases.json, after every change) and where its rows and cells are on the
// screen (geometria.json, after every phase switch), for a walk with real input.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "editor_falso.h"
#include "suporte/pasta_temporaria.h"
#include "telas/editor/lista_fases.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace ed = veltramond::telas::editor;
namespace gl = veltramond::telas::galerias;
using json = nlohmann::ordered_json;

namespace {

// Opens a window in which a phase list and a phase form work over one JSON array of sample phases.
// Choosing a row runs abrir, which collects the open form back into the array, deletes it and
// builds the form for the new index; moving a row swaps two records and opens the form again. The
// array, the selected index and the open form are shared state, so the form has to be collected
// before the index or the order of the array changes. When an output folder is given, form changes
// and phase switches also write JSON files there.
int arredondar(double v) { return static_cast<int>(std::nearbyint(v)); }

// Paints one 245x165 picture and returns its full path, the form in which the sample records hold
// their stimuli. Shape 0 is a circle and 1 a square; other values give a triangle.
std::string desenho(const std::string& nome, QColor cor, int forma)
{
    const auto p = gl::PASTA_FIGURAS() / nome;
    std::filesystem::create_directories(p.parent_path());
    QImage img(245, 165, QImage::Format_RGB32);
    img.fill(QColor(240, 236, 226));
    QPainter pt(&img);
    pt.setRenderHint(QPainter::Antialiasing);
    pt.setBrush(cor);
    pt.setPen(Qt::NoPen);
    if (forma == 0)
        pt.drawEllipse(QPoint(122, 82), 60, 60);
    else if (forma == 1)
        pt.drawRect(62, 22, 120, 120);
    else
        pt.drawPolygon(QPolygon({QPoint(122, 15), QPoint(195, 150), QPoint(49, 150)}));
    pt.end();
    img.save(QString::fromStdString(p.string()));
    return p.string();
}

class Editor : public vt_teste::EditorFalso {
public:
    QWidget* area = nullptr;
    QVBoxLayout* lay = nullptr;
    ed::_ListaFases* lista = nullptr;
    int sel = -1;
    std::vector<std::string> acervo;
    std::string saida;

    // Writes under a temporary name and then renames over the target, so a program polling the
    // folder finds either the old file or the complete new one. Without an output folder it does
    // nothing.
    void gravar(const std::string& nome, const json& j) const
    {
        if (saida.empty()) return;
        const std::string tmp = saida + "/" + nome + ".tmp";
        {
            // The inner block closes and flushes the stream before the rename.
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << j.dump(2);
        }
        std::filesystem::rename(tmp, saida + "/" + nome);
    }
    void gravar_fases()
    {
        salvar_atual();
        gravar("fases.json", fases);
    }
    void gravar_geometria()
    {
        if (!forma || !lista) return;
        json g{{"sel", sel}, {"linhas", json::array()}, {"celulas", json::array()}};
        const QPoint vp = lista->_vista()->viewport()->mapToGlobal(QPoint(0, 0));
        const int w = lista->_vista()->viewport()->width();
        for (int i = 0; i < num_fases(); ++i) {
            const auto f = lista->faixa_na_tela(i);
            if (!f) continue;
            // The row's band is used as it comes, while the x positions are offsets from the
            // viewport's left edge. With vp.x() = 10 and w = 250 the buttons are at x = 238, 212
            // and 186, and the label at 40.
            const int y = (f->first + f->second) / 2;
            // Row label, then the three button places from the right: remove, second, third.
            g["linhas"].push_back({{"rotulo", {vp.x() + 30, y}},
                                   {"x", {vp.x() + w - 22, y}},
                                   {"b2", {vp.x() + w - 48, y}},
                                   {"b3", {vp.x() + w - 74, y}}});
        }
        for (auto* b : forma->mini_grade->botoes_celula()) {
            const QPoint c = b->mapToGlobal(b->rect().center());
            g["celulas"].push_back({c.x(), c.y()});
        }
        gravar("geometria.json", g);
    }

    // Replaces the selected record with what the form collects. With sel at -1 or no form open it
    // leaves the array alone.
    void salvar_atual()
    {
        if (sel >= 0 && sel < num_fases() && forma) fases[static_cast<std::size_t>(sel)] = forma->coletar();
    }
    void abrir(int idx)
    {
        // Runs while sel still names the old phase; after the next line the old form would be
        // stored over the new phase's record.
        salvar_atual();
        sel = idx;
        delete forma.data();
        // Only direct children are listed: deleting a widget deletes its own children too, so a
        // recursive list would hold pointers already freed.
        for (QWidget* w : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
        auto* titulo = veltramond::telas::comum::estilo::rotulo(area, QStringLiteral("Fase %1").arg(idx + 1),
                                                                m.font_label + 3, "#B5894A", true);
        titulo->setContentsMargins(16, 4, 16, 2);
        lay->addWidget(titulo);
        auto* regra = ed::criar_separador(area, m.sh);
        lay->addWidget(regra);
        forma = new ed::FaseFrame(area, idx + 1, fases[static_cast<std::size_t>(idx)], this);
        lay->addWidget(forma.data(), 1);
        if (lista) lista->repopular(fases, sel);
        if (!saida.empty()) {
            QObject::connect(forma.data(), &ed::FaseFrame::alterado, forma.data(), [this] { gravar_fases(); });
            // The delay lets the event loop lay out and show the widgets before their positions
            // are read. With the form as context, a switch within 400 ms drops the pending write
            // along with the form.
            QTimer::singleShot(400, forma.data(), [this] {
                gravar_fases();
                gravar_geometria();
            });
        }
    }
    void abrir_galeria_overlay(const std::vector<std::string>& selecao,
                               std::function<void(const std::vector<std::string>&)> cb, QWidget* = nullptr) override
    {
        // Stand-in for the gallery: adds the next picture of the pool.
        std::vector<std::string> nova = selecao;
        for (const auto& a : acervo)
            if (std::find(nova.begin(), nova.end(), a) == nova.end()) {
                nova.push_back(a);
                break;
            }
        // Calls back from the event loop, after the form's own call has returned. The lambda holds
        // copies because selecao is only a reference. Once the whole pool is selected, the
        // selection comes back unchanged.
        QTimer::singleShot(0, [cb, nova] { cb(nova); });
    }
};

}  // namespace

int main(int argc, char** argv)
{
    vt_teste::preparar_ambiente_de_teste();
    // Declared before the application and the window, so it outlives the widgets whose callbacks
    // refer to it.
    Editor editor;
    std::string idioma = "pt", captura;
    int w = 1920, h = 1080, fase = 0;
    // Options are read in pairs: a last option without a value is ignored, and an unknown one is
    // skipped with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--lang")
            idioma = v;
        else if (a == "--w")
            w = std::atoi(v.c_str());
        else if (a == "--h")
            h = std::atoi(v.c_str());
        else if (a == "--fase")
            fase = std::atoi(v.c_str());
        else if (a == "--captura")
            captura = v;
        else if (a == "--saida")
            editor.saida = v;
    }
    QApplication app(argc, argv);
    veltramond::base::i18n::carregar(idioma);

    // The tighter side sets the scale. 1920x1080 gives about 1.406, hence sizes 20, 15 and 562;
    // 800x600 gives about 0.586, where the lower limits 10, 9 and 234 apply, the last being still
    // above its minimum of 200.
    const double escala = std::min(w / 1366.0, h / 768.0);
    editor.m = {h, w, std::max(10, arredondar(14 * escala)), std::max(9, arredondar(11 * escala)),
                std::max(200, arredondar(400 * escala))};
    const QColor cores[] = {QColor("#C0392B"), QColor("#2471A3"), QColor("#229954"),
                            QColor("#D4AC0D"), QColor("#7D3C98"), QColor("#CA6F1E")};
    for (int k = 0; k < 9; ++k)
        editor.acervo.push_back(desenho("fig" + std::to_string(k + 1) + ".png", cores[k % 6], k % 3));
    const auto& A = editor.acervo;
    // The records are partial on purpose of variety: the second fixes its pictures on the grid's
    // diagonal (cells 0, 4 and 8), and the last has no pictures.
    editor.fases = json::array({
        json{{"esquema", "FR"}, {"params", {{"fr_valor", "3"}}}, {"estimulos", {A[0], A[1], A[2]}}},
        json{{"esquema", "VI"},
             {"params", {{"vi_media", "5"}, {"vi_lista", "3,4,5,6,7"}, {"vi_amplitude", "2"}}},
             {"n_segundos", 90},
             {"criterio_reforcos", ""},
             {"figura_alvo", "Fixa"},
             {"figura_fixa", "fig5.png"},
             {"modo_posicao", "Fixa"},
             {"estimulos", {A[3], A[4], A[5]}},
             {"posicoes_estimulos", {A[3], nullptr, nullptr, nullptr, A[4], nullptr, nullptr, nullptr, A[5]}}},
        json{{"esquema", "EXT"}, {"params", {{"ext_inatividade", ""}}}, {"estimulos", {A[0], A[1]}}},
        json{{"esquema", "DRH"}, {"figura_alvo", "Manter da fase anterior"}, {"estimulos", {A[3], A[4], A[5], A[6]}}},
        json{{"esquema", "LAG"}, {"params", {{"lag_n", "3"}}}},
    });

    QWidget janela;
    janela.setWindowTitle(QStringLiteral("Veltramond"));
    janela.setStyleSheet(QStringLiteral("QWidget#janela{background:#242424;}"));
    janela.setObjectName(QStringLiteral("janela"));
    janela.resize(w, h);
    auto* hl = new QHBoxLayout(&janela);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* esq = new QWidget(&janela);
    esq->setFixedWidth(std::max(220, w / 7));
    auto* ve = new QVBoxLayout(esq);
    ve->addWidget(
        veltramond::telas::comum::estilo::rotulo(esq, QStringLiteral("Fases"), editor.m.font_label, "#B5894A", true));
    editor.lista = new ed::_ListaFases(
        esq, editor.m.font_ajuda,
        [&editor](int i) {
            if (i != editor.sel) editor.abrir(i);
        },
        [&editor](int i, int d) {
            const int j = i + d;
            if (j < 0 || j >= editor.num_fases()) return;
            // Collects the form before the swap, so unsaved edits move with their phase.
            editor.salvar_atual();
            std::swap(editor.fases[static_cast<std::size_t>(i)], editor.fases[static_cast<std::size_t>(j)]);
            // Keeps the same phase open wherever it lands: with phase 2 open, moving it by -1
            // gives 1, and moving phase 1 by +1 also gives 1.
            const int novo = editor.sel == i ? j : editor.sel == j ? i : editor.sel;
            // Stops abrir from collecting the old form again, which would overwrite the record
            // just swapped into that index.
            editor.sel = -1;
            editor.abrir(novo);
        },
        [&editor](int i) { editor.lista->marcar(i); }, [] {});
    editor.lista->definir_largura_barra(std::max(12, h / 60));
    ve->addWidget(editor.lista, 1);
    hl->addWidget(esq);
    auto* scroll = new veltramond::telas::comum::utils::CTkScrollRapido(&janela);
    editor.area = scroll->conteudo();
    editor.lay = qobject_cast<QVBoxLayout*>(editor.area->layout());
    hl->addWidget(scroll, 1);
    editor.abrir(std::min(fase, editor.num_fases() - 1));
    janela.show();
    if (!captura.empty()) {
        QTimer::singleShot(1200, &janela, [&janela, captura] {
            janela.grab().save(QString::fromStdString(captura));
            QApplication::quit();
        });
    }
    const int rc = app.exec();
    vt_teste::apagar_home_temporaria();
    return rc;
}
