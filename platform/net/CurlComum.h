#pragma once
// What the layer's curl clients share (internal to platform/net).
#include <chrono>
#include <string>

#include "platform/net/HttpClient.h"

namespace net::detail {

void IniciaCurl();
std::string Base64(const std::string& texto);
std::string Minusculas(std::string s);
// The kind of failure of a curl result code (a CURLcode).
TNetErrorKind ClassificaCurl(int codigo);
// The TLS settings every client of the layer uses on its curl handle (a
// CURL*): peer and host name verified, TLS 1.2 at least, the CA file when
// given, the connect and total limits.
void ConfiguraTls(void* curl, const std::string& caFile, std::chrono::milliseconds conexao,
                  std::chrono::milliseconds total);

}  // namespace net::detail
