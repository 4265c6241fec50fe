#pragma once
// The TLS a public server offers: TLS 1.2 with ECDHE key exchange and AEAD ciphers only, and TLS
// 1.3, in the server's order of preference; no renegotiation, no compression.
// DEPENDENCIES: Asio's SSL on OpenSSL.

#include <string>

#include <boost/asio/ssl/context.hpp>

// Loads the certificate chain and the key (PEM) into context; false, with the reason in error,
// when they cannot be used.
bool ConfigureTls(boost::asio::ssl::context& context, const std::string& certFile,
                  const std::string& keyFile, std::string& error);
