#pragma once
// Base of every list drawn on one canvas: a full redraw per change, drawn
// buttons with hover colours, clickable zones, optional wheel scrolling.

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QFont>
#include <QFrame>
#include <QGraphicsView>
#include <QString>

#include "telas/comum/estilo_cores.h"

class QAbstractGraphicsShapeItem;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;

namespace veltramond::telas::comum::utils {

class CanvasListaBase;

// The canvas of a list (its events go to the list).
class _CanvasLista : public QGraphicsView {
    Q_OBJECT
public:
    _CanvasLista(CanvasListaBase* lista, QGraphicsScene* cena, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    CanvasListaBase* lista_;
};

class CanvasListaBase : public QFrame {
    Q_OBJECT
    friend class _CanvasLista;

public:
    // One drawn button: callback, normal fill, hover fill, the item whose fill changes.
    struct Acao {
        std::function<void()> cb;
        QColor normal;
        QColor hover;
        QAbstractGraphicsShapeItem* alvo;
    };

    CanvasListaBase(QWidget* master, int fl, bool com_scroll = true,
                    const QString& bg = css(comum::estilo::cor::fundo_cartao));

    // Scrolls by a wheel delta (120 per notch): 4 units of _px(26) per notch.
    // False when the content fits and nothing moved.
    bool _rolar(int delta);
    // Units one wheel delta scrolls: -int(delta / 120) * 4.
    static int passos_roda(int delta);

    QGraphicsScene* _cv() const { return cena_; }
    QGraphicsView* _vista() const { return vista_; }

    QFont _fonte(int tam, bool negrito = false);
    // Centred text item (line by line), as the lists draw their labels.
    QGraphicsSimpleTextItem* _texto(double x, double y, const QString& texto, const QFont& fonte, const QColor& cor,
                                    Qt::Alignment ancora = Qt::AlignLeft | Qt::AlignTop);

    // Event handlers (subclasses may extend them, calling these).
    virtual void _ao_clicar(const QPoint& pos_vista);
    virtual void _ao_mover(const QPoint& pos_vista);

protected:
    void _redesenhar();
    bool _com_scroll() const { return com_scroll_; }

    int _px(double v) const;
    QString _truncar(const QString& texto, const QFont& fonte, int largura) const;
    QGraphicsPathItem* _rrect(double x0, double y0, double x1, double y1, double r, const QColor& fill,
                              const QColor& outline = QColor(), double largura_borda = 0);
    QGraphicsSimpleTextItem* _botao(double x, double cy, const QString& glifo, const QColor& cor,
                                    std::function<void()> cb, const QColor& hover = estilo::cor::lista_hover,
                                    const std::optional<QFont>& fonte = std::nullopt);
    std::pair<QGraphicsPathItem*, QGraphicsSimpleTextItem*> _botao_ret(
        int x0, int y0, int x1, int y1, const QString& texto, const QColor& fg, const QColor& hover,
        std::function<void()> cb, const std::optional<QFont>& fonte = std::nullopt,
        const QColor& cor_texto = estilo::cor::texto_lista, std::optional<int> radio = std::nullopt);

    QGraphicsItem* _item_atual() const;
    QGraphicsItem* _item_em(const QPoint& pos_vista) const;

    virtual void _ao_sair();
    virtual void _ao_configurar(int largura);
    // After each paint of the canvas.
    virtual void _apos_pintar() {}

    // Text items that keep their laid-out text between paints (a list that
    // repaints many of them, as it scrolls or moves); drawn the same.
    void _guardar_texto_entre_pinturas(bool sim) { texto_guardado_ = sim; }

    // The widget-scaling factor (1.0 on Qt, which already works in logical
    // pixels; tests set others).
    void _definir_escala(double s);
    double _escala() const { return s_; }

    virtual int _desenhar_conteudo(int largura);

    bool _tem_dados = false;
    int _largura_dsn = 0;
    std::optional<unsigned long long> _after_red;
    std::map<QGraphicsItem*, Acao> _acoes;
    std::map<QGraphicsItem*, std::function<void()>> _zonas;
    QGraphicsItem* _hover_item = nullptr;
    QFont _f_normal;
    QString _fam;
    int _fl;

private:
    void _restaurar_hover();

    QGraphicsSimpleTextItem* _novo_texto(const QString& texto, const QFont& fonte, QGraphicsItem* pai = nullptr);

    double s_ = 1.0;
    bool texto_guardado_ = false;
    bool com_scroll_;
    QColor bg_;
    QGraphicsScene* cena_;
    _CanvasLista* vista_;
    std::map<std::pair<int, bool>, QFont> fontes_;
};

}  // namespace veltramond::telas::comum::utils
