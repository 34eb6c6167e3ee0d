// The screen's methods and the lower-block vocabulary on the demo load:
// formats, typed values over the query's, the "DIVERSOS" decision, the plant
// list, the observation lines, copies and years, and what the print job
// refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/U_CertificadoSanitario.h"
#include "certificates/frame/tests/CertificadoFixture.h"

namespace {

using namespace certificados;
using print::comp17;

// Exercises the screen's methods and the lower blocks one at a time, without the page loop. A test
// usually calls Prepara, overwrites edits, reference values or SQL, calls one function and checks
// the returned text, the screen's fields or the calls recorded by RDprint1. The loops here do not
// repeat SetUp, so what one case leaves on the screen or in the database is still there for the
// next unless it is set again. Cases that print close the job with Fechar before the next Prepara.
class MetodosTelaTest : public CertificadoFixture {
protected:
    // The texts the job received at a row, in the order of the calls, as "column:text".
    std::vector<std::string> NaLinha(int pagina, int linha) const {
        // Empty texts are dropped, so a row that got only empty calls looks the same as an
        // untouched one. Resultado is not looked at: a refused or cut text would be listed in
        // full.
        std::vector<std::string> r;
        for (const auto& c : tela_->RDprint1->Chamadas())
            if (c.Pagina == pagina && c.Linha == linha && !c.Texto.empty())
                r.push_back(std::to_string(c.Coluna) + ":" + c.Texto);
        return r;
    }
};

TEST(FormatosTest, PesoEm15EQuantidadeEm10ComSeparadoresDoBrasil) {
    // Weights have three decimals and quantities two, padded with blanks on the left: 7 becomes
    // "7,00", four characters, after six blanks to make 10. The width is a minimum, so 1234567.891
    // keeps its 13 characters in a width of 9.
    struct Caso {
        double valor;
        bool peso;
        int largura;
        const char* esperado;
    } casos[] = {
        {1234.5, true, 15, "      1.234,500"},
        {7, false, 10, "      7,00"},
        {0, true, 15, "          0,000"},
        {1234567.891, true, 9, "1.234.567,891"},  // longer than the width: never cut
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(c.peso ? FormataPeso(c.valor, c.largura) : FormataQuantidade(c.valor, c.largura), c.esperado);
    }
}

TEST_F(MetodosTelaTest, OsTresDesenhosDaConsultaDeItens) {
    using hostscreens::TDesenhoRelatorio;
    // The first two designs give 11 rows for these orders and PedidoProduto gives 13. In Produto,
    // a product that went to both clients is a single row, which is why its client and destination
    // can read "DIVERSOS" below.
    struct Caso {
        TDesenhoRelatorio desenho;
        int linhas;
        const char* primeira;  // DESCRICAO, PESO, QUANTIDADE, CONSIGNATARIO, DESTINO, SIF
    } casos[] = {
        {TDesenhoRelatorio::Produto, 11, "CARNE BOVINA CONGELADA - ACEM|1534|60|Supermercados Planalto Ltda|Brasília - DF|2590"},
        {TDesenhoRelatorio::Composicao, 11,
         "CARNE BOVINA CONGELADA - ACEM|1534|60|Supermercados Planalto Ltda|Brasília - DF|2590"},
        {TDesenhoRelatorio::PedidoProduto, 13,
         "CARNE BOVINA CONGELADA - ACEM|1534|60|Supermercados Planalto Ltda|Brasília - DF|2590"},
    };
    // Every design has to answer to all of these names; a missing one makes FieldByName throw, and
    // the message names the column. PRODUCAO_VALIDADE_PRODUTO is left out because it is checked
    // for PedidoProduto alone.
    const char* colunas[] = {"DESCRICAO", "NATUREZA_VOLUME", "PESO", "QUANTIDADE", "PESO_TOTAL", "QUANTIDADE_TOTAL",
                             "CONSIGNATARIO", "DESTINO", "ENDERECO_DESTINO", "REMETENTE", "EMBARCADOR", "PONTO_EMBARQUE",
                             "CIDADE", "ENDERECO_ORIGEM", "ESTABELECIMENTO_ORIGEM", "SIF", "SIF_EMPRESA", "NOME_FANTASIA",
                             "MARCA", "MEIO_TRANSPORTE", "PLACA_VEICULO", "PLACAS", "HORA_LACRE", "NUMERO_LACRE", "NOTAS",
                             "DATA_EMISSAO", "OBSERVACAO_CERTIFICADO", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO",
                             "CODIGO_EMPRESA"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.desenho));
        hostscreens::PreparaCertificado(*tela_, {5901, 5902, 5903}, c.desenho);
        db::TDataSet& q = *tela_->Q_Relatorio;
        EXPECT_EQ(q.RecordCount(), c.linhas);
        for (const char* coluna : colunas) EXPECT_NO_THROW(q.FieldByName(coluna)) << coluna;
        // Reads the current record, which is the first one after the preparation, so the expected
        // texts also depend on the order of the rows.
        auto campo = [&](const char* n) { return q.FieldByName(n).AsString(); };
        EXPECT_EQ(campo("DESCRICAO") + "|" + campo("PESO") + "|" + campo("QUANTIDADE") + "|" + campo("CONSIGNATARIO") +
                      "|" + campo("DESTINO") + "|" + campo("SIF"),
                  c.primeira);
        EXPECT_EQ(campo("NOTAS"), "12001 a 12003");
        EXPECT_EQ(campo("PLACAS"), "QWE1A23/RTY4B56");
        EXPECT_EQ(campo("HORA_LACRE"), "18:30");
        EXPECT_EQ(campo("MEIO_TRANSPORTE"), "RODOVIARIO PLACA: QWE1A23");
        // The totals repeat on the row but cover the three orders, against 1534 and 60 for the row
        // itself. They must be equal in the three designs, whether they give 11 rows or 13.
        EXPECT_EQ(q.FieldByName("PESO_TOTAL").AsFloat(), 12719.65);
        EXPECT_EQ(q.FieldByName("QUANTIDADE_TOTAL").AsFloat(), 373);
        if (c.desenho == TDesenhoRelatorio::PedidoProduto)
            EXPECT_EQ(campo("PRODUCAO_VALIDADE_PRODUTO"), "PROD: 11/12/2026 VAL: 11/03/2027");
    }
    // Counts orders, not rows: the last design prepared in the loop has 13 rows.
    EXPECT_EQ(tela_->QuantidadePedidos, 3);
    // a product sent to both clients: the line answers "DIVERSOS"
    hostscreens::PreparaCertificado(*tela_, {5901, 5902, 5903}, TDesenhoRelatorio::Produto);
    // Locate moves the dataset to the found row. It is an ASSERT because the fields read next
    // would otherwise belong to another product.
    ASSERT_TRUE(tela_->Q_Relatorio->Locate("DESCRICAO", rtl::Variant(std::string("CARNE BOVINA CONGELADA - PEITO"))));
    EXPECT_EQ(tela_->Q_Relatorio->FieldByName("CONSIGNATARIO").AsString(), "DIVERSOS");
    EXPECT_EQ(tela_->Q_Relatorio->FieldByName("DESTINO").AsString(), "DIVERSOS");
}

TEST_F(MetodosTelaTest, ValoresDigitadosSobreOsDaConsulta) {
    Prepara({5901, 5902, 5903});
    // The divided values win over the typed one, and the typed one over the query's. An edit
    // holding only blanks counts as not typed and falls back to the query, but an empty edtMarca
    // under the checked box is taken as it is and gives an empty brand.
    struct Caso {
        const char* nome;
        const char* remetenteDigitado;
        bool dividido;
        const char* edtRemetente;
        const char* edtMarca;
        const char* remetente;
        const char* marca;
    } casos[] = {
        {"edit de brancos", "   ", false, "", "", "Frigorífico Vale do Sertão Ltda", "RESQUINO"},
        {"digitado", "OUTRO REMETENTE", false, "", "", "OUTRO REMETENTE", "RESQUINO"},
        {"dividido com marca vazia", "", true, "TRANSFERIDOR", "", "TRANSFERIDOR", ""},
        {"digitado e dividido", "OUTRO REMETENTE", true, "TRANSFERIDOR", "M1", "TRANSFERIDOR", "M1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela_->edit_remetente->SetText(c.remetenteDigitado);
        tela_->CheckBox2->SetChecked(c.dividido);
        tela_->edtRemetente->SetText(c.edtRemetente);
        tela_->edtMarca->SetText(c.edtMarca);
        const TSituacaoBloco s;
        EXPECT_EQ(TextoConteudo(*tela_, {25, 92, comp17, TConteudo::Remetente, kDividido | kDigitado}, s), c.remetente);
        // The brand is asked for with kDividido alone, so of the two typed sources only the
        // divided edit can replace the query's value.
        EXPECT_EQ(TextoConteudo(*tela_, {27, 33, comp17, TConteudo::Marca, kDividido}, s), c.marca);
    }
    // CheckBox2 is still checked from the last case, but this item carries no flags. The blank
    // edit leaves the reference consignee as the answer.
    tela_->edit_consignatario->SetText("  ");
    EXPECT_EQ(TextoConteudo(*tela_, {27, 103, comp17, TConteudo::Consignatario}, {}), tela_->ConsignatarioReferencia);
}

TEST_F(MetodosTelaTest, DiversosDecididoUmaVezPorTrabalho) {
    // "DIVERSOS" needs more than one order, and both consignee and destination different from the
    // reference. One order with both different, or two orders with only the consignee different,
    // still gives false.
    struct Caso {
        const char* nome;
        std::vector<int64_t> pedidos;
        const char* consignatarioReferencia;
        const char* destinoReferencia;
        bool diversos;
    } casos[] = {
        {"um pedido", {5901}, "OUTRO", "OUTRA CIDADE", false},
        {"consignatários diferem, destino igual", {5901, 5902}, "OUTRO", "Brasília - DF", false},
        {"ambos diferem", {5901, 5902}, "OUTRO", "OUTRA CIDADE", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Prepara has to open a new decision: the second case settles on false and the third
        // expects true, with no SetUp between them.
        Prepara(c.pedidos);
        // The references are replaced after Prepara and compared with the first row, whose
        // consignee is Supermercados Planalto Ltda, so each case chooses by itself which of the
        // two differ.
        tela_->ConsignatarioReferencia = c.consignatarioReferencia;
        tela_->DestinoReferencia = c.destinoReferencia;
        VerificaDiversos(*tela_);
        EXPECT_EQ(tela_->ImprimeDiversos, c.diversos);
        EXPECT_TRUE(tela_->DiversosVerificado);
        EXPECT_EQ(tela_->ConsignatarioAtual, "Supermercados Planalto Ltda");
        tela_->RDprint1->Fechar();
    }
    // A second call on another row changes only the current values.
    Prepara({5901, 5902, 5903});
    tela_->ConsignatarioReferencia = "OUTRO";
    tela_->DestinoReferencia = "Brasília - DF";
    VerificaDiversos(*tela_);
    ASSERT_FALSE(tela_->ImprimeDiversos);
    db::TDataSet& q = *tela_->Q_Relatorio;
    while (!q.Eof() && q.FieldByName("DESTINO").AsString() != "Santos - SP") q.Next();
    ASSERT_FALSE(q.Eof());
    // On this row both values now differ from their references, which would make a fresh decision
    // true. The flag must stay false because the job has already been decided; only DestinoAtual
    // follows the row.
    tela_->DestinoReferencia = "OUTRA CIDADE";
    VerificaDiversos(*tela_);
    EXPECT_FALSE(tela_->ImprimeDiversos);
    EXPECT_EQ(tela_->DestinoAtual, "Santos - SP");
}

TEST_F(MetodosTelaTest, RemoveQuebraLinhaBrancaTodaQuebra) {
    // Each CR and each LF becomes one blank, so "\r\n" turns into two and the length stays the
    // same. Blanks already at the ends are kept.
    struct Caso {
        std::string texto, esperado;
    } casos[] = {
        {"a\r\nb", "a  b"},
        {"  a\r\n", "  a  "},  // also past the trimmed length
        {"sem quebras", "sem quebras"},
    };
    // The function also takes this second screen type, and both must give the same text.
    hostscreens::TF_CertificadoInspecaoAvulsa avulsa;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(RemoveQuebraLinha(*tela_, c.texto), c.esperado);
        EXPECT_EQ(RemoveQuebraLinha(avulsa, c.texto), c.esperado);
    }
}

TEST_F(MetodosTelaTest, ListaDePlantasNoBlocoVinquesa) {
    // Plants are printed from column 55 in steps of 5, each with a leading comma, the first
    // included. An empty list takes away only those texts. The setting decides whether the row
    // starts with the town at column 42 or "S.I.F." at column 48.
    struct Caso {
        const char* nome;
        bool metodoC;
        const char* sql;
        std::vector<std::string> linha26;
    } casos[] = {
        {"três plantas, METODO_C", true,
         "SELECT 2590 SIF FROM DUAL UNION SELECT 3581 FROM DUAL UNION SELECT 4410 FROM DUAL ORDER BY 1",
         {"42:ARAGUAINA/TO", "55:,2590", "60:,3581", "65:,4410", "100:Frigorífico Vale do Sertão Ltda"}},
        {"nenhuma, METODO_C", true, "SELECT 1 SIF FROM DUAL WHERE 1 = 0",
         {"42:ARAGUAINA/TO", "100:Frigorífico Vale do Sertão Ltda"}},
        {"nenhuma, outro cálculo", false, "SELECT 1 SIF FROM DUAL WHERE 1 = 0",
         {"48:S.I.F.", "100:Frigorífico Vale do Sertão Ltda"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MetodoC(c.metodoC);
        Prepara({5901});
        tela_->ColunaInicial = 3;
        // Set after Prepara and before the block prints, so that the plants come from these
        // literal rows. The WHERE 1 = 0 form still has the SIF column but returns no row.
        tela_->Q_SIF->SQL().SetText(c.sql);
        ImprimeRodapeGuiaVinquesa(*tela_);
        EXPECT_EQ(NaLinha(1, 26), c.linha26);
        // The block must leave ColunaInicial as it found it, since the caller's starting column
        // would otherwise shift for later prints.
        EXPECT_EQ(tela_->ColunaInicial, 3);
        tela_->RDprint1->Fechar();
    }
}

TEST_F(MetodosTelaTest, ObservacaoDoPedidoEmDuasLinhasDe82) {
    MetodoC(true);
    // Row 30 takes the first 82 characters and row 31 the next 82. Of 200 characters, 164 are
    // printed and the last 36 are dropped; exactly 82 leave row 31 without text.
    struct Caso {
        int tamanho;
        size_t primeira, segunda;
    } casos[] = {{100, 82, 18}, {200, 82, 82}, {82, 82, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tamanho);
        std::string obs;
        for (int i = 0; i < c.tamanho; ++i) obs += static_cast<char>('a' + i % 26);
        // The update comes before Prepara so that the new text is already stored when the order is
        // loaded.
        conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = :1 WHERE SEQUENCIAL_PEDIDO = 5901",
                       {rtl::Variant(obs)});
        Prepara({5901});
        ImprimeRodapeGuiaVinquesa(*tela_);
        const auto l30 = NaLinha(1, 30), l31 = NaLinha(1, 31);
        ASSERT_EQ(l30.size(), 1u);
        EXPECT_EQ(l30[0], "15:" + obs.substr(0, c.primeira));
        if (c.segunda == 0) EXPECT_TRUE(l31.empty());
        else EXPECT_EQ(l31, std::vector<std::string>{"15:" + obs.substr(82, c.segunda)});
        tela_->RDprint1->Fechar();
    }
}

TEST_F(MetodosTelaTest, ViasZeroEAnoDeDoisDigitos) {
    // With zero copies the Resquino certificate sends an empty text, while the guides print "00".
    // The year has four digits in the first three blocks and two in the last two.
    struct Caso {
        const char* bloco;
        void (*imprime)(hostscreens::TF_CertificadoInspecao&);
        int linhaVias, colunaVias;
        const char* vias;  // "" none
        int linhaAno, colunaAno;
        const char* ano;
    } casos[] = {
        {"certificado Resquino", ImprimeRodapeCertificadoResquino, 31, 87, "", 34, 135, "2026"},
        {"guia Vinquesa", ImprimeRodapeGuiaVinquesa, 29, 75, "00", 34, 125, "2026"},
        {"guia Resquino", ImprimeRodapeGuiaResquino, 32, 75, "00", 34, 125, "2026"},
        {"guia simplificada", ImprimeRodapeGuiaSimplificado, 33, 71, "00", 36, 134, "26"},
        {"guia Welbrun", ImprimeRodapeGuiaWelbrun, 34, 89, "00", 40, 143, "26"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bloco);
        Prepara({5901});
        // The default width of 136 columns would refuse the year of the Welbrun guide, which
        // starts at column 143.
        tela_->RDprint1->TamanhoQteColunas = 156;
        tela_->edVias->SetText("0");
        c.imprime(*tela_);
        bool viu = false, ano = false;
        for (const auto& ch : tela_->RDprint1->Chamadas()) {
            // Every call at this position must carry the expected text, and viu requires at least
            // one. That way the empty text of the certificate is still checked as a call that was
            // made.
            if (ch.Linha == c.linhaVias && ch.Coluna == c.colunaVias) {
                viu = true;
                EXPECT_EQ(ch.Texto, c.vias);
            }
            if (ch.Linha == c.linhaAno && ch.Coluna == c.colunaAno) {
                ano = true;
                EXPECT_EQ(ch.Texto, c.ano);
            }
        }
        EXPECT_TRUE(viu);
        EXPECT_TRUE(ano);
        tela_->RDprint1->Fechar();
    }
}

TEST_F(MetodosTelaTest, PosicoesRecusadasSaoListadasEOTrabalhoSegue) {
    Prepara({5901});
    print::TRDprint& rd = *tela_->RDprint1;
    // Columns 0, 1000 and 137 lie outside 1 to 136 and are refused. The text at 130 starts inside,
    // but its 14 characters would reach column 143, so it is cut. The log keeps the full text in
    // each case.
    rd.ImpF(5, 0, "coluna zero", comp17);
    rd.ImpF(5, 1000, "coluna mil", comp17);
    rd.ImpF(5, 137, "além das 136", comp17);
    rd.ImpF(5, 130, "cortado no fim", comp17);
    // RDprint2 writes into the same job: its call appears in RDprint1's list, in order and under
    // its own component name, and on the same page.
    tela_->RDprint2->ImpF(6, 10, "pelo RDprint2", print::normal);
    rd.ImpF(7, 1, "segue", comp17);
    std::vector<std::string> resultados;
    for (const auto& c : rd.Chamadas()) resultados.push_back(c.Componente + ":" + c.Texto + ":" + c.Resultado);
    EXPECT_EQ(resultados, (std::vector<std::string>{"RDprint1:coluna zero:recusado", "RDprint1:coluna mil:recusado",
                                                    "RDprint1:além das 136:recusado", "RDprint1:cortado no fim:cortado",
                                                    "RDprint2:pelo RDprint2:", "RDprint1:segue:"}));
    const std::vector<std::string> paginas = rd.TextoPaginas();
    ASSERT_EQ(paginas.size(), 1u);
    // Nine blanks put the text at column 10, counting from 1, and the line break right after it
    // shows that nothing else follows on that row.
    EXPECT_NE(paginas[0].find("         pelo RDprint2\n"), std::string::npos);
    EXPECT_NE(paginas[0].find("segue"), std::string::npos);
}

}  // namespace
