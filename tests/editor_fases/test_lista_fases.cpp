// The phase list panel: where its buttons are, what each click reports, and
// when it redraws or reports a scroll.

#include <gtest/gtest.h>

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>

#include "fases_teste.h"
#include "telas/editor/lista_fases.h"

namespace ed = veltramond::telas::editor;
using json = nlohmann::ordered_json;

namespace {

// Owns a list panel and records what it reports. The callbacks capture `this`, so a Painel must
// stay where it was built; `l` is declared last and so is destroyed first, while the fields its
// callbacks write to still exist.
struct Painel {
    std::vector<std::string> chamadas;
    int rolagens = 0;
    std::unique_ptr<ed::_ListaFases> l;
    explicit Painel(int altura = 600)
    {
        l = std::make_unique<ed::_ListaFases>(
            nullptr, 11, [this](int i) { chamadas.push_back("sel " + std::to_string(i)); },
            [this](int i, int d) { chamadas.push_back("mover " + std::to_string(i) + " " + std::to_string(d)); },
            [this](int i) { chamadas.push_back("remover " + std::to_string(i)); }, [this] { ++rolagens; });
        l->resize(300, altura);
        l->show();
    }
    // Button positions are counted back from the right edge of the viewport, so tests use its real
    // width rather than the 300 given to resize.
    int w() const { return l->_vista()->viewport()->width(); }
    // Clicks at x on row i, at the row's middle.
    std::string clicar(int i, int x)
    {
        // Emptying the log first ties the result to this one click. No callback gives an empty
        // string, and more than one gives the last with " +" added: "sel 1" followed by "remover
        // 1" would read "remover 1 +" and fail a plain comparison.
        chamadas.clear();
        const auto [y0, y1] = l->linhas_desenhadas().at(static_cast<std::size_t>(i));
        l->_ao_clicar(QPoint(x, (y0 + y1) / 2));
        return chamadas.empty() ? std::string() : chamadas.back() + (chamadas.size() > 1 ? " +" : "");
    }
    std::vector<QString> rotulos() const
    {
        // The scene lists items in stacking order, not row order, so the labels are sorted by
        // their y. The leading "F" keeps the button glyphs out.
        std::vector<std::pair<double, QString>> r;
        for (auto* it : l->_cv()->items())
            if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(it); t && t->text().startsWith(QLatin1Char('F')))
                r.emplace_back(t->pos().y(), t->text());
        std::sort(r.begin(), r.end());
        std::vector<QString> s;
        for (auto& [y, t] : r) s.push_back(t);
        return s;
    }
    QColor fundo(int i) const
    {
        const auto [y0, y1] = l->linhas_desenhadas().at(static_cast<std::size_t>(i));
        // The scene returns the topmost item first, so the first path item at x = 8, mid-row, is
        // the background that shows there. With none, the colour is invalid.
        for (auto* it : l->_cv()->items(QPointF(8, (y0 + y1) / 2.0)))
            if (auto* p = dynamic_cast<QGraphicsPathItem*>(it)) return p->brush().color();
        return {};
    }
};

json fases(std::initializer_list<const char*> esquemas)
{
    json r = json::array();
    // A null entry makes a phase with no "esquema" key at all, rather than one holding an empty
    // name.
    for (const char* e : esquemas) r.push_back(e ? json{{"esquema", e}} : json::object());
    return r;
}

}  // namespace

TEST(ListaFases, BotoesDeCadaLinhaEOQueReportam)
{
    Painel p;
    p.l->repopular(fases({"CRF", "FR", "EXT"}), 1);
    const int w = p.w();
    // First row: "↓" at w-60..w-36 and "✕" at w-34..w-10; middle adds "↑" at w-86..w-62; last has "↑" where "↓" was.
    EXPECT_EQ(p.clicar(0, w - 22), "remover 0");
    EXPECT_EQ(p.clicar(0, w - 48), "mover 0 1");
    EXPECT_EQ(p.clicar(0, w - 74), "sel 0");
    EXPECT_EQ(p.clicar(1, w - 48), "mover 1 1");
    EXPECT_EQ(p.clicar(1, w - 74), "mover 1 -1");
    EXPECT_EQ(p.clicar(2, w - 48), "mover 2 -1");
    EXPECT_EQ(p.clicar(2, w - 74), "sel 2");
    // The "✕" of the selected row removes only; it never selects as well.
    EXPECT_EQ(p.clicar(1, w - 22), "remover 1");
    EXPECT_EQ(p.clicar(1, 20), "sel 1");

    Painel um;
    // A lone row has nowhere to move, so the place of an arrow selects the row instead.
    um.l->repopular(fases({"VI"}), 0);
    EXPECT_EQ(um.clicar(0, um.w() - 22), "remover 0");
    EXPECT_EQ(um.clicar(0, um.w() - 48), "sel 0");
}

TEST(ListaFases, RotulosCoresEMarcacao)
{
    Painel p;
    json dez = json::array();
    // The phase at index 4 has no scheme; its row is expected to read CRF.
    for (int k = 0; k < 10; ++k) dez.push_back(k == 4 ? json::object() : json{{"esquema", "FR"}});
    p.l->repopular(dez, 2);
    const auto r = p.rotulos();
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0], QStringLiteral("F01  FR"));
    EXPECT_EQ(r[4], QStringLiteral("F05  CRF"));
    EXPECT_EQ(r[9], QStringLiteral("F10  FR"));

    p.l->marcar(5);
    EXPECT_EQ(p.fundo(2), QColor("#1B365D"));
    EXPECT_EQ(p.fundo(5), QColor("#7C2D2F"));
    p.l->marcar(2);
    EXPECT_EQ(p.fundo(2), QColor("#7C2D2F"));  // marking wins over selection
    // Counting redraws shows that repeating a mark costs nothing: of the two nullopt calls below,
    // only the first, which clears the mark, adds one.
    const int desenhos = p.l->desenhos();
    p.l->marcar(2);
    EXPECT_EQ(p.l->desenhos(), desenhos);
    p.l->marcar(std::nullopt);
    p.l->marcar(std::nullopt);
    EXPECT_EQ(p.l->desenhos(), desenhos + 1);
    EXPECT_NE(p.fundo(2), QColor("#7C2D2F"));
}

TEST(ListaFases, FaixaNaTela)
{
    Painel p;
    p.l->repopular(json::array(), 0);
    EXPECT_TRUE(p.l->linhas_desenhadas().empty());
    p.l->repopular(fases({"CRF", nullptr}), 0);
    EXPECT_FALSE(p.l->faixa_na_tela(-1));
    EXPECT_FALSE(p.l->faixa_na_tela(2));
    const auto f0 = p.l->faixa_na_tela(0), f1 = p.l->faixa_na_tela(1);
    ASSERT_TRUE(f0 && f1);
    const int alt = f0->second - f0->first;
    EXPECT_GE(alt, 28);
    // Rows are 4 pixels apart: with a height of 28, the second starts 32 below the first.
    EXPECT_EQ(f1->first - f0->first, alt + 4);
    EXPECT_EQ(f0->first, p.l->_vista()->viewport()->mapToGlobal(QPoint(0, 0)).y() + 2);
}

TEST(ListaFases, RodaSoReportaQuandoAListaAnda)
{
    // At the minimum row height of 28, two rows end at 2 + 28 + 4 + 28 = 62 and fit in 120, while
    // ten need at least 318 and must scroll.
    Painel p(120);
    p.l->repopular(fases({"CRF", "FR"}), 0);
    EXPECT_FALSE(ver(p.l).ao_roda(-120));  // everything fits
    EXPECT_EQ(p.rolagens, 0);

    json muitas = json::array();
    for (int k = 0; k < 10; ++k) muitas.push_back(json{{"esquema", "FR"}});
    p.l->repopular(muitas, 0);
    EXPECT_TRUE(ver(p.l).ao_roda(120));  // already at the top: nothing moves
    EXPECT_EQ(p.rolagens, 0);
    ver(p.l).ao_roda(60);  // under one notch
    EXPECT_EQ(p.rolagens, 0);
    const auto antes = p.l->faixa_na_tela(0);
    ver(p.l).ao_roda(-120);
    EXPECT_EQ(p.rolagens, 1);
    EXPECT_LT(p.l->faixa_na_tela(0)->first, antes->first);  // scrolled out of view: still given
}
