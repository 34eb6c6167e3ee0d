/*
 * Stamps the titles of one settlement transaction on the cash-register printer, one at a time,
 * stores a cashier event for every stamp and ends with a printed summary by settlement kind.
 * Showing the form loads the titles and proposes the first number; the user then alternates
 * stamping and moving on until the last title brings up the closing button. The enabled state of
 * the two leaving buttons doubles as a flag for whether the current title is already stamped. The
 * proposed number is shared by stamping and moving on, and is checked against the database before
 * a first stamp is stored.
 */
#include "settlement/U_Liquidacao_Titulo_Autenticacao.h"

#include <string>

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/rtl/SysUtils.h"
#include "settlement/Controles.h"
#include "settlement/ImpressoraCaixa.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"

namespace {

using rtl::Variant;

// The analytic MAX puts the highest id on every row, so MostraBotoes can recognise the last title
// from the current row alone. That works because the rows are ordered by the same id.
const char* kTitulos =
    "SELECT /*PRG #6025*/ tr.id_transacao_titulo_receber, MAX(tr.id_transacao_titulo_receber) OVER() ultimo_id,\n"
    "       tl.sequencial_conta_corrente, tl.usuario, tl.data, t.sequencial_titulo_receber, t.numero_titulo,\n"
    "       t.codigo_cliente, tr.valor_liquidado,\n"
    "       korva_fin.pkg_caixa_financeira.ultimo_sequencial(tl.sequencial_conta_corrente) sequencial\n"
    "  FROM korva_fin.transacao_liquidacao tl, korva_fin.transacao_titulo_receber tr, korva_fin.titulo_receber t\n"
    " WHERE tl.id_transacao_liquidacao = :id_transacao_liquidacao\n"
    "   AND tr.id_transacao_liquidacao = tl.id_transacao_liquidacao\n"
    "   AND t.sequencial_titulo_receber = tr.sequencial_titulo_receber\n"
    " ORDER BY tr.id_transacao_titulo_receber";

// One row per kind, with the transaction's grand total repeated on every row by the scalar
// subquery. A transaction without settlement rows gives no row at all, not a zero total.
const char* kTotais =
    "SELECT /*PRG #6025*/ tb.tipo,\n"
    "       DECODE(tb.tipo, 'C', 'Cheque Pré-Datado', 'B', 'Banco', 'N', 'Cancelamento', 'D', 'A Vista',\n"
    "              'F', 'Desconto Folha', 'V', 'Conversão', 'P', 'Nota Promissória', '') nome,\n"
    "       NVL(SUM(ttb.valor), 0) valor,\n"
    "       (SELECT NVL(SUM(x.valor), 0) FROM korva_fin.transacao_tipo_baixa x\n"
    "         WHERE x.id_transacao_liquidacao = :id_transacao_liquidacao) total_geral\n"
    "  FROM korva_fin.transacao_tipo_baixa ttb, korva_fin.tipo_baixa tb\n"
    " WHERE ttb.id_transacao_liquidacao = :id_transacao_liquidacao\n"
    "   AND tb.codigo_tipo_baixa = ttb.codigo_tipo_baixa\n"
    " GROUP BY tb.tipo\n"
    " ORDER BY tb.tipo";

}  // namespace

TF_Liquidacao_Titulo_Autenticacao::TF_Liquidacao_Titulo_Autenticacao() {
    using settlement::Controle;
    SetCaption("Autenticação de Documento");
    Q_Titulos = settlement::Query("Q_Titulos", kTitulos);
    Q_Totais = settlement::Query("Q_Totais", kTotais);
    DS_Titulos = std::make_unique<db::TDataSource>();
    DS_Titulos->SetDataSet(Q_Titulos.get());
    Controle<ui::TLabel>(*this, this, "L_Titulo", "Título  ");
    DBText1 = &Controle<ui::TDBText>(*this, this, "DBText1");
    DBText1->SetDataSource(DS_Titulos.get());
    DBText1->SetDataField("NUMERO_TITULO");
    L_Valor = &Controle<ui::TLabel>(*this, this, "L_Valor", "Valor Liquidado  ");
    DBText2 = &Controle<ui::TDBText>(*this, this, "DBText2");
    DBText2->SetDataSource(DS_Titulos.get());
    DBText2->SetDataField("VALOR_LIQUIDADO");
    B_Autenticar = &Controle<ui::TSpeedButton>(*this, this, "B_Autenticar", "Autenticar");
    // A nonzero group makes the button stay down after a click, and AllowAllUp lets it come up
    // again although it is alone in its group. B_AutenticarClick releases it at the end.
    B_Autenticar->GroupIndex = 1;
    B_Autenticar->AllowAllUp = true;
    B_Proximo = &Controle<ui::TButton>(*this, this, "B_Proximo", "Próximo");
    B_Proximo->SetEnabled(false);
    B_Fechar = &Controle<ui::TButton>(*this, this, "B_Fechar", "Fechar");
    B_Fechar->SetEnabled(false);
    B_Fechar->SetVisible(false);
    B_Autenticar->OnClick = [this](ui::TObject*) { B_AutenticarClick(); };
    B_Proximo->OnClick = [this](ui::TObject*) { B_ProximoClick(); };
    B_Fechar->OnClick = [this](ui::TObject*) { B_FecharClick(); };
    OnShow = [this](ui::TObject*) { FormShow(); };
    // no close box: only "Fechar" leaves
    OnCloseQuery = [this](ui::TObject*, bool& pode) { pode = fechando_; };
}

// The data source is a member and is destroyed before the base form, so the two controls are
// detached first and never point at a freed source.
TF_Liquidacao_Titulo_Autenticacao::~TF_Liquidacao_Titulo_Autenticacao() {
    DBText1->SetDataSource(nullptr);
    DBText2->SetDataSource(nullptr);
}

void TF_Liquidacao_Titulo_Autenticacao::MostraBotoes() {
    const bool ultimo = Q_Titulos->FieldByName("ID_TRANSACAO_TITULO_RECEBER").AsFloat() ==
                        Q_Titulos->FieldByName("ULTIMO_ID").AsFloat();
    B_Proximo->SetVisible(!ultimo);
    B_Fechar->SetVisible(ultimo);
}

// Without the detail form, the transaction id and company already held in the public fields are
// used as they are.
void TF_Liquidacao_Titulo_Autenticacao::FormShow() {
    if (F_Liquidacao_Titulo_Detalhe) {
        v_id_transacao_liquidacao =
            F_Liquidacao_Titulo_Detalhe->Q_Transacao_Liquidacao->FieldByName("ID_TRANSACAO_LIQUIDACAO").AsFloat();
        v_codigo_empresa = F_Liquidacao_Titulo_Detalhe->Local();
    }
    Q_Titulos->Close();
    Q_Titulos->ParamByName("id_transacao_liquidacao").SetValue(Variant(v_id_transacao_liquidacao));
    Q_Titulos->Open();
    Q_Titulos->First();
    xSequencial = static_cast<int64_t>(Q_Titulos->FieldByName("SEQUENCIAL").AsFloat()) + 1;
    MostraBotoes();
}

void TF_Liquidacao_Titulo_Autenticacao::B_AutenticarClick() {
    db::TQuery& t = *Q_Titulos;
    const double valor = t.FieldByName("VALOR_LIQUIDADO").AsFloat();
    const Variant conta = t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value();
    // authenticated before: a repetition, marked on the stored copy, under the same number
    const char tipo = B_Proximo->Enabled() || B_Fechar->Enabled() ? '*' : '+';
    // Captures by reference, so the line carries the value xSequencial has when it is called. It
    // must therefore be called after the number has been settled below.
    auto linha = [&](char marca) {
        return settlement::LinhaCaixa(v_codigo_empresa, v_id_transacao_liquidacao, xSequencial,
                                      t.FieldByName("DATA").AsDateTime(), t.FieldByName("USUARIO").AsString(),
                                      t.FieldByName("CODIGO_CLIENTE").AsFloat(),
                                      t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), valor, marca);
    };
    // The number is claimed and its row stored in one write transaction: the
    // cashier's last number read again under the lock, so another workstation's
    // stamp on the same cashier since the form opened is never numbered twice.
    std::string primeira, segunda;
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    banco.StartTransaction();
    try {
        if (tipo == '+') {
            auto ultimo = settlement::Consulta(
                "SELECT /*PRG #6025*/ korva_fin.pkg_caixa_financeira.ultimo_sequencial(:conta) sequencial FROM DUAL",
                {{"conta", conta}});
            // If the form opened with last number 41, xSequencial is 42. When 42 has been stored
            // meanwhile, this title takes 43. A repetition skips the check and keeps its number.
            const int64_t ultimoGravado = static_cast<int64_t>(ultimo->Fields()[0].AsFloat());
            if (ultimoGravado >= xSequencial) xSequencial = ultimoGravado + 1;
        }
        primeira = linha('+');
        segunda = linha(tipo);
        settlement::InsereCaixaFinanceira(conta, valor, std::string(1, tipo), segunda, xSequencial);
        banco.Commit();
    } catch (...) {
        // A failure leaves before the buttons are enabled, so a first stamp that was not stored is
        // tried again as a first stamp and not as a repetition.
        if (banco.InTransaction()) banco.Rollback();
        throw;
    }
    // stored: a print that fails is repeated by another click, as a repetition
    B_Proximo->SetEnabled(true);
    B_Fechar->SetEnabled(true);
    settlement::TImpressoraCaixa impressora;
    impressora.AbreOuAvisa();
    // The literal is split before "a1" because a hex escape takes in every hex digit that follows,
    // and the letter a would become part of the character code.
    for (const std::string& p : {std::string("\x1By0"), std::string("\x1B" "a1"), primeira + "\r",
                                 std::string("\x03"), std::string("\x1B" "a0"), segunda + "\n"})
        impressora.Escreve(p);
    impressora.Fecha();
    B_Autenticar->SetDown(false);
}

void TF_Liquidacao_Titulo_Autenticacao::B_ProximoClick() {
    Q_Titulos->Next();
    // The next title gets the following number, and disabling both buttons makes its first click a
    // first stamp again. MostraBotoes comes last because it reads the row just moved to.
    ++xSequencial;
    B_Proximo->SetEnabled(false);
    B_Fechar->SetEnabled(false);
    MostraBotoes();
}

void TF_Liquidacao_Titulo_Autenticacao::B_FecharClick() {
    db::TQuery& q = *Q_Totais;
    q.Close();
    q.ParamByName("id_transacao_liquidacao").SetValue(Variant(v_id_transacao_liquidacao));
    q.Open();
    const double total = q.IsEmpty() ? 0 : q.FieldByName("TOTAL_GERAL").AsFloat();
    settlement::TImpressoraCaixa impressora;
    impressora.AbreOuAvisa();
    impressora.Escreve("\x1B\x0F");
    impressora.Escreve(std::string(45, ' ') + std::string(15, '-') + "\n");
    // 44 columns and a space make 45, the same as the blanks before the dashes above, so the total
    // starts under them.
    impressora.Escreve(AlinhaDireita("TOTAL :", 44) + " " + settlement::ValorCaixa(total) + "\n");
    impressora.Escreve("RESUMO POR TIPO DE BAIXA\n");
    for (q.First(); !q.Eof(); q.Next())
        impressora.Escreve(AlinhaDireita(rtl::Trim(q.FieldByName("NOME").AsString()), 20) + " " +
                           settlement::ValorCaixa(q.FieldByName("VALOR").AsFloat()) + "\n");
    impressora.Escreve(settlement::SeparadorCaixa());
    impressora.Fecha();
    // Must be set before the form closes, or OnCloseQuery refuses.
    fechando_ = true;
    SetModalResult(ui::mrOk);
}
