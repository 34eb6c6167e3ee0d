#pragma once
// What every route of erphost serve reads from a request and answers.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/Erphost.h"

namespace erphost {

// An answer {"error": message} with the status.
void Error(httplib::Response& res, int status, const std::string& message);

// A JSON answer; text that is not UTF-8 is replaced, not refused.
void Answer(httplib::Response& res, const nlohmann::json& body);

// The request's JSON object, or nullopt when the body is not one (answered
// 400) or is larger than kJsonBodyMax (answered 413; uploads have the
// server's own, larger cap).
constexpr size_t kJsonBodyMax = 1 << 20;
std::optional<nlohmann::json> JsonBody(const httplib::Request& req, httplib::Response& res);

// A string member of a JSON object ("" when absent or not a string).
std::string Str(const nlohmann::json& body, const char* name);

}  // namespace erphost
