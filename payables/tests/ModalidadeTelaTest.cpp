// The modality editor's screen on the demo database (18/12/2026): the page,
// panels and options each bank's form of launch shows, the payee defaults of
// a new row, what choosing a form writes, and the bank, branch and INSS
// look-ups with the default bar-code type of a slip's bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/forms/C_PesquisaGlobal.h"
#include "payables/tests/TelaModalidade.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using testes::T;

// Most tests here type columns straight into the grid's dataset and call the editor's methods by
// hand; the others open the editor as a modal form and drive it through script_. In both cases the
// row is thrown away at the end, by Cancel or by answering No, so a case does not leave its row to
// the next.
class TelaModalidadeTeste : public testes::ModalidadeTeste {
protected:
    // MainTable is bound again at each call, so the editor writes to the same dataset that Coluna
    // reads. Reach the editor through this helper and not through Pagina().Editor, or that binding
    // may not be in place.
    TF_Titulo_Pagar_Detalhe_Modalidade& Modalidade() {
        TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
        m.MainTable = &Linhas();
        return m;
    }
    // A new row of the paying bank shown on its page.
    void NovaLinha(int banco, const std::string& leiaute = "CNAB 240") {
        // The order matters: MostraTabBanco takes no argument, so the row, its bank and the layout
        // must be set before it runs. The layout decides too: bank 237 shows TabPix for form "45"
        // under "CNAB 240" and TabDDA for "30" under "CNAB 500". The row is left in insert state,
        // and the caller has to cancel it.
        Linhas().Insert();
        Linhas().FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(banco));
        Modalidade().leiaute_pagfor = leiaute;
        Modalidade().MostraTabBanco();
    }
    // Names come back in the order of Subpaginas, and the list is empty when no bank page is
    // visible. Callers compare the whole list, so an expected pair such as TabDupBancariaBB,
    // TabTributoBB must be written in page order.
    std::vector<std::string> SubpaginasVisiveis() {
        std::vector<std::string> nomes;
        if (auto* p = Modalidade().PaginaVisivel())
            for (auto* s : p->Subpaginas)
                if (s->TabVisible()) nomes.push_back(s->Name());
        return nomes;
    }
    // The lookup uses the base control type so that panels, edits, search buttons and tab sheets
    // can share one list of names; Visible, Enabled and Caption are all the callers need.
    ui::TControl& Controle(const char* nome) { return Modalidade().C<ui::TControl>(nome); }
    // The column as the files read it ("" for null).
    std::string Coluna(const char* c) {
        // Null and empty text both come back as "", so an expected "" proves that the column holds
        // nothing to read, not that it is null. Where the difference matters, test IsNull on the
        // field itself.
        const db::TField& f = Linhas().FieldByName(c);
        return f.IsNull() ? std::string() : f.AsString();
    }
};

using Colunas = std::vector<std::pair<const char*, const char*>>;

TEST_F(TelaModalidadeTeste, EachBanksFormOfLaunchShowsItsPageAndPanels) {
    // A case checks what it names: an empty control list, caption or column list is skipped, while
    // subpaginas is compared in full. Neighbouring rows often differ in one input to show its
    // effect: bank 1 with form "11" shows two sub-pages when fgts is 1 and just TabDupBancariaBB
    // when it is 0.
    struct Caso {
        int banco;
        const char* leiaute;
        const char* codigo;
        const char* descricao;
        int fgts;
        // The two DDA rows of bank 237 differ in this value alone: with 237, the paying bank
        // itself, Panel14 is hidden; with 341 it is visible.
        int bancoFornecedor;  // 0: none
        std::vector<std::string> subpaginas;
        std::vector<const char*> visiveis, ocultos, habilitados, desabilitados;
        std::pair<const char*, const char*> texto;  // a control's caption
        Colunas colunas;                            // the row after the set-up
    } casos[] = {
        {1, "", "11", "Pagamento de Contas e Tributos com Código de Barras", 1, 0, {"TabDupBancariaBB", "TabTributoBB"},
         {"pnlFGTSBB", "ckPagFGTSBB", "pnlFavorecidoBB"}, {"pnlDataExercicioBB", "pnlDadosFavorecidoBB"}, {}, {}, {}, {}},
        {1, "", "11", "Pagamento de Contas e Tributos com Código de Barras", 0, 0, {"TabDupBancariaBB"}, {}, {}, {}, {}, {},
         {{"FINALIDADE_DOC", "98"}}},
        {1, "", "21", "Tributo - DARJ", 0, 0, {"TabTributoBB"}, {"pnlIeTributoBB", "pnlDataExercicioBB"},
         {"pnlValorOutrasEntidadesBB", "pnlParcelaTributoBB", "pnlFavorecidoBB", "pnlFGTSBB"}, {}, {},
         {"lblExercicioBB", "Exercício (MMAAAA) / N° Parcela"}, {}},
        {1, "", "22", "Tributo - GARE-SP ICMS", 0, 0, {"TabTributoBB"},
         {"pnlParcelaTributoBB", "pnlDividaAtivaTributoBB", "pnlValorOutrasEntidadesBB"}, {"pnlReceitaTributoBB"}, {}, {},
         {"lblExercicioBB", "Exercício (MMAAAA)"}, {}},
        {1, "", "04", "Cartão Salário", 0, 0, {"TabCreditoCCBB"}, {}, {"pnlTipoServPagBB", "ckPagFGTSBB"}, {}, {}, {}, {}},
        {1, "", "10", "OP à disposição", 0, 0, {"TabCreditoCCBB"}, {"pnlTipoServPagBB"}, {}, {},
         {"dbeCodBancoForn", "dbAgFornBB", "dbDigCcFornBB"}, {}, {}},
        {356, "", "17", "Tributo - GPS (Guia da Previdência Social)", 0, 0, {"TabTributoReal"},
         {"pnlDataExercicio", "pnlValorOutrasEntidadesReal", "pnlTipoServicoTributoReal"},
         {"pnlFGTSReal", "pnlReceitaTributoReal", "pnlFavorecidoReal"}, {}, {"dbeReferenciaTributo"},
         {"lblExercicio", "Exercício (\"MMAAAA\")"}, {}},
        {356, "", "27", "Tributo - DPVAT SP", 0, 0, {"TabIpvaReal"}, {}, {"pnlParcelaIpvaReal"}, {}, {}, {}, {}},
        {356, "", "01", "Crédito em Conta Corrente", 0, 0, {"TabCreditoCCReal"}, {"pnlDadosFavorecidoReal"}, {}, {},
         {"dbeCodBancoFornReal", "psqBancoReal1"}, {}, {}},
        {409, "", "07", "Tributo - GPS (Guia da Previdência Social)", 0, 0, {"TabTributoUnb"},
         {"pnlTipoDocumentoTribUnb", "psqCodPagGPSUnb", "pnlFavorecidoUnb"}, {"pnlReceitaTributoUnb", "pnlDadosFavorecidoUnb"},
         {"dbeReferenciaTributoUnb"}, {}, {"lblExercicioUnb", "Exercício (AAAAMM)"}, {}},
        {409, "", "05", "Tributo - DARF Simples", 0, 0, {"TabTributoUnb"}, {"pnlReceitaTributoUnb"},
         {"pnlTipoDocumentoTribUnb", "psqCodPagGPSUnb"}, {}, {"dbeReferenciaTributoUnb"},
         {"lblExercicioUnb", "Exercício (AAAAMMDD)"}, {}},
        {745, "", "073", "Cheque administrativo", 0, 0, {"TabCreditoCCCtb"}, {"pnlFilialCCCtb"}, {}, {}, {}, {}, {}},
        {745, "", "081", "Pagamento de título bancário (Ficha de Compensação)", 0, 0, {"TabDupBancariaCtb"}, {},
         {"pnlFilialCCCtb"}, {}, {}, {}, {}},
        {341, "", "30", "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", 0, 0, {"TabDupBancariaItau"}, {"pnlPagadorItau"}, {}, {},
         {}, {}, {}},
        {341, "", "13", "PAGAMENTO DE CONCESSIONÁRIAS", 0, 0, {"TabDupBancariaItau"}, {}, {"pnlPagadorItau"}, {}, {}, {}, {}},
        {341, "", "16", "DARF NORMAL", 0, 0, {"TabTributoItau"}, {"pnlCodigoPagamento", "pnlNumReferenciaItau"},
         {"pnlParcelaTributoItau", "pnlHonorarioItau", "pnlDadosFavorecidoItau"}, {}, {},
         {"lblExercicioItau", "Exercício (DDMMAAAA)"}, {}},
        {341, "", "02", "CHEQUE PAGAMENTO/ADMINISTRATIVO", 0, 0, {"TabCreditoCCItau"}, {}, {}, {},
         {"dbAgFornItau", "lblContaFornItau"}, {}, {}},
        {341, "", "47", "PIX QR-CODE", 0, 0, {"tbPIX"}, {}, {}, {"memoQRCode"}, {"memoChave", "cxTipoChave"}, {},
         {{"FINALIDADE_DOC", "20"}}},
        {237, "CNAB 240", "22", "Tributo - GARE-SP ICMS", 0, 0, {"TabTributoBradesco"},
         {"pnlHonorarioBradesco", "pnlIeTributoBradesco", "pnlFavorecidoBradesco"},
         {"pnlValorOutrasEntidadesBradesco", "pnlDadosFavorecidoBradesco"}, {}, {}, {}, {}},
        {237, "CNAB 240", "45", "Pix Transferência", 0, 0, {"TabPix"}, {}, {}, {"DBM_chave_pix"}, {"DBM_pix_qrcode"}, {},
         {{"FINALIDADE_DOC", "1"}}},
        {237, "CNAB 240", "11", "Pagamento de Contas e Tributos com Código de Barras", 0, 0,
         {"TabContasTributosComCodigoBarras"}, {"pnlDadosFavorecidoBradesco"}, {}, {}, {}, {}, {}},
        {33, "", "35", "Ordem de Crédito por Teleprocessamento - OCT", 0, 0, {"TabCreditoCCSantander"}, {},
         {"pnlObservacao", "pnlTipoContaSantander"}, {}, {},
         {"TabCreditoCCSantander", "Ordem de Crédito por Teleprocessamento - OCT"}, {}},
        {33, "", "03", "Transferências para outros bancos (DOC, TED CIP e TED STR)", 0, 0, {"TabCreditoCCSantander"},
         {"pnlObservacao", "pnlTipoContaSantander", "pnlCamaraCompensacaoSantander"}, {}, {}, {}, {}, {}},
        {33, "", "16", "Tributo - DARF Normal", 0, 0, {"TabTributoSantander"}, {}, {"pnlFavorecidoSantander"},
         {"dbeReferenciaTributoSantander"}, {},
         {"TabTributoSantander", "Tributos e Impostos SEM código de barras - Tributo - DARF Normal"}, {}},
        {237, "CNAB 500", "30", "Rastreamento de Titulo (DDA)", 0, 237, {"TabDDA"}, {}, {"Panel14"}, {}, {},
         {"TabDDA", "Rastreamento de Titulos (DDA)"}, {}},
        {237, "CNAB 500", "30", "Rastreamento de Titulo (DDA)", 0, 341, {"TabDDA"}, {"Panel14"}, {}, {}, {}, {}, {}},
        {237, "CNAB 500", "07", "TED CIP", 0, 0, {"TabSheet_doc"}, {}, {}, {}, {}, {"TabSheet_doc", "TED CIP"},
         {{"CAMPO_LIVRE", "C"}}},
        {237, "CNAB 500", "01", "Crédito Conta Corrente", 0, 0, {"TabSheet_cc"}, {}, {}, {}, {}, {},
         {{"TIPO_DOCUMENTO", "05"}}},
    };
    const int chave = Titulo(1000.00);
    Abre(chave);
    db::TQuery& d = Linhas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.leiaute + " " + c.codigo + " FGTS " + std::to_string(c.fgts));
        // The layout is passed even when it is "", because leaving it out would give the row the
        // helper's default, "CNAB 240".
        NovaLinha(c.banco, c.leiaute);
        d.FieldByName("MODALIDADE_PAGAMENTO").SetValue(T(c.codigo));
        // The description is needed beside the code because some captions carry it: bank 33 with
        // form "16" expects a tab caption that ends in "Tributo - DARF Normal".
        d.FieldByName("DESCRICAO_MODALIDADE").SetValue(T(c.descricao));
        d.FieldByName("PAGAMENTO_FGTS").SetValue(Variant(c.fgts));
        // With 0 the column is left as the new row has it, so the case runs without a payee bank
        // typed in; writing the 0 would be a different input.
        if (c.bancoFornecedor) d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(c.bancoFornecedor));
        // The set-up is called after the last column is written, so it works from the complete
        // row. Moving it up would test a row that still lacks its FGTS mark or payee bank.
        Modalidade().ConfiguraTelaModalidade();
        // Comparing the full list also catches a sub-page left visible from the case before, since
        // all the cases share one editor.
        EXPECT_EQ(SubpaginasVisiveis(), c.subpaginas);
        for (const char* n : c.visiveis) EXPECT_TRUE(Controle(n).Visible()) << n;
        for (const char* n : c.ocultos) EXPECT_FALSE(Controle(n).Visible()) << n;
        for (const char* n : c.habilitados) EXPECT_TRUE(Controle(n).Enabled()) << n;
        for (const char* n : c.desabilitados) EXPECT_FALSE(Controle(n).Enabled()) << n;
        // A case written with {} has null pointers in this pair, and looking up a control by a
        // null name must be avoided.
        if (c.texto.first) {
            EXPECT_EQ(Controle(c.texto.first).Caption(), c.texto.second);
        }
        for (const auto& [coluna, valor] : c.colunas) EXPECT_EQ(Coluna(coluna), valor) << coluna;
        // The EXPECT checks do not leave the loop, so a case that fails one still reaches this
        // Cancel and the next case starts without a pending row.
        d.Cancel();
    }
}

TEST_F(TelaModalidadeTeste, ServiceOptionsFollowTheFormOfLaunch) {
    // The same bank and form may appear twice to check two groups: bank 409 with "01" allows
    // options 0 to 3 of the service group and 0 to 2 of the chamber group.
    struct Caso {
        int banco;
        const char* codigo;
        const char* grupo;
        std::vector<int> habilitadas;  // every other option disabled
    } casos[] = {
        {409, "", "rgTipoServicoUnb", {4, 5}},
        {409, "01", "rgTipoServicoUnb", {0, 1, 2, 3}},
        {409, "01", "rgCamaraCompensacaoUnb", {0, 1, 2}},
        {409, "02", "rgCamaraCompensacaoUnb", {0, 1}},
        {341, "16", "rgTipoServicoItau", {3, 9, 10}},
        {341, "60", "rgTipoServicoItau", {4, 9, 10}},
        {341, "28", "rgTipoServicoDupItau", {2}},
        {1, "05", "rgTipoServicoBB", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    const int chave = Titulo(1000.00);
    Abre(chave);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.codigo + " " + c.grupo);
        NovaLinha(c.banco);
        // An empty code stands for a row with no form chosen yet, so the column gets null and not
        // empty text. For bank 409 that state enables options 4 and 5, and choosing "01" turns
        // them off in favour of 0 to 3.
        Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetValue(*c.codigo ? T(c.codigo) : Variant::Null());
        Modalidade().ConfiguraTelaModalidade();
        auto& g = Modalidade().C<ui::TCustomRadioGroup>(c.grupo);
        std::vector<int> habilitadas;
        // Every item of the group is visited, so the comparison fails for an option that is
        // wrongly open as well as for one that is wrongly closed.
        for (int i = 0; i < g.Items().Count(); ++i)
            if (g.ItemEnabled(i)) habilitadas.push_back(i);
        EXPECT_EQ(habilitadas, c.habilitadas);
        Linhas().Cancel();
    }
}

TEST_F(TelaModalidadeTeste, PayeeDefaultsOfANewRowFollowThePanelsShown) {
    const int chave = Titulo(1000.00);
    // the supplier's name and document on a page that shows the payee
    Abre(chave);
    // The document number is read from the supplier's record and not written in the test, so a
    // change to the demo data does not break it. The name expected further down is a literal and
    // would have to be changed by hand.
    const std::string cnpj = Valor("SELECT CGC FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 1").AsString();
    NovaLinha(1);
    Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("01"));
    Modalidade().ConfiguraTelaModalidade();
    EXPECT_EQ(Coluna("RAZAO_SOCIAL_FAVORECIDO"), "Agropecuária Boa Esperança Ltda");
    EXPECT_EQ(Coluna("CNPJ_CPF_FAVORECIDO"), cnpj);
    // a tax page shows no payee: none is kept
    Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("16"));
    // The row is the one just filled for form "01", not a new one. The name and document are
    // therefore present before this call, and the empty results prove that the set-up clears them.
    Modalidade().ConfiguraTelaModalidade();
    EXPECT_EQ(Coluna("RAZAO_SOCIAL_FAVORECIDO"), "");
    EXPECT_EQ(Coluna("CNPJ_CPF_FAVORECIDO"), "");
    Linhas().Cancel();
    // Itaú: the payer is the title's local company, the drawer the payee
    NovaLinha(341);
    Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("30"));
    Modalidade().ConfiguraTelaModalidade();
    // The expected name is looked up through the title's CODIGO_EMPRESA_LOCAL, so the check
    // depends on the link between title and company and not on a fixed name.
    EXPECT_EQ(Coluna("RAZAO_SOCIAL_PAGADOR"),
              Valor("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = (SELECT CODIGO_EMPRESA_LOCAL FROM "
                    "KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + std::to_string(chave) + ")")
                  .AsString());
    EXPECT_EQ(Coluna("TIPO_PESSOA_PAGADOR"), "J");
    Linhas().Cancel();
    // Pending changes to the title are dropped before its record is updated by SQL, so the next
    // Abre starts from what the database holds.
    Lista().Q_TituloPagar->Cancel();
    // a title with a separate payee: the payee's account, even where the supplier has one
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FAVORECIDO = 2 WHERE SEQUENCIAL_TITULO_PAGAR = :1", {Variant(chave)});
    // The payee was changed behind the open query, so the title has to be opened again before t
    // can supply the new payee's columns.
    Abre(chave);
    db::TQuery& t = *Lista().Q_TituloPagar;
    NovaLinha(1);
    // Bank 341 is typed first so that there is something to replace: the row must end with the
    // bank of the title's payee, or with none when that payee has no bank on record.
    Linhas().FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(341));
    Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetValue(T("03"));
    Modalidade().ConfiguraTelaModalidade();
    EXPECT_EQ(Coluna("RAZAO_SOCIAL_FAVORECIDO"), t.FieldByName("RAZAO_FAVORECIDO").AsString());
    // A null bank is turned into "" here to match what Coluna returns for a null column; without
    // this the two sides could not be compared.
    EXPECT_EQ(Coluna("CODIGO_BANCO_FORNECEDOR"), t.FieldByName("CODIGO_BANCO_FAVORECIDO_CCE").IsNull()
                                                     ? std::string()
                                                     : t.FieldByName("CODIGO_BANCO_FAVORECIDO_CCE").AsString());
    EXPECT_EQ(Coluna("CNPJ_CPF_FAVORECIDO"), t.FieldByName("CGC_FAVORECIDO").AsString());
    Linhas().Cancel();
    // shown, the payee's data are the title's: not edited nor searched here, nor written back to the supplier
    script_
        .Modal("F_Titulo_Pagar_Detalhe_Modalidade",
               [](ui::TFormDriver& f) {
                   auto& m = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f.Form());
                   // These fields, like the buttons below, belong to several banks' pages, so the
                   // lock is checked across the form and not just on one page.
                   for (const char* e : {"dbeCodBancoFornItau", "dbAgFornItau", "dbRazaoFavorecidoBB", "DBEdit5"})
                       EXPECT_TRUE(m.C<ui::TDBEdit>(e).ReadOnly()) << e;
                   for (const char* b : {"psqBancoItau1", "psqBancoBradesco", "SpeedButton29"})
                       EXPECT_FALSE(f.Control(b).Enabled()) << b;
                   EXPECT_FALSE(f.Control("B_AtualizaCadForn").Enabled());
                   // This is the counter-check: the branch field stays open, so the lock must be
                   // kept to the payee's data and not spread to the page's other fields.
                   EXPECT_TRUE(m.C<ui::TDBEdit>("dbeFilialCitiBank").Enabled());
                   f.Close();
               })
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    // The dialogues have to be queued before this click, because the modal form runs inside it and
    // the script answers while the call is still in progress.
    Pagina().SpeedButton1Click(nullptr);
    script_.Verify();
}

TEST_F(TelaModalidadeTeste, ChoosingAFormOfLaunchWritesItsCodeAndDefaults) {
    // The supplier needs a registered key before the forms open, since the "Pix Transferência"
    // case of bank 237 expects this key and its type "02" to be copied to the row.
    Sql("UPDATE KORVA_MAT.FORNECEDOR SET TIPO_CHAVE = '02', CHAVE_PIX = 'pix@boaesperanca.example' "
        "WHERE CODIGO_FORNECEDOR = 1");
    struct Caso {
        int banco;
        const char* leiaute;
        const char* lista;
        const char* texto;
        // Columns typed between showing the bank's page and choosing the form. They show what a
        // choice keeps or drops: for bank 745 the branch "010" survives "Cheque administrativo"
        // and is emptied by "DOC COMPE".
        Colunas antes;
        // Columns expected after the choice, where "" means nothing is left. The blank entry of
        // bank 399 is a case of its own: choosing " " must leave the form "03" as it was.
        Colunas depois;
        const char* mensagem;  // empty: none
        // The defaults let a case end after its message when it has no controls to check.
        std::vector<const char*> somenteLeitura = {};
        std::vector<const char*> visiveis = {};
    } casos[] = {
        {1, "", "dbFormaLancamento", "Tributo - DARF Simples", {},
         {{"MODALIDADE_PAGAMENTO", "18"}, {"FINALIDADE_DOC", "98"}, {"CODIGO_RECEITA_TRIBUTO", "6106"},
          {"VALOR_RECEITA_BRUTA_ACUMULADA", "0"}},
         ""},
        {1, "", "dbFormaLancamento", "Crédito em Conta Corrente", {{"TIPO_CONTRIBUINTE", "2"}},
         {{"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BANCO_FORNECEDOR", "1"}, {"TIPO_CONTRIBUINTE", ""}}, ""},
        {1, "", "dbFormaLancamento", "Cartão Salário", {}, {{"MODALIDADE_PAGAMENTO", "04"}, {"FINALIDADE_DOC", "30"}}, ""},
        {356, "", "dbFormaLancamentoReal", "Tributo - DPVAT SP", {{"RAZAO_SOCIAL_FAVORECIDO", "X"}},
         {{"MODALIDADE_PAGAMENTO", "27"}, {"NUMERO_PARCELA_NOTIFICACAO", "5"}, {"RAZAO_SOCIAL_FAVORECIDO", ""},
          {"FINALIDADE_DOC", "22"}},
         ""},
        {356, "", "dbFormaLancamentoReal", "Pagamento de Contas e Tributos com Código de Barras", {{"PAGAMENTO_FGTS", "1"}},
         {{"MODALIDADE_PAGAMENTO", "11"}, {"FINALIDADE_DOC", "22"}}, ""},
        {356, "", "dbFormaLancamentoReal", "Pagamento de Contas e Tributos com Código de Barras", {{"PAGAMENTO_FGTS", "0"}},
         {{"MODALIDADE_PAGAMENTO", "11"}, {"FINALIDADE_DOC", "98"}}, ""},
        {409, "", "dbFormaLancamentoUnb", "Crédito em Conta Corrente do Unibanco", {},
         {{"MODALIDADE_PAGAMENTO", "02"}, {"FINALIDADE_DOC", "2"}, {"CODIGO_COMPENSACAO", "5"},
          {"CODIGO_BANCO_FORNECEDOR", "409"}},
         ""},
        {409, "", "dbFormaLancamentoUnb", "Tributo - DARF Simples", {},
         {{"MODALIDADE_PAGAMENTO", "05"}, {"TIPO_CONTRIBUINTE", "1"}, {"FINALIDADE_DOC", "6"},
          {"CODIGO_RECEITA_TRIBUTO", "6106"}},
         ""},
        {745, "", "dbFormaLancamentoCtb", "Cheque administrativo", {{"CODIGO_FILIAL", "010"}},
         {{"MODALIDADE_PAGAMENTO", "073"}, {"CODIGO_FILIAL", "010"}}, ""},
        {745, "", "dbFormaLancamentoCtb", "DOC COMPE", {{"CODIGO_FILIAL", "010"}, {"FINALIDADE_DOC", "20"}},
         {{"MODALIDADE_PAGAMENTO", "071"}, {"CODIGO_FILIAL", ""}, {"FINALIDADE_DOC", ""}}, ""},
        {399, "", "DBComboBox2", "Arrecadação de Tributos Federais", {{"CODIGO_BANCO_FORNECEDOR", ""}},
         {{"MODALIDADE_PAGAMENTO", "34"}, {"FINALIDADE_DOC", "95"}, {"CODIGO_BANCO_FORNECEDOR", "399"}}, "",
         {"DBEdit7", "DBEdit9", "DBEdit8", "DBEdit10"}, {"Label17", "DBEdit11", "SpeedButton9"}},
        {399, "", "DBComboBox2", "Crédito em Conta Poupança", {},
         {{"MODALIDADE_PAGAMENTO", "05"}, {"TIPO_CONTA", "2"}}, "", {"DBEdit7", "DBEdit9"}},
        {399, "", "DBComboBox2", " ", {{"MODALIDADE_PAGAMENTO", "03"}}, {{"MODALIDADE_PAGAMENTO", "03"}}, ""},
        {399, "", "DBComboBox2", "Liquidação de Títulos em Carteira em outros Bancos", {{"CODIGO_BANCO_FORNECEDOR", "399"}},
         {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", ""}, {"TIPO_CONTA", "1"}, {"FINALIDADE_DOC", "1"}},
         ""},
        {237, "CNAB 500", "DBComboBox1", "TED CIP", {}, {{"MODALIDADE_PAGAMENTO", "07"}, {"CAMPO_LIVRE", "C"}}, "",
         {"DBEdit1"}, {"Label2", "RaruzoDBDateTimeEdit4"}},
        {237, "CNAB 240", "DBCBFormaLancamentoBradesco", "Pix Transferência", {{"CONTA_CORRENTE_FORNECEDOR", "55555"}},
         {{"MODALIDADE_PAGAMENTO", "45"}, {"CHAVE_PIX", "pix@boaesperanca.example"}, {"TIPO_CHAVE", "02"},
          {"CONTA_CORRENTE_FORNECEDOR", ""}, {"FINALIDADE_DOC", "1"}},
         ""},
        {237, "CNAB 240", "DBCBFormaLancamentoBradesco", "Tributo - IPVA", {}, {{"MODALIDADE_PAGAMENTO", "25"}}, ""},
        {33, "", "dbFormaLancamentoSantander", "Tributo - DARF Normal", {},
         {{"MODALIDADE_PAGAMENTO", "16"}}, "possui observação Pagamento Eletrônico"},
        {33, "", "dbFormaLancamentoSantander", "Transferências para outros bancos (DOC, TED CIP e TED STR)", {},
         {{"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_COMPENSACAO", "700"}}, ""},
    };
    const int chave = Titulo(1000.00);
    Abre(chave);
    // This note stays on the title for the whole loop, yet a message about it is expected for just
    // one case, bank 33 with "Tributo - DARF Normal". The other cases thus also check that the
    // note is not announced.
    Lista().Q_TituloPagar->FieldByName("OBSERVACAO_PAGFOR").SetValue(T("Pagar no caixa"));
    db::TQuery& d = Linhas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.texto);
        // Here the bank is typed into the form, so its layout comes from the bank's record and not
        // from leiaute_pagfor as in NovaLinha. The record is written before the form opens, and
        // cases of other banks put it back to "CNAB 500".
        Sql("UPDATE KORVA_FIN.BANCO SET LEIAUTE_PAGFOR = :1 WHERE CODIGO_BANCO = 237",
            {T(c.banco == 237 ? c.leiaute : "CNAB 500")});
        // The lambda captures by reference, which works because it runs inside SpeedButton1Click
        // below, within the same turn of the loop, while c and d are still alive.
        script_.Modal("F_Titulo_Pagar_Detalhe_Modalidade", [&](ui::TFormDriver& f) {
            f.SetText("DBEdit2", std::to_string(c.banco));
            f.Key(ui::VK_TAB);  // leaving the paying bank shows its page
            for (const auto& [coluna, valor] : c.antes) {
                // An empty value in antes clears the column instead of storing empty text, which
                // is how the cases of bank 399 begin with no payee bank.
                if (*valor) d.FieldByName(coluna).SetValue(T(valor));
                else d.FieldByName(coluna).Clear();
            }
            // The entry is picked by its text, and the code follows from the bank's own list:
            // "Tributo - DARF Simples" gives "18" for bank 1 and "05" for bank 409.
            f.Select(c.lista, c.texto);
            // The row is read while the form is still open, because the No given on closing
            // discards it.
            for (const auto& [coluna, valor] : c.depois) EXPECT_EQ(Coluna(coluna), valor) << coluna;
            auto& m = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f.Form());
            for (const char* e : c.somenteLeitura) EXPECT_TRUE(m.C<ui::TDBEdit>(e).ReadOnly()) << e;
            for (const char* e : c.visiveis) EXPECT_TRUE(f.Control(e).Visible()) << e;
            f.Close();
        });
        // The queue follows the order of appearance: the form opens first, this message comes up
        // during the selection inside it, and the question about saving comes on closing.
        if (*c.mensagem) script_.Message(c.mensagem);
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        Pagina().SpeedButton1Click(nullptr);
        script_.Verify();
        // Back in browse state, the dataset has no unfinished row, so the next case can open the
        // form on a new one.
        EXPECT_EQ(d.State(), db::dsBrowse);
    }
}

TEST_F(TelaModalidadeTeste, BankLookUpsSearchesAndTheSlipBanksDefaultBarCodeType) {
    // The search form is a global that the look-up buttons share, so it must exist before any of
    // them is used.
    F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
    // The guard releases the search form however the test ends, even by a failed ASSERT or an
    // exception, and then resets the global so that later tests do not meet a dangling pointer.
    struct Libera {
        ~Libera() {
            ui::Application().FreeComponent(*F_PesquisaGlobal);
            F_PesquisaGlobal = nullptr;
        }
    } libera;
    const int chave = Titulo(1000.00);
    Abre(chave);
    db::TQuery& d = Linhas();
    const std::string nome237 = Valor("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237").AsString();
    const double padrao237 = Valor("SELECT ID_TIPO_CODBAR FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 237 "
                                   "AND CODIGO_BARRA_PADRAO = 1").AsFloat();
    // A bar-code type of the same bank that is not its default plays the user's own choice later
    // on. The demo data must hold both kinds for bank 237.
    const double outro237 = Valor("SELECT ID_TIPO_CODBAR FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 237 "
                                  "AND CODIGO_BARRA_PADRAO = 0").AsFloat();
    EXPECT_EQ(TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarPadrao(237), padrao237);
    // Bank 341 yields 0, no default type. The later switch to 341 relies on this to show that the
    // type already chosen stays.
    EXPECT_EQ(TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarPadrao(341), 0);
    // The code is captured by value because the returned function runs later, when the parameter
    // no longer exists. A failed Locate leaves this function alone, before B_OK is clicked.
    auto escolhe = [](const Variant& codigo) {
        return [codigo](ui::TFormDriver& p) {
            auto& g = static_cast<TF_PesquisaGlobal&>(p.Form());
            ASSERT_TRUE(g.Query->Locate("Código", codigo));
            p.Click("B_OK");
        };
    };
    // This handler makes up nearly the whole test. The searches and messages it sets off are
    // answered by the steps queued after it, so its actions and that queue must stay in the same
    // order.
    script_.Modal("F_Titulo_Pagar_Detalhe_Modalidade", [&](ui::TFormDriver& f) {
        auto& m = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f.Form());
        // the paying bank by its search: the Itaú page
        f.Click("SpeedButton6");
        EXPECT_EQ(d.FieldByName("CODIGO_BANCO_MODALIDADE").AsInteger(), 341);
        EXPECT_EQ(m.PaginaVisivel()->Tab->Name(), "TabItau");
        // F3 in the payee bank: the chosen bank and its name
        f.Select("dbFormaLancamentoItau", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS");
        f.Select("dbFormaLancamentoItau", "CRÉDITO EM CONTA CORRENTE NO ITAÚ");
        f.Focus("dbeCodBancoFornItau");
        f.Key(ui::VK_F3);
        EXPECT_EQ(d.FieldByName("CODIGO_BANCO_FORNECEDOR").AsInteger(), 237);
        EXPECT_EQ(d.FieldByName("BANCO_CREDITO").AsString(), nome237);
        // the slip's bank brings its default bar-code type once; the user's choice stays for the same bank
        auto& itau = m.PaginaDoBanco(341);
        // NovoCodBanco holds the bank seen at the last exit. Setting it to 0 makes 237, put in the
        // row by the F3 search, count as a new bank, so the default type is brought again.
        m.NovoCodBanco = 0;
        d.FieldByName("ID_TIPO_CODBAR").Clear();
        m.BancoBoletoExit(itau);
        EXPECT_EQ(d.FieldByName("ID_TIPO_CODBAR").AsFloat(), padrao237);
        EXPECT_EQ(m.C<ui::TLabel>("lblBancoFornItau").Caption(), nome237);
        // With NovoCodBanco now at 237, a second exit sees no change of bank and must leave this
        // other type alone.
        d.FieldByName("ID_TIPO_CODBAR").SetAsFloat(outro237);
        m.BancoBoletoExit(itau);
        EXPECT_EQ(d.FieldByName("ID_TIPO_CODBAR").AsFloat(), outro237);
        // The bank does change here, but 341 has no default to offer: the type stays as it was
        // while NovoCodBanco moves on to 341.
        d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(341);
        m.BancoBoletoExit(itau);
        EXPECT_EQ(d.FieldByName("ID_TIPO_CODBAR").AsFloat(), outro237);
        EXPECT_EQ(m.NovoCodBanco, 341);
        // an unknown payee bank: each page's own answer
        d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(998);
        m.BancoFornecedorExit(itau);
        // The name stored by the earlier search must go, or the row would pair the unknown code
        // 998 with the name of bank 237.
        EXPECT_TRUE(d.FieldByName("BANCO_CREDITO").IsNull());
        m.BancoFornecedorExit(m.PaginaDoBanco(237, true));
        // Banrisul's page refuses the code by throwing, which stops whatever called it. The
        // exception is caught here so that the remaining steps of the handler still run.
        EXPECT_THROW(m.BancoFornecedorExit(m.PaginaDoBanco(41)), rtl::EAbort);
        // the Citibank branch and HSBC's INSS parameter
        m.psqFilialCitiBankClick(nullptr);
        // The branch code is text and its leading zero counts, which is why the queued search
        // looks for the string "010" and not for a number.
        EXPECT_EQ(d.FieldByName("CODIGO_FILIAL").AsString(), "010");
        EXPECT_EQ(m.lblFilialCtb->Caption(), "CURITUBA");
        d.FieldByName("CODIGO_PARAMETRO_PAG_INSS").SetAsString("2208");
        // Leaving the field turns the typed code into a record: 2208 brings its description and
        // the id 2, so the user types one column and the handler fills the other two.
        m.DBEdit11Exit(nullptr);
        EXPECT_EQ(d.FieldByName("DESCRICAO_PARAMETRO_PAG_INSS").AsString(), "Empresas em Geral - CEI");
        EXPECT_EQ(d.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").AsInteger(), 2);
        // "Cadastrar Bancos" opens the bank register and reads nothing back
        f.Click("SpeedButton7");
        // The register is opened a second time through its handler, after the button above; the
        // two F_Banco steps in the queue answer these two calls.
        m.CadastrarBancosClick(nullptr);
        f.Close();
    });
    // This answers the paying bank's search. The bank code is taken from the result's second
    // column, Fields()[1], so changing the column order of that search would break the check.
    script_.Modal("F_PesquisaGlobal", [this](ui::TFormDriver& p) {
        auto& g = static_cast<TF_PesquisaGlobal&>(p.Form());
        // only banks set up for payment files can pay
        for (g.Query->First(); !g.Query->Eof(); g.Query->Next())
            EXPECT_FALSE(Valor("SELECT REMESSA_PAGAMENTO_ELETRONICO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = " +
                               g.Query->Fields()[1].AsString())
                             .IsNull());
        // The loop has left the query at its end, so Locate is needed to go back to a row before
        // confirming.
        ASSERT_TRUE(g.Query->Locate("Código", Variant(341)));
        p.Click("B_OK");
    });
    // In order, these answer the F3 search, the unknown payee bank, the branch search, the two
    // openings of the bank register and the question about saving.
    script_.Modal("F_PesquisaGlobal", escolhe(Variant(237)))
        .Message("Banco não encontrado. Verifique!")
        .Message("Banco do Fornecedor não Localizado! Por favor, verifique!")
        .Modal("F_PesquisaGlobal", escolhe(Variant(std::string("010"))))
        .Modal("F_Banco", [](ui::TFormDriver& p) { p.Close(); })
        .Modal("F_Banco", [](ui::TFormDriver& p) { p.Close(); })
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    Pagina().SpeedButton1Click(nullptr);
    script_.Verify();
}

}  // namespace

namespace {

// Whatever a clerk types into or chooses in on a bank page says what it is:
// an edit, list or memo has a label tied to it, a group or check box its caption.
TEST_F(TelaModalidadeTeste, EveryFieldOfEveryBankPageIsNamed) {
    // No title is opened, since just the form's controls are examined and no row is needed.
    TF_Titulo_Pagar_Detalhe_Modalidade& m = Modalidade();
    // The labelled controls are collected in a pass of their own because a label may come after
    // its field in the component list. A label with a blank caption does not count.
    std::vector<const ui::TWinControl*> rotulados;
    for (int i = 0; i < m.ComponentCount(); ++i)
        if (auto* l = dynamic_cast<ui::TLabel*>(m.Components(i)))
            if (l->FocusControl() && !rtl::Trim(l->Caption()).empty()) rotulados.push_back(l->FocusControl());
    // Walks up the parents until it meets PageControl1, so a field nested in panels on a sub-page
    // is included and one outside the bank pages is left out.
    auto naPagina = [&m](const ui::TControl* c) {
        for (const ui::TControl* p = c; p; p = p->Parent())
            if (p == m.PageControl1) return true;
        return false;
    };
    std::vector<std::string> semNome;
    for (int i = 0; i < m.ComponentCount(); ++i) {
        auto* c = dynamic_cast<ui::TWinControl*>(m.Components(i));
        // Labels and other controls that are not windowed fail the cast and are passed over; they
        // are not something to type into.
        if (!c || !naPagina(c)) continue;
        // Memos are covered by this test as well, because they descend from the same edit base
        // class.
        const bool digita = dynamic_cast<ui::TCustomEdit*>(c) || dynamic_cast<ui::TCustomComboBox*>(c);
        if (digita && std::find(rotulados.begin(), rotulados.end(), c) == rotulados.end())
            semNome.push_back(c->Name());
        if (auto* g = dynamic_cast<ui::TCustomRadioGroup*>(c); g && rtl::Trim(g->Caption()).empty())
            semNome.push_back(c->Name());
        if (auto* k = dynamic_cast<ui::TCustomCheckBox*>(c); k && rtl::Trim(k->Caption()).empty())
            semNome.push_back(c->Name());
    }
    // The names are joined and compared with "" so that a failure prints every unnamed control at
    // once instead of stopping at the first.
    std::string nomes;
    for (const std::string& n : semNome) nomes += n + " ";
    EXPECT_EQ(nomes, "");
}

}  // namespace
