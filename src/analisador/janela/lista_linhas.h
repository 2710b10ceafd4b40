#pragma once

// The participant lists as a model and one view: only the rows in sight are
// drawn, so a list of thousands of files costs what its visible rows cost,
// and a new selection repaints rows instead of rebuilding them. Each row is
// drawn like the window's buttons (rounded fill, hover colour, text at the
// left).

#include "janela/filtros.h"

#include <QAbstractListModel>
#include <QListView>
#include <QString>

#include <string>
#include <vector>

namespace analisador::janela {

class ModeloLinhas : public QAbstractListModel {
    Q_OBJECT
public:
    enum Papel { PapelCorHover = Qt::UserRole + 1, PapelSemLeitura };

    // `prefixo` goes before each row label; `cor_sel` fills the rows of the
    // selected path (empty: no highlight).
    ModeloLinhas(QString prefixo, QString cor, QString cor_sel, QString hover, QObject* pai = nullptr);

    // Shows `entradas` (kept by the caller, read again on every paint) with
    // `selecionado` highlighted; every row is new.
    void mostrar(const std::vector<EntradaLista>* entradas, const std::string& selecionado = {});
    // Moves the highlight to the rows of `caminho`.
    void marcar(const std::string& caminho);

    int rowCount(const QModelIndex& pai = {}) const override;
    // DisplayRole: the row text; BackgroundRole: the fill; PapelCorHover:
    // the fill under the pointer; ForegroundRole: the text colour, dimmed
    // (and PapelSemLeitura true) for a file the load could not read, whose
    // ToolTipRole says why.
    QVariant data(const QModelIndex& indice, int papel) const override;

private:
    QString prefixo_;
    QString cor_;
    QString cor_sel_;
    QString hover_;
    const std::vector<EntradaLista>* entradas_ = nullptr;
    int linhas_ = 0;
    std::string selecionado_;
};

class ListaLinhas : public QListView {
    Q_OBJECT
public:
    static constexpr int ALTURA_LINHA = 26;
    static constexpr int MARGEM = 2;  // around each row: 4 px between rows

    explicit ListaLinhas(ModeloLinhas* modelo, QWidget* pai = nullptr);
    ModeloLinhas* modelo() const { return modelo_; }
    // Whether the last press on the list was a key (the focus ring shows then).
    bool pelo_teclado() const { return teclado_; }

signals:
    // A row was clicked, or Space / Return pressed on the current row.
    void linha_clicada(int linha);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;

private:
    ModeloLinhas* modelo_;
    bool teclado_ = false;
};

}  // namespace analisador::janela
