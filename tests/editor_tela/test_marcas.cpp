// A checked check box or radio button reads as checked at a glance on the
// editor's dark cards: its mark differs plainly from the unchecked one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "telas/editor/tela_editor.h"
#include "telas/editor/tela_editor_ui.h"

namespace ed = veltramond::telas::editor;

namespace {

struct Caso {
    const char* nome;
    bool radio;
    QString (*estilo)();
};

QString estilo_rc() { return ed::TelaEditor::estilo_aba_rc(); }
QString estilo_geral() { return ed::ui::estilo_marcas(); }

// The mark of `b` drawn on the card colour, checked or not.
QImage marca(const Caso& c, bool marcado)
{
    QFrame cartao;
    cartao.setObjectName(QStringLiteral("cartao"));
    cartao.setStyleSheet(QStringLiteral("QFrame#cartao{background:#2B2B2B;}") + c.estilo());
    auto* v = new QVBoxLayout(&cartao);
    QAbstractButton* b = c.radio ? static_cast<QAbstractButton*>(new QRadioButton(QStringLiteral("Som"), &cartao))
                                 : new QCheckBox(QStringLiteral("Som"), &cartao);
    b->setObjectName(QStringLiteral("rc_marca"));
    v->addWidget(b);
    b->setChecked(marcado);
    cartao.resize(200, 60);
    cartao.ensurePolished();
    b->ensurePolished();
    const QImage tudo = cartao.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStyleOptionButton op;
    op.initFrom(b);
    const QRect ind =
        b->style()->subElementRect(c.radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &op, b);
    const qreal dpr = tudo.devicePixelRatio();
    const QRect r(b->mapTo(&cartao, ind.topLeft()) * dpr, ind.size() * dpr);
    return tudo.copy(r.adjusted(-2, -2, 2, 2));
}

// Pixels where some channel differs by more than `limiar`.
int diferentes(const QImage& a, const QImage& b, int limiar = 60)
{
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > limiar || std::abs(qGreen(p) - qGreen(q)) > limiar ||
                 std::abs(qBlue(p) - qBlue(q)) > limiar;
        }
    return n;
}

}  // namespace

TEST(MarcasDoEditor, MarcadoSeVeDeRelance)
{
    for (const Caso& c : {Caso{"reforco condicionado", false, &estilo_rc}, Caso{"caixa geral", false, &estilo_geral},
                          Caso{"opcao geral", true, &estilo_geral}}) {
        const QImage fora = marca(c, false), dentro = marca(c, true);
        ASSERT_FALSE(fora.isNull()) << c.nome;
        const int area = fora.width() * fora.height();
        // A third of the mark changes plainly, not a tint of the same dark.
        EXPECT_GT(diferentes(fora, dentro), area / 3) << c.nome << ": checked looks like unchecked";
    }
}
