// Data source, filters and the two participant lists of the window.
#include "janela/analisador.h"

#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/lista_linhas.h"
#include "janela/texto_qt.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace analisador::janela {

using namespace janela;

namespace {

// Spacing is zeroed here, so the gaps inside a row come only from explicit addSpacing and
// addStretch calls; the margins go in Qt's order of left, top, right, bottom.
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
        // With a Fixed policy the layout gives the entry exactly the width sizeHint returns, so
        // that method alone decides the width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Measured on each call from the current font, hint and sample, so it stays right if the font
    // changes. With a minimum of 78 and a widest text of 80 px, w is 80 + 4 + 1 = 85 before
    // margins and frame, so the entry grows past 78; a 50 px text gives 55, and 78 wins unless the
    // style's frame adds more than 23.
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
        // The style adds its own frame and padding around the contents, which differ between
        // platforms, so they are asked for instead of assumed.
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

// Creates lbl_pasta, which the loading methods and _limpar_disponiveis write to without a null
// check, so this has to run before any of them.
void App::_montar_fonte_dados(QVBoxLayout* pai)
{
    auto* l = linha_com_margens(12, 0, 12, 4);
    auto* automatica = novo_botao(QStringLiteral("📂  Pasta automática"), 12, 30, COR_BOTAO, COR_BOTAO_HOVER, nullptr);
    automatica->setObjectName(QStringLiteral("btn_pasta_automatica"));
    connect(automatica, &QPushButton::clicked, this, &App::_usar_pasta_padrao);
    // Stretch 1 gives this button all the spare width, while "Outro…" keeps the width it asks for.
    l->addWidget(automatica, 1);
    l->addSpacing(3);
    auto* outro = novo_botao(QStringLiteral("Outro…"), 12, 30, COR_BOTAO_OUTRO, COR_BOTAO_OUTRO_HOVER, nullptr);
    outro->setObjectName(QStringLiteral("btn_outro"));
    connect(outro, &QPushButton::clicked, this, &App::_selecionar_arquivos);
    l->addWidget(outro);
    pai->addLayout(l);

    // Every reason a load gives stays within reach: the lines take the
    // height they need while the panel has it; on a short screen the line
    // that no longer fits ends in an ellipsis and the tooltip holds it all.
    lbl_pasta = new RotuloElidido;
    lbl_pasta->setObjectName(QStringLiteral("lbl_pasta"));
    lbl_pasta->setFont(fonte(11));
    lbl_pasta->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(hex(COR_TEXTO_PASTA)));
    lbl_pasta->setMaximumWidth(300);
    lbl_pasta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_pasta->altura_pelo_texto(3);
    lbl_pasta->definir(QStringLiteral("Nenhum arquivo carregado"));
    auto* l2 = linha_com_margens(14, 2, 14, 8);
    l2->addWidget(lbl_pasta);
    pai->addLayout(l2);
}

// The folder is checked at the moment of the click, so one that was removed after being configured
// ends in the notice and starts no load.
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
    // An unset escolher_arquivos counts as a cancelled choice: both give an empty list, and the
    // current data stays untouched.
    const QStringList escolhidos = escolher_arquivos ? escolher_arquivos() : QStringList();
    if (escolhidos.isEmpty()) return;
    _ultima_pasta_dos_dialogos = QFileInfo(escolhidos.front()).absolutePath();
    std::vector<std::string> caminhos;
    for (const QString& c : escolhidos) caminhos.push_back(c.toStdString());
    // Files picked by hand carry no folder, so the label shows only the count for them.
    _carregar_lista(caminhos, {});
}

void App::_carregar_pasta(const std::string& pasta) { _iniciar_carga({}, pasta, true); }

void App::_carregar_lista(const std::vector<std::string>& caminhos, const std::string& pasta)
{
    _iniciar_carga(caminhos, pasta, false);
}

// Ends a folder load that found nothing to read, in place of _concluir_carga. The records, filters
// and both lists stay as they were in either case; only a folder that opened but was empty changes
// the label. carga_concluida is emitted here too, so a listener hears the end of this kind of load
// as well.
void App::_pasta_sem_sessoes(std::uint64_t geracao, const std::string& pasta, bool abriu)
{
    if (geracao != _geracao_carga) return;
    if (_carga.joinable()) _carga.join();
    _carregando = false;
    if (!abriu)
        // Gone or locked since it was chosen: keep everything as it was.
        _dialogo(QStringLiteral("erro"), QStringLiteral("Não foi possível abrir a pasta:\n") + q(pasta));
    else
        lbl_pasta->definir(QStringLiteral("Nenhum CSV em:\n") + q(pasta));
    emit carga_concluida();
}

// Starts a load on a worker thread, from a ready list of paths or, when listar is true, by listing
// pasta there first so a slow folder does not block the window. The worker changes no member
// itself: everything it finds is posted to this object's thread, tagged with the generation it
// started under. A result whose generation is no longer current is dropped.
void App::_iniciar_carga(std::vector<std::string> caminhos_dados, const std::string& pasta, bool listar)
{
    // The previous worker is joined before _carga is assigned again, and its generation is retired
    // so its queued calls do nothing.
    _parar_carga();
    const std::uint64_t geracao = ++_geracao_carga;
    _carregando = true;
    // The folder stays under the count, as after the load: the section keeps its height.
    const QString sob_a_contagem = pasta.empty() ? QString() : QStringLiteral("\n") + q(pasta);
    // For a folder the total is not known yet, so the label is left alone until the worker has
    // listed it; a folder that fails to open therefore leaves the old text standing.
    if (!listar) lbl_pasta->definir(texto_progresso(0, caminhos_dados.size()) + sob_a_contagem);
    // The reader and the lister are copied into the thread, so it never reads those members while
    // the window may be changing them. The lambda is mutable because the listing is moved into its
    // own caminhos.
    _carga = std::jthread([this, geracao, caminhos = std::move(caminhos_dados), pasta, listar, sob_a_contagem,
                           ler = _ler_arquivo, listar_pasta = _listar_pasta](std::stop_token parar) mutable {
        if (listar) {
            auto lista = listar_pasta(pasta);
            // No value means the folder could not be opened, an empty list means it held nothing;
            // abriu carries that difference to the message.
            if (!lista || lista->empty()) {
                QMetaObject::invokeMethod(
                    this,
                    [this, geracao, pasta, abriu = lista.has_value()] { _pasta_sem_sessoes(geracao, pasta, abriu); },
                    Qt::QueuedConnection);
                return;
            }
            caminhos = std::move(*lista);
            QMetaObject::invokeMethod(
                this,
                [this, geracao, total = caminhos.size(), sob_a_contagem] {
                    if (geracao == _geracao_carga) lbl_pasta->definir(texto_progresso(0, total) + sob_a_contagem);
                },
                Qt::QueuedConnection);
        }
        const std::size_t total = caminhos.size();
        std::vector<RegistroArquivo> registros;
        registros.reserve(total);
        std::vector<std::string> cifrados;
        NaoLidos nao_lidos;
        auto ultimo = std::chrono::steady_clock::now();
        // The callback captures by reference, which works because registros, cifrados and
        // nao_lidos are used again only after this call returns.
        ler_em_ordem(
            caminhos, ler,
            [&](std::size_t i, Lido&& lido) {
                // A sealed file that could not be opened is not read either;
                // its dialog comes on top of the count.
                if (lido.cifrado) cifrados.push_back(*lido.cifrado);
                if (!lido.dados)
                    contar_nao_lido(nao_lidos, nome_do_caminho(caminhos[i]), lido.motivo, lido.cifrado.has_value());
                // An unread file gets a record as well, so it stays among the load's records and
                // is not only counted.
                registros.push_back(registro_de(caminhos[i], lido));
                const auto agora = std::chrono::steady_clock::now();
                // At most one progress update per 100 ms, so many small files do not flood the
                // event queue. If each file takes 30 ms, the checks at 30, 60 and 90 ms pass in
                // silence and the fourth, at 120 ms, posts a count of 4.
                if (agora - ultimo >= std::chrono::milliseconds(100)) {
                    ultimo = agora;
                    QMetaObject::invokeMethod(
                        this,
                        [this, geracao, feitos = i + 1, total, sob_a_contagem] {
                            if (geracao == _geracao_carga)
                                lbl_pasta->definir(texto_progresso(feitos, total) + sob_a_contagem);
                        },
                        Qt::QueuedConnection);
                }
            },
            threads_de_leitura(), parar);
        // A stopped read may have covered only part of the files, and a partial set must not
        // replace the data on show.
        if (parar.stop_requested()) return;
        // Posted after all the progress calls. Those carry the same generation and would still
        // pass the check, so it is this order that keeps a late count from overwriting the final
        // line.
        QMetaObject::invokeMethod(
            this,
            [this, geracao, r = std::make_shared<std::vector<RegistroArquivo>>(std::move(registros)),
             c = std::make_shared<std::vector<std::string>>(std::move(cifrados)), n = std::move(nao_lidos), total,
             pasta] { _concluir_carga(geracao, std::move(*r), *c, n, total, pasta); },
            Qt::QueuedConnection);
    });
}

// Stops the running load, if there is one, and waits for it. The wait blocks the calling thread,
// which cannot deadlock because the worker posts with QueuedConnection; a blocking connection
// would leave each side waiting for the other.
void App::_parar_carga()
{
    // Joining does not remove calls already in the event queue. Raising the generation makes those
    // return without effect, and without emitting carga_concluida.
    ++_geracao_carga;
    if (_carga.joinable()) {
        _carga.request_stop();
        _carga.join();
    }
    _carregando = false;
}

// Puts a finished load in place: replaces the records, refreshes the refusals in the averaging
// list, reports sealed files, writes the summary line and resets the filters. The averaging list
// keeps its rows from earlier loads, even those whose files are not in this one.
void App::_concluir_carga(std::uint64_t geracao, std::vector<RegistroArquivo> registros,
                          const std::vector<std::string>& cifrados, const NaoLidos& nao_lidos, std::size_t total,
                          const std::string& pasta)
{
    if (geracao != _geracao_carga) return;  // a later load or a "Limpar" came first
    if (_carga.joinable()) _carga.join();   // it has nothing left to do but return
    _carregando = false;
    _todos_csvs = std::move(registros);
    if (!_para_media.empty()) {
        // Averaging rows of files this load read again show what it found.
        std::unordered_map<std::string_view, const RegistroArquivo*> por_caminho;
        // The keys are views into _todos_csvs, so that vector must not change while the map is in
        // use. If a path occurs twice, emplace keeps the first record.
        for (const auto& r : _todos_csvs) por_caminho.emplace(r.caminho, &r);
        for (auto& e : _para_media)
            if (const auto it = por_caminho.find(e.caminho); it != por_caminho.end()) e.recusa = it->second->recusa;
        _renderizar_media();
    }
    if (!cifrados.empty())
        _dialogo(QStringLiteral("erro"),
                 QString::number(cifrados.size()) + QStringLiteral(" de ") + QString::number(total) +
                     QStringLiteral(" arquivo(s) estão cifrados e não puderam ser abertos.\n\n") + q(cifrados.front()));

    // Builds up to three parts: "12 arquivo(s)", then " de:" with the folder on its own line if
    // there is one, then the unread files if there were any.
    QString linha = QString::number(total) + QStringLiteral(" arquivo(s)");
    if (!pasta.empty()) linha += QStringLiteral(" de:\n") + q(pasta);
    if (!nao_lidos.empty()) linha += QStringLiteral("\n") + texto_nao_lidos(nao_lidos);
    lbl_pasta->definir(linha);

    // Refilling the combo does not run the filters halfway through, because only activated is
    // connected and Qt emits that for user choices alone.
    _combo_exp->clear();
    for (const auto& e : escolhas_experimento(_todos_csvs)) _combo_exp->addItem(q(e));
    _combo_exp->setCurrentIndex(0);
    // _aplicar_filtros reads the edit text and not the index, so the text is set explicitly.
    _combo_exp->setEditText(QStringLiteral("Todos"));
    _entry_part->clear();
    _entry_data_ini->clear();
    _entry_data_fim->clear();
    // Runs after every field has been reset, so the new data is not narrowed by filters typed for
    // the old.
    _aplicar_filtros();
    emit carga_concluida();
}

// Creates the four fields that _aplicar_filtros and _concluir_carga use unchecked, so it must run
// before either.
void App::_montar_filtros(QVBoxLayout* pai)
{
    auto* titulo = linha_com_margens(14, 0, 14, 2);
    titulo->addWidget(novo_rotulo(QStringLiteral("Filtros"), 12, COR_TITULO_SECAO, nullptr, true));
    pai->addLayout(titulo);

    auto rotulo_campo = [](const QString& t) {
        auto* r = novo_rotulo(t, 11, COR_TEXTO, nullptr);
        // One width for all captions makes the fields of the three rows start at the same x.
        r->setFixedWidth(90);
        return r;
    };

    auto* l1 = linha_com_margens(12, 0, 12, 3);
    l1->addWidget(rotulo_campo(QStringLiteral("Experimento:")));
    _combo_exp = new QComboBox;
    _combo_exp->setObjectName(QStringLiteral("combo_exp"));
    _combo_exp->setEditable(true);
    // Text typed by the user serves as a filter but does not become an item of the list.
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
    // The sample is a whole date, because digits can be wider than the letters of the hint.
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
    auto* aplicar =
        novo_botao(QStringLiteral("Aplicar filtros"), 11, 26, COR_BOTAO_MARINHO, COR_BOTAO_MARINHO_HOVER, nullptr);
    aplicar->setObjectName(QStringLiteral("btn_aplicar_filtros"));
    connect(aplicar, &QPushButton::clicked, this, &App::_aplicar_filtros);
    l4->addWidget(aplicar);
    pai->addLayout(l4);
}

// Always filters the full _todos_csvs and not the previous result, so loosening a filter brings
// rows back. The selection is dropped because the selected row may no longer be listed.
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

// Shared frame for both lists: a header with its "Limpar" button, then the list at a fixed height.
// It returns the same lista it was given, now placed in the layout.
ListaLinhas* App::_montar_lista(QVBoxLayout* pai, const QString& cabecalho, int altura, void (App::*limpar)(),
                                ListaLinhas* lista)
{
    auto* cab = linha_com_margens(14, 0, 14, 3);
    cab->addWidget(novo_rotulo(cabecalho, 12, COR_TEXTO, nullptr, true));
    cab->addStretch(1);
    auto* b = novo_botao(QStringLiteral("Limpar"), 10, 22, COR_BOTAO_LIMPAR, COR_BOTAO_LIMPAR_HOVER, nullptr);
    b->setFixedWidth(54);
    // The name follows from the handler: any handler other than _limpar_media gets the name of the
    // available list's button.
    b->setObjectName(limpar == &App::_limpar_media ? QStringLiteral("btn_limpar_media")
                                                   : QStringLiteral("btn_limpar_disp"));
    connect(b, &QPushButton::clicked, this, limpar);
    cab->addWidget(b);
    pai->addLayout(cab);

    lista->setFixedHeight(altura);
    lista->setStyleSheet(
        QStringLiteral("QListView { background: %1; border: none; border-radius: 6px; }").arg(hex(COR_FUNDO_LISTA)));
    auto* caixa = linha_com_margens(12, 0, 12, 4);
    caixa->addWidget(lista);
    pai->addLayout(caixa);
    return lista;
}

void App::_montar_lista_disponiveis(QVBoxLayout* pai)
{
    auto* modelo =
        new ModeloLinhas({}, COR_LINHA_DISPONIVEL, COR_LINHA_DISPONIVEL_SELECIONADA, COR_LINHA_DISPONIVEL_HOVER);
    lista_disp = _montar_lista(pai, QStringLiteral("Participantes disponíveis:"), 130, &App::_limpar_disponiveis,
                               new ListaLinhas(modelo));
    lista_disp->setObjectName(QStringLiteral("lista_disp"));
    connect(lista_disp, &ListaLinhas::linha_clicada, this, [this](int linha) {
        // The click carries only a row number, so it is checked against the vector as it is now
        // before being used as an index.
        if (linha >= 0 && static_cast<std::size_t>(linha) < _disponiveis.size())
            _selecionar(_disponiveis[static_cast<std::size_t>(linha)].caminho);
    });
    modelo->mostrar(&_disponiveis);
}

void App::_montar_lista_media(QVBoxLayout* pai)
{
    auto* modelo = new ModeloLinhas(QStringLiteral("✕  "), COR_LINHA_MEDIA, {}, COR_LINHA_MEDIA_HOVER);
    lista_media = _montar_lista(pai, QStringLiteral("Para média:"), 100, &App::_limpar_media, new ListaLinhas(modelo));
    lista_media->setObjectName(QStringLiteral("lista_media"));
    connect(lista_media, &ListaLinhas::linha_clicada, this, [this](int linha) {
        if (linha < 0 || static_cast<std::size_t>(linha) >= _para_media.size()) return;
        // The rows are shown again by this click: let the click finish first.
        const EntradaLista entrada = _para_media[static_cast<std::size_t>(linha)];
        QMetaObject::invokeMethod(
            this, [this, entrada] { _remover_da_media(entrada.nome, entrada.caminho); }, Qt::QueuedConnection);
    });
    modelo->mostrar(&_para_media);
}

// Methods that change _disponiveis call this before they return, so the view does not keep showing
// rows of the old contents.
void App::_renderizar_disp() { lista_disp->modelo()->mostrar(&_disponiveis, _sel_caminho); }

void App::_renderizar_media() { lista_media->modelo()->mostrar(&_para_media); }

// Only moves the mark and does not show the rows again, so it can run directly inside the click,
// unlike a removal from the averaging list.
void App::_selecionar(const std::string& caminho)
{
    _sel_caminho = caminho;
    lista_disp->modelo()->marcar(_sel_caminho);
}

// Copies the selected entry into the averaging list, where it stays when the filters change or
// another load replaces the available rows.
void App::_adicionar_a_media()
{
    if (_sel_caminho.empty()) {
        _dialogo(QStringLiteral("aviso"), QStringLiteral("Selecione um participante primeiro."));
        return;
    }
    const auto it = std::find_if(_disponiveis.begin(), _disponiveis.end(),
                                 [this](const EntradaLista& e) { return e.caminho == _sel_caminho; });
    // An entry already in the list is ignored without a message, so repeated clicks do not count a
    // participant twice.
    if (it == _disponiveis.end() || std::find(_para_media.begin(), _para_media.end(), *it) != _para_media.end()) return;
    _para_media.push_back(*it);
    _renderizar_media();
}

// The path alone identifies the row; the name is not used. A path that is already gone removes
// nothing, so a second queued click on the same row does no harm.
void App::_remover_da_media(const std::string&, const std::string& caminho)
{
    std::erase_if(_para_media, [&](const EntradaLista& e) { return e.caminho == caminho; });
    _renderizar_media();
}

void App::_limpar_disponiveis()
{
    // Comes first: a load still running would otherwise finish later and fill the lists that are
    // being cleared here.
    _parar_carga();
    _disponiveis.clear();
    _todos_csvs.clear();
    _sel_caminho.clear();
    _renderizar_disp();
    lbl_pasta->definir(QStringLiteral("Nenhum arquivo carregado"));
}

// Empties only the averaging list; the loaded records and the available list stay.
void App::_limpar_media()
{
    // The reading notes and the chart state are touched only while an average is being computed;
    // otherwise they are left as they are.
    if (_calculando_media) {
        // The average of a list no longer shown stops, and so does its count.
        _parar_media();
        _notas_leitura.clear();
        _mostrar_estado_grafico();
    }
    _para_media.clear();
    _renderizar_media();
}

}  // namespace analisador::janela
