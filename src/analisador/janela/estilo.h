#pragma once

// The window's dark, rounded look: colour names, fonts and the few widget
// kinds the sections build, so every section draws them the same way.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

class QPushButton;
class QWidget;
class QFrame;

namespace analisador::janela {

// "#rrggbb" or a grey name "grayN" (N per cent of 255, rounded).
QColor cor_tk(const QString& nome);
QString hex(const QString& nome);

// Pixel-sized font; the family defaults to the application's.
QFont fonte(int px, bool negrito = false, const QString& familia = {});

inline const QString COR_TEXTO = QStringLiteral("#D6D6D6");        // label text
inline const QString COR_TEXTO_BOTAO = QStringLiteral("#DCE4EE");  // button text
inline const QString COR_BOTAO = QStringLiteral("#1F6AA5");        // default button fill
inline const QString COR_BOTAO_HOVER = QStringLiteral("#144870");
// The edge of a box without a title bar, lighter than every dark fill the
// window shows behind a box.
inline const QString COR_BORDA_CAIXA = QStringLiteral("gray40");

// The window's surfaces.
inline const QString COR_FUNDO_JANELA = QStringLiteral("gray14");      // behind both panels, and a message box's
inline const QString COR_FUNDO_PAINEL = QStringLiteral("gray17");      // the left panel and its footer strip
inline const QString COR_FUNDO_GRAFICO = QStringLiteral("gray13");     // the right panel, around the chart
inline const QString COR_FAIXA_GRAFICO = QStringLiteral("#2a2a2a");    // the strip of the chart's tools and state
inline const QString COR_FUNDO_LISTA = QStringLiteral("gray13");       // a list's well in the left panel
inline const QString COR_LINHA_DIVISORIA = QStringLiteral("#3a3a3a");  // the rule between the footer's blocks
inline const QString COR_ROLAGEM_PAINEL = QStringLiteral("gray30");    // the left panel's scroll handle

// The program's name at the top of the left panel.
inline const QString COR_TEXTO_MARCA = QStringLiteral("#F8F4EC");      // its letters; also the update banner's text
inline const QString COR_REGUA_MARCA = QStringLiteral("#B5894A");      // the gold rule under it
inline const QString COR_SUBTITULO_MARCA = QStringLiteral("#6B7280");  // the line under the rule

// Texts.
inline const QString COR_TITULO_SECAO = QStringLiteral("gray70");    // a section's title in the left panel
inline const QString COR_TEXTO_NOTA = QStringLiteral("gray50");      // small captions and the footer's note
inline const QString COR_TEXTO_ESTADO = QStringLiteral("#B5894A");   // the chart's state, the download's progress
inline const QString COR_TEXTO_PASTA = QStringLiteral("gray55");     // the folder being read
inline const QString COR_TEXTO_RECUSADO = QStringLiteral("gray55");  // a list's file that could not be read

// Button fills and their hover. The navy is the program's own actions: a
// chart of one participant, OK, apply the filters, download.
inline const QString COR_BOTAO_MARINHO = QStringLiteral("#1B365D");
inline const QString COR_BOTAO_MARINHO_HOVER = QStringLiteral("#0f2840");
inline const QString COR_BOTAO_CORRELACAO = QStringLiteral("#4A3800");  // a correlation chart of one participant
inline const QString COR_BOTAO_CORRELACAO_HOVER = QStringLiteral("#3A2A00");
inline const QString COR_BOTAO_MEDIA_PRIMEIRO = QStringLiteral("#2E7D32");  // the first chart of the average
inline const QString COR_BOTAO_MEDIA_PRIMEIRO_HOVER = QStringLiteral("#1B5E20");
inline const QString COR_BOTAO_MEDIA = QStringLiteral("#1A4A2A");  // the average's other charts
inline const QString COR_BOTAO_MEDIA_HOVER = QStringLiteral("#0D3A1A");
inline const QString COR_BOTAO_CORRELACAO_MEDIA = QStringLiteral("#3A3000");  // a correlation chart of the average
inline const QString COR_BOTAO_CORRELACAO_MEDIA_HOVER = QStringLiteral("#2A2200");
inline const QString COR_BOTAO_ADICIONAR_MEDIA = QStringLiteral("#5D4037");  // add the selection to the average
inline const QString COR_BOTAO_ADICIONAR_MEDIA_HOVER = QStringLiteral("#4E342E");
inline const QString COR_BOTAO_SALVAR = QStringLiteral("gray35");  // save the chart
inline const QString COR_BOTAO_SALVAR_HOVER = QStringLiteral("gray25");
inline const QString COR_BOTAO_OUTRO = QStringLiteral("gray30");  // choose other files
inline const QString COR_BOTAO_OUTRO_HOVER = QStringLiteral("gray22");
inline const QString COR_BOTAO_LIMPAR = QStringLiteral("gray30");  // empty a list
inline const QString COR_BOTAO_LIMPAR_HOVER = QStringLiteral("gray20");
inline const QString COR_FAIXA_ATUALIZACAO = QStringLiteral("#1B365D");  // the banner of a newer version

// The rows of the two lists: fill, the selected row's fill, the row under the pointer.
inline const QString COR_LINHA_DISPONIVEL = QStringLiteral("gray22");
inline const QString COR_LINHA_DISPONIVEL_SELECIONADA = QStringLiteral("#1a3a5c");
inline const QString COR_LINHA_DISPONIVEL_HOVER = QStringLiteral("#1e4a73");
inline const QString COR_LINHA_MEDIA = QStringLiteral("#1a3d1a");
inline const QString COR_LINHA_MEDIA_HOVER = QStringLiteral("#7b2020");  // a click takes the row out

// The chart's tool bar. Its icons are drawn in COR_TEXTO_BOTAO, a pressed
// tool is filled with COR_BOTAO.
inline const QString COR_SEPARADOR_FERRAMENTAS = QStringLiteral("#4a4a4a");
inline const QString COR_FERRAMENTA_HOVER = QStringLiteral("#3d3d3d");
inline const QString COR_TEXTO_FERRAMENTAS =
    QStringLiteral("#cccccc");  // the position under the pointer, a tool's message

// The margins dialog of the chart's tool bar: plain light widgets, not the
// window's dark ones.
inline const QString COR_MARGENS_FUNDO = QStringLiteral("#d9d9d9");
inline const QString COR_MARGENS_TEXTO = QStringLiteral("#000000");
inline const QString COR_MARGENS_BOTAO = QStringLiteral("#e8e8e8");
inline const QString COR_MARGENS_BOTAO_HOVER = QStringLiteral("#f2f2f2");
inline const QString COR_MARGENS_BORDA_BOTAO = QStringLiteral("#9a9a9a");

QPushButton* novo_botao(const QString& texto, int px, int altura, const QString& cor, const QString& hover,
                        QWidget* pai, bool negrito = false);
void pintar_botao(QPushButton* b, const QString& cor, const QString& hover, bool alinhar_esquerda = false);

QLabel* novo_rotulo(const QString& texto, int px, const QString& cor, QWidget* pai, bool negrito = false);

// A label that shows as much of its text as its size allows, on as many
// lines as its height holds, with an ellipsis where it stops, and the whole
// text as its tooltip.
class RotuloElidido : public QLabel {
public:
    explicit RotuloElidido(QWidget* pai = nullptr);
    // The text; a line feed starts a new line.
    void definir(const QString& texto);
    const QString& completo() const { return completo_; }
    // Asks for the height of every line of its text at its width, and gives
    // in down to `minimo_linhas` when the layout has no more room: what does
    // not fit then ends in the ellipsis, and stays in the tooltip.
    void altura_pelo_texto(int minimo_linhas);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elidir();
    // The text's lines at `largura`, at most `maximo` of them (0: all), the
    // last ending in an ellipsis when more text follows it.
    QStringList linhas(int largura, int maximo) const;
    int largura_do_texto() const;
    QString completo_;
    int minimo_linhas_ = 0;  // 0: the height comes from the layout alone
};

// A frame filled with one colour (or transparent for an empty name).
QFrame* novo_quadro(QWidget* pai, const QString& cor = {});

// Style sheet of the window's inputs (entries, combo box, option menu,
// radio buttons, scroll bars).
QString folha_estilo_janela();

}  // namespace analisador::janela
