// veltramond-mime.so: the e-mail's MIME composition with libvmime, a
// module the program opens on the first message (dados/mime_modulo.h).
#include <vmime/contentDispositionField.hpp>
#include <vmime/contentTypeField.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include <type_traits>

#include "dados/mime_modulo.h"

namespace {

using veltramond::dados::email_csv::Anexo;

// vmime needs a platform handler installed before it can build or generate a message. The
// initialiser of a function-local static runs once, even when first calls arrive together, so this
// may be called before every message at no further cost.
void preparar_vmime()
{
    static const bool pronto = [] {
        vmime::platform::setHandler<vmime::platforms::posix::posixHandler>();
        return true;
    }();
    (void)pronto;
}

vmime::text texto_cabecalho(const std::string& s)
{
    // vmime writes non-ASCII as RFC 2047 encoded words.
    return vmime::text(vmime::word(s, vmime::charset("utf-8")));
}

}  // namespace

// C linkage keeps the symbol unmangled, so a lookup by MIME_FUNCAO finds it; renaming the function
// means changing that constant too. The default visibility exports it from the module.
extern "C" __attribute__((visibility("default"))) std::string vt_mime_montar(
    const std::string& assunto, const std::string& remetente_nome, const std::string& remetente_endereco,
    const std::string& dest, const std::string& corpo, const std::vector<Anexo>& anexos)
{
    // The function's type is the one the program looks it up as.
    static_assert(std::is_same_v<decltype(&vt_mime_montar), veltramond::dados::email_csv::MontarMime>);
    preparar_vmime();

    auto msg = vmime::make_shared<vmime::message>();
    auto h = msg->getHeader();
    h->ContentType()->setValue(vmime::mediaType("multipart/mixed"));
    h->MimeVersion()->setValue(vmime::string("1.0"));
    h->Subject()->setValue(texto_cabecalho(assunto));
    h->From()->setValue(vmime::mailbox(texto_cabecalho(remetente_nome), vmime::emailAddress(remetente_endereco)));
    vmime::addressList para;
    para.appendAddress(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(dest)));
    h->To()->setValue(para);
    msg->getBody()->setPrologText("");

    // The text part is appended before the attachments, so it comes first in the message. Base64
    // lets the body hold UTF-8 and lines of any length while the message itself stays in short
    // ASCII lines.
    auto texto = vmime::make_shared<vmime::bodyPart>();
    texto->getHeader()->ContentType()->setValue(vmime::mediaType("text/plain"));
    // The charset setter belongs to contentTypeField, not to the general header field that
    // ContentType() returns, hence the cast.
    vmime::dynamicCast<vmime::contentTypeField>(texto->getHeader()->ContentType())->setCharset(vmime::charset("utf-8"));
    texto->getHeader()->ContentTransferEncoding()->setValue(vmime::encoding("base64"));
    texto->getBody()->setContents(vmime::make_shared<vmime::stringContentHandler>(corpo));
    msg->getBody()->appendPart(texto);

    // Attachments keep the order of the vector; with an empty vector the message is still
    // multipart/mixed, with the text as its single part.
    for (const auto& a : anexos) {
        auto parte = vmime::make_shared<vmime::bodyPart>();
        parte->getHeader()->ContentType()->setValue(vmime::mediaType(a.tipo));
        parte->getHeader()->ContentTransferEncoding()->setValue(vmime::encoding("base64"));
        auto disp = vmime::dynamicCast<vmime::contentDispositionField>(parte->getHeader()->ContentDisposition());
        disp->setValue(vmime::contentDisposition("attachment"));
        // vmime writes a non-ASCII name in the RFC 2231 form.
        disp->setFilename(vmime::word(a.nome, vmime::charset("utf-8")));
        parte->getBody()->setContents(vmime::make_shared<vmime::stringContentHandler>(a.conteudo));
        msg->getBody()->appendPart(parte);
    }

    return msg->generate();
}
