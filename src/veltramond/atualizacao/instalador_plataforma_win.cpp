// The installer start's platform layer on Windows: Authenticode check of the
// installer against the running program's own signer, the direct start and
// the shell's elevated start. The Linux image swap does not apply here.
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <mutex>
#include <stdexcept>
#include <vector>

#include <QString>

#include "atualizacao/instalador.h"
#include "base/i18n.h"

namespace veltramond::atualizacao::instalador {
namespace {

namespace fs = std::filesystem;

std::wstring largo(const std::string& s) { return QString::fromUtf8(s.c_str()).toStdWString(); }
std::string estreito(const std::wstring& s) { return QString::fromStdWString(s).toUtf8().toStdString(); }

std::string mensagem_sistema(DWORD codigo)
{
    wchar_t* buf = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, codigo, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    std::wstring w = n && buf ? std::wstring(buf, n) : std::wstring();
    if (buf) LocalFree(buf);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
    return estreito(w);
}

// The trust verdict of the system for the file's embedded signature.
std::optional<std::string> confiavel(const std::wstring& arquivo)
{
    WINTRUST_FILE_INFO info{};
    info.cbStruct = sizeof info;
    info.pcwszFilePath = arquivo.c_str();
    WINTRUST_DATA dados{};
    dados.cbStruct = sizeof dados;
    dados.dwUIChoice = WTD_UI_NONE;
    dados.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    dados.dwUnionChoice = WTD_CHOICE_FILE;
    dados.pFile = &info;
    dados.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID acao = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG r = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    dados.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    if (r == ERROR_SUCCESS) return std::nullopt;
    return mensagem_sistema(static_cast<DWORD>(r));
}

// The display name of the certificate that signed the file; empty when none.
std::string assinante(const std::wstring& arquivo)
{
    HCERTSTORE loja = nullptr;
    HCRYPTMSG msg = nullptr;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, arquivo.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &loja, &msg, nullptr))
        return {};
    std::string nome;
    DWORD tam = 0;
    if (CryptMsgGetParam(msg, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &tam)) {
        std::vector<BYTE> buf(tam);
        if (CryptMsgGetParam(msg, CMSG_SIGNER_INFO_PARAM, 0, buf.data(), &tam)) {
            const auto* si = reinterpret_cast<const CMSG_SIGNER_INFO*>(buf.data());
            CERT_INFO ci{};
            ci.Issuer = si->Issuer;
            ci.SerialNumber = si->SerialNumber;
            PCCERT_CONTEXT cert = CertFindCertificateInStore(loja, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                             CERT_FIND_SUBJECT_CERT, &ci, nullptr);
            if (cert) {
                wchar_t w[512] = {};
                CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, w, 512);
                nome = estreito(w);
                CertFreeCertificateContext(cert);
            }
        }
    }
    CryptMsgClose(msg);
    CertCloseStore(loja, 0);
    return nome;
}

std::mutex g_temp_mutex;
fs::path g_temp_teste;

}  // namespace

Plataforma plataforma_do_sistema()
{
    Plataforma p;
    p.verificar_assinatura = [](const std::string& caminho) -> std::optional<std::string> {
        const std::wstring arquivo = largo(caminho);
        if (auto motivo = confiavel(arquivo)) return *motivo;
        wchar_t proprio[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, proprio, MAX_PATH * 4);
        const std::string nosso = assinante(proprio);
        if (nosso.empty()) return std::string("o programa em uso n\u00e3o est\u00e1 assinado");
        const std::string dele = assinante(arquivo);
        if (dele != nosso) return "assinado por \"" + dele + "\", esperado \"" + nosso + "\"";
        return std::nullopt;
    };
    p.criar_processo = [](const std::string& caminho, const std::string& argumento) -> std::optional<ErroInicio> {
        const std::wstring app = largo(caminho);
        std::wstring linha = L"\"" + app + L"\" " + largo(argumento);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(app.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            return std::nullopt;
        }
        const DWORD codigo = GetLastError();
        const std::string msg = mensagem_sistema(codigo);
        return ErroInicio{static_cast<long>(codigo), msg, "[WinError " + std::to_string(codigo) + "] " + msg};
    };
    p.shell_execute = [](const std::string& verbo, const std::string& arquivo, const std::string& parametros) -> long {
        const HINSTANCE r = ShellExecuteW(nullptr, largo(verbo).c_str(), largo(arquivo).c_str(),
                                          largo(parametros).c_str(), nullptr, SW_SHOWNORMAL);
        return static_cast<long>(reinterpret_cast<INT_PTR>(r));
    };
    p.iniciar_bash = [](const std::string&, const std::vector<std::string>&) -> long long {
        throw std::runtime_error("bash n\u00e3o existe neste sistema");
    };
    return p;
}

// The installer demands administrator rights wherever it installs.
bool pode_instalar_sem_admin() { return false; }

fs::path pasta_temp()
{
    {
        std::lock_guard trava(g_temp_mutex);
        if (!g_temp_teste.empty()) return g_temp_teste;
    }
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path(".") : p;
}

void _definir_pasta_temp_para_testes(const fs::path& pasta)
{
    std::lock_guard trava(g_temp_mutex);
    g_temp_teste = pasta;
}

// No application image runs on Windows: the manual instruction, nothing changed.
bool aplicar_linux(const std::string& new_appimage, CbTexto /*cb_erro*/, CbTexto cb_info)
{
    if (cb_info)
        cb_info(base::i18n::t("atualizacao.linux_manual",
                              {{"caminho", new_appimage}, {"log", (pasta_temp() / "veltramond_update.log").string()}}));
    return false;
}

}  // namespace veltramond::atualizacao::instalador
