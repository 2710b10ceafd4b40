#include "telas/configuracoes/seletor_opcoes.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPushButton>

#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

// The segmented-button colours of the program's one dark theme.
const char* const _SeletorOpcoes::COR_ON = cor::controle;
const char* const _SeletorOpcoes::COR_ON_HOVER = cor::controle_escuro;
const char* const _SeletorOpcoes::COR_OFF = cor::barra;
const char* const _SeletorOpcoes::COR_OFF_HOVER = cor::barra_sob_ponteiro;

_SeletorOpcoes::_SeletorOpcoes(QWidget* master, const std::vector<QString>& valores, int largura, int altura,
                               const QFont& font, int espaco)
    : QFrame(master), _valores(valores), _raio(std::max(6, altura / 4))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    for (std::size_t i = 0; i < _valores.size(); ++i) {
        const QString v = _valores[i];
        auto* b = new QPushButton(v, this);
        b->setFixedSize(largura, altura);
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, v] { _clicar(v); });
        h->addWidget(b);
        if (i + 1 < _valores.size()) h->addSpacing(espaco);
        _botoes[v] = b;
    }
    setFixedWidth(static_cast<int>(_valores.size()) * largura +
                  std::max(0, static_cast<int>(_valores.size()) - 1) * espaco);
    _pintar();
}

void _SeletorOpcoes::set(const QString& valor)
{
    if (valor == _atual) return;
    _atual = valor;
    _pintar();
}

void _SeletorOpcoes::configurar_comando(std::function<void(const QString&)> command) { _command = std::move(command); }

void _SeletorOpcoes::configurar_estado(bool habilitado)
{
    _habilitado = habilitado;
    for (auto& [v, b] : _botoes) b->setEnabled(habilitado);
    _pintar();
}

QPushButton* _SeletorOpcoes::botao(const QString& valor) const
{
    auto it = _botoes.find(valor);
    return it == _botoes.end() ? nullptr : it->second;
}

QString _SeletorOpcoes::cor_de(const QString& valor) const
{
    if (valor != _atual || !_botoes.count(valor)) return QString::fromUtf8(COR_OFF);
    return QString::fromUtf8(_habilitado ? COR_ON : COR_ON_HOVER);
}

void _SeletorOpcoes::_clicar(const QString& v)
{
    if (!_habilitado || v == _atual) return;
    set(v);
    if (_command) _command(v);
}

void _SeletorOpcoes::_pintar()
{
    for (const auto& v : _valores) {
        QPushButton* b = _botoes[v];
        const bool sel = v == _atual;
        const char* fundo = sel ? (_habilitado ? COR_ON : COR_ON_HOVER) : COR_OFF;
        const char* hover = sel ? COR_ON_HOVER : COR_OFF_HOVER;
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:0;border-radius:%3px;}"
                                        "QPushButton:hover{background:%4;}"
                                        "QPushButton:disabled{color:%5;}")
                             .arg(QString::fromUtf8(fundo), estilo::css(cor::texto_forte))
                             .arg(_raio)
                             .arg(QString::fromUtf8(hover), estilo::css(cor::texto_suave)));
    }
}

}  // namespace veltramond::telas::configuracoes

#include "moc_seletor_opcoes.cpp"
