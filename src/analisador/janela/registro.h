#pragma once

// The current user's "Software\Veltramond" key: the Windows registry there,
// QSettings' native file elsewhere. Reads give the empty text for anything
// missing or unreadable; writes never fail to the caller.

#include <memory>
#include <string>

class QSettings;

namespace analisador::janela {

std::string ler_valor_registro(const std::string& nome);
void gravar_valor_registro(const std::string& nome, const std::string& valor);

// One file per platform: opens the key.
std::unique_ptr<QSettings> abrir_chave_veltramond();

}  // namespace analisador::janela
