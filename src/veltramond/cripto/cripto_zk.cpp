/*
 * Seals data to an X25519 public key so that only the holder of the private key can open it.
 * Sealing makes a one-time key pair, agrees a secret with the recipient's public key, turns it
 * into an AES key through _derivar and encrypts with the AES-GCM helpers of the cripto module.
 * Opening repeats the agreement from the other side, using the one-time public key carried in the
 * blob. Both sides must feed _derivar the same two public keys in the same order, or the tag will
 * not verify.
 */
#include "cripto/cripto_zk.h"

#include <cstring>
#include <memory>

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include "cripto/cripto.h"
#include "cripto/cripto_interno.h"

namespace veltramond::cripto::cripto_zk {
namespace {

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CtxChave = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

const unsigned char* u8(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Gives an empty pointer, not an exception, for a wrong length or a refused key, so callers test
// it before use.
Chave privada_x25519(std::string_view priv)
{
    if (priv.size() != 32) return {nullptr, EVP_PKEY_free};
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u8(priv), priv.size()), EVP_PKEY_free};
}

std::string bruta_publica(EVP_PKEY* chave)
{
    std::string saida(32, '\0');
    std::size_t n = saida.size();
    if (EVP_PKEY_get_raw_public_key(chave, reinterpret_cast<unsigned char*>(saida.data()), &n) != 1 || n != 32)
        throw std::runtime_error("X25519: chave publica");
    return saida;
}

std::string bruta_privada(EVP_PKEY* chave)
{
    std::string saida(32, '\0');
    std::size_t n = saida.size();
    if (EVP_PKEY_get_raw_private_key(chave, reinterpret_cast<unsigned char*>(saida.data()), &n) != 1 || n != 32)
        throw std::runtime_error("X25519: chave privada");
    return saida;
}

// The new key passes straight to the owning pointer; the generation context is released on both
// the normal and the throwing path.
Chave nova_chave()
{
    CtxChave ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* chave = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &chave) != 1)
        throw std::runtime_error("X25519: geracao");
    return {chave, EVP_PKEY_free};
}

// Both directions use this: the one-time private key with the recipient's public key, or the
// recipient's private key with the one-time public key, give the same secret.
std::string acordo(EVP_PKEY* minha, std::string_view pub_outro)
{
    Chave outro(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u8(pub_outro), pub_outro.size()), EVP_PKEY_free);
    if (!outro) throw std::runtime_error("X25519: chave publica invalida");
    CtxChave ctx(EVP_PKEY_CTX_new(minha, nullptr), EVP_PKEY_CTX_free);
    std::size_t n = 0;
    // The derive call with a null buffer only reports the size needed; the second one writes the
    // secret.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), outro.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &n) != 1)
        throw std::runtime_error("X25519: acordo");
    std::string segredo(n, '\0');
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(segredo.data()), &n) != 1)
        throw std::runtime_error("X25519: acordo");
    segredo.resize(n);
    return segredo;
}

}  // namespace

// Declared ahead because selar and _selar_com call it before its definition.
std::string selar_interno(std::string_view dados, std::string_view pub, EVP_PKEY* efemera, std::string_view nonce);

// The raw secret is not used as a key directly: HKDF-SHA256 turns it into 32 bytes. Putting epk
// and pub in the info ties the key to this exchange, so swapping them or altering _INFO makes
// existing blobs impossible to open.
std::string _derivar(std::string_view shared, std::string_view epk, std::string_view pub)
{
    std::string info(_INFO);
    info.append(epk);
    info.append(pub);
    CtxChave ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    std::string chave(32, '\0');
    std::size_t n = chave.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), u8(shared), static_cast<int>(shared.size())) != 1 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), u8(info), static_cast<int>(info.size())) != 1 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(chave.data()), &n) != 1 || n != 32)
        throw std::runtime_error("HKDF falhou");
    return chave;
}

std::pair<std::string, std::string> gerar_par()
{
    const Chave chave = nova_chave();
    return {bruta_privada(chave.get()), bruta_publica(chave.get())};
}

// Anything but a usable 32-byte private key gives nullopt, including a library error thrown by
// bruta_publica.
std::optional<std::string> publica_de(std::string_view priv)
{
    try {
        const Chave chave = privada_x25519(priv);
        if (!chave) return std::nullopt;
        return bruta_publica(chave.get());
    } catch (...) {
        return std::nullopt;
    }
}

std::string selar(std::string_view dados, std::string_view pub)
{
    if (pub.size() != 32) throw std::invalid_argument("chave publica X25519 deve ter 32 bytes");
    // A new pair for each blob, so sealing the same data twice gives different keys; its private
    // half is freed on return.
    const Chave efemera = nova_chave();
    return selar_interno(dados, pub, efemera.get(), cripto::aleatorio(12));
}

std::string _selar_com(std::string_view dados, std::string_view pub, std::string_view eph_priv, std::string_view nonce)
{
    if (pub.size() != 32) throw std::invalid_argument("chave publica X25519 deve ter 32 bytes");
    const Chave efemera = privada_x25519(eph_priv);
    if (!efemera) throw std::runtime_error("X25519: chave efemera invalida");
    return selar_interno(dados, pub, efemera.get(), nonce);
}

std::string selar_interno(std::string_view dados, std::string_view pub, EVP_PKEY* efemera, std::string_view nonce)
{
    const std::string epk = bruta_publica(efemera);
    const std::string segredo = acordo(efemera, pub);
    const std::string chave = _derivar(segredo, epk, pub);
    // Checked before the fixed 12-byte copy below, which would otherwise read past a shorter
    // nonce.
    if (nonce.size() != 12) throw std::runtime_error("nonce invalido");
    if (epk.size() != 32) throw std::runtime_error("chave efemera invalida");
    // Layout: magic in bytes 0 to 3, version at 4, one-time public key in 5 to 36, nonce in 37 to
    // 48, ciphertext from 49, then the 16-byte tag; 65 bytes more than the data.
    return cripto::interno::texto_escrito(dados.size() + 65, [&](char* p, std::size_t n) {
        std::memcpy(p, MAGIC.data(), 4);
        p[4] = VERSAO_ZK;
        std::memcpy(p + 5, epk.data(), 32);
        std::memcpy(p + 37, nonce.data(), 12);
        cripto::interno::aes_gcm_cifrar_em(chave, nonce, dados, p + 49);
        return n;
    });
}

std::optional<std::string> abrir(std::string_view blob, std::string_view priv)
{
    if (blob.empty()) return std::nullopt;
    // Data without the magic is taken as never sealed and returned as it is, so a result alone
    // does not prove that anything was decrypted; eh_selado tells the two apart.
    if (blob.substr(0, 4) != MAGIC) return std::string(blob);
    if (blob.size() < 5 || blob[4] != VERSAO_ZK) return std::nullopt;
    try {
        if (blob.size() < 49 + 16) return std::nullopt;
        const std::string_view epk = blob.substr(5, 32);
        const std::string_view nonce = blob.substr(37, 12);
        const Chave chave = privada_x25519(priv);
        if (!chave) return std::nullopt;
        // The recipient's public key is not stored in the blob, yet the derivation needs it, so it
        // is computed again from the private key.
        const std::string pub = bruta_publica(chave.get());
        const std::string segredo = acordo(chave.get(), epk);
        return cripto::aes_gcm_decifrar(_derivar(segredo, epk, pub), nonce, blob.substr(49));
    } catch (...) {
        return std::nullopt;
    }
}

bool eh_selado(std::string_view blob) { return blob.size() >= 5 && blob.substr(0, 4) == MAGIC && blob[4] == VERSAO_ZK; }

}  // namespace veltramond::cripto::cripto_zk
