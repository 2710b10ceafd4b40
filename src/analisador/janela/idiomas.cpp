/*
 * Supplies the window's texts in Portuguese, English or Spanish. A key is looked up in the current
 * language's table, then in the Portuguese one, and the template found has its named fields filled
 * in. The functions for progress, limits and unreadable files build on that lookup, adding counts
 * and digit grouping. The chosen language and the loaded tables are shared static state without a
 * lock, so calls belong on one thread.
 */
#include "janela/idiomas.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <map>

namespace analisador::janela {

namespace {

// Starts empty, which conhecido() rejects, so until a language is set the choice falls to the
// environment or the default.
std::string& idioma_escolhido()
{
    static std::string codigo;
    return codigo;
}

bool conhecido(const std::string& c) { return c == "pt" || c == "en" || c == "es"; }

// One language file, read once from the program's resources.
const QJsonObject& tabela(const std::string& codigo)
{
    static std::map<std::string, QJsonObject> tabelas;
    const auto it = tabelas.find(codigo);
    if (it != tabelas.end()) return it->second;
    QJsonObject o;
    QFile f(QStringLiteral(":/idiomas_analisador/%1.json").arg(QString::fromStdString(codigo)));
    // A file that is missing or does not parse leaves an empty object, which is cached as well, so
    // it is not tried again. References handed out stay valid because std::map does not move its
    // nodes.
    if (f.open(QIODevice::ReadOnly)) o = QJsonDocument::fromJson(f.readAll()).object();
    return tabelas.emplace(codigo, std::move(o)).first->second;
}

// Works in a single pass, so braces inside an inserted value, such as a file name, are never
// expanded. With n = 3, "{n} de {{x}}" gives "3 de {x}".
QString formatar(const QString& modelo, std::initializer_list<std::pair<const char*, QString>> campos)
{
    QString r;
    r.reserve(modelo.size());
    for (qsizetype i = 0; i < modelo.size(); ++i) {
        const QChar c = modelo[i];
        // Doubled braces are tested before fields; otherwise "{{" would be taken as the start of a
        // field.
        if ((c == u'{' || c == u'}') && i + 1 < modelo.size() && modelo[i + 1] == c) {
            r += c;
            ++i;
            continue;
        }
        if (c == u'{') {
            const qsizetype fim = modelo.indexOf(u'}', i);
            if (fim > i) {
                const QString nome = modelo.mid(i + 1, fim - i - 1);
                bool achou = false;
                for (const auto& [campo, valor] : campos)
                    if (nome == QLatin1String(campo)) {
                        r += valor;
                        achou = true;
                        break;
                    }
                // An unknown field, or a brace that is never closed, is copied as it stands.
                if (achou) {
                    i = fim;
                    continue;
                }
            }
        }
        r += c;
    }
    return r;
}

// Digits in groups of three: "," in English, "." in Portuguese and Spanish
// (the toolkit's Spanish leaves "1000.000").
QString em_milhares(std::int64_t n, const std::string& codigo)
{
    const QString digitos = QString::number(n);
    const QChar sep = codigo == "en" ? u',' : u'.';
    QString r;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: 1234567 gets one before
        // index 1 and index 4. The isDigit test keeps a minus sign from being followed by one, as
        // in -123.
        if (i > 0 && (digitos.size() - i) % 3 == 0 && digitos[i - 1].isDigit()) r += sep;
        r += digitos[i];
    }
    return r;
}

}  // namespace

// Evaluated on each call, so a change of language applies to the next text requested, while texts
// already shown stay as they are.
std::string idioma()
{
    if (conhecido(idioma_escolhido())) return idioma_escolhido();
    if (const char* v = std::getenv("VELTRAMOND_IDIOMA"); v && conhecido(v)) return v;
    return "pt";
}

// The code is stored unchecked; idioma() ignores one it does not know.
void definir_idioma(const std::string& codigo) { idioma_escolhido() = codigo; }

QString t(const char* chave, std::initializer_list<std::pair<const char*, QString>> campos)
{
    const QString k = QString::fromUtf8(chave);
    // A value that is not a string counts as absent. If Portuguese lacks the key too, the key
    // itself is returned, so the gap is visible on screen.
    for (const std::string& codigo : {idioma(), std::string("pt")}) {
        const QJsonValue v = tabela(codigo).value(k);
        if (v.isString()) return formatar(v.toString(), campos);
    }
    return k;
}

QString texto_media_pontos_demais()
{
    return t("analisador_janela.media_pontos_demais",
             {{"pontos", em_milhares(core::PONTOS_MAXIMOS_GRAFICO, idioma())}});
}

QString texto_progresso(std::size_t feitos, std::size_t total)
{
    return t("analisador_janela.carga_progresso", {{"n", QString::number(feitos)}, {"total", QString::number(total)}});
}

void contar_nao_lido(std::vector<NaoLidosPorMotivo>& grupos, const std::string& nome, core::MotivoRecusa motivo,
                     bool cifrado)
{
    // Sealed files share one group whatever their reason; the others are grouped by reason. Only
    // the first file's name is kept, and groups stay in order of first appearance.
    for (auto& g : grupos)
        if (g.cifrado == cifrado && (cifrado || g.motivo == motivo)) {
            ++g.n;
            return;
        }
    grupos.push_back({motivo, cifrado, nome, 1});
}

QString texto_nao_lidos(const std::vector<NaoLidosPorMotivo>& grupos)
{
    std::size_t n = 0;
    for (const auto& g : grupos) n += g.n;
    const auto motivo = [](const NaoLidosPorMotivo& g) {
        // The sealed flag is tested first because such a file keeps the reason `nenhum`, whose
        // text is empty.
        return g.cifrado ? t("analisador_janela.motivo_cifrado") : texto_motivo(g.motivo);
    };
    // A total of one means a single group holding one file, as contar_nao_lido never creates a
    // group with zero, so front() is valid.
    if (n == 1)
        return t("analisador_janela.carga_nao_lidos", {{"n", QString::number(n)},
                                                       {"arquivo", QString::fromStdString(grupos.front().primeiro)},
                                                       {"motivo", motivo(grupos.front())}});
    QString r = t("analisador_janela.carga_nao_lidos_varios", {{"n", QString::number(n)}});
    for (const auto& g : grupos) {
        r += QStringLiteral("\n");
        if (g.n == 1)
            r += t("analisador_janela.carga_nao_lidos_um",
                   {{"arquivo", QString::fromStdString(g.primeiro)}, {"motivo", motivo(g)}});
        else
            r += t("analisador_janela.carga_nao_lidos_grupo", {{"arquivo", QString::fromStdString(g.primeiro)},
                                                               {"outros", QString::number(g.n - 1)},
                                                               {"motivo", motivo(g)}});
    }
    return r;
}

QString texto_motivo(core::MotivoRecusa motivo)
{
    using M = core::MotivoRecusa;
    // There is no default case, so a compiler can warn when a new reason lacks a text; the return
    // after the switch covers values outside the enumeration.
    switch (motivo) {
    case M::nenhum: return {};
    case M::ilegivel: return t("analisador_janela.motivo_ilegivel");
    case M::nao_utf8: return t("analisador_janela.motivo_nao_utf8");
    case M::texto_invalido: return t("analisador_janela.motivo_texto_invalido");
    case M::sem_tabela: return t("analisador_janela.motivo_sem_tabela");
    case M::sem_colunas: return t("analisador_janela.motivo_sem_colunas");
    case M::sem_linhas: return t("analisador_janela.motivo_sem_linhas");
    case M::sem_figuras: return t("analisador_janela.motivo_sem_figuras");
    case M::tempo_longo:
        // The limit comes from the core's constant, so the message follows it if it changes.
        return t("analisador_janela.motivo_tempo_longo", {{"segundos", em_milhares(core::TEMPO_MAXIMO_S, idioma())}});
    case M::grande_demais: return t("analisador_janela.motivo_grande_demais");
    case M::pontos_demais:
        return t("analisador_janela.motivo_pontos_demais",
                 {{"pontos", em_milhares(core::PONTOS_MAXIMOS_GRAFICO, idioma())}});
    }
    return {};
}

}  // namespace analisador::janela
