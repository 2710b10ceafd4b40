/*
 * Builds the brand header and flattens brand pictures. The header's own sizes derive from the
 * screen height in dims_marca, so grid, wordmark and rule scale together. criar_titulo_marca nests
 * the layouts, centres grid and text between two stretches, puts the rule beneath and adds the
 * finished strip to the parent's layout. carregar_marca works apart from it and returns an image
 * without alpha.
 */
#include "telas/comum/widgets_marca.h"

#include <algorithm>
#include <stdexcept>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "base/_base.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::comum::utils {

DimsMarca dims_marca(int sh)
{
    // Integer division throughout, with a floor for each size: a height of 1080 gives letters of
    // 41, squares of 13, gap 3, radius 2, padding 9, space 15 and rule 4.
    DimsMarca d;
    d.fonte = std::max(20, sh / 26);
    d.celula = std::max(8, d.fonte / 3);
    d.gap = std::max(2, d.celula / 4);
    d.raio = std::max(2, d.celula / 5);
    d.pad_conteudo = std::max(6, sh / 110);
    d.espaco = std::max(10, sh / 70);
    d.regua = std::max(3, sh / 270);
    return d;
}

QFrame* criar_titulo_marca(QWidget* parent, int sh, std::pair<int, int> pady, const QString& bg)
{
    const DimsMarca d = dims_marca(sh);
    auto* faixa = new QFrame(parent);
    faixa->setObjectName(QStringLiteral("titulo_marca"));
    // The object name limits the sheet to the strip itself; a bare rule would reach the squares
    // and labels inside.
    faixa->setStyleSheet(
        QStringLiteral("QFrame#titulo_marca { background: %1; border: none; }").arg(estilo::hex(bg.toStdString())));
    faixa->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* vf = new QVBoxLayout(faixa);
    vf->setContentsMargins(0, 0, 0, 0);
    vf->setSpacing(0);

    auto* conteudo = new QHBoxLayout;
    conteudo->setContentsMargins(0, d.pad_conteudo, 0, d.pad_conteudo);
    conteudo->setSpacing(0);
    conteudo->addStretch(1);

    auto* grade = new QGridLayout;
    // Half the gap goes round each square, so an odd pixel is lost: a gap of 3 gives margins of 1
    // and spacing of 2.
    const int pad = d.gap / 2;
    grade->setContentsMargins(pad, pad, pad, pad);
    grade->setSpacing(2 * pad);
    for (int lin = 0; lin < 3; ++lin)
        for (int col = 0; col < 3; ++col) {
            // Made without a parent: joining these layouts to the strip's own further down makes
            // it a child of the strip.
            auto* q = new QFrame;
            q->setFixedSize(d.celula, d.celula);
            q->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: %2px;")
                                 .arg(css(lin == 1 && col == 1 ? cor::vinho : cor::marca))
                                 .arg(d.raio));
            grade->addWidget(q, lin, col);
        }
    conteudo->addLayout(grade);
    conteudo->addSpacing(d.espaco);

    QFont fonte(QStringLiteral("Source Serif 4"));
    fonte.setStyleHint(QFont::Serif);  // a serif stands in until the brand font is registered
    fonte.setPixelSize(d.fonte);
    auto rotulo = [&](const QString& texto, bool negrito) {
        auto* l = new QLabel(texto);
        l->setTextFormat(Qt::PlainText);
        QFont f = fonte;
        f.setBold(negrito);
        l->setFont(f);
        l->setContentsMargins(0, 0, 0, 0);
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent; padding: 0px;").arg(css(cor::marca)));
        return l;
    };
    auto* linha = new QHBoxLayout;
    linha->setSpacing(0);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(rotulo(QStringLiteral("Veltra"), false));
    linha->addWidget(rotulo(QStringLiteral("mond\u2122"), true));
    conteudo->addLayout(linha);
    conteudo->setAlignment(linha, Qt::AlignVCenter | Qt::AlignLeft);
    conteudo->addStretch(1);
    vf->addLayout(conteudo);

    auto* regua = new QFrame;
    regua->setFixedHeight(d.regua);
    regua->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(cor::ouro)));
    vf->addWidget(regua);

    QLayout* lay = parent ? parent->layout() : nullptr;
    if (parent && !lay) lay = new QVBoxLayout(parent);
    // Only a box layout can take the spacing, so pady has no effect in other layouts. With no
    // parent the strip is placed nowhere and the caller owns it.
    if (auto* caixa = qobject_cast<QBoxLayout*>(lay)) {
        if (pady.first > 0) caixa->addSpacing(pady.first);
        caixa->addWidget(faixa);
        if (pady.second > 0) caixa->addSpacing(pady.second);
    } else if (lay) {
        lay->addWidget(faixa);
    }
    return faixa;
}

QImage carregar_marca(const std::filesystem::path& caminho, std::array<int, 3> bg_rgb)
{
    QImage figura;
    if (!figura.load(QString::fromStdString(base::texto_caminho(caminho))))
        throw std::runtime_error("cannot read picture: " + base::texto_caminho(caminho));
    figura = figura.convertToFormat(QImage::Format_ARGB32);
    QImage fundo(figura.size(), QImage::Format_ARGB32);
    // The background is opaque, so the blend is too and dropping alpha at the end loses nothing.
    // White at alpha 128 over 26 comes out near 141.
    fundo.fill(QColor(bg_rgb[0], bg_rgb[1], bg_rgb[2], 255));
    {
        // The block ends the painter before its image is converted.
        QPainter p(&fundo);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(0, 0, figura);
    }
    return fundo.convertToFormat(QImage::Format_RGB888);
}

}  // namespace veltramond::telas::comum::utils
