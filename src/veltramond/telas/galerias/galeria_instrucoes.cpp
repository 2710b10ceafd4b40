// The text gallery's panel: sizes, widget tree, sidebar and file list, the
// text in use, import and trash.
#include "telas/galerias/galeria_instrucoes.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "telas/galerias/modulo.h"
#include "telas/galerias/caminhos_utf8.h"
#include "telas/galerias/corpo_galeria.h"
#include "telas/galerias/dialogos.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::galerias {

using base::i18n::tq;
using comum::estilo::css_botao_de;
using comum::estilo::css_rotulo_de;
using comum::estilo::hex;

namespace {
// The gallery's looks sit in three sheets (the gallery, its folder column and
// its file list), set before their widgets exist and matched by object name:
// a sheet per widget is parsed and polished again for every one of them.
QPushButton* botao_nomeado(QWidget* pai, const QString& texto, const char* nome, int largura, int altura)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // The width is a floor: a longer translation widens the button instead of being cut.
    if (largura > 0) b->setMinimumWidth(largura);
    // The height is fixed because the corner radii in the sheets are worked out as a quarter of
    // it. Zero or less leaves the button's natural height.
    if (altura > 0) b->setFixedHeight(altura);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
QLabel* rotulo_nomeado(QWidget* pai, const QString& texto, const char* nome)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}
// setStyleSheet replaces a widget's whole sheet, so the new rules are joined to the old ones to
// keep what the widget's own class already set.
void acrescentar_estilo(QWidget* w, const QString& qss) { w->setStyleSheet(w->styleSheet() + qss); }

}  // namespace

// The order of the steps matters: the sheet goes on before the child widgets exist, the folders
// are prepared before the first listing reads them, and the saved text comes last because
// _atualizar_previa writes to a label that _construir creates.
GaleriaInstrucoes::GaleriaInstrucoes(QWidget* parent, const std::string& texto_salvo, const std::string& pasta,
                                     int font_label, int font_ajuda, int btn_h, int sh)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("GaleriaInstrucoes"));
    _pasta_raiz = pasta.empty() ? PASTA_INSTRUCOES() : p8(pasta);
    _font_label = font_label;
    _font_ajuda = font_ajuda;
    _btn_h = btn_h;
    _sh = sh;
    // The sizes follow sh, with floors for small values. With sh = 1080 the list gets 180, the bar
    // buttons 27 and the sidebar 108; with sh = 600 the divisions give 100, 15 and 60, so the
    // floors 120, 24 and 90 apply.
    _alt_lista = std::max(120, sh / 6);
    _btn_barra_h = std::max(24, sh / 40);
    _sidebar_w = std::max(90, sh / 10);
    // he repeats the height formula _construir uses for the edit button. The two must change
    // together, or the radius he / 4 no longer fits the button.
    const int fa = _font_ajuda, h = _btn_barra_h, r = h / 4, he = std::max(24, _sh / 40);
    // The rules select by object name so that a background meant for one frame does not spread to
    // its children. Renaming a widget in _construir without changing its rule here silently drops
    // its look.
    setStyleSheet(
        QStringLiteral("#GaleriaInstrucoes { background:%1; border-radius:8px; }").arg(css(cor::fundo_cartao_interno)) +
        QStringLiteral("QFrame#gi_barra { background:%1; }").arg(css(cor::fundo_item)) +
        css_rotulo_de("gi_titulo", cor::texto_mudo, fa) +
        css_botao_de("gi_subpasta", cor::botao, cor::botao_claro_hover, cor::texto_sobre_cor, r, fa) +
        css_botao_de("gi_lixeira", cor::botao, cor::perigo, cor::texto_sobre_cor, r, fa) +
        css_botao_de("gi_nova", cor::botao_claro, cor::hover_neutro, cor::texto_sobre_cor, r, fa) +
        css_botao_de("gi_importar", cor::acao, cor::acao_escura, cor::texto_sobre_cor, r, fa) +
        QStringLiteral("QFrame#gi_sep { background:%1; }").arg(css(cor::botao)) +
        QStringLiteral("#caixa_previa { background:%1; border-radius:6px; }").arg(css(cor::fundo_elevado)) +
        css_rotulo_de("gi_titulo_previa", cor::texto_mudo, fa, true) +
        css_botao_de("btn_editar_texto", cor::acao, cor::acao_escura, cor::texto_sobre_cor, he / 4, fa) +
        css_rotulo_de("gi_previa", cor::texto_brando, _font_label, false, "padding:0 2px;"));
    // An error here does not stop construction: the panel is still built and listed, and the text
    // is kept for _somente_leitura_pasta, where an empty string means the folders are ready.
    _erro_pasta = _preparar_pastas(_pasta_raiz, LIXEIRA);
    _construir();
    _atualizar_lista();
    if (!texto_salvo.empty()) {
        // The saved text gets the same line limit as a text chosen with _usar, so both ways in
        // leave _texto_atual within _LIMITE_LINHAS.
        _texto_atual = cortar_linhas(texto_salvo, _LIMITE_LINHAS);
        _atualizar_previa();
    }
}

// Trims a copy on the way out and leaves the stored text as it is. The preview trims the same way,
// so what is shown matches what is returned.
std::string GaleriaInstrucoes::get_texto() const { return aparar(_texto_atual); }

void GaleriaInstrucoes::_construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    const int fa = _font_ajuda, h = _btn_barra_h;
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("gi_barra"));
    auto* lb = new QHBoxLayout(barra);
    lb->setContentsMargins(10, 6, 8, 6);
    auto* titulo = rotulo_nomeado(barra, tq("editor.instrucoes_disponiveis"), "gi_titulo");
    lb->addWidget(titulo);
    lb->addStretch();
    // These widths are minimums. With _sh = 1080 they come to 108, 77, 120 and 90.
    auto* b_sub = botao_nomeado(barra, tq("editor.nova_subpasta"), "gi_subpasta", std::max(90, _sh / 10), h);
    auto* b_lix = botao_nomeado(barra, tq("editor.lixeira_fig"), "gi_lixeira", std::max(70, _sh / 14), h);
    auto* b_novo = botao_nomeado(barra, tq("editor.nova_instrucao"), "gi_nova", std::max(110, _sh / 9), h);
    auto* b_imp = botao_nomeado(barra, tq("editor.importar_instrucao"), "gi_importar", std::max(80, _sh / 12), h);
    for (auto* b : {b_sub, b_lix, b_novo, b_imp}) lb->addWidget(b);
    // Passing this as the context ends the connections with the panel. The lambdas also drop the
    // checked flag that clicked carries, so it can't land in a parameter of the method.
    connect(b_sub, &QPushButton::clicked, this, [this] { _nova_subpasta(); });
    // The trash is a folder under the root, so it opens through the same path as an ordinary
    // subfolder; _atualizar_lista notices the name and changes the row buttons.
    connect(b_lix, &QPushButton::clicked, this, [this] { _selecionar_subpasta(LIXEIRA); });
    connect(b_novo, &QPushButton::clicked, this, [this] { _nova_instrucao(); });
    connect(b_imp, &QPushButton::clicked, this, [this] { _importar(); });
    raiz->addWidget(barra);

    _corpo = new CorpoGaleria(this, _sidebar_w, _alt_lista, _sh, fa);
    // The string received goes unchanged into _subpasta_atual, so it must follow that field's
    // convention: empty for the root, otherwise a folder name under it.
    _corpo->ao_escolher = [this](const std::string& valor) { _selecionar_subpasta(valor); };
    // The stretch of 1 gives the spare height to this body, while the bar above and the preview
    // below keep the height they need.
    raiz->addWidget(_corpo, 1);
    // The file list's entries are rebuilt on every change: their rules sit on
    // the scroll contents, nearer than the viewport's own background.
    const int br = std::max(28, _sh / 35) / 4;
    // br is a quarter of the row button height computed again in _atualizar_lista as bh: with _sh
    // = 1080, bh is 30 and br is 7. The preview line's font is two below fa but not under 9, so fa
    // = 10 gives 9.
    acrescentar_estilo(
        _corpo->area()->conteudo(),
        QStringLiteral("#linha_arquivo { background:%1; border-radius:6px; }").arg(css(cor::fundo_elevado)) +
            css_rotulo_de("gi_nome", cor::texto, fa, true) +
            css_rotulo_de("gi_linha_previa", cor::texto_apagado, std::max(9, fa - 2)) +
            css_rotulo_de("gi_vazia", cor::texto_dica, fa, false, "padding:20px;") +
            css_botao_de("gi_restaurar", cor::botao, cor::acao, cor::texto_sobre_cor, br, fa) +
            css_botao_de("gi_excluir_perm", cor::vinho, cor::perigo, cor::texto_sobre_cor, br, fa) +
            css_botao_de("gi_usar", cor::sucesso, cor::sucesso_escuro, cor::texto_sobre_cor, br, fa) +
            css_botao_de("gi_excluir", cor::vinho, cor::perigo, cor::texto_sobre_cor, br, fa));

    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("gi_sep"));
    sep->setFixedHeight(1);
    raiz->addWidget(sep);

    auto* caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixa_previa"));
    auto* lcx = new QVBoxLayout(caixa);
    lcx->setContentsMargins(8, 6, 8, 8);
    auto* cab = new QHBoxLayout;
    auto* tp = rotulo_nomeado(caixa, tq("editor.visualizacao_instrucao"), "gi_titulo_previa");
    cab->addWidget(tp);
    cab->addStretch();
    const int he = std::max(24, _sh / 40);
    auto* b_ed =
        botao_nomeado(caixa, tq("editor.editar_texto_instrucao"), "btn_editar_texto", std::max(100, _sh / 10), he);
    connect(b_ed, &QPushButton::clicked, this, [this] { _abrir_editor_texto(); });
    cab->addWidget(b_ed);
    lcx->addLayout(cab);
    _lbl_previa = new QLabel(caixa);
    _lbl_previa->setObjectName(QStringLiteral("gi_previa"));
    // Without this, QLabel guesses the format, and a text containing something like <b> could be
    // drawn as markup instead of shown as written.
    _lbl_previa->setTextFormat(Qt::PlainText);
    _lbl_previa->setWordWrap(true);
    _lbl_previa->setMaximumWidth(600);
    _lbl_previa->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lcx->addWidget(_lbl_previa);
    raiz->addWidget(caixa);
    raiz->setContentsMargins(0, 0, 0, 0);
}

fs::path GaleriaInstrucoes::_pasta_atual() const
{
    // An empty _subpasta_atual stands for the root. The trash needs no case of its own, since
    // LIXEIRA is joined to the root like another subfolder name.
    return _subpasta_atual.empty() ? _pasta_raiz : _pasta_raiz / p8(_subpasta_atual);
}
std::vector<std::string> GaleriaInstrucoes::_listar_subpastas() const { return listar_subpastas(_pasta_raiz, LIXEIRA); }
std::vector<std::string> GaleriaInstrucoes::_arquivos_pasta() const { return arquivos_texto(_pasta_atual()); }
fs::path GaleriaInstrucoes::_caminho_completo(const std::string& arquivo) const { return _pasta_atual() / p8(arquivo); }

void GaleriaInstrucoes::_atualizar_sidebar()
{
    // The root's visible label is translated, but its value is the empty string, the same one
    // _pasta_atual reads as the root. Labels may change freely; values may not.
    std::vector<CorpoGaleria::Entrada> pastas{{tq("galerias.raiz_textos"), std::string()}};
    for (const auto& s : _listar_subpastas()) pastas.push_back({QString::fromStdString(s), s});
    // The trash goes in a group of its own after the folders, so it is offered even when there are
    // no subfolders.
    _corpo->mostrar_pastas({pastas, {{tq("editor.lixeira_fig"), LIXEIRA, true}}}, _subpasta_atual);
}

void GaleriaInstrucoes::_atualizar_lista()
{
    // The sidebar is refreshed along with the files, so a folder just created shows up without a
    // separate call.
    _atualizar_sidebar();
    auto* cont = _corpo->area()->conteudo();
    // The old rows must go first, since the code below only appends. The layout itself is kept and
    // reused; it has to be a QBoxLayout, because the cast result is used without a null check and
    // addStretch needs that type.
    esvaziar_layout(cont);
    auto* lay = qobject_cast<QBoxLayout*>(cont->layout());
    const auto arquivos = _arquivos_pasta();
    const bool lixeira = _subpasta_atual == LIXEIRA;
    if (arquivos.empty()) {
        auto* l = new QLabel(tq(lixeira ? "editor.lixeira_instrucao_vazia" : "editor.sem_instrucoes_pasta"), cont);
        l->setObjectName(QStringLiteral("gi_vazia"));
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
        lay->addStretch();
        return;
    }
    // With _sh = 1080 a normal button is at least 83 wide and 30 high, and the permanent delete
    // button, which gets its own wider minimum, 180.
    const int bw = std::max(70, _sh / 13), bh = std::max(28, _sh / 35), bww = std::max(150, _sh / 6);
    for (const auto& nome : arquivos) {
        // The full path is fixed when the row is built and copied into its button handlers, so a
        // click acts on the file that was listed and does not depend on _subpasta_atual at that
        // moment.
        const fs::path c = _caminho_completo(nome);
        auto* linha = new QFrame(cont);
        linha->setObjectName(QStringLiteral("linha_arquivo"));
        auto* ll = new QHBoxLayout(linha);
        ll->setContentsMargins(8, 6, 8, 6);
        auto* bloco = new QVBoxLayout;
        auto* ln = new QLabel(QString::fromStdString(nome), linha);
        ln->setObjectName(QStringLiteral("gi_nome"));
        ln->setTextFormat(Qt::PlainText);
        bloco->addWidget(ln);
        // This reads the file again on each refresh. An unreadable file, or one with no preview
        // line, still gets its row with name and buttons, just without the second label.
        const std::string prev = _preview(c);
        if (!prev.empty()) {
            auto* lp = new QLabel(QString::fromStdString(prev), linha);
            lp->setObjectName(QStringLiteral("gi_linha_previa"));
            lp->setTextFormat(Qt::PlainText);
            bloco->addWidget(lp);
        }
        ll->addLayout(bloco, 1);
        QPushButton* b1 = nullptr;
        QPushButton* b2 = nullptr;
        // Inside the trash a text can be restored or erased for good; elsewhere it can be used or
        // sent to the trash. Both handlers go to different methods, so the choice made here
        // decides whether a delete can be undone.
        if (lixeira) {
            b1 = botao_nomeado(linha, tq("editor.restaurar_fig"), "gi_restaurar", bw, bh);
            b2 = botao_nomeado(linha, tq("editor.excluir_perm_fig"), "gi_excluir_perm", bww, bh);
            connect(b1, &QPushButton::clicked, this, [this, c] { _restaurar(c); });
            connect(b2, &QPushButton::clicked, this, [this, c] { _excluir_permanente(c); });
        } else {
            b1 = botao_nomeado(linha, tq("editor.usar_instrucao"), "gi_usar", bw, bh);
            b2 = botao_nomeado(linha, tq("editor.excluir_instrucao"), "gi_excluir", bw, bh);
            connect(b1, &QPushButton::clicked, this, [this, c] { _usar(c); });
            connect(b2, &QPushButton::clicked, this, [this, c] { _excluir(c); });
        }
        ll->addWidget(b1);
        ll->addSpacing(6);
        ll->addWidget(b2);
        lay->addWidget(linha);
    }
    // The stretch takes the leftover height, keeping a short list packed at the top instead of
    // spread out.
    lay->addStretch();
}

void GaleriaInstrucoes::_selecionar_subpasta(const std::string& nome)
{
    _subpasta_atual = nome;
    _atualizar_lista();
}

// Returns true when the action must stop, and by then the user has already seen the reason, so
// callers just return. It relies on the error stored at construction and does not test the disk
// again.
bool GaleriaInstrucoes::_somente_leitura_pasta()
{
    if (_erro_pasta.empty()) return false;
    comum::utils::dialogo_erro(this,
                               tq("editor.pasta_sem_escrita", {{"pasta", u8(_pasta_raiz)}, {"erro", _erro_pasta}}));
    return true;
}

bool GaleriaInstrucoes::_criar_subpasta(const std::string& digitado)
{
    // A name that nome_simples turns down ends the call quietly, with no dialog and no change of
    // folder.
    const auto nome = nome_simples(digitado);
    if (!nome) return false;
    std::error_code ec;
    // create_directories does not treat an existing folder as an error, so typing the name of one
    // simply opens it.
    fs::create_directories(_pasta_raiz / p8(*nome), ec);
    if (ec) {
        comum::utils::dialogo_erro(
            this, tq("galerias.falha_pasta",
                     {{"nome", *nome}, {"erro", base::texto_do_erro(ec, log_gal(), "subpasta nao criada: " + *nome)}}));
        return false;
    }
    // The selection moves only after the folder exists, so a failure leaves the user where they
    // were.
    _subpasta_atual = *nome;
    _atualizar_lista();
    return true;
}

void GaleriaInstrucoes::_nova_subpasta()
{
    if (_somente_leitura_pasta()) return;
    const auto r = pedir_nome(this, tq("editor.nova_subpasta"), tq("editor.nova_subpasta_msg"));
    if (r) _criar_subpasta(*r);
}

void GaleriaInstrucoes::_atualizar_previa()
{
    // A text made only of blanks trims to nothing and shows the placeholder, just as get_texto
    // would return an empty string for it.
    const std::string t = aparar(_texto_atual);
    _lbl_previa->setText(t.empty() ? tq("editor.sem_instrucao") : QString::fromStdString(t));
}

std::string GaleriaInstrucoes::_preview(const fs::path& caminho) const
{
    const auto l = ler_arquivo(caminho);
    // A read failure is swallowed here because the list calls this for each file; the reason is
    // given when the user tries to use that text.
    return l.ok ? linha_previa(l.texto) : std::string();
}

bool GaleriaInstrucoes::_usar(const fs::path& caminho)
{
    const auto l = ler_arquivo(caminho);
    // On failure the text in use stays untouched. The message key is built from the error code, so
    // each code ler_arquivo can return needs a matching "galerias.leitura_" entry in the
    // translations.
    if (!l.ok) {
        comum::utils::dialogo_erro(this, tq("galerias.texto_ilegivel",
                                            {{"nome", u8(caminho.filename())},
                                             {"motivo", base::i18n::t("galerias.leitura_" + l.erro)}}));
        return false;
    }
    // The text is held in memory from here on, so moving or deleting the file later does not
    // change the text in use.
    _texto_atual = cortar_linhas(l.texto, _LIMITE_LINHAS);
    _atualizar_previa();
    return true;
}

std::vector<std::pair<std::string, std::string>> GaleriaInstrucoes::_copiar_para_atual(
    const std::vector<fs::path>& arquivos)
{
    // Holds a name and a reason for each file that was not copied. One failure does not stop the
    // rest, and an empty result means that all were copied.
    std::vector<std::pair<std::string, std::string>> falhas;
    const fs::path destino = _pasta_atual();
    std::error_code ec;
    fs::create_directories(destino, ec);
    for (const auto& a : arquivos) {
        const std::string nome = u8(a.filename());
        // ec belongs to the folder created before the loop. If that failed, each file is reported
        // with the same cause and no copy is tried.
        if (ec) {
            falhas.emplace_back(nome, base::texto_do_erro(ec, log_gal(), "texto nao importado: " + nome));
            continue;
        }
        // Gives a clear reason before the copy is attempted. Two chosen files with the same name
        // from different folders end here too: the first is copied, the second is reported as
        // taken.
        if (nome_ocupado(destino, nome)) {
            falhas.emplace_back(nome, base::i18n::t("galerias.nome_ocupado"));
            continue;
        }
        // A separate code per file keeps one failed copy from marking the next, and leaves the
        // folder's result in ec intact.
        std::error_code ec2;
        // copy_file without overwrite refuses an existing target.
        fs::copy_file(a, destino / a.filename(), fs::copy_options::none, ec2);
        if (ec2) {
            falhas.emplace_back(nome, base::texto_do_erro(ec2, log_gal(), "texto nao importado: " + nome));
            continue;
        }
        // Carries the source's modification time over to the copy. The text is already in place by
        // now, so a failure here is not counted as a failed import.
        fs::last_write_time(destino / a.filename(), fs::last_write_time(a, ec2), ec2);
    }
    return falhas;
}

void GaleriaInstrucoes::_importar()
{
    if (_somente_leitura_pasta()) return;
    const QString filtros = tq("galerias.filtro_texto") + QStringLiteral(" (*.txt *.md *.rtf *.docx);;") +
                            tq("galerias.filtro_todos") + QStringLiteral(" (*)");
    const QStringList lista =
        comum::seletor_arquivos::abrir_arquivos(this, tq("editor.importar_instrucao_titulo"), filtros);
    // An empty list means nothing was chosen, so neither the folder nor the list is touched.
    if (lista.isEmpty()) return;
    std::vector<fs::path> arquivos;
    for (const auto& q : lista) arquivos.push_back(p8(q.toStdString()));
    const auto falhas = _copiar_para_atual(arquivos);
    // Refreshed before the failures are shown, so the files that did get in are already listed
    // behind the dialog.
    _atualizar_lista();
    // With three files chosen and one refused, the singular message is used with n = 1, followed
    // by one bullet with that file's name and reason.
    if (!falhas.empty()) {
        QString msg =
            tq(falhas.size() == 1 ? "galerias.importacao_textos_falhas_singular" : "galerias.importacao_textos_falhas",
               {{"n", static_cast<int>(falhas.size())}});
        for (const auto& [nome, motivo] : falhas)
            msg += QStringLiteral("\n\u2022 ") + QString::fromStdString(nome) + QStringLiteral(" \u2014 ") +
                   QString::fromStdString(motivo);
        comum::utils::dialogo_erro(this, msg);
    }
}

bool GaleriaInstrucoes::_excluir(const fs::path& caminho, bool perguntar)
{
    const std::string nome = u8(caminho.filename());
    if (perguntar &&
        !comum::utils::dialogo_sim_nao(this, tq("editor.excluir_instrucao_titulo") + QStringLiteral("\n\n") +
                                                 tq("editor.excluir_fig_msg", {{"nome", nome}})))
        return false;
    const fs::path lixeira = _pasta_raiz / LIXEIRA;
    std::error_code ec;
    // Creating the trash again does nothing if it exists, and brings it back if it was removed
    // while the panel was open.
    fs::create_directories(lixeira, ec);
    std::string erro = ec ? base::texto_do_erro(ec, log_gal(), "lixeira nao criada") : std::string();
    // The move is not tried when the trash could not be created. Either way erro already holds the
    // reason for the dialog, and the list stays as it was.
    if (ec || !mover_para_pasta(caminho, lixeira, RegraNome::carimbada, &erro)) {
        comum::utils::dialogo_erro(this, tq("galerias.falha_mover", {{"nome", nome}, {"erro", erro}}));
        return false;
    }
    _atualizar_lista();
    return true;
}

bool GaleriaInstrucoes::_restaurar(const fs::path& caminho)
{
    std::string erro;
    // The text goes back to the root, not to the subfolder it was deleted from, since nothing here
    // records that. The view stays on the trash afterwards.
    if (!mover_para_pasta(caminho, _pasta_raiz, RegraNome::carimbada, &erro)) {
        comum::utils::dialogo_erro(this,
                                   tq("galerias.falha_mover", {{"nome", u8(caminho.filename())}, {"erro", erro}}));
        return false;
    }
    _atualizar_lista();
    return true;
}

bool GaleriaInstrucoes::_excluir_permanente(const fs::path& caminho, bool perguntar)
{
    const std::string nome = u8(caminho.filename());
    if (perguntar && !comum::utils::dialogo_sim_nao(this, tq("editor.excluir_perm_fig") + QStringLiteral("\n\n") +
                                                              tq("galerias.apagar_texto_msg", {{"nome", nome}})))
        return false;
    std::error_code ec;
    // fs::remove returns false without an error when the file was already gone. That case is
    // turned into an error so the user is told instead of seeing a silent success.
    if (!fs::remove(caminho, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec)
        comum::utils::dialogo_erro(
            this, tq("galerias.falha_excluir",
                     {{"nome", nome}, {"erro", base::texto_do_erro(ec, log_gal(), "texto nao apagado: " + nome)}}));
    // The list is refreshed even after a failure, unlike in _excluir, so the row of a file that
    // had already vanished goes away.
    _atualizar_lista();
    return !ec;
}

}  // namespace veltramond::telas::galerias

#include "moc_galeria_instrucoes.cpp"
#include "base/texto_erro.h"
