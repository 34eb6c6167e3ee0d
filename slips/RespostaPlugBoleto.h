#pragma once
// Readers of the slip web service's answers. Each takes the body as it came
// and raises rtl::Exception "Resposta inválida do serviço de boletos
// (<method> <path>): <reason>" for anything that is not the JSON it expects.
#include <string>
#include <vector>

// Where an answer came from, for its messages (never the query).
struct TOrigemResposta {
    std::string Metodo, Caminho;
};

// A registration answered 200: the id of the first registered title, or the
// service's reason (the "erros" object without braces) when none was.
struct TRespostaRegistro {
    bool Registrado = false;
    std::string IdIntegracao;
    std::string Falha;
};
TRespostaRegistro LeRespostaRegistro(const std::string& Corpo, const TOrigemResposta& Origem);

// One element of `_dados` of a state query.
struct TSituacaoBoleto {
    std::string IdIntegracao, Situacao, Motivo;
};
std::vector<TSituacaoBoleto> LeRespostaConsulta(const std::string& Corpo, const TOrigemResposta& Origem);

// `_dados.protocolo` of a print request (never empty).
std::string LeProtocoloImpressao(const std::string& Corpo, const TOrigemResposta& Origem);

[[noreturn]] void RespostaInvalida(const TOrigemResposta& Origem, const std::string& Motivo);
