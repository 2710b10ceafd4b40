/*
 * Builds a sealed envelope in memory so reader tests can have one for any text and study key. The
 * study's private bytes give back its key pair, a one-off pair is generated, and the secret the
 * two share goes through the reader's own _derivar, so both sides agree on the AES key. Nonce and
 * one-off key are new on each call, so sealing the same text twice gives different bytes: compare
 * what opens, not the envelopes. Failed key, derivation or cipher steps throw std::runtime_error.
 */
#pragma once

// Sealing a text for a study, for reader tests only: the analyzer opens
// sealed files and never makes one. Header "VTRM" 0x02, an ephemeral X25519
// key, a 12-byte nonce, then the AES-256-GCM text and tag under the key the
// reader derives from the shared secret.

#include "cripto_zk.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace va_teste {

inline std::string selar(std::string_view texto, std::string_view priv_estudo)
{
    const auto u8 = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    const auto chave_de = [](EVP_PKEY* k) {
        return std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>(k, &EVP_PKEY_free);
    };
    // A raw X25519 public key is 32 bytes; n carries the buffer size in and the written length
    // out.
    const auto crua = [](EVP_PKEY* k) {
        std::string pub(32, '\0');
        std::size_t n = pub.size();
        if (EVP_PKEY_get_raw_public_key(k, reinterpret_cast<unsigned char*>(pub.data()), &n) != 1)
            throw std::runtime_error("chave publica");
        return pub;
    };
    // OpenSSL works out the public half from the private bytes; a wrong length gives null, caught
    // below.
    auto estudo = chave_de(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u8(priv_estudo), priv_estudo.size()));
    auto efemera = chave_de(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
    if (!estudo || !efemera) throw std::runtime_error("chaves");
    const std::string pub = crua(estudo.get());
    const std::string epk = crua(efemera.get());

    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(efemera.get(), nullptr),
                                                                    &EVP_PKEY_CTX_free);
    std::string shared(32, '\0');
    std::size_t n = shared.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), estudo.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(shared.data()), &n) != 1)
        throw std::runtime_error("segredo");
    // One-off key first, study key second: swapped, they would derive another key.
    const auto chave = analisador::cripto_zk::_derivar(shared, epk, pub);
    if (!chave) throw std::runtime_error("derivacao");

    std::string nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size()));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> c(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string cifrado(texto.size() + 16, '\0');
    int feito = 0, fim = 0;
    // The nonce length must be set after the cipher is chosen and before key and nonce go in,
    // hence two init calls. An empty text skips the update and leaves feito at 0.
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.get(), nullptr, nullptr, u8(*chave), u8(nonce)) != 1 ||
        (!texto.empty() && EVP_EncryptUpdate(c.get(), reinterpret_cast<unsigned char*>(cifrado.data()), &feito,
                                             u8(texto), static_cast<int>(texto.size())) != 1) ||
        EVP_EncryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(cifrado.data()) + feito, &fim) != 1)
        throw std::runtime_error("cifra");
    cifrado.resize(static_cast<std::size_t>(feito + fim));
    std::string tag(16, '\0');
    // GCM has its tag only after the final call.
    if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1) throw std::runtime_error("tag");
    return std::string(analisador::cripto_zk::_MAGIC) + '\x02' + epk + nonce + cifrado + tag;
}

}  // namespace va_teste
