// Password recovery inside the login card: choose whose password, have the
// backend e-mail a 6-digit code, type it with the new password twice.
#include <algorithm>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QPalette>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dados/gerenciador_senhas.h"
#include "instituicao/responsavel_cache.h"
#include "rede/supabase_config.h"
#include "rede/http.h"
#include "base/json_entrada.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/login/tela_login.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::login {
namespace {

using Json = nlohmann::ordered_json;
using base::i18n::tq;
using estilo::css;

constexpr int TIMEOUT_RECUP_S = 15;

using base::json_entrada::verdadeiro;

bool tem_valor(const Json& v, const char* chave)
{
    if (!v.is_object() || !v.contains(chave)) return false;
    const Json& x = v[chave];
    return !x.is_null() && !(x.is_string() && x.get<std::string>().empty());
}

std::string texto(const Json& v, const char* chave)
{
    if (!tem_valor(v, chave)) return {};
    return v[chave].is_string() ? v[chave].get<std::string>() : v[chave].dump();
}

std::optional<rede::http::Resposta> post_bruto(const std::string& caminho, const Json& corpo)
{
    namespace sc = veltramond::rede::supabase_config;
    const std::string url = sc::SUPABASE_URL();
    if (url.empty()) return std::nullopt;
    const std::string chave = sc::SUPABASE_KEY();
    const rede::http::Cabecalhos cab{{"Content-Type", "application/json"},
                                     {"apikey", chave},
                                     {"Authorization", "Bearer " + chave}};
    return rede::http::post(url + caminho, cab, corpo.dump(), TIMEOUT_RECUP_S);
}

std::optional<nlohmann::json> post_backend(const std::string& caminho, const Json& corpo)
{
    const auto r = post_bruto(caminho, corpo);
    if (!r || !r->ok()) return std::nullopt;
    const auto v = rede::http::decodificar_json(*r);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

// Runs `f` on the interface thread if the screen still exists then.
void devolver(QPointer<TelaLogin> eu, std::function<void(TelaLogin*)> f)
{
    comum::entregar(eu, [eu, f = std::move(f)] { f(eu.data()); });
}

ResultadoEnvio chamar_edge(const std::string& alvo, const Json& vinculo);
ResultadoRedefinir redefinir(const std::string& alvo, const std::string& codigo, const std::string& nova_senha,
                             const Json& vinculo);

}  // namespace

void TelaLogin::_limpar_box()
{
    while (QLayoutItem* item = box_layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _lbl_recup_status = nullptr;
    _btn_recup_enviar = nullptr;
    _entry_codigo = _entry_nova1 = _entry_nova2 = nullptr;
    _btn_recup_salvar = nullptr;
    recup_buscando_ = nullptr;
    if (_grupo_alvo) {
        _grupo_alvo->deleteLater();
        _grupo_alvo = nullptr;
    }
}

void TelaLogin::_status_recup(const QString& t, const std::string& cor)
{
    if (!_lbl_recup_status) return;
    _lbl_recup_status->setText(t);
    _lbl_recup_status->setMinimumHeight(_lbl_recup_status->heightForWidth(_lbl_recup_status->width()));
    _lbl_recup_status->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor)));
}

namespace {

// A widget of the box with its margins (left/right, above, below).
void por(QVBoxLayout* l, QWidget* w, int lados, int acima, int abaixo, Qt::Alignment alin = {})
{
    auto* h = new QWidget(w->parentWidget());
    h->setAttribute(Qt::WA_TranslucentBackground);
    auto* hl = new QVBoxLayout(h);
    hl->setContentsMargins(lados, acima, lados, abaixo);
    hl->setSpacing(0);
    w->setParent(h);
    auto* rotulo = qobject_cast<QLabel*>(w);
    if (rotulo && rotulo->wordWrap() && alin) {
        // A wrapped label placed with an alignment would get the height of
        // its unwrapped hint: centred between stretches instead, it takes the
        // height its lines need at its width.
        auto* linha = new QHBoxLayout;
        linha->addStretch(1);
        linha->addWidget(w);
        linha->addStretch(1);
        hl->addLayout(linha);
    } else {
        hl->addWidget(w, 0, alin);
    }
    l->addWidget(h);
    // Added to a box already on screen: shown now, not at the next event pass.
    w->show();
    h->show();
}

QLabel* rotulo_box(QWidget* pai, const QString& t, int fonte, const std::string& cor, bool negrito, int quebra)
{
    auto* l = estilo::rotulo(pai, t, fonte, cor, negrito);
    l->setAlignment(Qt::AlignCenter);
    if (quebra > 0) {
        // A fixed width lets the wrapped text take the height it needs.
        l->setWordWrap(true);
        l->setFixedWidth(quebra);
    }
    return l;
}

}  // namespace

std::map<std::string, std::string> TelaLogin::_coletar_emails_recup(const std::optional<Json>& info)
{
    std::map<std::string, std::string> opcoes;
    try {
        if (info && info->is_object()) {
            const std::string email = texto(*info, "email");
            // An address with nothing before its "@" cannot be masked: no option.
            if (!email.empty() && email.find('@') != 0) {
                opcoes["responsavel"] = _mascarar_email(email);
            }
        }
    } catch (...) {
        // The option is simply left out.
    }
    opcoes["campus"] = base::i18n::t("login.recup_campus_generico");
    return opcoes;
}

void TelaLogin::_abrir_recuperacao()
{
    if (!_box_recup) return;
    QWidget* h = _box_recup->parentWidget();
    ++recup_geracao_;
    if (recup_visivel()) {
        h->hide();
        _limpar_box();
        return;
    }
    _limpar_box();
    _ao_fim_da_coluna(_box_recup, 12);

    const int base = _recup_font;
    const int pequena = std::max(11, base - 2);
    auto* box = _box_recup;
    por(box_layout_, rotulo_box(box, tq("login.recup_titulo"), base, cor::texto, true, 0), 16, 14, 4, Qt::AlignHCenter);
    por(box_layout_, rotulo_box(box, tq("login.recup_enviar_para"), pequena, cor::texto_suave, false, 0), 16, 0, 8,
        Qt::AlignHCenter);

    // The Responsible Professor's record may wait for the backend for
    // seconds: the options follow when it arrives.
    auto* buscando = rotulo_box(box, QStringLiteral("..."), pequena, cor::texto_secundario, false, 0);
    buscando->setObjectName(QStringLiteral("lbl_recup_buscando"));
    por(box_layout_, buscando, 16, 4, 12, Qt::AlignHCenter);
    recup_buscando_ = buscando->parentWidget();

    const unsigned geracao = recup_geracao_;
    auto info_responsavel = servicos_.info_responsavel;
    QPointer<TelaLogin> eu(this);
    servicos_.lancar([eu, geracao, info_responsavel] {
        std::optional<Json> info;
        try {
            info = info_responsavel();
        } catch (...) {
            info.reset();
        }
        devolver(eu, [geracao, info](TelaLogin* t) {
            if (t->recup_geracao_ == geracao && t->recup_visivel()) t->_mostrar_opcoes_recup(info);
        });
    });
}

void TelaLogin::_mostrar_opcoes_recup(const std::optional<Json>& info)
{
    if (recup_buscando_) {
        box_layout_->removeWidget(recup_buscando_);
        recup_buscando_->hide();
        recup_buscando_->deleteLater();
        recup_buscando_ = nullptr;
    }
    const int base = _recup_font;
    const int pequena = std::max(11, base - 2);
    auto* box = _box_recup;
    const auto opcoes = _coletar_emails_recup(info);
    _recup_alvo.clear();
    _grupo_alvo = new QButtonGroup(box);
    for (const char* alvo : {"responsavel", "campus"}) {
        const auto it = opcoes.find(alvo);
        if (it == opcoes.end() || it->second.empty()) continue;
        const QString rot = tq(std::string(alvo) == "responsavel" ? "login.recup_responsavel" : "login.recup_campus");
        auto* rb = new QRadioButton(rot + QStringLiteral("\n") + QString::fromStdString(it->second), box);
        rb->setObjectName(QStringLiteral("rb_") + QString::fromLatin1(alvo));
        rb->setFont(estilo::fonte(pequena));
        // A palette rather than a style sheet keeps the toolkit's indicator visible.
        QPalette pal = rb->palette();
        pal.setColor(QPalette::WindowText, QColor(cor::texto));
        pal.setColor(QPalette::Base, QColor(cor::botao));
        rb->setPalette(pal);
        _grupo_alvo->addButton(rb);
        const std::string valor = alvo;
        connect(rb, &QRadioButton::toggled, this, [this, valor](bool marcado) {
            if (marcado) _recup_alvo = valor;
        });
        if (_recup_alvo.empty()) rb->setChecked(true);
        por(box_layout_, rb, 20, 4, 4, Qt::AlignLeft);
    }
    if (_recup_alvo.empty()) {
        por(box_layout_, rotulo_box(box, tq("login.recup_sem_email"), pequena, base::cores::cor("ATENCAO"), false, 300),
            16, 4, 12, Qt::AlignHCenter);
        return;
    }
    _lbl_recup_status = rotulo_box(box, QString(), pequena, cor::texto_secundario, false, 320);
    _lbl_recup_status->setObjectName(QStringLiteral("lbl_recup_status"));
    por(box_layout_, _lbl_recup_status, 16, 2, 4, Qt::AlignHCenter);
    estilo::Botao b;
    b.altura = _recup_btn_h;
    b.fonte_px = base;
    b.negrito = true;
    b.cor = std::string(cor::seguir);
    b.hover = std::string(cor::seguir_escuro);
    b.raio = _recup_btn_h / 4;
    _btn_recup_enviar = estilo::botao(box, tq("login.recup_enviar_codigo"), b);
    _btn_recup_enviar->setObjectName(QStringLiteral("btn_recup_enviar"));
    connect(_btn_recup_enviar, &QPushButton::clicked, this, [this] { _enviar_codigo_recup(); });
    por(box_layout_, _btn_recup_enviar, 16, 6, 14);
}

void TelaLogin::_enviar_codigo_recup()
{
    const std::string alvo = _recup_alvo;
    if (_btn_recup_enviar) {
        _btn_recup_enviar->setEnabled(false);
        _btn_recup_enviar->setText(QStringLiteral("..."));
    }
    _status_recup(QString(), cor::texto_secundario);
    const Json vinculo = app->vinculo().value_or(Json::object());
    QPointer<TelaLogin> eu(this);
    servicos_.lancar([eu, alvo, vinculo] {
        const ResultadoEnvio r = chamar_edge(alvo, vinculo);
        devolver(eu, [r, alvo](TelaLogin* t) {
            t->_pos_envio_codigo(std::get<0>(r), std::get<1>(r), alvo, std::get<2>(r), std::get<3>(r));
        });
    });
}

namespace {

ResultadoEnvio chamar_edge(const std::string& alvo, const Json& vinculo)
{
    try {
        if (!tem_valor(vinculo, "plano_id")) return {false, {}, "sem_plano", ""};
        Json corpo;
        corpo["plano_id"] = vinculo["plano_id"];
        corpo["alvo"] = alvo;
        if (alvo == "campus" && tem_valor(vinculo, "campus_id")) corpo["campus_id"] = vinculo["campus_id"];
        const auto v = post_backend("/functions/v1/otp-recuperar-senha", corpo);
        if (!v) return {false, {}, "rede", ""};
        std::vector<std::string> emails;
        if (v->contains("emails_mascarados") && (*v)["emails_mascarados"].is_array()) {
            for (const auto& e : (*v)["emails_mascarados"])
                if (e.is_string()) emails.push_back(e.get<std::string>());
        }
        const bool ok = v->is_object() && v->contains("ok") &&
                        base::json_entrada::sim((*v)["ok"], "otp-recuperar-senha") && v->contains("enviado") &&
                        base::json_entrada::sim((*v)["enviado"], "otp-recuperar-senha");
        if (ok) return {true, emails, "", ""};
        std::string erro = "falha_envio";
        if (v->contains("erro") && verdadeiro((*v)["erro"]))
            erro = (*v)["erro"].is_string() ? (*v)["erro"].get<std::string>() : (*v)["erro"].dump();
        std::string motivo;
        if (v->contains("erro_envio") && verdadeiro((*v)["erro_envio"]))
            motivo = (*v)["erro_envio"].is_string() ? (*v)["erro_envio"].get<std::string>() : (*v)["erro_envio"].dump();
        return {false, emails, erro, motivo};
    } catch (...) {
        return {false, {}, "rede", ""};
    }
}

}  // namespace

ResultadoEnvio TelaLogin::_chamar_edge_recup(const std::string& alvo, const Json& vinculo)
{
    return chamar_edge(alvo, vinculo);
}

void TelaLogin::_pos_envio_codigo(bool ok, const std::vector<std::string>&, const std::string& alvo,
                                  const std::string& erro, const std::string& motivo)
{
    // Closed during the request: the result is dropped.
    if (!recup_visivel() || !_btn_recup_enviar) return;
    _btn_recup_enviar->setEnabled(true);
    _btn_recup_enviar->setText(tq("login.recup_enviar_codigo"));
    if (!ok) {
        QString t = tq(chave_motivo_recup(erro));
        if (!motivo.empty()) t += QStringLiteral("\n") + QString::fromStdString(motivo);
        _status_recup(t, base::cores::cor("ERRO"));
        return;
    }
    _mostrar_fase_codigo(alvo);
}

QLineEdit* TelaLogin::_entry_recup(int fonte, int largura, const QString& placeholder, bool senha)
{
    auto* e = new QLineEdit(_box_recup);
    e->setFont(estilo::fonte(fonte));
    // Wide enough for its whole hint in every language (the label above
    // wraps at 320, the entry goes no wider).
    const int dica = e->fontMetrics().horizontalAdvance(placeholder) + 2 * 6 + 12;
    e->setFixedSize(std::clamp(dica, largura, std::max(largura, 320)), std::max(32, fonte * 2 + 8));
    e->setPlaceholderText(placeholder);
    if (senha) e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;border:1px solid %2;border-radius:6px;color:%3;padding:0 6px;}")
            .arg(css(cor::fundo_destaque), css(cor::borda_campo), css(cor::texto_forte)));
    return e;
}

void TelaLogin::_mostrar_fase_codigo(const std::string& alvo)
{
    _limpar_box();
    const int base = _recup_font;
    const int pequena = std::max(11, base - 2);
    auto* box = _box_recup;
    por(box_layout_, rotulo_box(box, tq("login.recup_digite_codigo"), base, cor::texto, true, 320), 16, 14, 8,
        Qt::AlignHCenter);
    _entry_codigo = _entry_recup(base + 4, 160, QStringLiteral("000000"), false);
    _entry_codigo->setObjectName(QStringLiteral("entry_codigo"));
    _entry_codigo->setAlignment(Qt::AlignCenter);
    por(box_layout_, _entry_codigo, 0, 0, 8, Qt::AlignHCenter);
    _entry_nova1 = _entry_recup(base, 240, tq("login.recup_nova_senha"), true);
    _entry_nova1->setObjectName(QStringLiteral("entry_nova1"));
    por(box_layout_, _entry_nova1, 0, 4, 4, Qt::AlignHCenter);
    _entry_nova2 = _entry_recup(base, 240, tq("login.recup_repetir_senha"), true);
    _entry_nova2->setObjectName(QStringLiteral("entry_nova2"));
    // The two password entries stay one above the other, equally wide.
    const int largura_senhas = std::max(_entry_nova1->width(), _entry_nova2->width());
    _entry_nova1->setFixedWidth(largura_senhas);
    _entry_nova2->setFixedWidth(largura_senhas);
    por(box_layout_, _entry_nova2, 0, 4, 4, Qt::AlignHCenter);
    _lbl_recup_status = rotulo_box(box, QString(), pequena, cor::texto_secundario, false, 320);
    _lbl_recup_status->setObjectName(QStringLiteral("lbl_recup_status"));
    por(box_layout_, _lbl_recup_status, 16, 2, 4, Qt::AlignHCenter);
    estilo::Botao b;
    b.altura = _recup_btn_h;
    b.fonte_px = base;
    b.negrito = true;
    b.cor = std::string(cor::sucesso);
    b.hover = std::string(cor::sucesso_escuro);
    b.raio = _recup_btn_h / 4;
    _btn_recup_salvar = estilo::botao(box, tq("login.recup_salvar"), b);
    _btn_recup_salvar->setObjectName(QStringLiteral("btn_recup_salvar"));
    connect(_btn_recup_salvar, &QPushButton::clicked, this, [this, alvo] { _salvar_nova_senha(alvo); });
    por(box_layout_, _btn_recup_salvar, 16, 6, 14);
}

void TelaLogin::_salvar_nova_senha(const std::string& alvo)
{
    if (!_entry_codigo) return;
    const std::string codigo = _entry_codigo->text().trimmed().toStdString();
    const std::string nova1 = _entry_nova1->text().toStdString();
    const std::string nova2 = _entry_nova2->text().toStdString();
    const bool codigo_ok = codigo.size() == 6 &&
                           std::all_of(codigo.begin(), codigo.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!codigo_ok) {
        _status_recup(tq("login.recup_codigo_invalido"), base::cores::cor("ERRO"));
        return;
    }
    if (nova1.empty() || nova1 != nova2) {
        _status_recup(tq("login.recup_senhas_diferentes"), base::cores::cor("ERRO"));
        return;
    }
    _status_recup(QStringLiteral("..."), cor::texto_secundario);
    // One reset at a time: a second press would spend the code again.
    if (_btn_recup_salvar) _btn_recup_salvar->setEnabled(false);
    const Json vinculo = app->vinculo().value_or(Json::object());
    QPointer<TelaLogin> eu(this);
    servicos_.lancar([eu, alvo, codigo, nova1, vinculo] {
        const ResultadoRedefinir r = redefinir(alvo, codigo, nova1, vinculo);
        devolver(eu, [r, nova1, alvo](TelaLogin* t) { t->_pos_redefinir(r, nova1, alvo); });
    });
}

namespace {

ResultadoRedefinir redefinir(const std::string& alvo, const std::string& codigo, const std::string& nova_senha,
                             const Json& vinculo)
{
    try {
        Json corpo;
        corpo["p_plano_id"] = tem_valor(vinculo, "plano_id") ? vinculo["plano_id"] : Json("");
        corpo["p_codigo"] = codigo;
        std::string procedimento;
        if (alvo == "responsavel") {
            procedimento = "redefinir_senha_responsavel";
            corpo["p_senha_hash"] = instituicao::responsavel_cache::pbkdf2_hash(nova_senha);
        } else {
            procedimento = "redefinir_senha_campus_otp";
            corpo["p_hash_novo"] = dados::gerenciador::_hash(nova_senha);
            if (tem_valor(vinculo, "campus_id")) corpo["p_campus_id"] = vinculo["campus_id"];
        }
        const auto r = post_bruto("/rest/v1/rpc/" + procedimento, corpo);
        // No answer, a server failure or an unreadable reply says nothing
        // about the code; only the backend's own refusal does.
        if (!r || !r->respondeu() || r->status >= 500) return ResultadoRedefinir::rede;
        if (!r->ok()) return ResultadoRedefinir::recusado;
        const auto v = rede::http::decodificar_json(*r);
        if (!v || !v->is_object()) return ResultadoRedefinir::rede;
        return v->contains("ok") && base::json_entrada::sim((*v)["ok"], procedimento) ? ResultadoRedefinir::ok
                                                                                      : ResultadoRedefinir::recusado;
    } catch (...) {
        return ResultadoRedefinir::rede;
    }
}

}  // namespace

ResultadoRedefinir TelaLogin::_chamar_redefinir(const std::string& alvo, const std::string& codigo,
                                                const std::string& nova_senha, const Json& vinculo)
{
    return redefinir(alvo, codigo, nova_senha, vinculo);
}

void TelaLogin::_pos_redefinir(ResultadoRedefinir r, const std::string& nova_senha, const std::string& alvo)
{
    const bool visivel = recup_visivel() && _entry_codigo;
    if (r != ResultadoRedefinir::ok) {
        if (visivel) {
            _status_recup(tq(r == ResultadoRedefinir::rede ? "login.recup_erro_rede_salvar"
                                                           : "login.recup_codigo_invalido"),
                          base::cores::cor("ERRO"));
            if (_btn_recup_salvar) _btn_recup_salvar->setEnabled(true);
        }
        return;
    }
    if (alvo == "responsavel") {
        // The refresh may wait for the backend; nothing waits for it here.
        auto sincronizar = servicos_.sincronizar_responsavel;
        servicos_.lancar([sincronizar] {
            try {
                sincronizar();
            } catch (...) {
                // The next check asks the backend anyway.
            }
        });
    }
    if (visivel) {
        _limpar_box();
        auto* l = rotulo_box(_box_recup, tq("login.recup_sucesso"), _recup_font, base::cores::cor("OK"), true, 320);
        l->setObjectName(QStringLiteral("lbl_recup_sucesso"));
        por(box_layout_, l, 16, 18, 18, Qt::AlignHCenter);
    }
    entry_senha->clear();
    entry_senha->setText(QString::fromStdString(nova_senha));
    entry_senha->setFocus(Qt::OtherFocusReason);
}

}  // namespace veltramond::telas::login
