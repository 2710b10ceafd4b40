// First-run work of the main window: the example import, the results-folder
// question, the notice below the minimum screen size, the notice of session
// files waiting in the recovery folder and the early load of the encryption
// code.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "arranque/arranque_exemplos.h"
#include "arranque/arranque_medidas.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/utils.h"
#include "dados/avisos_adiados.h"
#include "dados/csv_recuperacao.h"
#include "telas/janela/veltramond_app.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::janela {

namespace fs = std::filesystem;
using base::i18n::tq;
namespace estilo = telas::comum::estilo;

// Passes the current configuration, the bundled "exemplos" folder, the figure folder and the store
// to importar_exemplos, which decides whether to import. The "exemplos_importados" flag is written
// only if that call runs the callback, so nothing here marks the import as done by itself.
void VeltramondApp::_importar_exemplos_se_necessario()
{
    arranque::importar_exemplos(_ler_config(), base::PASTA_APP() / "exemplos", arranque::pasta_figuras_padrao(),
                                arranque::loja_padrao(), [] {
                                    base::config_store::atualizar({{"exemplos_importados", true}});
                                });
}

// Through servicos this reaches carregar_componentes, which initialises OpenSSL on the calling
// thread and also sets the installer's event reporter. Call it before starting any worker that
// uses encryption. An exception is swallowed, so a failed early load does not stop the start-up.
void VeltramondApp::_precarregar_cripto()
{
    try {
        servicos::precarregar_cripto();
    } catch (...) {
    }
}

// Only builds the path that the question proposes. Nothing is created or saved until the user
// confirms.
std::string VeltramondApp::_pasta_csv_padrao()
{
    return (fs::path(servicos::pasta_csv_documentos()) / "Resultados_Veltramond").string();
}

namespace {

// sondar_pasta gives a value that tests true when the probe fails, hence the negation.
bool pasta_gravavel(const std::string& caminho) { return !base::io_atomico::sondar_pasta(base::caminho_utf8(caminho)); }

}  // namespace

// Asks where results files go. The proposed path lives in one shared string: the change button
// replaces it after a successful probe, and confirming or closing saves whatever it holds then.
void VeltramondApp::_verificar_pasta_csv()
{
    if (!servicos::pasta_csv_precisa_perguntar()) return;
    // One dialog at a time: while another one is open (the usage-data question
    // on a first start), ask once it has been answered.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && qobject_cast<QDialog*>(w) != nullptr) {
            // The retry runs the whole method again, so the need to ask is checked afresh. It
            // repeats every half second for as long as another dialog stays visible.
            after(500, [this] { _verificar_pasta_csv(); });
            return;
        }
    }
    const auto m = arranque::medidas_pasta_csv(_sw, _sh);
    auto* dlg = new estilo::Dialogo(this);
    dlg->setObjectName(QStringLiteral("dlg_pasta_csv"));
    dlg->setWindowTitle(tq("primeira_execucao.dialog_titulo_janela"));
    dlg->setFixedSize(m.w, m.h);
    dlg->move(m.x, m.y);
    dlg->setStyleSheet(QStringLiteral("QDialog{background:%1;}").arg(estilo::css(cor::fundo_painel)));
    // Shared ownership, because both button handlers use the string after this method has
    // returned.
    auto proposto = std::make_shared<std::string>(_pasta_csv_padrao());
    // Becomes null once the dialog is destroyed, so the handlers can test it before touching the
    // box.
    QPointer<estilo::Dialogo> ref(dlg);

    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(30, 24, 30, 24);
    v->setSpacing(0);
    v->addWidget(estilo::rotulo(dlg, tq("primeira_execucao.pasta_csv_titulo"), m.titulo, cor::texto, true));
    v->addSpacing(6);
    QLabel* desc = estilo::rotulo(dlg, tq("primeira_execucao.pasta_csv_desc"), m.texto, cor::texto_mudo);
    desc->setWordWrap(true);
    // The 60 is the left and right margins of 30 each. With its width fixed, the wrapped text
    // breaks inside the column.
    desc->setFixedWidth(m.w - 60);
    v->addWidget(desc);
    v->addSpacing(16);
    QLabel* pasta = estilo::rotulo(dlg, QString::fromStdString(*proposto), m.texto, cor::destaque, true);
    pasta->setObjectName(QStringLiteral("lbl_pasta"));
    pasta->setWordWrap(true);
    pasta->setFixedWidth(m.w - 60);
    v->addWidget(pasta);
    v->addSpacing(16);
    estilo::Botao b;
    b.largura = m.botao_w;
    b.altura = m.botao_h;
    b.fonte_px = m.botao_font;
    b.raio = m.raio;
    const auto botoes =
        estilo::botoes_de_pergunta(dlg, tq("configuracoes.pasta_csv_alterar"), tq("primeira_execucao.confirmar"), b);
    QPushButton* mudar = botoes.recuar;
    mudar->setObjectName(QStringLiteral("btn_mudar"));
    v->addWidget(mudar, 0, Qt::AlignHCenter);
    v->addSpacing(8);
    QPushButton* confirmar = botoes.seguir;
    confirmar->setObjectName(QStringLiteral("btn_confirmar"));
    v->addWidget(confirmar, 0, Qt::AlignHCenter);
    v->addStretch(1);

    // One closure serves both ao_fechar and the confirm button, so leaving the box without
    // pressing a button still stores the proposed folder, and the question has an answer either
    // way.
    auto _confirmar = [ref, proposto] {
        servicos::pasta_csv_definir(*proposto);
        if (ref) ref->close();
    };
    dlg->ao_fechar = _confirmar;
    connect(confirmar, &QPushButton::clicked, dlg, _confirmar);
    connect(mudar, &QPushButton::clicked, dlg, [this, ref, proposto, pasta] {
        if (!ref) return;
        // The chooser is a box of this box, and this box one of the window:
        // each stays above the one it belongs to, with nothing changed here
        // (a change of the widget's flags would make its window anew).
        const QString escolhida = comum::seletor_arquivos::pasta(ref, tq("primeira_execucao.pasta_csv_dialog_titulo"),
                                                                 QString::fromStdString(*proposto));
        // Events keep running while the chooser is open, so the dialog may be gone by the time it
        // returns. This test must come before the first use of ref or of the label.
        if (!ref) return;
        ref->raise();
        ref->activateWindow();
        // An empty path means the chooser was cancelled: the earlier proposal stays.
        if (escolhida.isEmpty()) return;
        const std::string caminho = escolhida.toStdString();
        // The string and the label change together and only for a folder that passed the probe, so
        // confirming saves the path shown. A refused folder leaves both as they were.
        if (pasta_gravavel(caminho)) {
            *proposto = caminho;
            pasta->setText(escolhida);
        } else {
            comum::utils::dialogo_erro(this, tq("primeira_execucao.pasta_nao_gravavel", {{"pasta", caminho}}));
        }
    });
    comum::utils::modal_em(dlg, 250);
}

// Turns the window's stored screen size into physical pixels, because Qt reports sizes already
// divided by the display scale. Without this a sharp display at 200% would be judged by half its
// real width.
std::pair<int, int> VeltramondApp::_resolucao_fisica() const
{
    try {
        const QScreen* tela = QGuiApplication::primaryScreen();
        // With no primary screen, or a ratio that is not positive, a scale of 1.0 is used.
        const double escala = tela ? tela->devicePixelRatio() : 1.0;
        return arranque::tamanho_fisico(_sw, _sh, escala > 0 ? escala : 1.0);
    } catch (...) {
        return {_sw, _sh};
    }
}

// Warns when the physical screen is below the minimum. The size is tested first, so the
// configuration is read only on small screens. The text shows physical sizes, while the box itself
// is laid out from _sw and _sh.
void VeltramondApp::_verificar_resolucao()
{
    const auto [larg, alt] = _resolucao_fisica();
    if (!arranque::abaixo_do_minimo(larg, alt)) return;
    const auto cfg = _ler_config();
    // value() throws on JSON that is not an object, so the type is tested first. A missing key
    // counts as not yet seen.
    if (cfg.is_object() && cfg.value("aviso_resolucao_visto", false) == true) return;
    const auto m = arranque::medidas_resolucao(_sw, _sh);
    auto* dlg = new estilo::Dialogo(this);
    dlg->setObjectName(QStringLiteral("dlg_resolucao"));
    dlg->setWindowTitle(QString::fromUtf8("Veltramond™"));
    dlg->setFixedSize(m.w, m.h);
    dlg->move(m.x, m.y);
    dlg->setStyleSheet(QStringLiteral("QDialog{background:%1;}").arg(estilo::css(cor::fundo_painel)));
    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(28, 24, 28, 24);
    v->setSpacing(0);
    v->addWidget(estilo::rotulo(dlg, tq("resolucao.titulo"), m.titulo, cor::aviso_marca, true));
    v->addSpacing(10);
    v->addWidget(estilo::rotulo(
        dlg,
        tq("resolucao.detalhe",
           {{"largura", larg}, {"altura", alt}, {"min_largura", _RES_MIN_W}, {"min_altura", _RES_MIN_H}}),
        m.texto, cor::texto_suave));
    v->addSpacing(16);
    auto* marcar = new QCheckBox(tq("resolucao.nao_mostrar_novamente"), dlg);
    marcar->setObjectName(QStringLiteral("chk_nao_mostrar"));
    marcar->setFont(estilo::fonte(m.texto));
    marcar->setStyleSheet(folha("QCheckBox{color:%1;spacing:8px;}"
                                "QCheckBox::indicator{width:16px;height:16px;border:2px solid @marca;"
                                "border-radius:4px;background:transparent;}"
                                "QCheckBox::indicator:hover{border-color:@marca_clara;}"
                                "QCheckBox::indicator:checked{background:@marca;}")
                              .arg(estilo::css(cor::texto_claro)));
    marcar->setFixedHeight(20);
    v->addWidget(marcar, 0, Qt::AlignLeft);
    v->addSpacing(14);
    estilo::Botao b;
    b.largura = m.botao_w;
    b.altura = m.botao_h;
    b.fonte_px = m.botao_font;
    b.negrito = true;
    b.raio = m.raio;
    b.cor = std::string(cor::marca);
    b.hover = std::string(cor::marca_clara);
    QPushButton* continuar = estilo::botao(dlg, tq("comum.continuar"), b);
    continuar->setObjectName(QStringLiteral("btn_continuar"));
    v->addWidget(continuar, 0, Qt::AlignHCenter);
    v->addStretch(1);
    QPointer<estilo::Dialogo> ref(dlg);
    auto fechar = [ref, marcar] {
        // The choice is stored only when the box is ticked. Otherwise the notice returns on the
        // next start with a small screen.
        if (marcar->isChecked()) base::config_store::atualizar({{"aviso_resolucao_visto", true}});
        if (ref) ref->close();
    };
    dlg->ao_fechar = fechar;
    connect(continuar, &QPushButton::clicked, dlg, fechar);
    // Modality set on a window already showing is ignored.
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
    // Activation waits 50 ms so that the window is already on screen when it asks for the
    // keyboard. The dialog may close in that time, hence the guarded pointer.
    comum::utils::after(dlg, 50, [ref] {
        if (ref) ref->activateWindow();
    });
}

namespace {

// A start-up notice's frame: the box, as wide as its long lines of paths and
// names need (narrower than the resolution notice), its column and its title.
struct AvisoDeArranque {
    estilo::Dialogo* dlg;
    QVBoxLayout* v;
    QLabel* titulo;
    // The box's full width, margins included. Subtract 56 (28 on each side) to get the room for
    // labels and buttons.
    int largura;
};

// Builds the box without showing it. The callers add the detail and buttons to the column, then
// mostrar_aviso sizes, places and shows it, so it has to come last.
AvisoDeArranque abrir_aviso(QWidget* pai, int sw, const arranque::MedidasResolucao& m, const char* nome,
                            const char* chave_titulo)
{
    AvisoDeArranque a{};
    a.dlg = new estilo::Dialogo(pai);
    a.dlg->setObjectName(QLatin1String(nome));
    a.dlg->setWindowTitle(QString::fromUtf8("Veltramond™"));
    // Two fifths of the screen, at least 520, but always 40 less than the screen. A width of 1366
    // gives 546, 1000 gives 520 rather than 400, and 500 gives 460.
    a.largura = std::min(sw - 40, std::max(520, sw * 2 / 5));
    a.dlg->setFixedWidth(a.largura);
    a.dlg->setStyleSheet(QStringLiteral("QDialog{background:%1;}").arg(estilo::css(cor::fundo_painel)));
    a.v = new QVBoxLayout(a.dlg);
    a.v->setContentsMargins(28, 24, 28, 24);
    a.v->setSpacing(0);
    a.titulo = estilo::rotulo(a.dlg, tq(chave_titulo), m.titulo, cor::aviso_marca, true);
    a.titulo->setWordWrap(true);
    a.v->addWidget(a.titulo);
    a.v->addSpacing(10);
    return a;
}

// Its text of typed names (file or folder names: plain text), then the room
// above the buttons.
QLabel* detalhe_do_aviso(const AvisoDeArranque& a, const arranque::MedidasResolucao& m, const QString& texto,
                         const char* nome)
{
    auto* detalhe = estilo::rotulo(a.dlg, texto, m.texto, cor::texto_suave);
    // Set explicitly because a label otherwise guesses the format, and a name containing tags
    // could be drawn as rich text.
    detalhe->setTextFormat(Qt::PlainText);
    detalhe->setWordWrap(true);
    detalhe->setObjectName(QLatin1String(nome));
    a.v->addWidget(detalhe);
    a.v->addSpacing(18);
    return detalhe;
}

// The buttons' common look.
estilo::Botao botao_do_aviso(const arranque::MedidasResolucao& m, int largura)
{
    // Returned by value, so a caller can recolour its copy for a second button.
    estilo::Botao b;
    b.largura = largura;
    b.altura = m.botao_h;
    b.fonte_px = m.botao_font;
    b.negrito = true;
    b.raio = m.raio;
    b.cor = std::string(cor::marca);
    b.hover = std::string(cor::marca_clara);
    return b;
}

// Continue closes it; shown centred on the screen, modal, with the keyboard.
void mostrar_aviso(const AvisoDeArranque& a, QLabel* detalhe, QPushButton* continuar, int sw, int sh)
{
    QPointer<estilo::Dialogo> ref(a.dlg);
    auto fechar = [ref] {
        if (ref) ref->close();
    };
    a.dlg->ao_fechar = fechar;
    QObject::connect(continuar, &QPushButton::clicked, a.dlg, fechar);
    // A window sizes a wrapped label by its narrow hint: give both labels the
    // height of their lines at the width they really have.
    for (QLabel* l : {a.titulo, detalhe}) l->setMinimumHeight(l->heightForWidth(a.largura - 56));
    // The order matters: the label heights feed adjustSize, and the centring needs the final size.
    // A 546-wide box on a 1366 screen lands at x = 410.
    a.dlg->adjustSize();
    a.dlg->move((sw - a.dlg->width()) / 2, (sh - a.dlg->height()) / 2);
    // Modality set on a window already showing is ignored.
    a.dlg->setWindowModality(Qt::ApplicationModal);
    a.dlg->show();
    comum::utils::after(a.dlg, 50, [ref] {
        if (ref) ref->activateWindow();
    });
}

}  // namespace

void VeltramondApp::_verificar_recuperacao() { _mostrar_recuperacao(false); }

void VeltramondApp::_verificar_recuperacao_nomes()
{
    // Set before looking for files, so it becomes true even when none are waiting and no notice
    // appears.
    _recuperacao_nomes_vistos = true;
    _mostrar_recuperacao(true);
}

// com_nomes selects the text and whether the folder button exists. The file names are passed to
// the translation in both cases, so the text without names must not gain an "arquivos"
// placeholder.
void VeltramondApp::_mostrar_recuperacao(bool com_nomes)
{
    namespace rec = dados::csv_recuperacao;
    const std::vector<fs::path> pendentes = rec::pendentes();
    if (pendentes.empty()) return;
    const auto m = arranque::medidas_resolucao(_sw, _sh);
    const AvisoDeArranque a = abrir_aviso(this, _sw, m, "dlg_recuperacao", "recuperacao.titulo");
    // The newest few by name; the folder holds them all.
    constexpr std::size_t MOSTRADOS = 6;
    QStringList nomes;
    // The size is compared before subtracting because it is unsigned and would wrap around. With
    // nine files the loop runs from index 3 to 8 and an ellipsis line goes on top; with six it
    // starts at 0 and no ellipsis is added.
    for (std::size_t i = pendentes.size() > MOSTRADOS ? pendentes.size() - MOSTRADOS : 0; i < pendentes.size(); ++i)
        nomes << QStringLiteral("\u2022 ") + QString::fromStdString(base::texto_caminho(pendentes[i].filename()));
    if (pendentes.size() > MOSTRADOS) nomes.prepend(QStringLiteral("\u2022 \u2026"));
    const std::string pasta = base::texto_caminho(rec::pasta());
    QLabel* detalhe = detalhe_do_aviso(a, m,
                                       tq(com_nomes ? "recuperacao.detalhe" : "recuperacao.detalhe_sem_nomes",
                                          {{"n", static_cast<int>(pendentes.size())},
                                           {"pasta", pasta},
                                           {"arquivos", nomes.join(QLatin1Char('\n')).toStdString()}}),
                                       "lbl_recuperacao");
    // Two side by side within the margins.
    estilo::Botao b = botao_do_aviso(m, std::min(m.botao_w, (a.largura - 56 - 12) / 2));
    // The same style object makes both buttons: these quieter colours are for opening the folder,
    // and the brand colours are put back below for Continue. With a 546-wide box each button gets
    // at most 239.
    b.cor = std::string(cor::botao);
    b.hover = std::string(cor::botao_hover);
    auto* linha = new QHBoxLayout();
    linha->setSpacing(12);
    linha->addStretch(1);
    // Before a staff login nothing here lists the waiting files: a file
    // manager on the folder would show every participant's name to whoever
    // sits at the machine.
    QPushButton* abrir = nullptr;
    if (com_nomes) {
        abrir = estilo::botao(a.dlg, tq("recuperacao.abrir_pasta"), b);
        abrir->setObjectName(QStringLiteral("btn_abrir_pasta"));
    }
    b.cor = std::string(cor::marca);
    b.hover = std::string(cor::marca_clara);
    QPushButton* continuar = estilo::botao(a.dlg, tq("recuperacao.continuar"), b);
    continuar->setObjectName(QStringLiteral("btn_continuar"));
    if (abrir) linha->addWidget(abrir);
    linha->addWidget(continuar);
    linha->addStretch(1);
    a.v->addLayout(linha);
    // The path is captured by copy, since the click comes after this method has ended.
    if (abrir)
        connect(abrir, &QPushButton::clicked, a.dlg,
                [pasta] { comum::utils::abrir_para_o_usuario(QUrl::fromLocalFile(QString::fromStdString(pasta))); });
    mostrar_aviso(a, detalhe, continuar, _sw, _sh);
}

// Gathers the postponed notices into one box, a paragraph for each, instead of opening a box per
// notice.
void VeltramondApp::_verificar_avisos_adiados()
{
    const auto avisos = dados::avisos_adiados::tomar();
    if (avisos.empty()) return;
    const auto m = arranque::medidas_resolucao(_sw, _sh);
    const AvisoDeArranque a = abrir_aviso(this, _sw, m, "dlg_aviso_adiado", "aviso_adiado.titulo");
    QStringList partes;
    for (const auto& av : avisos)
        partes << tq("aviso_adiado.pasta_recusada", {{"motivo", base::i18n::t(av.motivo)},
                                                     {"pasta_resultados", av.pasta_resultados},
                                                     {"pasta", av.pasta}});
    // Compares the finished texts, so notices with the same reason and folders appear once, in the
    // place of the first.
    partes.removeDuplicates();
    QLabel* detalhe = detalhe_do_aviso(a, m, comum::utils::com_quebras_nas_pastas(partes.join(QStringLiteral("\n\n"))),
                                       "lbl_aviso_adiado");
    QPushButton* continuar =
        estilo::botao(a.dlg, tq("comum.continuar"), botao_do_aviso(m, std::min(m.botao_w, a.largura - 56)));
    continuar->setObjectName(QStringLiteral("btn_continuar"));
    a.v->addWidget(continuar, 0, Qt::AlignHCenter);
    mostrar_aviso(a, detalhe, continuar, _sw, _sh);
}

}  // namespace veltramond::telas::janela
