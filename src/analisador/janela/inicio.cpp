/*
 * Gathers the two start-up inputs and sets the toolkit's own texts and locale to the chosen
 * language. An input that is empty at one source passes on to the next, so a variable set to
 * nothing counts as unset.
 */
#include "janela/inicio.h"

#include "janela/registro.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace analisador::janela {

namespace {

std::string variavel(const char* nome)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

}  // namespace

EntradasIniciais ler_entradas_iniciais()
{
    EntradasIniciais e;
    e.pasta_csv = variavel("VELTRAMOND_CSV");
    if (e.pasta_csv.empty()) e.pasta_csv = ler_valor_registro("PastaCSV");
    e.perfil = variavel("VELTRAMOND_DALTONISMO");
    if (e.perfil.empty()) e.perfil = ler_valor_registro("Daltonismo");
    if (e.perfil.empty()) e.perfil = "padrao";
    return e;
}

QTranslator* instalar_textos_do_qt(const std::string& codigo)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return nullptr;
    // Dates and numbers of the toolkit's widgets (the file dialogs' columns) as the language writes them.
    const char* arquivo = nullptr;
    if (codigo == "es") {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        arquivo = "qtbase_es";
    } else if (codigo == "en") {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    } else {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        arquivo = "qtbase_pt_BR";
    }
    // This return comes after the default locale is set, so English still gets its date and number
    // formats.
    if (arquivo == nullptr) return nullptr;  // the toolkit's own texts are English
    // When neither folder loads, the unique_ptr deletes the translator, which also detaches it
    // from the application; on success release() leaves the application as its only owner.
    auto tradutor = std::make_unique<QTranslator>(app);
    const QString pastas[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& pasta : pastas) {
        if (tradutor->load(QString::fromLatin1(arquivo), pasta)) {
            QCoreApplication::installTranslator(tradutor.get());
            return tradutor.release();
        }
    }
    return nullptr;
}

}  // namespace analisador::janela
