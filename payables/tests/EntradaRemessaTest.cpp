// A slip typed as its line and a bill read as its bar code in the modality
// editor, stored with the title and batched: the bank's file carries the very
// bar codes (the slip's in its J segment, the bill's in its O segment); a tax
// keyed on a tax page reaches its N segment field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "payables/tests/TelaModalidade.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using testes::T;
using F = TF_Titulo_Pagar_Detalhe_Modalidade;

// Carries one modality row from the editor to the bank's file. The first test fills the row
// through Modalidade and Linhas, stores it with Grava and hands the returned key to Envia, which
// batches it, runs the remittance and gives back the file's lines for the segment helpers to
// search. Grava has to come before Envia, because the batch item refers to the stored row by that
// key.
class EntradaRemessaTeste : public testes::ModalidadeTeste {
  protected:
    F& Modalidade() {
        F& m = *Pagina().Editor;
        // The editor works on the same dataset the test inserts into, so fields set directly on
        // the row and text entered on the editor's pages end in the one record that Grava posts.
        m.MainTable = &Linhas();
        return m;
    }
    // The row posted and stored; its key.
    int Grava() {
        db::TQuery& d = Linhas();
        // Post closes the edit in the local cache, ApplyUpdates writes the cached row to the
        // database and CommitUpdates then clears the cache. Envia works through SQL, so a row that
        // was only posted would not be there for it.
        d.Post();
        d.ApplyUpdates();
        d.CommitUpdates();
        return d.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsInteger();
    }
    // A batch of one item on the account, sent; the lines of its file.
    std::vector<std::string> Envia(int lote, int empresa, int conta, int titulo, int modalidade, double valor,
                                   GeradorRemessa& gerador, const LeiauteRemessa& leiaute) {
        // Each batch number has its own directory, emptied first, so a file left by an earlier run
        // cannot be taken for this one's.
        const std::filesystem::path dir =
            std::filesystem::path(KORVA_BINARY_DIR) / "tmp" / ("entrada_remessa_" + std::to_string(lote));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // There is no WHERE, so the directory applies to whichever company or account the batch is
        // sent for.
        Sql("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1",
            {T(dir.c_str())});
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, "
            "CODIGO_EMPRESA, "
            "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) VALUES (:1, 27, :2, :3, "
            "TO_DATE('21/12/2026', 'DD/MM/YYYY'), 'A', 'E')",
            {Variant(lote), Variant(empresa), Variant(conta)});
        // The batch number serves as the item's key too, hence :1 twice with a single bound value.
        // That holds as long as a batch has one item.
        Sql("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
            "SEQUENCIAL_PAGAMENTO, "
            "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO, VALOR_PAGAMENTO) VALUES (:1, :1, :2, "
            ":3, 'D', :4)",
            {Variant(lote), Variant(titulo), Variant(modalidade), Variant(valor)});
        hostscreens::TF_Enviar_Pagamento_Banco tela;
        hostscreens::TF_Enviar_Pagamento_Banco_Senha senha;
        EXPECT_TRUE(tela.PosicionaPagamento(lote));
        AmbienteTelasRemessa ambiente(tela, &senha, leiaute.Programa);
        std::string log;
        // The log text is kept only to explain a failed run in the expectation below; the smallest
        // and largest remarks stand in for the whole log.
        ambiente.MostraLog = [&](AmbienteTelasRemessa&) {
            log =
                Valor("SELECT MIN(OBSERVACAO) || ' | ' || MAX(OBSERVACAO) FROM KORVA_FIN.LOG_REMESSA_PAGFOR")
                    .AsString();
        };
        // The message has to be scripted before the run that shows it; Verify then confirms that
        // it did appear.
        script_.Message("gerado");
        const ResultadoRemessa r = ExecutaRemessa(ambiente, leiaute, gerador);
        script_.Verify();
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value. A failed run therefore goes on to return no lines, and the caller's
        // segment lookup finds nothing.
        EXPECT_EQ(r.situacao, ResultadoRemessa::Enviada) << log;
        return r.situacao == ResultadoRemessa::Enviada ? LeLinhasArquivo(r.caminho)
                                                       : std::vector<std::string>{};
    }
    // The first detail of the segment ("" when the file has none).
    static std::string Segmento(const std::vector<std::string>& linhas, char segmento) {
        // The length is tested first so that the two indexes are valid. Counting from 1, position
        // 8 holds the record type, '3' for a detail, and position 14 the segment letter.
        for (const std::string& l : linhas)
            if (l.size() == 240 && l[7] == '3' && l[13] == segmento) return l;
        return "";
    }
    // Positions 18-61 of the first detail of the segment.
    static std::string CodigoDoSegmento(const std::vector<std::string>& linhas, char segmento) {
        for (const std::string& l : linhas)
            if (l.size() == 240 && l[7] == '3' && l[13] == segmento) return l.substr(17, 44);
        // A text instead of "" makes the failed comparison say which segment was absent.
        return "no segment " + std::string(1, segmento);
    }
};

TEST_F(EntradaRemessaTeste, ATypedSlipAndABillReachTheirSegmentsUnchanged) {
    // Both strings are the same slip. The typed line has 47 digits: dropping the check digits 3, 1
    // and 8 that close its first three blocks, and moving the tail 16670000152030 to just after
    // 3419 and the general digit 2, gives the 44 digits of codBar. The tail ends in 0000152030,
    // the title's 1520.30 in cents.
    const std::string codBar = "34192166700001520301091234567812345678901000";
    const std::string linha = "34191091233456781234156789010008216670000152030";
    const std::string conta = "82870000001234500012027011512345678901234567";
    F& m = Modalidade();
    db::TQuery& d = Linhas();

    // the slip on an Itaú "31" row, typed as its line
    const int titulo = Titulo(1520.30);
    Abre(titulo);
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("31");
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(341));
    // The bar code type is looked up by bank and description, so the test does not depend on the
    // key it has in the database.
    d.FieldByName("ID_TIPO_CODBAR")
        .SetValue(Valor("SELECT ID_TIPO_CODBAR FROM KORVA_FIN.TIPO_CODBAR WHERE "
                        "CODIGO_BANCO = 341 AND DESCRICAO = 'BOLETO ITAÚ - PADRÃO FEBRABAN'"));
    m.MostraTabBanco();
    m.C<ui::TDBRadioGroup>("rgTipoServicoDupItau").UserSelect(0);  // "Pagamento Fornecedores"
    F::PaginaBanco& itau = m.PaginaDoBanco(341);
    itau.TipoLayout->SetItemIndex(1);
    itau.CodBar->SetText(linha);
    // The exit handler is called directly with the page, and before Grava, so that its effect is
    // part of the stored row.
    m.CodBarExit(itau);
    const int slip = Grava();
    itau::GeradorItau geradorItau;
    EXPECT_EQ(
        CodigoDoSegmento(Envia(27001, 1, 101, titulo, slip, 1520.30, geradorItau, itau::LeiauteItau()), 'J'),
        codBar);

    // the bill on a Santander "11" row, its bar code left; the title is company 2's
    const int outro = Titulo(123.45);
    Abre(outro);
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(33));
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("11");
    m.MostraTabBanco();
    // The same editor object served the slip, so a grid left open there would still be active
    // here.
    EXPECT_FALSE(m.Q_Grid->Active());  // the slip's field grid is not this row's
    F::PaginaBanco& santander = *m.PaginaConta();
    santander.CodBarConta->SetText(conta);
    // Here the control's own exit event is raised, so the test also covers the wiring between the
    // field and its handler.
    santander.CodBarConta->DoExit();
    const int bill = Grava();
    // The batch below is sent for company 2, so the title is moved there after the row is stored
    // and before the batch is built.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_TITULO_PAGAR = :1",
        {Variant(outro)});
    santander::GeradorSantander geradorSantander;
    EXPECT_EQ(
        CodigoDoSegmento(
            Envia(27002, 2, 103, outro, bill, 123.45, geradorSantander, santander::LeiauteSantander()), 'O'),
        conta);
}

TEST_F(EntradaRemessaTeste, ATaxKeyedOnItsTaxPageIsStoredAndSentAtItsPositions) {
    brasil::GeradorBrasil geradorBrasil;
    itau::GeradorItau geradorItau;
    struct Posicao {
        int inicio;  // 1-based, as the bank's layout counts
        const char* esperado;
    };
    // One tax from keyboard to file: what is typed on the title and on the tax page, what the
    // columns must then hold, and what the N segment must show. The generator and layout are held
    // by pointer, so the two generators above have to outlive the loop.
    struct Caso {
        const char* titulo;
        const char* valor;
        const char* banco;
        const char* lista;
        const char* forma;
        std::vector<std::pair<const char*, const char*>> digitados;  // control, text
        const char* grupoTipo;                                       // the taxpayer-kind group, chosen "CNPJ"
        std::vector<std::pair<const char*, const char*>> gravados;   // column, stored text
        int lote;
        int conta;
        GeradorRemessa* gerador;
        const LeiauteRemessa* leiaute;
        std::vector<Posicao> posicoes;
    };
    // Amounts go out in cents, padded with zeros to the field's width: 3120,45 becomes
    // 000000000312045 in 15 digits and 10000,00 becomes 001000000 in 9. Names lose their accents
    // and are cut at 30 characters, which drops the last letter of LTDA. The rate at position 56
    // is 550,00 / 10.000,00 = 5,50%, written 0550. The stored 12,50 reads back as 12,5 because
    // TO_CHAR without a format drops trailing zeros.
    const Caso casos[] = {
        {"GPS-1126",
         "3120,45",
         "1",
         "dbFormaLancamento",
         "Tributo - GPS (Guia da Previdência Social)",
         {{"dbeCodReceitaBB", "2100"},
          {"dbeIdContribuinteBB", "11.222.333/0001-81"},
          {"dbeNomeContribuinteBB", "Frigorífico Vale do Sertão Ltda"},
          {"dbeExercicioBB", "112026"},
          {"dbeValorOutrasEntidadesBB", "12,50"}},
         "rgTipoContribuinteBB",
         {{"MODALIDADE_PAGAMENTO", "17"},
          {"CODIGO_RECEITA_TRIBUTO", "2100"},
          {"TIPO_CONTRIBUINTE", "1"},  // CNPJ is kind 1 at Banco do Brasil
          {"ID_CONTRIBUINTE", "11.222.333/0001-81"},
          {"EXERCICIO", "112026"},
          {"VALOR_OUTRAS_ENTIDADES", "12,5"}},
         27011,
         100,
         &geradorBrasil,
         &brasil::LeiauteBrasil(),
         {{58, "FRIGORIFICO VALE DO SERTAO LTD"},
          {111, "002100"},
          {117, "01"},
          {119, "11222333000181"},
          {133, "17"},
          {135, "112026"},
          {141, "000000000312045"},
          {156, "000000000001250"}}},
        {"DARF-1126",
         "550,00",
         "341",
         "dbFormaLancamentoItau",
         "DARF SIMPLES",
         {{"dbeCodReceitaItau", "6106"},
          {"dbeIdContribuinteItau", "11222333000181"},
          {"dbeNomeContribuinteItau", "Frigorífico Vale do Sertão Ltda"},
          {"dbeExercicioItau", "30112026"},
          {"dbeReceitaTributoItau", "10000,00"}},
         "rgTipoContribuinteItau",
         {{"MODALIDADE_PAGAMENTO", "18"},
          {"TIPO_CONTRIBUINTE", "2"},  // and kind 2 at Itaú
          {"EXERCICIO", "30112026"},
          {"VALOR_RECEITA_BRUTA_ACUMULADA", "10000"}},
         27012,
         101,
         &geradorItau,
         &itau::LeiauteItau(),
         {{18, "03"},
          {20, "6106"},
          {24, "2"},
          {25, "11222333000181"},
          {39, "30112026"},
          {47, "001000000"},
          {56, "0550"},  // 550,00 of 10.000,00
          {166, "FRIGORIFICO VALE DO SERTAO LTD"}}},
    };
    TF_Titulo_Pagar& l = Lista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        // Both modal scripts are queued before B_Novo is clicked, since the forms open and close
        // inside that click and nothing after it could drive them. The modality form is opened
        // from within the title's script, before the title's own B_Grava.
        script_.Modal("F_Titulo_Pagar_Detalhe", [&c](ui::TFormDriver& d) {
            d.SetText("DBEdit1", c.titulo);
            d.SetText("DBEdit2", "1");
            d.SetText("DBDateEdit2", "21/12/2026");
            d.SetText("DBDateEdit3", "21/12/2026");
            d.SetText("DBEdit7", c.valor);
            d.Select("PageControl1", "Modalidade Pagamento");
            d.Click("SpeedButton1");
            d.Click("B_Grava");
        });
        script_.Modal("F_Titulo_Pagar_Detalhe_Modalidade", [&c](ui::TFormDriver& d) {
            // The bank comes first because each bank has its own page, and the list and fields
            // named in the case belong to that page.
            d.SetText("DBEdit2", c.banco);
            d.Key("Tab");  // the bank looked up: its page
            d.Select(c.lista, c.forma);
            // every field the bank file reads stands on the tax page under its label
            for (const auto& [controle, texto] : c.digitados) {
                const ui::TControl& campo = d.Control(controle);
                EXPECT_TRUE(campo.Visible() && campo.Parent()->Visible()) << controle;
                // A field counts as labelled when at least one label on the form has it as
                // FocusControl and a caption that is not empty. Components of other types fail the
                // cast and are skipped.
                bool rotulado = false;
                for (int i = 0; i < d.Form().ComponentCount(); ++i)
                    if (auto* r = dynamic_cast<ui::TLabel*>(d.Form().Components(i)))
                        rotulado |= r->FocusControl() == &campo && !r->Caption().empty();
                EXPECT_TRUE(rotulado) << controle;
                d.SetText(controle, texto);
            }
            d.Select(c.grupoTipo, "CNPJ");
            d.Click("B_Grava");
        });
        ui::TFormDriver(l).Click("B_Novo");
        script_.Verify();

        // Shared tail of the queries below; it finds the row by title number, which differs
        // between the cases.
        const std::string onde =
            " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M JOIN KORVA_FIN.TITULO_PAGAR T"
            " ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR WHERE T.NUMERO_TITULO = '" +
            std::string(c.titulo) + "'";
        // The column name is joined into the text because SQL cannot bind an identifier.
        for (const auto& [coluna, texto] : c.gravados)
            EXPECT_EQ(Valor("SELECT TO_CHAR(M." + std::string(coluna) + ")" + onde).AsString(), texto)
                << coluna;
        // The row keeps the accents in upper case, while the file expects them gone, so they are
        // removed on the way out and not when storing.
        EXPECT_EQ(Valor("SELECT M.NOME_CONTRIBUINTE" + onde).AsString(), "FRIGORÍFICO VALE DO SERTÃO LTDA");
        const int titulo = Valor("SELECT T.SEQUENCIAL_TITULO_PAGAR" + onde).AsInteger();
        const int modalidade = Valor("SELECT M.ID_TITULO_PAGAR_MODALIDADE" + onde).AsInteger();
        // No amount is keyed on the modality form, yet the file must show the title's, so the
        // value is read from the row to prove that it was carried over.
        const double valor = Valor("SELECT M.VALOR" + onde).AsFloat();
        const std::string n =
            Segmento(Envia(c.lote, 1, c.conta, titulo, modalidade, valor, *c.gerador, *c.leiaute), 'N');
        // Segmento returns "" when there is no N line, and substr would then throw for a position
        // past the end, so the test stops here.
        ASSERT_EQ(n.size(), 240u);
        // Positions count from 1 and substr from 0. The width compared is that of the expected
        // text, so whatever follows it in the field is not checked.
        for (const Posicao& p : c.posicoes)
            EXPECT_EQ(n.substr(p.inicio - 1, std::string(p.esperado).size()), p.esperado)
                << "position " << p.inicio;
    }
}

}  // namespace
