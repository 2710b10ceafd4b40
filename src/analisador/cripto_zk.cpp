/*
 * Opens sealed data files with a private key that is itself stored encrypted. The key path starts
 * in a data folder: a JSON file there yields Base64 text, which decodes to an envelope that the
 * machine's own K1 key opens. The resulting private key is then passed by the caller to the blob
 * opener, which agrees an X25519 secret with the public key carried in the blob, derives an AES
 * key from it and decrypts. Both envelopes start with the same mark and a type byte, and both end
 * in the same AES-GCM routine. Failures come back as empty optionals, or as a message in the
 * folder lookup, and no state is kept between calls.
 */
#include "cripto_zk.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace analisador::cripto_zk {

const std::string MSG_SEM_CHAVE_PASTA =
    "Este arquivo está cifrado e a chave da pesquisa (chave-zk.json) não está nesta pasta. "
    "Baixe pelo botão \"Baixar tudo (.zip)\" do painel do Mini — ele inclui a chave junto dos CSVs.";
const std::string MSG_SEM_K1 =
    "Este arquivo está cifrado e esta máquina não tem a chave da instituição (K1). "
    "Abra o Veltramond, vá em Técnico > Configurações e aplique o código de recuperação — "
    "ou analise numa máquina que já tenha acesso a esta instituição.";
const std::string MSG_CHAVE_INVALIDA =
    "Não foi possível decifrar este arquivo — a chave não confere ou o dado está corrompido.";
const std::string MSG_CHAVE_CORROMPIDA = "chave-zk.json está corrompido ou num formato inesperado.";

namespace {

// The type is the fifth byte of an envelope, right after the four-byte mark. It keeps a key
// wrapped with K1 from being taken for sealed data, and the reverse.
constexpr unsigned char TIPO_K1 = 0x01;
constexpr unsigned char TIPO_SELADO = 0x02;
constexpr std::size_t TAM_NONCE = 12;
constexpr std::size_t TAM_TAG = 16;
constexpr std::size_t TAM_CHAVE = 32;

// These deleters let unique_ptr release the OpenSSL objects on every early return below.
struct LiberaCtxCifra {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct LiberaCtxPkey {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct LiberaPkey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

const unsigned char* u8(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

bool tem_cabecalho(std::string_view blob, unsigned char tipo)
{
    // The size test comes first because blob[4] must exist before it is read.
    return blob.size() >= 5 && blob.substr(0, 4) == _MAGIC && static_cast<unsigned char>(blob[4]) == tipo;
}

// AES-256-GCM without associated data; the tag follows the ciphertext.
std::optional<std::string> decifrar_gcm(std::string_view chave, std::string_view nonce,
                                        std::string_view cifrado_com_tag)
{
    if (chave.size() != TAM_CHAVE || nonce.size() != TAM_NONCE || cifrado_com_tag.size() < TAM_TAG) return std::nullopt;
    const std::string_view cifrado = cifrado_com_tag.substr(0, cifrado_com_tag.size() - TAM_TAG);
    // The control call that sets the tag takes a non-const pointer, so the tag is copied out of
    // the view.
    std::string tag(cifrado_com_tag.substr(cifrado.size()));
    std::unique_ptr<EVP_CIPHER_CTX, LiberaCtxCifra> ctx(EVP_CIPHER_CTX_new());
    // The order matters: choose the cipher, set the nonce length, and only then give the key and
    // nonce.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(TAM_NONCE), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u8(chave), u8(nonce)) != 1)
        return std::nullopt;
    std::string claro(cifrado.size() + TAM_TAG, '\0');
    int n = 0;
    // With an empty ciphertext the update is skipped and n stays 0; the tag is still checked
    // below.
    if (!cifrado.empty() && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()), &n,
                                              u8(cifrado), static_cast<int>(cifrado.size())) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAM_TAG), tag.data()) != 1)
        return std::nullopt;
    int fim = 0;
    // This call compares the tag. Text decrypted above is unverified until it succeeds, so a wrong
    // key or a changed byte returns nothing instead of partial output.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()) + n, &fim) != 1)
        return std::nullopt;
    claro.resize(static_cast<std::size_t>(n + fim));
    return claro;
}

// An empty file gives an empty string; nothing is returned only when opening or reading fails.
std::optional<std::string> ler_arquivo(const std::filesystem::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return bytes;
}

// Base64 of the standard alphabet, read leniently like the Mini's own reader:
// ASCII outside the alphabet is skipped (line breaks in the key file are
// fine), anything outside ASCII and a wrong length or padding are refused.
std::optional<std::string> base64_leniente(std::string_view texto)
{
    std::string limpo;
    std::size_t padding = 0;
    for (const char ch : texto) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) return std::nullopt;
        const bool do_alfabeto = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                 c == '+' || c == '/';
        if (c == '=') {
            ++padding;
        } else if (do_alfabeto) {
            if (padding > 0) return std::nullopt;  // data after padding
            limpo.push_back(static_cast<char>(c));
        }
    }
    // Four characters carry three bytes, so a remainder of 1 cannot encode a whole byte. The '='
    // count must match exactly: "QUI=" has 3 characters, resto 3 and falta 1, and passes, while
    // "QUI" is refused.
    const std::size_t resto = limpo.size() % 4;
    const std::size_t falta = resto == 0 ? 0 : 4 - resto;
    if (resto == 1 || padding != falta) return std::nullopt;
    limpo.append(falta, '=');
    if (limpo.empty()) return std::string();
    std::string saida(limpo.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()), u8(limpo), static_cast<int>(limpo.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so its result is a multiple of 3. For "QUI="
    // it returns 3, and taking off falta leaves the 2 real bytes.
    saida.resize(static_cast<std::size_t>(n) - (falta == 0 ? 0 : falta));
    return saida;
}

}  // namespace

// Looks at the header only; a truncated or altered blob can still answer true here and fail in
// abrir.
bool eh_selado(std::string_view blob) { return tem_cabecalho(blob, TIPO_SELADO); }

std::filesystem::path _dir_local()
{
    // The main program's machine folder: LOCALAPPDATA when set (Windows),
    // the home folder otherwise (Linux), each with "Veltramond".
    for (const char* var : {"LOCALAPPDATA", "HOME"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset. When neither is usable, the path is relative to the
        // current directory.
        if (v != nullptr && *v != '\0')
            return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(v))) / "Veltramond";
    }
    return std::filesystem::path("Veltramond");
}

std::optional<std::string> carregar_k1()
{
    try {
        auto bytes = ler_arquivo(_dir_local() / "inst_key.bin");
        // The file must hold exactly 32 raw bytes; even one trailing line break makes it 33 and
        // the key counts as absent.
        if (bytes && bytes->size() == TAM_CHAVE) return bytes;
    } catch (...) {
    }
    return std::nullopt;
}

// Layout: 5 header bytes, 12 of nonce, then ciphertext and tag. A 32-byte key thus takes 5 + 12 +
// 32 + 16 = 65 bytes.
std::optional<std::string> _desembrulhar_k1(std::string_view dados)
{
    if (!tem_cabecalho(dados, TIPO_K1)) return std::nullopt;
    const auto k1 = carregar_k1();
    if (!k1 || dados.size() < 5 + TAM_NONCE) return std::nullopt;
    return decifrar_gcm(*k1, dados.substr(5, TAM_NONCE), dados.substr(5 + TAM_NONCE));
}

// HKDF-SHA256 with no salt set. The info is _INFO, then epk, then pub; the sealing side must join
// them in this same order, or the derived key differs and the tag check fails.
std::optional<std::string> _derivar(std::string_view shared, std::string_view epk, std::string_view pub)
{
    std::string info(_INFO);
    info.append(epk);
    info.append(pub);
    std::unique_ptr<EVP_PKEY_CTX, LiberaCtxPkey> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    std::string chave(TAM_CHAVE, '\0');
    std::size_t tam = chave.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), u8(shared), static_cast<int>(shared.size())) != 1 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), u8(info), static_cast<int>(info.size())) != 1 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(chave.data()), &tam) != 1 || tam != TAM_CHAVE)
        return std::nullopt;
    return chave;
}

// Text without the mark is returned as an unchanged copy, so callers can pass plain and sealed
// files alike; an empty blob gives nothing.
std::optional<std::string> abrir(std::string_view blob, std::string_view priv)
{
    if (blob.empty()) return std::nullopt;
    if (blob.substr(0, 4) != _MAGIC) return std::string(blob);
    // A marked blob of another type is refused here, not handed back as plain text.
    if (!tem_cabecalho(blob, TIPO_SELADO)) return std::nullopt;
    // The size test covers the fixed part, 5 + 32 + 12 = 49 bytes, so the cuts below stay in
    // range. The tag's length is checked in decifrar_gcm.
    if (priv.size() != TAM_CHAVE || blob.size() < 5 + 32 + TAM_NONCE) return std::nullopt;
    const std::string_view epk = blob.substr(5, 32);
    const std::string_view nonce = blob.substr(37, TAM_NONCE);
    const std::string_view cifrado = blob.substr(49);

    std::unique_ptr<EVP_PKEY, LiberaPkey> chave_priv(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u8(priv), priv.size()));
    std::unique_ptr<EVP_PKEY, LiberaPkey> chave_epk(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u8(epk), epk.size()));
    if (!chave_priv || !chave_epk) return std::nullopt;
    // The recipient's public key is not in the blob, so it is recomputed from the private key for
    // the derivation.
    std::string pub(32, '\0');
    std::size_t tam_pub = pub.size();
    if (EVP_PKEY_get_raw_public_key(chave_priv.get(), reinterpret_cast<unsigned char*>(pub.data()), &tam_pub) != 1 ||
        tam_pub != 32)
        return std::nullopt;

    std::unique_ptr<EVP_PKEY_CTX, LiberaCtxPkey> ctx(EVP_PKEY_CTX_new(chave_priv.get(), nullptr));
    std::string shared(32, '\0');
    std::size_t tam_shared = shared.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), chave_epk.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(shared.data()), &tam_shared) != 1)
        return std::nullopt;
    shared.resize(tam_shared);

    const auto chave = _derivar(shared, epk, pub);
    if (!chave) return std::nullopt;
    return decifrar_gcm(*chave, nonce, cifrado);
}

// Exactly one half of the pair is set: the private key on success, or the message to show.
std::pair<std::optional<std::string>, std::optional<std::string>> obter_priv_da_pasta(
    const std::filesystem::path& pasta)
{
    const std::filesystem::path caminho = pasta / "chave-zk.json";
    std::error_code ec;
    // The error_code overload does not throw on a file system error; such a failure reads as a
    // missing key file.
    if (!std::filesystem::is_regular_file(caminho, ec)) return {std::nullopt, MSG_SEM_CHAVE_PASTA};

    std::optional<std::string> embrulhada;
    try {
        const auto texto = ler_arquivo(caminho);
        // A byte-order mark is not JSON; the parser would skip it silently.
        if (texto && texto->rfind("\xEF\xBB\xBF", 0) != 0) {
            const auto j = nlohmann::json::parse(*texto);
            if (j.is_object()) {
                const auto it = j.find("priv_zk_enc");
                if (it != j.end() && it->is_string()) embrulhada = base64_leniente(it->get_ref<const std::string&>());
            }
        }
    } catch (...) {
        // Malformed JSON ends here and, like a missing or non-string field, gives the
        // corrupted-file message.
        embrulhada.reset();
    }
    if (!embrulhada) return {std::nullopt, MSG_CHAVE_CORROMPIDA};

    auto priv = _desembrulhar_k1(*embrulhada);
    // An absent K1, a K1 that does not match and a damaged envelope all arrive as nothing and
    // share this message.
    if (!priv) return {std::nullopt, MSG_SEM_K1};
    return {std::move(priv), std::nullopt};
}

}  // namespace analisador::cripto_zk
