/*
 * Decides whether the session-sync notice is due and, when it is, records it as shown and builds
 * its window. The control path is mostrar: it filters by profile, asks ja_mostrado, calls _marcar,
 * then picks the texts from two facts, local sync state and com_instituicao. The settings store is
 * the only state kept between calls, through the keys that _flag composes. The window is modal but
 * not waited for, so it outlives the call and disposes of itself through one closing routine.
 */
#include "telas/configuracoes/aviso_sync.h"

#include <algorithm>
#include <iterator>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/config_store.h"
#include "dados/decisao_institucional.h"
#include "dados/sync_sessao.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes::aviso_sync {

using base::i18n::tq;

// Builds the settings key of one profile: "tecnico" gives "sync_aviso_shown_tecnico". Reader and
// writer both go through here, so changing the prefix makes notices already seen come due again.
std::string _flag(const std::string& perfil) { return "sync_aviso_shown_" + perfil; }

namespace {
// Serves two purposes: the profiles that may see the notice in mostrar, and the keys that
// ja_mostrado scans. A profile added here gets both at once.
constexpr const char* PERFIS_STAFF[] = {"tecnico", "professor", "pesquisador"};
}  // namespace

bool ja_mostrado(const std::string& /*perfil*/)
{
    // The notice says it comes once: once for the data folder whose settings
    // hold these keys, whichever staff profile saw it.
    for (const char* p : PERFIS_STAFF)
        if (dados::decisao_institucional::verdade(nlohmann::json(base::config_store::obter(_flag(p), false))))
            return true;
    // An absent key reads as the default false, so a data folder with none of these keys lands
    // here.
    return false;
}

void _marcar(const std::string& perfil) { base::config_store::atualizar({{_flag(perfil), true}}); }

bool com_instituicao(const nlohmann::ordered_json& v)
{
    // mostrar passes a JSON null when the app has no membership; it is not an object, so it ends
    // here as no institution.
    if (!v.is_object()) return false;
    for (const char* chave : {"instituicao", "fingerprint", "campus_id"})
        if (v.contains(chave) && !v[chave].is_null() && !(v[chave].is_string() && v[chave].get<std::string>().empty()))
            return true;
    return false;
}

QWidget* mostrar(comum::AppTelas* app, const std::string& perfil)
{
    // Any profile outside the staff list leaves before the settings are read or written, so it
    // cannot use up the notice for the staff.
    if (std::find(std::begin(PERFIS_STAFF), std::end(PERFIS_STAFF), perfil) == std::end(PERFIS_STAFF)) return nullptr;
    if (ja_mostrado(perfil)) return nullptr;
    // Marked first: a notice that fails to build does not come back.
    _marcar(perfil);
    // If the local state cannot be read, the notice still appears and reports sync as inactive
    // instead of letting the exception reach the caller.
    bool ativo = false;
    try {
        ativo = dados::sync_sessao::ativo_local();
    } catch (...) {
        ativo = false;
    }
    // A machine with no membership belongs to no institution: there is no
    // institution whose decision could be shown, and nobody there decides.
    const bool tem_instituicao = com_instituicao(app->vinculo().value_or(nullptr));
    // The lack of an institution is tested before the sync state, so the state sentence never
    // speaks of on or off on a machine that has none.
    const char* chave_estado = !tem_instituicao ? "sync_sessao.estado_sem_instituicao"
                               : ativo          ? "sync_sessao.estado_ativo"
                                                : "sync_sessao.estado_inativo";
    const char* chave_texto = tem_instituicao ? "sync_sessao.aviso_texto" : "sync_sessao.aviso_texto_sem_instituicao";
    const int sh = app->sh();
    const int sw = app->sw();
    // Sizes follow the screen, with a floor for small ones. With sh = 1080 and sw = 1920: fl = 18,
    // fb = 16, bh = 45, bw = 180 (the floor, as 1080 / 7 is 154), ww = 640 and wh = 540.
    const int fl = std::max(14, sh / 60);
    const int fb = std::max(13, sh / 65);
    const int bh = std::max(40, sh / 24);
    const int bw = std::max(180, sh / 7);
    const int ww = std::max(540, sw / 3);
    const int wh = std::max(430, sh / 2);

    auto* d = new estilo::Dialogo(app);
    comum::utils::preparar_janela(d, QStringLiteral("aviso_sync"), tq("sync_sessao.aviso_titulo"), ww, wh, sw, sh);
    d->setWindowModality(Qt::ApplicationModal);
    // deleteLater leaves the destruction to the event loop. This routine runs inside the button's
    // own clicked signal, and deleting the window there would destroy the button while it is still
    // emitting.
    auto fechar = [d] {
        d->hide();
        d->deleteLater();
    };
    d->ao_fechar = fechar;

    auto* v = new QVBoxLayout(d);
    v->setContentsMargins(30, std::max(24, sh / 40), 30, 0);
    v->setSpacing(0);
    v->addWidget(estilo::rotulo(d, tq("sync_sessao.aviso_titulo"), fl + 3, cor::texto, true), 0, Qt::AlignHCenter);
    v->addSpacing(std::max(6, sh / 90));
    auto* estado = estilo::rotulo(d, tq(chave_estado), fl, base::cores::cor(ativo ? "OK" : "INATIVO"), true);
    estado->setObjectName(QStringLiteral("estado_aviso"));
    // Wrapped at the text's width: the no-institution line is longer than
    // the window in every language.
    estado->setWordWrap(true);
    estado->setAlignment(Qt::AlignHCenter);
    // The 60 is the left and right margins of 30 each, so the label fills the content width: 580
    // for a window of 640. The text box below uses the same width.
    estado->setFixedWidth(ww - 60);
    v->addWidget(estado);
    v->addSpacing(std::max(6, sh / 90));
    auto* texto = new QPlainTextEdit(d);
    texto->setPlainText(tq(chave_texto));
    texto->setObjectName(QStringLiteral("texto_aviso"));
    texto->setReadOnly(true);
    texto->setFixedSize(ww - 60, std::max(200, sh / 5));
    texto->setFont(estilo::fonte(fl));
    texto->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:0;}")
                             .arg(estilo::css(cor::fundo_painel), estilo::css(cor::texto_claro)));
    v->addWidget(texto, 0, Qt::AlignHCenter);
    v->addSpacing(std::max(20, sh / 40));
    estilo::Botao b;
    b.largura = bw;
    b.altura = bh;
    b.fonte_px = fb;
    b.negrito = true;
    b.cor = std::string(cor::seguir);
    b.hover = std::string(cor::seguir_escuro);
    b.raio = bh / 4;
    auto* btn = estilo::botao(d, tq("sync_sessao.entendi"), b);
    btn->setObjectName(QStringLiteral("btn_entendi"));
    QObject::connect(btn, &QPushButton::clicked, d, fechar);
    v->addWidget(btn, 0, Qt::AlignHCenter);
    v->addSpacing(std::max(20, sh / 40));
    v->addStretch(1);
    d->show();
    comum::utils::trazer_em(d, 50);
    return d;
}

}  // namespace veltramond::telas::configuracoes::aviso_sync
