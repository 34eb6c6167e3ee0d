#pragma once
// The edible-products check run before a certificate prints or stamps
// anything: whether the products on the invoices of the selected orders (or
// of the current item row's order) are edible.
#include <string>

#include "platform/host/TF_CertificadoSanitario.h"

namespace certificados {

enum class TEscopoComestivel { Nenhum, Selecao, PedidoAtual };

// 1 when an edible product is among them (edible first: the Parts took any
// first row), 0 when all are inedible. Without products shows "Não há
// produtos para imprimir!" in an error box and aborts silently. The comment
// (a program tag) goes right after the SELECT keyword.
int VerificaComestivel(hostscreens::TF_CertificadoInspecao& tela, TEscopoComestivel escopo,
                       const std::string& comentario = "");

}  // namespace certificados
