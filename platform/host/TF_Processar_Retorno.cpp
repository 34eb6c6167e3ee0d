/*
 * Builds the return screen and writes its state out as tab-separated text. One column table drives
 * both halves: the constructor defines the result dataset's fields from it, and the writer takes
 * its header and cell order from it, so a changed entry alters both together. The dataset leaves
 * the constructor defined but not created; clearing it is the step that creates it, so a routine
 * has to do that before it adds rows. The closing state lines have their own function, which takes
 * plain values and so works without a screen.
 */
#include "platform/host/TF_Processar_Retorno.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/rtl/DateTime.h"

namespace hostscreens {

namespace {

// The width in size belongs to the text columns; numbers and dates carry 0. Names must match the
// fields asked for by FieldByName in EscreveRetorno.
struct ColunaRetorno {
    const char* name;
    db::TFieldType type;
    int size;
};

// The columns of the host's "SELECT /*PRG# 3756*/ ... FROM DUAL": texts are
// blank literals of a fixed width.
const ColunaRetorno kColunas[] = {
    {"ID", db::ftFloat, 0},
    {"SITUACAO", db::ftString, 26},
    {"CGC", db::ftString, 26},
    {"FORNECEDOR", db::ftString, 26},
    {"BANCO", db::ftFloat, 0},
    {"AGENCIA", db::ftString, 26},
    {"DIGITO_AGENCIA", db::ftString, 26},
    {"CONTA_CORRENTE", db::ftFloat, 0},
    {"DIGITO_CONTA_CORRENTE", db::ftString, 26},
    {"CAMPO_TOTAL", db::ftString, 51},
    {"NUMERO_PAGAMENTO", db::ftString, 26},
    {"VALOR_DOCUMENTO", db::ftFloat, 0},
    {"VALOR_PAGAMENTO", db::ftFloat, 0},
    {"TIPO_DOCUMENTO", db::ftFloat, 0},
    {"FORMA_PAGAMENTO", db::ftFloat, 0},
    {"DATA_VENCIMENTO", db::ftDate, 0},
    {"DATA_PAGAMENTO", db::ftDate, 0},
    {"IR1", db::ftString, 26},
    {"IR2", db::ftString, 26},
    {"IR3", db::ftString, 26},
    {"IR4", db::ftString, 26},
    {"IR5", db::ftString, 26},
    {"NUMERO_TITULO", db::ftString, 26},
    {"TIPO", db::ftString, 1},
    {"CODIGO_BANCO", db::ftFloat, 0},
    {"ID_TITULO_PAGAR_MODALIDADE", db::ftFloat, 0},
    {"PROCESSAR", db::ftFloat, 0},
    {"AGENDAMENTO", db::ftFloat, 0},
};

// Gives a field's text for the export, with null as an empty cell. A whole number below 1e15 in
// size is printed without decimals, so 1234.0 becomes "1234"; other numbers get up to 15
// significant digits, so 12.5 stays "12.5".
std::string Texto(const db::TField& field) {
    if (field.IsNull()) return {};
    switch (field.DataType()) {
        case db::ftDate:
            return rtl::FormatDateTime("dd/mm/yyyy", field.AsDateTime());
        case db::ftFloat: {
            const double v = field.AsFloat();
            char buf[40];
            if (std::fabs(v) < 1e15 && v == std::floor(v)) std::snprintf(buf, sizeof buf, "%.0f", v);
            else std::snprintf(buf, sizeof buf, "%.15g", v);
            return buf;
        }
        default:
            return field.AsString();
    }
}

}  // namespace

TF_Processar_Retorno::TF_Processar_Retorno() {
    SetName("F_Processar_Retorno");
    SetCaption("Processar Arquivo Retorno");
    // The tool bar has to exist before the button, which is created with it as parent.
    ToolBar1 = &ui::CreateControl<ui::TToolBar>(*this, "ToolBar1", this);
    b_processa = &ui::CreateControl<ui::TToolButton>(*this, "b_processa", ToolBar1);
    b_processa->SetCaption("&Processa Retorno");
    b_processa->SetEnabled(false);
    auto& label = ui::CreateControl<ui::TLabel>(*this, "Label1", this);
    label.SetCaption("Arquivo");
    Edit2 = &ui::CreateControl<ui::TEdit>(*this, "Edit2", this);
    Label8 = &ui::CreateControl<ui::TLabel>(*this, "Label8", this);
    Label8->SetCaption("Confirmação de Agendamento");
    Label8->SetAlignment(ui::TAlignment::taCenter);
    Label8->Font().Style = ui::fsBold;

    Q_Retorno = std::make_unique<db::TClientDataSet>("Q_Retorno");
    for (const auto& c : kColunas) Q_Retorno->AddField(c.name, c.type, c.size);
    Q_LocalizaPagamento = std::make_unique<db::TQuery>("Q_LocalizaPagamento");
    Q_LocalizaPagamento->SetDatabaseName("Data_Base");
    Q_LocalizaPagamento->SQL().SetText(
        "select sequencial_item_pagamento from korva_fin.item_pagamento_eletronico\n"
        " where id_titulo_pagar_modalidade = :id_titulo_pagar_modalidade");
}

void TF_Processar_Retorno::LimpaRetorno() {
    // A dataset that is still closed is created first, so emptying it works on an open one, on the
    // first run as on later ones.
    if (!Q_Retorno->Active()) Q_Retorno->CreateDataSet();
    Q_Retorno->EmptyDataSet();
}

void EscreveRetorno(TF_Processar_Retorno& tela, std::ostream& out) {
    db::TClientDataSet& q = *tela.Q_Retorno;
    // The tab goes before each column except the first, so no line ends in a separator. A closed
    // dataset still gets this header line, followed directly by the state lines.
    for (std::size_t i = 0; i < std::size(kColunas); ++i) out << (i ? "\t" : "") << kColunas[i].name;
    out << '\n';
    if (q.Active()) {
        for (q.First(); !q.Eof(); q.Next()) {
            for (std::size_t i = 0; i < std::size(kColunas); ++i)
                out << (i ? "\t" : "") << Texto(q.FieldByName(kColunas[i].name));
            out << '\n';
        }
        // The loop leaves the cursor past the last row; this puts it on the first one. The
        // position held before the call is not restored.
        q.First();
    }
    EscreveEstadoRetorno(tela.Label8->Caption(), tela.ModoRetorno, tela.b_processa->Enabled(), out);
}

void EscreveEstadoRetorno(const std::string& label8, int modoRetorno, bool processaHabilitado, std::ostream& out) {
    out << "Label8\t" << label8 << '\n';
    out << "ModoRetorno\t" << modoRetorno << '\n';
    out << "b_processa\t" << (processaHabilitado ? "habilitado" : "desabilitado") << '\n';
}

}  // namespace hostscreens
