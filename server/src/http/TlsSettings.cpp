/*
 * Sets the protocol floor, options and ciphers on an OpenSSL context, then loads the certificate
 * chain and its key.
 */
#include "http/TlsSettings.h"

#include <openssl/ssl.h>

namespace {

// Applies up to TLS 1.2; OpenSSL sets the TLS 1.3 suites through a separate call.
const char* const kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

}  // namespace

bool ConfigureTls(boost::asio::ssl::context& context, const std::string& certFile,
                  const std::string& keyFile, std::string& error) {
    SSL_CTX* ctx = context.native_handle();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(
        ctx, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    // The && stops at the first step that fails. The last step needs both certificate and key
    // loaded, as it checks that they belong together.
    const bool ok = SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) == 1 &&
                    SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
                    SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
                    SSL_CTX_check_private_key(ctx) == 1;
    if (!ok) error = "cannot use the TLS certificate " + certFile + " with the key " + keyFile;
    return ok;
}
