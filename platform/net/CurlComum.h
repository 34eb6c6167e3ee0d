#pragma once
// What the layer's curl clients share (internal to platform/net).
#include <string>

#include "platform/net/HttpClient.h"

namespace net::detail {

void IniciaCurl();
std::string Base64(const std::string& texto);
std::string Minusculas(std::string s);
// The kind of failure of a curl result code (a CURLcode).
TNetErrorKind ClassificaCurl(int codigo);

}  // namespace net::detail
