// Data source, filters and the two participant lists of the window.
#include "janela/analisador.h"

#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/texto_qt.h"

#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace analisador {

using namespace janela;

namespace {

QHBoxLayout* linha_com_margens(int esq, int cima, int dir, int baixo)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(esq, cima, dir, baixo);
    l->setSpacing(0);
    return l;
}

// A filter entry as wide as the wider of its hint and `amostra` (a whole
// value) need in its own font and frame, and never narrower than `minima`:
// a width fixed in pixels cuts the hint as soon as the font is a little wider.
class EntradaDoFiltroMedida : public QLineEdit {
public:
    EntradaDoFiltroMedida(int minima, const QString& marcador, const QString& amostra)
        : minima_(minima), amostra_(amostra)
    {
        setFont(fonte(11));
        setPlaceholderText(marcador);
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        const int texto = std::max(fm.horizontalAdvance(placeholderText()), fm.horizontalAdvance(amostra_));
        const QMargins tm = textMargins();
        const QMargins cm = contentsMargins();
        // The entry keeps 2 px each side of its text, and 1 for the cursor.
        const int w = texto + 2 * 2 + 1 + tm.left() + tm.right() + cm.left() + cm.right();
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        const QSize s = style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, fm.height()), this);
        return {std::max(minima_, s.width()), 28};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int minima_;
    QString amostra_;
};

QLineEdit* nova_entrada(int largura, const QString& marcador, const QString& amostra = {})
{
    return new EntradaDoFiltroMedida(largura, marcador, amostra);
}

}  // namespace

void App::_montar_fonte_dados(QVBoxLayout* pai)
{
    auto* l = linha_com_margens(12, 0, 12, 4);
    auto* automatica = novo_botao(QStringLiteral("📂  Pasta automática"), 12, 30, COR_BOTAO, COR_BOTAO_HOVER, nullptr);
    automatica->setObjectName(QStringLiteral("btn_pasta_automatica"));
    connect(automatica, &QPushButton::clicked, this, &App::_usar_pasta_padrao);
    l->addWidget(automatica, 1);
    l->addSpacing(3);
    auto* outro = novo_botao(QStringLiteral("Outro…"), 12, 30, QStringLiteral("gray30"), QStringLiteral("gray22"), nullptr);
    outro->setObjectName(QStringLiteral("btn_outro"));
    connect(outro, &QPushButton::clicked, this, &App::_selecionar_arquivos);
    l->addWidget(outro);
    pai->addLayout(l);

    lbl_pasta = novo_rotulo(QStringLiteral("Nenhum arquivo carregado"), 11, QStringLiteral("gray55"), nullptr);
    lbl_pasta->setWordWrap(true);
    lbl_pasta->setMaximumWidth(300);
    lbl_pasta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* l2 = linha_com_margens(14, 2, 14, 8);
    l2->addWidget(lbl_pasta);
    pai->addLayout(l2);
}

void App::_usar_pasta_padrao()
{
    if (!_pasta_padrao.empty() && QFileInfo(q(_pasta_padrao)).isDir()) {
        _carregar_pasta(_pasta_padrao);
        return;
    }
    _dialogo(QStringLiteral("aviso"),
             QStringLiteral("Pasta padrão não configurada.\nUse 'Outro…' para selecionar manualmente."));
}

void App::_selecionar_arquivos()
{
    const QStringList escolhidos = escolher_arquivos ? escolher_arquivos() : QStringList();
    if (escolhidos.isEmpty())
        return;
    std::vector<std::string> caminhos;
    for (const QString& c : escolhidos)
        caminhos.push_back(c.toStdString());
    _carregar_lista(caminhos, {});
}

void App::_carregar_pasta(const std::string& pasta)
{
    const auto caminhos = listar_sessoes(pasta);
    if (!caminhos) {
        // Gone or locked since it was chosen: keep everything as it was.
        _dialogo(QStringLiteral("erro"), QStringLiteral("Não foi possível abrir a pasta:\n") + q(pasta));
        return;
    }
    if (caminhos->empty()) {
        lbl_pasta->setText(QStringLiteral("Nenhum CSV em:\n") + q(pasta));
        return;
    }
    _carregar_lista(*caminhos, pasta);
}

void App::_carregar_lista(const std::vector<std::string>& caminhos, const std::string& pasta)
{
    _todos_csvs.clear();
    std::vector<std::string> cifrados;
    // Files refused for another reason than a seal: how many, and the first one's reason.
    size_t recusados = 0;
    std::string primeiro_recusado;
    auto primeiro_motivo = core::MotivoRecusa::nenhum;
    for (const auto& caminho : caminhos) {
        std::optional<core::DadosParticipante> d;
        const std::string nome = nome_do_caminho(caminho);
        try {
            core::LeituraCsv l = core::ler_csv(std::filesystem::u8path(caminho));
            d = std::move(l.dados);
            if (!d && recusados++ == 0) {
                primeiro_recusado = nome;
                primeiro_motivo = l.motivo;
            }
        } catch (const core::ArquivoCifradoError& e) {
            cifrados.emplace_back(e.what());
        } catch (...) {
            // Any other failure counts as an unreadable file.
        }
        if (d)
            _todos_csvs.push_back({nome, caminho, d->titulo, d->participante, d->data});
        else
            _todos_csvs.push_back({nome, caminho, nome, "?", ""});
    }
    if (!cifrados.empty())
        _dialogo(QStringLiteral("erro"), QString::number(cifrados.size()) + QStringLiteral(" de ") +
                                            QString::number(caminhos.size()) +
                                            QStringLiteral(" arquivo(s) estão cifrados e não puderam ser abertos.\n\n") +
                                            q(cifrados.front()));

    QString texto = QString::number(caminhos.size()) + QStringLiteral(" arquivo(s)");
    if (!pasta.empty())
        texto += QStringLiteral(" de:\n") + q(pasta);
    if (recusados > 0)
        texto += QStringLiteral("\n") + texto_nao_lidos(recusados, primeiro_recusado, primeiro_motivo);
    lbl_pasta->setText(texto);

    _combo_exp->clear();
    for (const auto& e : escolhas_experimento(_todos_csvs))
        _combo_exp->addItem(q(e));
    _combo_exp->setCurrentIndex(0);
    _combo_exp->setEditText(QStringLiteral("Todos"));
    _entry_part->clear();
    _entry_data_ini->clear();
    _entry_data_fim->clear();
    _aplicar_filtros();
}

void App::_montar_filtros(QVBoxLayout* pai)
{
    auto* titulo = linha_com_margens(14, 0, 14, 2);
    titulo->addWidget(novo_rotulo(QStringLiteral("Filtros"), 12, QStringLiteral("gray70"), nullptr, true));
    pai->addLayout(titulo);

    auto rotulo_campo = [](const QString& t) {
        auto* r = novo_rotulo(t, 11, COR_TEXTO, nullptr);
        r->setFixedWidth(90);
        return r;
    };

    auto* l1 = linha_com_margens(12, 0, 12, 3);
    l1->addWidget(rotulo_campo(QStringLiteral("Experimento:")));
    _combo_exp = new QComboBox;
    _combo_exp->setObjectName(QStringLiteral("combo_exp"));
    _combo_exp->setEditable(true);
    _combo_exp->setInsertPolicy(QComboBox::NoInsert);
    _combo_exp->setFont(fonte(11));
    _combo_exp->setFixedSize(170, 28);
    _combo_exp->addItem(QStringLiteral("Todos"));
    connect(_combo_exp, &QComboBox::activated, this, [this](int) { _aplicar_filtros(); });
    l1->addWidget(_combo_exp);
    l1->addStretch(1);
    pai->addLayout(l1);

    auto* l2 = linha_com_margens(12, 0, 12, 3);
    l2->addWidget(rotulo_campo(QStringLiteral("Participante:")));
    _entry_part = nova_entrada(170, QStringLiteral("(todos)"));
    _entry_part->setObjectName(QStringLiteral("entry_part"));
    connect(_entry_part, &QLineEdit::returnPressed, this, &App::_aplicar_filtros);
    l2->addWidget(_entry_part);
    l2->addStretch(1);
    pai->addLayout(l2);

    auto* l3 = linha_com_margens(12, 0, 12, 6);
    l3->addWidget(rotulo_campo(QStringLiteral("Data:")));
    _entry_data_ini = nova_entrada(78, QStringLiteral("dd/mm/aaaa"), QStringLiteral("00/00/0000"));
    _entry_data_ini->setObjectName(QStringLiteral("entry_data_ini"));
    l3->addWidget(_entry_data_ini);
    l3->addSpacing(3);
    l3->addWidget(novo_rotulo(QStringLiteral("→"), 11, COR_TEXTO, nullptr));
    l3->addSpacing(3);
    _entry_data_fim = nova_entrada(78, QStringLiteral("dd/mm/aaaa"), QStringLiteral("00/00/0000"));
    _entry_data_fim->setObjectName(QStringLiteral("entry_data_fim"));
    l3->addWidget(_entry_data_fim);
    l3->addStretch(1);
    pai->addLayout(l3);

    auto* l4 = linha_com_margens(12, 0, 12, 8);
    auto* aplicar = novo_botao(QStringLiteral("Aplicar filtros"), 11, 26, QStringLiteral("#1B365D"), QStringLiteral("#0f2840"), nullptr);
    aplicar->setObjectName(QStringLiteral("btn_aplicar_filtros"));
    connect(aplicar, &QPushButton::clicked, this, &App::_aplicar_filtros);
    l4->addWidget(aplicar);
    pai->addLayout(l4);
}

void App::_aplicar_filtros()
{
    ValoresFiltro f;
    f.experimento = _combo_exp->currentText().toStdString();
    f.participante = _entry_part->text().toStdString();
    f.data_ini = _entry_data_ini->text().toStdString();
    f.data_fim = _entry_data_fim->text().toStdString();
    _disponiveis = filtrar(_todos_csvs, f);
    _sel_caminho.clear();
    _renderizar_disp();
}

QWidget* App::_montar_lista(QVBoxLayout* pai, const QString& cabecalho, int altura, void (App::*limpar)())
{
    auto* cab = linha_com_margens(14, 0, 14, 3);
    cab->addWidget(novo_rotulo(cabecalho, 12, COR_TEXTO, nullptr, true));
    cab->addStretch(1);
    auto* b = novo_botao(QStringLiteral("Limpar"), 10, 22, QStringLiteral("gray30"), QStringLiteral("gray20"), nullptr);
    b->setFixedWidth(54);
    connect(b, &QPushButton::clicked, this, limpar);
    cab->addWidget(b);
    pai->addLayout(cab);

    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFixedHeight(altura);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: none; border-radius: 6px; }")
                            .arg(hex(QStringLiteral("gray13"))));
    auto* linhas = novo_quadro(nullptr, QStringLiteral("gray13"));
    auto* col = new QVBoxLayout(linhas);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(4);
    col->addStretch(1);
    area->setWidget(linhas);
    auto* caixa = linha_com_margens(12, 0, 12, 4);
    caixa->addWidget(area);
    pai->addLayout(caixa);
    return linhas;
}

void App::_montar_lista_disponiveis(QVBoxLayout* pai)
{
    lista_disp = _montar_lista(pai, QStringLiteral("Participantes disponíveis:"), 130, &App::_limpar_disponiveis);
    lista_disp->setObjectName(QStringLiteral("lista_disp"));
}

void App::_montar_lista_media(QVBoxLayout* pai)
{
    lista_media = _montar_lista(pai, QStringLiteral("Para média:"), 100, &App::_limpar_media);
    lista_media->setObjectName(QStringLiteral("lista_media"));
}

namespace {

QPushButton* nova_linha(QWidget* lista, const QString& texto, const QString& cor, const QString& hover)
{
    auto* b = new QPushButton(texto, lista);
    b->setFont(fonte(11));
    b->setFixedHeight(26);
    b->setCursor(Qt::PointingHandCursor);
    pintar_botao(b, cor, hover, true);
    auto* col = static_cast<QVBoxLayout*>(lista->layout());
    col->insertWidget(col->count() - 1, b);  // before the closing stretch
    return b;
}

}  // namespace

void App::_renderizar_disp()
{
    for (QPushButton* b : _btns_disp)
        delete b;
    _btns_disp.clear();
    for (const auto& e : _disponiveis) {
        const bool sel = e.caminho == _sel_caminho;
        auto* b = nova_linha(lista_disp, q(rotulo_linha(e.nome)), sel ? QStringLiteral("#1a3a5c") : QStringLiteral("gray22"),
                             QStringLiteral("#1e4a73"));
        const std::string caminho = e.caminho;
        // Rows are rebuilt by their own click: let the click finish first.
        connect(b, &QPushButton::clicked, this, [this, caminho] {
            QMetaObject::invokeMethod(this, [this, caminho] { _selecionar(caminho); }, Qt::QueuedConnection);
        });
        _btns_disp.push_back(b);
    }
}

void App::_renderizar_media()
{
    for (QPushButton* b : _btns_media)
        delete b;
    _btns_media.clear();
    for (const auto& e : _para_media) {
        auto* b = nova_linha(lista_media, QStringLiteral("✕  ") + q(rotulo_linha(e.nome)), QStringLiteral("#1a3d1a"),
                             QStringLiteral("#7b2020"));
        const EntradaLista entrada = e;
        connect(b, &QPushButton::clicked, this, [this, entrada] {
            QMetaObject::invokeMethod(this, [this, entrada] { _remover_da_media(entrada.nome, entrada.caminho); },
                                      Qt::QueuedConnection);
        });
        _btns_media.push_back(b);
    }
}

void App::_selecionar(const std::string& caminho)
{
    _sel_caminho = caminho;
    _renderizar_disp();
}

void App::_adicionar_a_media()
{
    if (_sel_caminho.empty()) {
        _dialogo(QStringLiteral("aviso"), QStringLiteral("Selecione um participante primeiro."));
        return;
    }
    const auto it = std::find_if(_disponiveis.begin(), _disponiveis.end(),
                                 [this](const EntradaLista& e) { return e.caminho == _sel_caminho; });
    if (it == _disponiveis.end() || std::find(_para_media.begin(), _para_media.end(), *it) != _para_media.end())
        return;
    _para_media.push_back(*it);
    _renderizar_media();
}

void App::_remover_da_media(const std::string&, const std::string& caminho)
{
    std::erase_if(_para_media, [&](const EntradaLista& e) { return e.caminho == caminho; });
    _renderizar_media();
}

void App::_limpar_disponiveis()
{
    for (QPushButton* b : _btns_disp)
        delete b;
    _btns_disp.clear();
    _disponiveis.clear();
    _todos_csvs.clear();
    _sel_caminho.clear();
    lbl_pasta->setText(QStringLiteral("Nenhum arquivo carregado"));
}

void App::_limpar_media()
{
    for (QPushButton* b : _btns_media)
        delete b;
    _btns_media.clear();
    _para_media.clear();
}

}  // namespace analisador
