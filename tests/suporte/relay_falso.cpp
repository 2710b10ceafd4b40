/*
 * Runs an HTTP endpoint that accepts a JSON mail request, decodes its base64 message, checks the
 * MIME and keeps the outcome for a test to read. Each request becomes one MensagemRecebida:
 * hand-written checks run first, then vmime parses the same bytes, and both add their findings to
 * problemas. Findings never change the HTTP answer, which is whatever responder() last set, so a
 * test has to look at problemas itself. Server threads and the test share the answer and the
 * received list under one mutex.
 */
#include "suporte/relay_falso.h"

#include <stdexcept>

#include <httplib.h>

#include <sstream>

#include <vmime/contentDispositionField.hpp>
#include <vmime/contentTypeField.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include <QByteArray>

namespace vt_teste {

namespace {

std::vector<std::string> linhas_de(const std::string& s)
{
    std::vector<std::string> r;
    std::stringstream ss(s);
    std::string l;
    while (std::getline(ss, l)) r.push_back(l);
    return r;
}

// Line feeds are dropped before counting, so wrapped text passes: "QUJD\nRA==\n" leaves 8
// characters, a multiple of 4. A carriage return counts as a foreign character and fails, while
// empty text passes.
bool base64_valido(const std::string& texto)
{
    std::string limpo;
    for (char c : texto)
        if (c != '\n') limpo += c;
    if (limpo.size() % 4 != 0) return false;
    for (char c : limpo)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
    return true;
}

// Structural checks made by hand, independent of the library that parses
// the message below: only LF line ends, header lines in ASCII and short,
// the boundary that the Content-Type names opening and closing the parts.
void verificar_estrutura(const std::string& mime, std::vector<std::string>& problemas)
{
    if (mime.find('\r') != std::string::npos) problemas.push_back("CR na mensagem");
    // The first blank line ends the headers. Without one there is no header block to examine, so
    // the remaining checks are skipped.
    const auto fim_cab = mime.find("\n\n");
    if (fim_cab == std::string::npos) {
        problemas.push_back("sem linha em branco apos os cabecalhos");
        return;
    }
    const std::string cab = mime.substr(0, fim_cab);
    for (const auto& l : linhas_de(cab)) {
        // The bytes are read as unsigned so that the 0x80 comparison works where char is signed.
        // Each bad byte adds its own entry, so one line can be reported several times.
        for (unsigned char c : l)
            if (c >= 0x80 || (c < 0x20 && c != '\t')) problemas.push_back("cabecalho com byte fora de ASCII: " + l);
        if (l.size() > 998) problemas.push_back("linha de cabecalho longa demais");
        // A line starting with a space or tab continues the previous header and needs no colon.
        if (l.empty() || (l[0] != ' ' && l[0] != '\t' && l.find(':') == std::string::npos))
            problemas.push_back("linha de cabecalho invalida: " + l);
    }
    const auto b = cab.find("boundary=\"");
    if (b == std::string::npos) {
        problemas.push_back("sem boundary");
        return;
    }
    // The 10 skips boundary=" including its opening quote, so for boundary="abc" the value is abc.
    // An unquoted boundary is reported as missing above.
    const std::string fronteira = cab.substr(b + 10, cab.find('"', b + 10) - (b + 10));
    if (mime.find("\n--" + fronteira + "\n") == std::string::npos)
        problemas.push_back("nenhuma parte abre com a fronteira");
    if (mime.find("\n--" + fronteira + "--") == std::string::npos) problemas.push_back("a fronteira final falta");
}

std::string texto_de(const vmime::text& t) { return t.getConvertedText(vmime::charset("utf-8")); }

}  // namespace

MensagemRecebida RelayFalso::analisar(const std::string& mime)
{
    // vmime needs a platform handler before it is used. The static initialiser installs it once,
    // even when several server threads arrive here together.
    static const bool pronto = [] {
        vmime::platform::setHandler<vmime::platforms::posix::posixHandler>();
        return true;
    }();
    (void)pronto;
    MensagemRecebida m;
    m.bruto = mime;
    verificar_estrutura(mime, m.problemas);
    try {
        vmime::message msg;
        msg.parse(mime);
        const auto h = msg.getHeader();
        for (const auto& f : h->getFieldList()) m.nomes_cabecalhos.push_back(f->getName());
        if (!h->hasField(vmime::fields::MIME_VERSION)) m.problemas.push_back("sem MIME-Version");
        const auto tipo = vmime::dynamicCast<const vmime::mediaType>(h->ContentType()->getValue());
        if (!tipo || tipo->generate() != "multipart/mixed") m.problemas.push_back("topo nao e multipart/mixed");
        // A missing Subject, From or To leaves its string empty and is not counted as a problem.
        if (h->hasField(vmime::fields::SUBJECT))
            m.assunto = texto_de(*vmime::dynamicCast<const vmime::text>(h->Subject()->getValue()));
        if (h->hasField(vmime::fields::FROM)) m.de = h->From()->getValue()->generate();
        if (h->hasField(vmime::fields::TO)) m.destinatario = h->To()->getValue()->generate();
        const auto corpo = msg.getBody();
        for (std::size_t i = 0; i < corpo->getPartCount(); ++i) {
            const auto parte = corpo->getPartAt(i);
            const auto ph = parte->getHeader();
            const std::string tipo_parte =
                vmime::dynamicCast<const vmime::mediaType>(ph->ContentType()->getValue())->generate();
            if (!ph->hasField(vmime::fields::CONTENT_TRANSFER_ENCODING) ||
                ph->ContentTransferEncoding()->getValue()->generate() != "base64")
                m.problemas.push_back("parte sem base64");
            // The body is extracted twice: raw, to check the base64 as it was sent, and then
            // decoded, to keep the content.
            std::string codificado;
            vmime::utility::outputStreamStringAdapter bruto(codificado);
            parte->getBody()->getContents()->extractRaw(bruto);
            if (!base64_valido(codificado)) m.problemas.push_back("base64 invalido numa parte");
            std::string decodificado;
            vmime::utility::outputStreamStringAdapter saida(decodificado);
            parte->getBody()->getContents()->extract(saida);
            // Only the first part is the text; a message with three parts gives one texto and two
            // anexos.
            if (i == 0) {
                if (tipo_parte != "text/plain") m.problemas.push_back("primeira parte nao e text/plain");
                m.texto = decodificado;
                continue;
            }
            AnexoRecebido a;
            a.tipo = tipo_parte;
            a.conteudo = decodificado;
            if (ph->hasField(vmime::fields::CONTENT_DISPOSITION)) {
                const auto cd = vmime::dynamicCast<vmime::contentDispositionField>(ph->ContentDisposition());
                a.nome = cd->getFilename().getConvertedText(vmime::charset("utf-8"));
            } else {
                m.problemas.push_back("anexo sem Content-Disposition");
            }
            m.anexos.push_back(std::move(a));
        }
    } catch (const std::exception& e) {
        // Fields filled before the exception stay in the result, next to the reason parsing
        // stopped.
        m.problemas.push_back(std::string("nao analisavel: ") + e.what());
    }
    return m;
}

RelayFalso::RelayFalso(int porta) : srv_(std::make_unique<httplib::Server>())
{
    srv_->Post("/api/email/enviar", [this](const httplib::Request& req, httplib::Response& res) {
        // With exceptions turned off, bad JSON gives a discarded value, which fails is_object()
        // below. The object must have exactly three keys, so a fourth one also makes the request
        // malformed.
        const auto pedido = nlohmann::json::parse(req.body, nullptr, false);
        MensagemRecebida m;
        if (pedido.is_object() && pedido.size() == 3 && pedido.value("mensagem_b64", "").size() > 0) {
            const auto b64 = pedido.value("mensagem_b64", "");
            const QByteArray::FromBase64Result dec =
                QByteArray::fromBase64Encoding(QByteArray::fromStdString(b64), QByteArray::AbortOnBase64DecodingErrors);
            if (!dec) m.problemas.push_back("mensagem_b64 invalido");
            m = analisar(dec ? dec.decoded.toStdString() : std::string());
            m.para = pedido.value("para", "");
            m.fingerprint = pedido.value("fingerprint", "");
        } else {
            m.problemas.push_back("pedido fora do formato");
        }
        m.content_type = req.get_header_value("Content-Type");
        int status;
        std::string corpo;
        {
            // The message is stored before the answer is filled in, so a client that has its reply
            // can already find the message in recebidas().
            std::lock_guard t(mutex_);
            recebidas_.push_back(std::move(m));
            status = status_;
            corpo = corpo_;
        }
        res.status = status;
        res.set_content(corpo, "application/json");
    });
    escuta_ = std::make_unique<EscutaLocal>(*srv_, porta, "relay falso");
}

// Listening stops while all members still exist. The handler uses mutex_ and recebidas_, which are
// declared after the server and so would be destroyed before it.
RelayFalso::~RelayFalso() { escuta_->parar(); }

std::string RelayFalso::endpoint() const { return escuta_->url() + "/api/email/enviar"; }

void RelayFalso::responder(int status, std::string corpo)
{
    // Status and body change under one lock, so no request gets the old status with the new body.
    std::lock_guard t(mutex_);
    status_ = status;
    corpo_ = std::move(corpo);
}

std::vector<MensagemRecebida> RelayFalso::recebidas() const
{
    // Returns a copy, which stays stable while later requests append to the list.
    std::lock_guard t(mutex_);
    return recebidas_;
}

}  // namespace vt_teste
