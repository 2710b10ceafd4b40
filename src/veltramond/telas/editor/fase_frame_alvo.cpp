// The target-figure section of the phase form: drawn at random, one fixed
// picture (by file name) with its thumbnail, or kept from an earlier phase.

#include <algorithm>
#include <filesystem>

#include <QBoxLayout>
#include <QLabel>

#include "telas/editor/fase_frame.h"
#include "telas/galerias/modulo.h"
#include "fases/registro.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"

namespace veltramond::telas::editor {

namespace {

// Accepts both separators, so a path saved on Windows is also cut correctly elsewhere:
// "figs\a/b.png" gives "b.png". A name without a separator comes back whole, and a path ending in
// one gives empty text.
std::string nome_de(const std::string& caminho)
{
    const auto p = caminho.find_last_of("/\\");
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

// The single entry of the picture menu while the grid holds no picture, so that the menu has
// something to show.
constexpr const char* TRACO = "\u2014";

}  // namespace

// Creates the section, the two variables and the mode menu; the picture menu and the thumbnail
// follow in _construir_figura_fixa, which finds its place through _row_alvo. col_esq must already
// have a box layout, because the section is appended to it at the end.
void FaseFrame::_construir_menu_figura_alvo(QWidget* col_esq)
{
    const fases::CamposFase campos = fases::campos_do_registro(_dados);
    _sec_figura_alvo = criar_transparente(col_esq);
    auto* v = new QVBoxLayout(_sec_figura_alvo);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addSpacing(16);
    v->addWidget(criar_separador(_sec_figura_alvo, _sh));
    v->addSpacing(10);
    _label_com_ajuda(_sec_figura_alvo, base::i18n::tq("editor.figura_alvo"), "figura_alvo");
    v->addSpacing(3);
    _row_alvo = criar_transparente(_sec_figura_alvo);
    auto* h = new QHBoxLayout(_row_alvo);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    v->addWidget(_row_alvo);

    var_figura_alvo = new VarTexto(campos.figura_alvo, this);
    var_figura_fixa = new VarTexto(campos.figura_fixa, this);
    _thumb_fixa_ref.reset();
    // The thumbnail side is a ninth of _sh but at least 78: 1080 gives 120, while 600 would give
    // 66 and so becomes 78. It is set here because the next part sizes the thumbnail label from
    // it.
    _ts = std::max(78, _sh / 9);

    std::vector<std::string> chaves{"Sorteada", "Fixa"};
    // Keeping an earlier target makes sense only from the second phase on. These keys are the
    // values compared in _ao_mudar_figura_alvo and written to the record, so they must not be
    // translated.
    if (_indice > 1) chaves.emplace_back("Manter da fase anterior");
    auto* menu_alvo =
        new MenuI18n(_row_alvo, chaves, "editor.figura_alvo_", var_figura_alvo, [this](const std::string& valor) {
            _ao_mudar_figura_alvo(valor);
            emit alterado();
        });
    opt_figura_alvo = menu_alvo;
    opt_figura_alvo->setFixedWidth(_indice > 1 ? 220 : 140);
    opt_figura_alvo->setFixedHeight(std::max(28, _font_label + 14));
    comum::estilo::definir_fonte(opt_figura_alvo, _font_label);
    sem_roda(opt_figura_alvo);
    {
        QFont f = opt_figura_alvo->font();
        f.setPixelSize(std::max(14, _font_label + 4));
        menu_alvo->definir_fonte_lista(f);
    }
    h->addWidget(opt_figura_alvo, 0, Qt::AlignTop);
    qobject_cast<QBoxLayout*>(col_esq->layout())->addWidget(_sec_figura_alvo);
}

void FaseFrame::_construir_figura_fixa()
{
    auto* h = qobject_cast<QBoxLayout*>(_row_alvo->layout());
    auto* caixa_fixa = criar_transparente(_row_alvo);
    auto* hf = new QHBoxLayout(caixa_fixa);
    hf->setContentsMargins(10, 0, 0, 0);
    // Starts with the dash alone; the real names are loaded when "Fixa" is applied, which may
    // already happen at the end of this method.
    _opt_figura_fixa =
        new MenuOpcoes(caixa_fixa, {TRACO}, var_figura_fixa, 220, _font_label, [this](const std::string& nome) {
            _atualizar_thumb_fixa(nome);
            emit alterado();
        });
    hf->addWidget(_opt_figura_fixa);
    caixa_fixa->setVisible(false);

    auto* caixa_thumb = criar_transparente(_row_alvo);
    auto* ht = new QHBoxLayout(caixa_thumb);
    ht->setContentsMargins(8, 0, 0, 0);
    _lbl_thumb_fixa = new QLabel(caixa_thumb);
    // The 4 extra pixels leave 2 on each side of the centred picture.
    _lbl_thumb_fixa->setFixedSize(_ts + 4, _ts + 4);
    _lbl_thumb_fixa->setAlignment(Qt::AlignCenter);
    _lbl_thumb_fixa->setStyleSheet(QStringLiteral("background:transparent;"));
    ht->addWidget(_lbl_thumb_fixa);
    caixa_thumb->setVisible(false);

    h->addWidget(caixa_fixa, 0, Qt::AlignTop);
    h->addWidget(caixa_thumb, 0, Qt::AlignTop);
    h->addStretch(1);

    // Applies the stored mode along the same path as a user's choice, but without alterado, which
    // only the menu's callback emits. The picture menu and the thumbnail label must exist by now,
    // since the method works on both.
    _ao_mudar_figura_alvo(var_figura_alvo->get());
    const std::string esquema = var_esquema->get();
    // These two schedules show no target section. It is only hidden, so coletar can still read
    // both variables.
    if (esquema == "LAG" || esquema == "EXT") _sec_figura_alvo->setVisible(false);
}

// Names follow the order of the grid, and equal names are kept. The list is never empty, which is
// what lets callers use front() without a check.
std::vector<std::string> FaseFrame::_opcoes_figura_fixa() const
{
    std::vector<std::string> r;
    if (mini_grade)
        for (const auto& c : mini_grade->get_estimulos()) r.push_back(nome_de(c));
    if (r.empty()) r.emplace_back(TRACO);
    return r;
}

// Hides both boxes first, then shows what the mode needs: menu and thumbnail for "Fixa", the
// thumbnail alone for a kept target, nothing for the rest. No branch has to undo what another one
// showed.
void FaseFrame::_ao_mudar_figura_alvo(const std::string& valor)
{
    if (!_opt_figura_fixa) return;  // the section is still being built
    QWidget* caixa_fixa = _opt_figura_fixa->parentWidget();
    QWidget* caixa_thumb = _lbl_thumb_fixa->parentWidget();
    caixa_fixa->setVisible(false);
    caixa_thumb->setVisible(false);
    if (valor == "Fixa") {
        const auto opcoes = _opcoes_figura_fixa();
        _opt_figura_fixa->configurar_valores(opcoes);
        _ajustar_largura_figura_fixa();
        const std::string atual = var_figura_fixa->get();
        // A name that is no longer in the grid gives way to the first option: with "a.png" and
        // "b.png" on offer, a stored "c.png" becomes "a.png". The thumbnail is updated after this
        // so that it shows the corrected name.
        if (atual.empty() || std::find(opcoes.begin(), opcoes.end(), atual) == opcoes.end())
            var_figura_fixa->set(opcoes.front());
        caixa_fixa->setVisible(true);
        caixa_thumb->layout()->setContentsMargins(8, 0, 0, 0);
        caixa_thumb->setVisible(true);
        _atualizar_thumb_fixa(var_figura_fixa->get());
    } else if (valor == "Manter da fase anterior") {
        const int idx = _indice - 2;
        const json* ant = (_editor && idx >= 0 && idx < _editor->num_fases()) ? _editor->fase_em(idx) : nullptr;
        // Looks back one phase only: if that phase itself keeps its target from an earlier one, no
        // thumbnail is shown. The null default of value() covers a record without the key.
        if (ant && ant->is_object() && ant->value("figura_alvo", json()).is_string() &&
            (*ant)["figura_alvo"].get<std::string>() == "Fixa") {
            const fases::CamposFase c = fases::campos_do_registro(*ant);
            std::vector<std::string> ref;
            if (ant->contains("estimulos") && (*ant)["estimulos"].is_array())
                for (const auto& e : (*ant)["estimulos"])
                    if (e.is_string()) ref.push_back(e.get<std::string>());
            // The name is looked up among the earlier phase's own pictures, because this phase's
            // grid may not contain it.
            _atualizar_thumb_fixa(c.figura_fixa, ref);
            caixa_thumb->layout()->setContentsMargins(10, 0, 0, 0);
            caixa_thumb->setVisible(true);
        }
    }
}

// Finds the first candidate whose file name matches, so of two pictures with the same name in
// different folders the earlier one is shown. An unset estimulos_ref means this form's grid; a
// list that is set but empty means there are no candidates.
void FaseFrame::_atualizar_thumb_fixa(const std::string& nome,
                                      const std::optional<std::vector<std::string>>& estimulos_ref)
{
    const std::vector<std::string> candidatos =
        estimulos_ref ? *estimulos_ref : (mini_grade ? mini_grade->get_estimulos() : std::vector<std::string>{});
    std::optional<std::string> caminho;
    for (const auto& c : candidatos)
        if (nome_de(c) == nome) {
            caminho = c;
            break;
        }
    _lbl_thumb_fixa->setText(QString());
    // Gives the label its size back, because an earlier miss may have shrunk it to nothing.
    _lbl_thumb_fixa->setFixedSize(_ts + 4, _ts + 4);
    if (caminho) {
        // Only a picture of the managed folder is read for the thumbnail.
        if (const auto no_acervo = caminho_no_acervo(*caminho)) {
            // Through the module's cache, so reopening a phase does not decode the picture again.
            const QSize tam(_ts, _ts);
            // The key can be absent, and then the picture is neither looked up nor decoded. The
            // path is built from char8_t so that its bytes are read as UTF-8 on every platform.
            const auto chave = galerias::CacheThumbs::chave_de(
                std::filesystem::path(std::u8string(no_acervo->begin(), no_acervo->end())), tam);
            QImage img;
            if (chave) {
                if (const auto achado = galerias::_CACHE_THUMBS().buscar(*chave); achado && !achado->isNull())
                    img = *achado;
            }
            // A failed decode is not stored, so the next call tries the file again.
            if (img.isNull() && chave) {
                img = quadro_ajustado(*no_acervo, _ts);
                if (!img.isNull()) galerias::_CACHE_THUMBS().guardar(*chave, img);
            }
            if (!img.isNull()) {
                _thumb_fixa_ref = QPixmap::fromImage(img);
                _lbl_thumb_fixa->setPixmap(*_thumb_fixa_ref);
                return;
            }
        }
    }
    // Reached on every miss: no matching name, a picture outside the folder, no key or a failed
    // decode. At zero size the label leaves no blank square beside the menu.
    _lbl_thumb_fixa->clear();
    _lbl_thumb_fixa->setFixedSize(0, 0);
}

// The checks make this callable on a form still being built, when the pointers are null. In the
// other modes nothing is lost by returning, since choosing "Fixa" loads the names from the grid
// again.
void FaseFrame::atualizar_opcoes_figura_alvo()
{
    if (!var_figura_alvo || !_opt_figura_fixa || var_figura_alvo->get() != "Fixa") return;
    const auto opcoes = _opcoes_figura_fixa();
    _opt_figura_fixa->configurar_valores(opcoes);
    _ajustar_largura_figura_fixa();
    if (std::find(opcoes.begin(), opcoes.end(), var_figura_fixa->get()) == opcoes.end())
        var_figura_fixa->set(opcoes.front());
}

// The picture names show whole up to twice the menu's usual width; a longer
// name is shortened in the middle when painted.
void FaseFrame::_ajustar_largura_figura_fixa()
{
    // Callers load the new options first, because the width is worked out from the menu as it
    // stands.
    _opt_figura_fixa->setFixedWidth(comum::utils::largura_para_opcoes(_opt_figura_fixa, 220, 440));
}

}  // namespace veltramond::telas::editor
