/*
 * Turns the JSON answers of the slip service into plain structs and strings. Each reader parses
 * the body with Le, walks down with Membro, which gives null instead of throwing when a step is
 * absent, and converts the values with Texto. An answer of the wrong shape ends in
 * RespostaInvalida, which throws and names the request in its message.
 */
#include "slips/RespostaPlugBoleto.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/SysUtils.h"

using Json = nlohmann::json;

namespace {

Json Le(const std::string& corpo, const TOrigemResposta& origem) {
    try {
        return Json::parse(corpo);
    } catch (const Json::exception& e) {
        // RespostaInvalida never returns, so the function cannot run off its end without a value.
        RespostaInvalida(origem, e.what());
    }
}

// A value as text: a string as it is, a number or other value as its JSON.
std::string Texto(const Json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return {};
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The pointer leads into the parsed document, so it holds only while the caller's Json lives.
const Json* Membro(const Json& j, const char* nome) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(nome);
    return it == j.end() ? nullptr : &*it;
}

}  // namespace

void RespostaInvalida(const TOrigemResposta& Origem, const std::string& Motivo) {
    std::string m = Motivo;
    // The parser's own tag tells the user nothing.
    if (m.starts_with("[json.exception.")) {
        // "[json.exception.parse_error.101] parse error" becomes "parse error".
        const size_t fim = m.find("] ");
        if (fim != std::string::npos) m.erase(0, fim + 2);
    }
    throw rtl::Exception("Resposta inválida do serviço de boletos (" + Origem.Metodo + " " + Origem.Caminho + "): " + m);
}

TRespostaRegistro LeRespostaRegistro(const std::string& Corpo, const TOrigemResposta& Origem) {
    const Json j = Le(Corpo, Origem);
    const Json* dados = Membro(j, "_dados");
    if (!dados || !dados->is_object()) RespostaInvalida(Origem, "sem _dados");
    TRespostaRegistro r;
    const Json* sucesso = Membro(*dados, "_sucesso");
    // A non-empty "_sucesso" wins and "_falha" is not looked at; of the list, just the first
    // element is read.
    if (sucesso && sucesso->is_array() && !sucesso->empty()) {
        const Json* id = Membro(sucesso->front(), "idintegracao");
        r.IdIntegracao = id ? Texto(*id) : std::string();
        // An id that is missing, null or blank makes the answer invalid; it is not reported as a
        // refusal.
        if (r.IdIntegracao.find_first_not_of(" \t\r\n") == std::string::npos)
            RespostaInvalida(Origem, "sem idintegracao");
        r.Registrado = true;
        return r;
    }
    const Json* falha = Membro(*dados, "_falha");
    const Json* erros = nullptr;
    if (falha && falha->is_array() && !falha->empty())
        if (const Json* erro = Membro(falha->front(), "_erro")) erros = Membro(*erro, "erros");
    r.Falha = erros ? Texto(*erros) : "o serviço não informou o motivo";
    // The object {"cep":"inválido"} is dumped as JSON and shown as "cep":"inválido"; braces inside
    // it go too.
    std::erase(r.Falha, '{');
    std::erase(r.Falha, '}');
    return r;
}

std::vector<TSituacaoBoleto> LeRespostaConsulta(const std::string& Corpo, const TOrigemResposta& Origem) {
    const Json j = Le(Corpo, Origem);
    const Json* dados = Membro(j, "_dados");
    if (!dados || !dados->is_array()) RespostaInvalida(Origem, "_dados não é uma lista");
    std::vector<TSituacaoBoleto> boletos;
    for (const Json& d : *dados) {
        if (!d.is_object()) RespostaInvalida(Origem, "elemento de _dados que não é um objeto");
        TSituacaoBoleto b;
        // A missing member leaves its field empty, and an empty list gives an empty vector.
        if (const Json* v = Membro(d, "idintegracao")) b.IdIntegracao = Texto(*v);
        if (const Json* v = Membro(d, "situacao")) b.Situacao = Texto(*v);
        if (const Json* v = Membro(d, "motivo")) b.Motivo = Texto(*v);
        boletos.push_back(std::move(b));
    }
    return boletos;
}

std::string LeProtocoloImpressao(const std::string& Corpo, const TOrigemResposta& Origem) {
    const Json j = Le(Corpo, Origem);
    const Json* dados = Membro(j, "_dados");
    const Json* protocolo = dados ? Membro(*dados, "protocolo") : nullptr;
    const std::string p = protocolo ? Texto(*protocolo) : std::string();
    if (p.find_first_not_of(" \t\r\n") == std::string::npos) RespostaInvalida(Origem, "sem protocolo");
    return p;
}
