/*
 * Compares the last our-number drawn with the upper limit of the account's range and warns the
 * user when the range is ending or has ended. VerificaFaixaNossoNumero reads the numbers with one
 * query, builds the text and passes it to MostraMensagemNossoNumero, which shows it in a modal
 * form. The account travels between them through contaEmVerificacao, so it must be set before the
 * form is shown.
 */
#include "slips/U_FaixaNossoNumero.h"

#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/StdCtrls.h"

namespace {

// The account of the check that is running, for the warning form.
rtl::Variant contaEmVerificacao;

// Kind 'B' counts per bank, 'C' per account; any other kind has no last number.
const char* const kFaixa =
    "SELECT /*PRG# 4405*/ NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,\n"
    "       CASE NVL(B.TIPO_NUMERACAO_BOLETO, 'B') WHEN 'B' THEN NVL(B.NUMERO_BOLETO, 0)\n"
    "                                             WHEN 'C' THEN NVL(CC.NUMERO_BOLETO, 0) END NUMERO_BOLETO,\n"
    "       B.NOME NOME_BANCO,\n"
    "       CC.NUMERO_CONTA || '-' || CC.DIGITO_CONTA || ' (' || CC.NOME || ')' NOME_CONTA,\n"
    "       CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.FLAG_MENSAGEM, NVL(CC.QUANTIDADE_RESTA_MSG, 0) QUANTIDADE_RESTA_MSG\n"
    "  FROM KORVA_FIN.BANCO B, KORVA_FIN.AGENCIA AG, KORVA_FIN.CONTA_CORRENTE CC\n"
    " WHERE AG.CODIGO_BANCO = B.CODIGO_BANCO AND CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA\n"
    "   AND B.CODIGO_BANCO = :CODIGO_BANCO AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA";

}  // namespace

// Builds only the fixed parts; lblMensagem stays without a caption until MostraMensagemNossoNumero
// fills it.
TF_MensagemNossoNumero::TF_MensagemNossoNumero() {
    SetCaption("Limite da Faixa de Nosso Número atingido ...");
    B_Sair->SetCaption("&Ok");
    lblMensagem = &ui::CreateControl<ui::TLabel>(*this, "lblMensagem", this);
    lblMensagem->WordWrap = true;
    lblMensagem->SetAlignment(ui::TAlignment::taCenter);
    lblMensagem->Font().Style = ui::fsBold;
    lblMensagem->Font().Color = ui::clRed;
    Label1 = &ui::CreateControl<ui::TLabel>(*this, "Label1", this);
    Label1->SetCaption(
        "Para não exibir mais este aviso, desmarque a opção \"Exibir aviso de término da faixa\" no cadastro da conta "
        "corrente.");
}

void MostraMensagemNossoNumero(const std::string& Texto) {
    auto& form = ui::Application().CreateForm<TF_MensagemNossoNumero>("F_MensagemNossoNumero");
    try {
        form.lblMensagem->SetCaption(Texto);
        form.SeqNumeroConta = contaEmVerificacao;
        form.ShowModal();
    } catch (...) {
        // The form is freed on both paths, since a failure in ShowModal would otherwise leave it
        // allocated.
        ui::Application().FreeComponent(form);
        throw;
    }
    ui::Application().FreeComponent(form);
}

// Returns true only when the next number would pass the limit. A failed query gives false.
bool VerificaFaixaNossoNumero(const rtl::Variant& CodigoBanco, const rtl::Variant& SeqNumeroConta) {
    bool Result = false;
    contaEmVerificacao = SeqNumeroConta;
    try {
        db::TQuery q("Q_FaixaNossoNumero");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(kFaixa);
        q.ParamByName("CODIGO_BANCO").SetValue(CodigoBanco);
        q.ParamByName("SEQ_NUMERO_CONTA").SetValue(SeqNumeroConta);
        q.Open();
        // Without a row or an upper limit there is nothing to compare, so no warning appears.
        if (q.IsEmpty() || q.FieldByName("NOSSO_NUMERO_FIM").IsNull()) return false;
        const bool porBanco = rtl::Trim(q.FieldByName("TIPO_NUMERACAO_BOLETO").AsString()) == "B";
        // A numbering kind other than 'B' or 'C' yields null here and counts as 0, making the next
        // number 1.
        const double ultimo = q.FieldByName("NUMERO_BOLETO").IsNull() ? 0 : q.FieldByName("NUMERO_BOLETO").AsFloat();
        const double fim = q.FieldByName("NOSSO_NUMERO_FIM").AsFloat();
        const double proximo = ultimo + 1;
        const std::string conta = q.FieldByName("NOME_CONTA").AsString();
        std::string abertura;
        if (fim <= proximo) {
            // With limit 100, a last number of 99 warns but returns false, because 100 can still
            // be drawn; a last number of 100 returns true. Result is set before the dialog, so an
            // exception there does not lose it.
            Result = fim < proximo;
            abertura = std::string("A faixa de nosso-número ") +
                       (porBanco ? "acabou!" : "da conta corrente " + conta + " acabou!");
        } else if (fim <= ultimo + q.FieldByName("QUANTIDADE_RESTA_MSG").AsFloat() &&
                   !q.FieldByName("FLAG_MENSAGEM").IsNull() && q.FieldByName("FLAG_MENSAGEM").AsInteger() == 1) {
            // This early warning needs FLAG_MENSAGEM at 1; the one for an ended range ignores it.
            // With limit 100 and QUANTIDADE_RESTA_MSG 10, it starts at last number 90.
            abertura = std::string("A faixa de nosso-número atual ") +
                       (porBanco ? "está acabando!!" : "da conta corrente " + conta + " está acabando!!");
        } else {
            return false;
        }
        // "Atual" shows the next number to draw, not the last one drawn.
        MostraMensagemNossoNumero(abertura + "\rNosso-Número: \r Atual  -> " + rtl::FloatToStr(proximo) +
                                  "\r Limite -> " + q.FieldByName("NOSSO_NUMERO_FIM").AsString() +
                                  "\rEntre em contato com o Banco " + q.FieldByName("NOME_BANCO").AsString() +
                                  ", para obter uma nova faixa.");
    } catch (const std::exception&) {
        // a warning only: nothing here may stop the slip
    }
    return Result;
}
