// The payment-modality rows of a title on the demo database (18/12/2026):
// the save rules of a row, the defaults and totals of the page, the bank
// pages, forms of launch, Banrisul's Pix rules, the supplier update and the
// reader of the modality editor, and a row made through the screens.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "database/testing/BancoTeste.h"
#include "payables/tests/TelaModalidade.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;

using testes::ModalidadeTeste;
using testes::T;


// The base row of 50.00 counts against the title and the rejected 10.00 does not, so 50.00 of the
// 100.00 is still free. 50.01 must be refused and 50.00 accepted. The second case gives the same
// rejected row two returned items: if its 10.00 were taken off once per item, the covered amount
// would fall to 40.00 and 50.01 would pass.
TEST_F(ModalidadeTeste, RowsNeverPassTheNetValueCountingEachRejectedRowOnce) {
    struct Caso {
        const char* nome;
        std::vector<const char*> retornosRejeitada;
    } casos[] = {{"one rejected item", {"R"}}, {"two rejected items", {"R", "R"}}};
    // Row ids run on across the cases. LinhaGravada numbers its items from id * 10, so consecutive
    // ids keep the item keys apart as long as a row has no more than ten returns.
    int id = 99100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int chave = Titulo(100.00);
        LinhaGravada(id++, chave, 50.00, {"O"});
        LinhaGravada(id++, chave, 10.00, c.retornosRejeitada);
        Abre(chave);
        // The expected box is queued before the post that raises it. Only the 50.01 post uses it
        // up; the 50.00 post must stay silent.
        script_.Message("O valor a pagar não pode ser maior que o valor do título!");
        EXPECT_FALSE(Posta({{"VALOR", Variant(50.01)}, {"CODIGO_BANCO_MODALIDADE", Variant(341)}}));
        EXPECT_TRUE(Posta({{"VALOR", Variant(50.00)}, {"CODIGO_BANCO_MODALIDADE", Variant(341)}}));
        // Posta only posts to the query's cached updates, so the accepted row is dropped here
        // without reaching the table. Abre also left the title in edit, and the Cancel after this
        // ends that edit before the next Titulo inserts into the same query.
        Linhas().CancelUpdates();
        Lista().Q_TituloPagar->Cancel();
    }
    script_.Verify();
}

// Each case posts one row and checks either the refusal or the account type kept. The Pix forms 45
// and 47 store account type "1" as "01", while a plain credit at bank 1 keeps "1". Bank 237 wants
// an account type with a key, bank 341 does not.
TEST_F(ModalidadeTeste, PixAccountTypeAndKeyRulesOfThePayingBank) {
    struct Caso {
        const char* nome;
        int banco;
        const char* modalidade;
        const char* tipoChave;
        const char* chave;
        const char* tipoConta;
        const char* qrcode;
        const char* recusa;  // empty: stored
        // Null means the stored account type is not looked at, not that it must be null.
        const char* contaGravada;
    } casos[] = {
        {"237 key without account type", 237, "45", "04", "CHAVE-ALEATORIA", nullptr, nullptr,
         "Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço", nullptr},
        {"341 key without account type", 341, "45", "04", "CHAVE-ALEATORIA", nullptr, nullptr, "", nullptr},
        {"237 key, account 1", 237, "45", "04", "CHAVE-ALEATORIA", "1", nullptr, "", "01"},
        {"341 QR code, account 1", 341, "47", nullptr, nullptr, "1", "000201BR.GOV.BCB.PIX", "", "01"},
        {"237 QR code without code", 237, "47", nullptr, nullptr, "2", nullptr, "Pix QR-CODE, Tipo de Conta", nullptr},
        {"bank 1 credit, account 1", 1, "01", nullptr, nullptr, "1", nullptr, "", "1"},
        {"CPF/CNPJ key of 12", 341, "45", "03", "123456789012", nullptr, nullptr, "11 ou 14 caracteres", nullptr},
        {"CPF/CNPJ key of 11", 341, "45", "03", " 52998224725 ", nullptr, nullptr, "", nullptr},
        {"CPF/CNPJ key of 14", 341, "45", "03", "12345678000195", nullptr, nullptr, "", nullptr},
        {"e-mail key without @", 341, "45", "02", "pix.cerrado.example", nullptr, nullptr, "Tipo Chave E-mail", nullptr},
        {"key type without key", 341, "45", "01", nullptr, nullptr, nullptr, "necessário informar a chave pix", nullptr},
    };
    // One title serves the whole table. Eleven rows of 10.00 come to 110.00 at most, far below
    // 1000.00, so the net-value rule cannot cause a refusal here.
    const int chave = Titulo(1000.00);
    Abre(chave);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Absent values are written as explicit nulls because Insert fills in defaults, among them
        // TIPO_CONTA "1". Skipping the column would leave that default in place, and the "237 key
        // without account type" case would no longer test a row without one.
        std::vector<std::pair<const char*, Variant>> colunas = {
            {"VALOR", Variant(10.0)}, {"CODIGO_BANCO_MODALIDADE", Variant(c.banco)},
            {"MODALIDADE_PAGAMENTO", T(c.modalidade)}, {"FINALIDADE_DOC", T(c.banco == 237 ? "01" : "20")},
            {"TIPO_CHAVE", c.tipoChave ? T(c.tipoChave) : Variant::Null()},
            {"CHAVE_PIX", c.chave ? T(c.chave) : Variant::Null()},
            {"TIPO_CONTA", c.tipoConta ? T(c.tipoConta) : Variant::Null()},
            {"PIX_QRCODE", c.qrcode ? T(c.qrcode) : Variant::Null()}};
        // An empty text means the row is stored, so no box is queued. The pointer itself must not
        // be null, since its first character is read here and again below.
        if (*c.recusa) script_.Message(c.recusa);
        const bool gravou = Posta(colunas);
        EXPECT_EQ(gravou, *c.recusa == 0);
        // After a refusal Posta has cancelled the insert and the query no longer stands on the
        // tried row, so the column is read only when the post succeeded.
        if (gravou && c.contaGravada) {
            EXPECT_EQ(Linhas().FieldByName("TIPO_CONTA").AsString(), c.contaGravada);
        }
        // Verifying inside the loop reports a box that never came under its own case name instead
        // of letting it spill into the next case.
        script_.Verify();
    }
}

// The payee's check digits are verified only when the setting is on and the form calls for it. CPF
// 123456789 takes the digits 09, so 12345678900 is wrong, yet it passes under form 11 of bank 1,
// form 16 of bank 341 or setting 0. For bank 409 fourteen digits make the row "J" and eleven make
// it "F", whatever type was given; its last case therefore gets the CNPJ message although the row
// said "F".
TEST_F(ModalidadeTeste, PayeeDocumentCheckFollowsTheSettingAndTheForm) {
    struct Caso {
        int validar;
        int banco;
        const char* modalidade;
        const char* tipoPessoa;
        const char* documento;
        const char* recusa;
        const char* tipoGravado = "";  // the person type kept, "" when not looked at
    } casos[] = {
        {1, 1, "11", "F", "12345678900", ""},
        {1, 1, "01", "F", "12345678900", "CPF do Favorecido inválido !"},
        {1, 1, "01", "F", "52998224725", ""},
        {1, 341, "01", "J", "12345678000100", "CNPJ do Favorecido inválido !"},
        {1, 341, "01", "J", "", "CNPJ do Favorecido inválido !"},  // a named payee without document
        {1, 341, "16", "F", "12345678900", ""},
        {0, 1, "01", "F", "12345678900", ""},
        // Unibanco's page has no person-type control: the document's length tells the kind
        {1, 409, "01", "F", "11222333000181", "", "J"},
        {1, 409, "01", "J", "52998224725", "", "F"},
        {1, 409, "01", "F", "12345678000100", "CNPJ do Favorecido inválido !"},
    };
    const int chave = Titulo(1000.00);
    Abre(chave);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.modalidade + " " + c.documento);
        // The setting changes after the page was opened and again between posts. The expected
        // results hold only if each save reads its current value.
        Sql("UPDATE KORVA.CONFIG_KORVA SET VALIDAR_CNPJ_CPF = :1", {Variant(c.validar)});
        if (*c.recusa) script_.Message(c.recusa);
        // A payee name is given in each case, so the row with an empty document is a named payee
        // lacking one, which is refused just like a wrong number.
        EXPECT_EQ(Posta({{"VALOR", Variant(10.0)}, {"CODIGO_BANCO_MODALIDADE", Variant(c.banco)},
                         {"MODALIDADE_PAGAMENTO", T(c.modalidade)}, {"RAZAO_SOCIAL_FAVORECIDO", T("FAVORECIDO")},
                         {"TIPO_PESSOA_FAVORECIDO", T(c.tipoPessoa)}, {"CNPJ_CPF_FAVORECIDO", T(c.documento)}}),
                  *c.recusa == 0);
        script_.Verify();
        // The cases that name a kept type are ones that get stored, so the query still stands on
        // the row just posted.
        if (*c.tipoGravado) EXPECT_EQ(Linhas().FieldByName("TIPO_PESSOA_FAVORECIDO").AsString(), c.tipoGravado);
    }
}

// The same bar code is posted under two Santander forms: the save clears it for form 01 and keeps
// it for form 30. The second half covers a form code that is text and a row with no paying bank.
TEST_F(ModalidadeTeste, SantanderKeepsTheBarCodeOnlyForSlipsAndCodesThatAreNotNumbersMatchNoNumber) {
    const int chave = Titulo(1000.00);
    Abre(chave);
    const char* barra = "03398166700000620909123456700000001234560101";
    ASSERT_TRUE(Posta({{"VALOR", Variant(10.0)}, {"CODIGO_BANCO_MODALIDADE", Variant(33)},
                       {"MODALIDADE_PAGAMENTO", T("01")}, {"CODIGO_BARRA_BOLETO", T(barra)}}));
    // Posta returns with the new row current, so this reads what the save left in the column, not
    // what the test put there.
    EXPECT_TRUE(Linhas().FieldByName("CODIGO_BARRA_BOLETO").IsNull());
    ASSERT_TRUE(Posta({{"VALOR", Variant(10.0)}, {"CODIGO_BANCO_MODALIDADE", Variant(33)},
                       {"MODALIDADE_PAGAMENTO", T("30")}, {"CODIGO_BARRA_BOLETO", T(barra)}}));
    EXPECT_EQ(Linhas().FieldByName("CODIGO_BARRA_BOLETO").AsString(), barra);
    // Banco do Brasil skips the document check for its tax forms (16-18); "CC" is none of them.
    script_.Message("CPF do Favorecido inválido !");
    // The document has wrong check digits, so a refusal shows that the check ran. Had "CC" been
    // taken for one of the skipped forms, the row would have been posted.
    EXPECT_FALSE(Posta({{"VALOR", Variant(10.0)}, {"CODIGO_BANCO_MODALIDADE", Variant(1)},
                        {"MODALIDADE_PAGAMENTO", T("CC")}, {"RAZAO_SOCIAL_FAVORECIDO", T("FAVORECIDO")},
                        {"TIPO_PESSOA_FAVORECIDO", T("F")}, {"CNPJ_CPF_FAVORECIDO", T("11111111112")}}));
    script_.Message("É necessário informar o Banco!");
    // The paying bank has no usable default on a new row, so leaving it out is enough to be
    // refused.
    EXPECT_FALSE(Posta({{"VALOR", Variant(10.0)}, {"MODALIDADE_PAGAMENTO", T("01")}}));
    script_.Verify();
}

// The amount still to be covered drives both the add button and the default value of a new row. It
// goes from 1520.30 to 0 once a row covers the title, and back to 1520.30 when the bank rejects
// that row.
TEST_F(ModalidadeTeste, NewRowDefaultsAndTheAddCommandFollowTheCoveredAmount) {
    const int chave = Titulo(1520.30);
    Abre(chave);
    EXPECT_TRUE(Pagina().SpeedButton1->Enabled());
    EXPECT_EQ(Lista().Q_TituloPagar->FieldByName("VALOR_CARTEIRA").AsFloat(), 1520.30);
    db::TQuery& d = Linhas();
    d.Insert();
    EXPECT_EQ(d.FieldByName("MODALIDADE_PAGAMENTO").AsString(), "01");
    EXPECT_EQ(d.FieldByName("DESCRICAO_MODALIDADE").AsString(), "Crédito Conta Corrente");
    // The default is the uncovered amount, which equals the title's full value here because it has
    // no rows yet.
    EXPECT_EQ(d.FieldByName("VALOR").AsFloat(), 1520.30);
    EXPECT_EQ(d.FieldByName("TIPO_CONTA").AsString(), "1");
    EXPECT_EQ(d.FieldByName("CODIGO_INDICE").AsInteger(), 1);
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
    d.Post();
    // Post alone leaves the row in the cache. ApplyUpdates writes it to the table and
    // CommitUpdates clears the cache, so that the Abre below reads the stored row and works out
    // the totals from it.
    d.ApplyUpdates();
    d.CommitUpdates();
    Pagina().Abre();
    EXPECT_FALSE(Pagina().SpeedButton1->Enabled());
    EXPECT_EQ(Lista().Q_TituloPagar->FieldByName("VALOR_CARTEIRA").AsFloat(), 0);
    // the stored row reads the supplier's account and the two bank names
    EXPECT_EQ(d.FieldByName("CODIGO_BANCO_FORNECEDOR").AsInteger(), 341);
    EXPECT_EQ(d.FieldByName("CONTA_CORRENTE_FORNECEDOR").AsString(), "55555");
    EXPECT_EQ(d.FieldByName("BANCO_MODALIDADE").AsString(), "Itaú Unibanco S.A.");
    EXPECT_EQ(d.FieldByName("VALOR_TOTAL_LANCADO").AsFloat(), 1520.30);
    // the bank rejected the row: the amount is to be covered again
    Sql("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
        "ID_TITULO_PAGAR_MODALIDADE, TIPO, RETORNO) VALUES (99500, :1, :2, 'D', 'R')",
        {Variant(chave), d.FieldByName("ID_TITULO_PAGAR_MODALIDADE").Value()});
    // The return was inserted straight into the table, so the page has to be opened again before
    // the button and the uncovered amount can follow it.
    Pagina().Abre();
    EXPECT_TRUE(Pagina().SpeedButton1->Enabled());
    EXPECT_EQ(Lista().Q_TituloPagar->FieldByName("VALOR_CARTEIRA").AsFloat(), 1520.30);
}

// Bank 237 has two pages and the layout picks between them; bank 104 has none. One row stays in
// insert for the whole test and is cancelled at the end, so nothing is stored.
TEST_F(ModalidadeTeste, BankPageFollowsThePayingBankAndItsLayout) {
    const int chave = Titulo(1000.00);
    Abre(chave);
    TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
    // The editor is driven directly here instead of being opened from the page, so it must be
    // handed the rows' query before its methods are called.
    m.MainTable = &Linhas();
    struct Caso {
        int banco;
        const char* leiaute;
        const char* pagina;  // empty: none
    } casos[] = {{237, "CNAB 240", "TabBradescoCNAB240"}, {237, "CNAB 500", "TabBradesco"}, {104, "CNAB 240", ""},
                 {341, "CNAB 240", "TabItau"},            {41, "CNAB 240", "tabBanrisul"},  {745, "", "TabCitibank"}};
    Linhas().Insert();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.leiaute);
        Linhas().FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(c.banco));
        // The layout is set after the bank and before MostraTabBanco, so the page is chosen with
        // this case's layout.
        m.leiaute_pagfor = c.leiaute;
        m.MostraTabBanco();
        // Collecting the visible pages and comparing the whole list also proves that the page of
        // the previous case was hidden, for example TabBradescoCNAB240 when the layout changes to
        // CNAB 500.
        std::vector<std::string> visiveis;
        for (const auto& p : m.Bancos)
            if (p.Tab->TabVisible()) visiveis.push_back(p.Tab->Name());
        EXPECT_EQ(visiveis, *c.pagina ? std::vector<std::string>{c.pagina} : std::vector<std::string>{});
    }
    // Citibank's branch list
    Linhas().FieldByName("CODIGO_FILIAL").SetValue(T("010"));
    m.edtFilialCtbExit(nullptr);
    EXPECT_EQ(m.lblFilialCtb->Caption(), "CURITUBA");
    // An unknown branch must clear the caption, or "CURITUBA" from the step before would stay
    // beside code 099.
    Linhas().FieldByName("CODIGO_FILIAL").SetValue(T("099"));
    m.edtFilialCtbExit(nullptr);
    EXPECT_EQ(m.lblFilialCtb->Caption(), "");
    Linhas().Cancel();
}

// The Pix rule is enforced twice, when the clearing option is chosen and again on saving, because
// the form can change between the two. One row goes through both refusals and is then corrected
// and stored.
TEST_F(ModalidadeTeste, BanrisulPixRulesOfTheSave) {
    const int chave = Titulo(1000.00);
    Abre(chave);
    TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
    m.MainTable = &Linhas();
    db::TQuery& d = Linhas();
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(41));
    d.FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("41"));
    d.FieldByName("VALOR").SetValue(Variant(10.0));
    // choosing "PIX" for another form is refused at once
    script_.Message("Somente é permitido PIX");
    // Setting the index runs the group's change handling, which shows the box and does not leave
    // the choice on 2.
    m.rgpBanrisulCamaraCompensacao->SetItemIndex(2);
    script_.Verify();
    EXPECT_NE(m.rgpBanrisulCamaraCompensacao->ItemIndex(), 2);
    // a "PIX" chosen for a Pix form and left there when the form changes: the save refuses it
    d.FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("45"));
    // Under form 45 the choice is allowed. Putting the form back to 41 through the field leaves
    // the group as it was, which is the state that only the check in Grava can catch.
    m.rgpBanrisulCamaraCompensacao->SetItemIndex(2);
    d.FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("41"));
    script_.Message("Somente é permitido PIX");
    // The abort leaves the row in insert, so the lines below mend that same row and save it again.
    EXPECT_THROW(m.Grava(), rtl::EAbort);
    d.FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("45"));
    d.FieldByName("CHAVE_PIX").SetValue(T("QUALQUER"));
    // With this key type the save must drop the key text: "QUALQUER" is set just above, yet
    // CHAVE_PIX is null in the table.
    m.ckb_Banrisul_tipo_chave_pix->SetItemIndex(4);  // "05" bank data
    // The key is read while the new row is surely current, so that the stored row can be found by
    // SQL after the save.
    const int id = d.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsInteger();
    m.Grava();
    script_.Verify();
    const std::string onde = " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = " + std::to_string(id);
    EXPECT_EQ(Valor("SELECT MODALIDADE_PAGAMENTO" + onde).AsString(), "45");
    EXPECT_TRUE(Valor("SELECT CHAVE_PIX" + onde).IsNull());
}

// Here only the screens are used, and the result is read back by SQL. The amount, the purpose code
// and the supplier's account are never typed into the modality editor, so the values found prove
// that the defaults and the supplier lookup reached the table.
TEST_F(ModalidadeTeste, ARowMadeThroughTheScreensIsTheOneTheBankGets) {
    TF_Titulo_Pagar& l = Lista();
    // Both scripts are registered before the click on B_Novo. This one runs in the title editor,
    // and its click on SpeedButton1 opens the modality editor, whose script runs nested inside it.
    // The title's own B_Grava comes last, once the row exists.
    script_.Modal("F_Titulo_Pagar_Detalhe", [](ui::TFormDriver& d) {
        d.SetText("DBEdit1", "NF-9001");
        d.SetText("DBEdit2", "1");
        d.SetText("DBDateEdit2", "21/12/2026");
        d.SetText("DBDateEdit3", "21/12/2026");
        d.SetText("DBEdit7", "1520,30");
        d.Select("PageControl1", "Modalidade Pagamento");
        d.Click("SpeedButton1");
        d.Click("B_Grava");
    });
    script_.Modal("F_Titulo_Pagar_Detalhe_Modalidade", [](ui::TFormDriver& d) {
        d.SetText("DBEdit2", "341");
        d.Select("dbFormaLancamentoItau", "CRÉDITO EM CONTA CORRENTE NO ITAÚ");
        d.Click("B_Grava");
    });
    ui::TFormDriver(l).Click("B_Novo");
    script_.Verify();
    const std::string onde =
        " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M JOIN KORVA_FIN.TITULO_PAGAR T"
        " ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR WHERE T.NUMERO_TITULO = 'NF-9001'";
    // Exactly one row: saving in the modality editor and then in the title editor must not store
    // it twice.
    EXPECT_EQ(Valor("SELECT COUNT(*)" + onde).AsInteger(), 1);
    EXPECT_EQ(Valor("SELECT M.CODIGO_BANCO_MODALIDADE" + onde).AsInteger(), 341);
    EXPECT_EQ(Valor("SELECT M.MODALIDADE_PAGAMENTO" + onde).AsString(), "01");
    EXPECT_EQ(Valor("SELECT M.VALOR" + onde).AsFloat(), 1520.30);
    EXPECT_EQ(Valor("SELECT M.FINALIDADE_DOC" + onde).AsInteger(), 20);
    EXPECT_EQ(Valor("SELECT M.CODIGO_BANCO_FORNECEDOR" + onde).AsInteger(), 341);
    // The agency is compared as text because its leading zero has to survive.
    EXPECT_EQ(Valor("SELECT M.CODIGO_AGENCIA_FORNECEDOR" + onde).AsString(), "0321");
    EXPECT_EQ(Valor("SELECT M.CONTA_CORRENTE_FORNECEDOR" + onde).AsString(), "55555");
    EXPECT_EQ(Valor("SELECT M.DIGITO_CONTA_FORNECEDOR" + onde).AsString(), "1");
    // No payee was entered, so the person type has to stay null.
    EXPECT_TRUE(Valor("SELECT M.TIPO_PESSOA_FAVORECIDO" + onde).IsNull());
}

}  // namespace

namespace {

// The row's account differs from the supplier's stored bank 341, so a write is visible. Three
// attempts are made on one unsaved row: a bad agency, good data, and good data without the right.
// Only the second may change the supplier and add to the log.
TEST_F(ModalidadeTeste, UpdatingTheSupplierNeedsItsRightAndLeavesAnAuditRow) {
    const int chave = Titulo(1000.00);
    Abre(chave);
    TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
    m.MainTable = &Linhas();
    db::TQuery& d = Linhas();
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(237));
    d.FieldByName("CODIGO_AGENCIA_FORNECEDOR").SetValue(T("3456"));
    d.FieldByName("DIGITO_AGENCIA_FORNECEDOR").SetValue(T("7"));
    d.FieldByName("CONTA_CORRENTE_FORNECEDOR").SetValue(T("123456"));
    d.FieldByName("DIGITO_CONTA_FORNECEDOR").SetValue(T("0"));
    const std::string fornecedor = " FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 1";
    const std::string log = "SELECT COUNT(*) FROM KORVA_FIN.LOG_DADOS_PAGAMENTO_FORNECEDOR WHERE CODIGO_FORNECEDOR = 1";

    // an agency that is not a number: nothing written
    d.FieldByName("CODIGO_AGENCIA_FORNECEDOR").SetValue(T("12A"));
    // Two boxes are expected in this order: the confirmation, answered yes, and then the failure.
    script_.Message("Confirma a atualização", ui::mrYes).Message("Não foi possível atualizar os dados");
    EXPECT_THROW(m.B_AtualizaCadFornClick(nullptr), rtl::EAbort);
    EXPECT_EQ(Valor("SELECT CODIGO_BANCO" + fornecedor).AsInteger(), 341);
    // The supplier and the log go together: a failed update must leave neither a changed bank nor
    // an audit row.
    EXPECT_EQ(Valor(log).AsInteger(), 0);

    d.FieldByName("CODIGO_AGENCIA_FORNECEDOR").SetValue(T("3456"));
    script_.Message("Confirma a atualização", ui::mrYes).Message("Dados atualizados!");
    m.B_AtualizaCadFornClick(nullptr);
    EXPECT_EQ(Valor("SELECT CODIGO_BANCO || '/' || CODIGO_AGENCIA || '-' || DIGITO_AGENCIA || '/' || "
                    "CONTA_CORRENTE_FORNECEDOR || '-' || DIGITO_CONTA_CORRENTE" + fornecedor).AsString(),
              "237/3456-7/123456-0");
    EXPECT_EQ(Valor(log).AsInteger(), 1);
    // The audit row keeps the data from before the update, hence bank 341 and not the new 237.
    EXPECT_NE(Valor("SELECT DADOS_ANTERIORES FROM KORVA_FIN.LOG_DADOS_PAGAMENTO_FORNECEDOR").AsString().find("BANCO=341"),
              std::string::npos);

    // without the update right on the supplier register
    EXPECT_TRUE(TF_Titulo_Pagar_Detalhe_Modalidade::PodeAtualizarFornecedor());
    // With no permission row the update was allowed; NO_UPDATE = 1 for the current database user
    // takes the right away. The next call sees it at once, so the answer cannot be one kept from
    // before.
    Sql("INSERT INTO KORVA.PERMISSAO_FORMULARIO (USUARIO, FORMULARIO, NO_UPDATE) VALUES (USER, 'F_FORNECEDOR', 1)");
    EXPECT_FALSE(TF_Titulo_Pagar_Detalhe_Modalidade::PodeAtualizarFornecedor());
    script_.Message("Confirma a atualização", ui::mrYes).Message("Não foi possível atualizar os dados");
    // The handler is called directly, so this shows that it checks the right itself and does not
    // depend on the button being disabled. The log count stays at 1.
    EXPECT_THROW(m.B_AtualizaCadFornClick(nullptr), rtl::EAbort);
    EXPECT_EQ(Valor(log).AsInteger(), 1);
    d.Cancel();
    script_.Verify();
}

}  // namespace

namespace {

// Choosing a form of launch writes the form code and the columns that go with it. The same unsaved
// row moves from bank 237 to 33, 341 and 756, and MostraTabBanco is called after each of the first
// three so that the page matches the bank before a form is chosen.
TEST_F(ModalidadeTeste, FormsOfLaunchWriteTheirBanksCodes) {
    const int chave = Titulo(1000.00);
    Abre(chave);
    TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
    m.MainTable = &Linhas();
    db::TQuery& d = Linhas();
    // A page is found by bank and layout together, because bank 237 has one for each kind. It
    // returns a reference into m.Bancos, so callers work on the editor's own page and not on a
    // copy.
    auto pagina = [&](int banco, bool cnab240) -> TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& {
        for (auto& p : m.Bancos)
            if (p.Banco == banco && p.Cnab240 == cnab240) return p;
        throw std::runtime_error("no page");
    };
    // The entry is looked up by its text, so the list's order does not matter, and the page's
    // handler is then run explicitly.
    auto escolhe = [&](TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& p, const std::string& texto) {
        p.Lista->SetItemIndex(p.Lista->Items().IndexOf(texto));
        m.FormaLancamentoChange(p);
    };
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(237));
    m.leiaute_pagfor = "CNAB 240";
    m.MostraTabBanco();
    auto& bradesco = pagina(237, true);
    escolhe(bradesco, "Tributo - IPVA");
    EXPECT_EQ(d.FieldByName("MODALIDADE_PAGAMENTO").AsString(), "25");
    // Besides writing 25, the choice has to bring up the matching sub-page of the bank's page.
    EXPECT_EQ(bradesco.Formas->ActivePage()->Name(), "TabIpvaBradeco");
    escolhe(bradesco, "Tributo - Licenciamento");
    EXPECT_EQ(d.FieldByName("MODALIDADE_PAGAMENTO").AsString(), "26");

    // Santander credits only a Santander account: the supplier's bank 341 gives way, with a box
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(33));
    m.MostraTabBanco();
    auto& santander = pagina(33, false);
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(341));
    script_.Message("possua uma conta no Banco Santander");
    escolhe(santander, "Crédito em Conta Corrente");
    EXPECT_EQ(d.FieldByName("CODIGO_BANCO_FORNECEDOR").AsInteger(), 33);
    EXPECT_EQ(d.FieldByName("CODIGO_COMPENSACAO").AsString(), "000");
    // The first choice left the supplier's bank at 33, so repeating it must not warn again. No
    // message is queued, and an extra box would break the script.
    escolhe(santander, "Crédito em Conta Corrente");  // already 33: no box
    script_.Verify();

    // Itaú Pix by QR code leaves no account behind
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
    m.MostraTabBanco();
    d.FieldByName("CONTA_CORRENTE_FORNECEDOR").SetValue(T("55555"));
    d.FieldByName("CHAVE_PIX").SetValue(T("CHAVE"));
    escolhe(pagina(341, false), "PIX QR-CODE");
    EXPECT_EQ(d.FieldByName("MODALIDADE_PAGAMENTO").AsString(), "47");
    EXPECT_TRUE(d.FieldByName("CONTA_CORRENTE_FORNECEDOR").IsNull());
    // A QR code payment uses neither account nor key, so the values set just before must be
    // cleared, or they would be stored with form 47.
    EXPECT_TRUE(d.FieldByName("CHAVE_PIX").IsNull());
    EXPECT_EQ(d.FieldByName("FINALIDADE_DOC").AsString(), "20");

    // a paying bank without payment-file set-up
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(756));
    // The bank itself still exists; clearing this one column is enough for it to be refused as a
    // paying bank.
    Sql("UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = NULL WHERE CODIGO_BANCO = 756");
    script_.Message("Banco não Localizado! Por favor, verifique!");
    EXPECT_THROW(m.DBEdit2Exit(nullptr), rtl::EAbort);
    // The Itaú page was showing until now. A refused bank has to hide it too, so that no form can
    // be chosen on another bank's page.
    for (const auto& p : m.Bancos) EXPECT_FALSE(p.Tab->TabVisible()) << p.Tab->Name();
    d.Cancel();
    script_.Verify();
}

// A pseudo-terminal plays the serial port: the test writes to the master end as the reader would,
// and the editor opens the slave end by its path. The steps cover a workstation without settings,
// a working port with one reading, and a port that cannot be opened.
TEST_F(ModalidadeTeste, TheWorkstationsReaderOpensAsItsSettingsSay) {
    const int chave = Titulo(1000.00);
    Abre(chave);
    TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
    // The name is put in upper case before it is stored as ESTACAO, the form in which the settings
    // are looked up.
    const std::string estacao = rtl::UpperCase(NomeEstacao());
    // no settings for this workstation: closed, nothing said
    m.ConfiguraLeitor();
    EXPECT_FALSE(m.ComPortLeitor->Connected());

    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt have to succeed before the slave can be opened. ptsname returns a
    // static buffer, so its result is copied into a string straight away.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    Sql("INSERT INTO KORVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, "
        "BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) "
        "VALUES (1, :1, :2, 19200, 8, '1', 'Nenhum', 'Nenhum')",
        {Variant(estacao), Variant(slave)});
    m.ConfiguraLeitor();
    ASSERT_TRUE(m.ComPortLeitor->Connected());
    termios t{};
    // The line settings are read back from the open handle, which proves that they reached the
    // device and not just the component. A clear CSTOPB means one stop bit, as BITS_PARADA_LEITOR
    // asks.
    ASSERT_EQ(::tcgetattr(m.ComPortLeitor->Handle(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(m.ComDataPacketLeitor->StopString, "\r\n");
    // a reading the reader sends reaches the entry of the row's paying bank and form, trimmed
    db::TQuery& d = Linhas();
    m.MainTable = &d;
    d.Insert();
    // Bank and form decide which entry receives the reading, so both are set before anything is
    // sent; 33 with form 11 leads to the Santander entry read below.
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(33));
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("11");
    const std::string conta = "82870000001234500012027011512345678901234567";
    // The two leading spaces test the trimming, and "\r\n" is the stop string that completes the
    // packet.
    const std::string leitura = "  " + conta + "\r\n";
    ASSERT_EQ(::write(master, leitura.data(), leitura.size()), static_cast<ssize_t>(leitura.size()));
    const ui::TCustomEdit& entrada = m.C<ui::TCustomEdit>("edtCodBarraSantanderCtaTriComCodigoBarra");
    // The reading arrives through the event loop, so time is advanced in steps of 50, at most 40
    // times. If nothing comes, the loop ends and the comparison below fails instead of hanging.
    for (int i = 0; i < 40 && entrada.Text().empty(); ++i) ui::Application().AdvanceTime(50);
    EXPECT_EQ(entrada.Text(), conta);
    d.Cancel();
    // The port is closed before the master end, so the component is not left holding a terminal
    // whose other side has gone.
    m.ComPortLeitor->Close();
    ::close(master);

    // a port that is not there: the reader box, the editor goes on
    Sql("UPDATE KORVA_PCP.PARAMETRO_BALANCA SET PORTA_LEITOR = 'COM99'");
    script_.Message("Problemas ao abrir conexão com o leitor de CodBar!");
    // A port that fails to open gives a box but no exception, and the component must end up
    // closed.
    m.ConfiguraLeitor();
    EXPECT_FALSE(m.ComPortLeitor->Connected());
    script_.Verify();
}

}  // namespace
