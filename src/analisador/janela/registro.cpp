/*
 * Reads and writes single text values in the user's settings, opening the key afresh on each call
 * through the platform's abrir_chave_veltramond.
 */
#include "janela/registro.h"

#include <QSettings>

namespace analisador::janela {

std::string ler_valor_registro(const std::string& nome)
{
    const auto chave = abrir_chave_veltramond();
    if (!chave || chave->status() != QSettings::NoError) return {};
    const QVariant v = chave->value(QString::fromStdString(nome));
    // Only string values count; any other type is treated as absent.
    if (v.typeId() != QMetaType::QString) return {};
    return v.toString().toStdString();
}

void gravar_valor_registro(const std::string& nome, const std::string& valor)
{
    const auto chave = abrir_chave_veltramond();
    if (!chave) return;
    chave->setValue(QString::fromStdString(nome), QString::fromStdString(valor));
    // Writes the value out now and not at some later point chosen by QSettings.
    chave->sync();
}

}  // namespace analisador::janela
