#pragma once
// The e-mail's MIME composition lives in a module of its own,
// veltramond-mime.so beside the program (mime_vmime.cpp): libvmime and the
// dozen libraries it brings (GnuTLS, GSASL, Nettle, GMP...) are then mapped
// the first time a message is composed, not at every start-up.
#include <string>
#include <vector>

#include "dados/email_csv.h"

namespace veltramond::dados::email_csv {

// The module's file name, in the program's folder.
inline constexpr const char* MIME_MODULO = "veltramond-mime.so";
// Its one function, looked up by this name.
inline constexpr const char* MIME_FUNCAO = "vt_mime_montar";

// The multipart message as vmime generates it (CRLF line ends). The texts
// are already checked by the caller; vmime's own failures are thrown.
using MontarMime = std::string (*)(const std::string& assunto, const std::string& remetente_nome,
                                   const std::string& remetente_endereco, const std::string& dest,
                                   const std::string& corpo, const std::vector<Anexo>& anexos);

}  // namespace veltramond::dados::email_csv
