/*
 * Reads JSON objects from requests and writes JSON answers. When JsonBody gives nullopt it has
 * already answered through Error, so a route only has to return.
 */
#include "host/serve/Answers.h"

namespace erphost {

using json = nlohmann::json;

void Error(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    Answer(res, json{{"error", message}});
}

void Answer(httplib::Response& res, const json& body) {
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

std::optional<json> JsonBody(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > kJsonBodyMax) {
        Error(res, 413, "Pedido grande demais (o limite é de 1 MB).");
        return std::nullopt;
    }
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and gets the same 400 as an array or a number.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
        Error(res, 400, "Pedido malformado: o corpo deve ser um objeto JSON.");
        return std::nullopt;
    }
    return body;
}

std::string Str(const json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace erphost
