/*
 * Checks the host's result screen as the return routines fill it: its columns, its process button
 * and the text printed from it. The fixture registers the open connection under the name
 * "Data_Base" before a screen is made. Two tests go through ProcessaArquivoRetorno, which returns
 * an exit code and writes to two streams, and the others work on the screen object itself.
 * Expected values mix what the file says with what the lookups add from the database.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "database/Database.h"
#include "platform/db/Database.h"
#include "returnfiles/HostReturnScreen.h"
#include "returnfiles/ReturnRow.h"
#include "returnfiles/U_ProcessarRetornoBradesco.h"
#include "returnfiles/tests/ReturnTestDatabase.h"
#include "returnfiles/tests/ReturnTestFiles.h"

namespace {

class HostReturnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = OpenReturnTestDatabase();
        dataBase = std::make_unique<db::TDatabase>();
        dataBase->SetDatabaseName("Data_Base");
        dataBase->AdoptHandle(connection->Handle());
    }
    // The TDatabase gives up the adopted handle before it is destroyed; the connection it came
    // from is still open then and closes later as a member of the fixture.
    void TearDown() override {
        dataBase->DropHandle();
        dataBase.reset();
    }
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::TDatabase> dataBase;
};

TEST_F(HostReturnScreenTest, ColumnsOfTheResultTableAreTheHosts) {
    auto tela = ui::MakeOwned<hostscreens::TF_Processar_Retorno>("F_Processar_Retorno");
    tela->LimpaRetorno();
    // Asserted first, because the loop indexes the fields by column number. Order counts as well
    // as names: field c must be kRetColumns[c], and for text columns the width must agree too.
    ASSERT_EQ(tela->Q_Retorno->FieldCount(), static_cast<int>(kRetColumnCount));
    for (std::size_t c = 0; c < kRetColumnCount; ++c) {
        const db::TField& f = tela->Q_Retorno->Fields()[static_cast<int>(c)];
        EXPECT_EQ(f.FieldName(), kRetColumns[c].name);
        if (kRetColumns[c].type == RetColType::Text) {
            EXPECT_EQ(f.Size(), kRetColumns[c].width) << f.FieldName();
        }
    }
    // A cleared screen starts with nothing to process and with the scheduling caption, which
    // remains until a routine sets another.
    EXPECT_FALSE(tela->b_processa->Enabled());
    EXPECT_EQ(tela->Label8->Caption(), "Confirmação de Agendamento");
}

// Key D123 splits into type D and payment number 123, and 000000000012345 reads as 123.45. The
// account 000000123456 loses its leading zeros while the agency 01234 keeps its own, giving
// 341/01234-5/123456-7. Title 555 and modality 77 are not in the file; they come from the
// database.
TEST_F(HostReturnScreenTest, WorkedExampleOnTheHostScreen) {
    TempReturnFile file({Rec(240).Put(1, "341").Put(8, "0"), Rec(240).Put(1, "341").Put(8, "1").Put(12, "01"),
                         Rec(240).Put(1, "341").Put(8, "3").Put(14, "A").Put(21, "341").Put(24, "01234").Put(29, "5")
                             .Put(30, "000000123456").Put(42, "7").Put(44, "FORN X").Put(74, "D123")
                             .Put(94, "15032024").Put(155, "15032024").Put(163, "000000000012345").Put(231, "00"),
                         Rec(240).Put(1, "341").Put(8, "5"), Rec(240).Put(1, "341").Put(8, "9")});
    std::ostringstream out, err;
    EXPECT_EQ(ProcessaArquivoRetorno("cnab240", file.Path(), out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "ID\tSITUACAO\tCGC\tFORNECEDOR\tBANCO\tAGENCIA\tDIGITO_AGENCIA\tCONTA_CORRENTE\tDIGITO_CONTA_CORRENTE\t"
              "CAMPO_TOTAL\tNUMERO_PAGAMENTO\tVALOR_DOCUMENTO\tVALOR_PAGAMENTO\tTIPO_DOCUMENTO\tFORMA_PAGAMENTO\t"
              "DATA_VENCIMENTO\tDATA_PAGAMENTO\tIR1\tIR2\tIR3\tIR4\tIR5\tNUMERO_TITULO\tTIPO\tCODIGO_BANCO\t"
              "ID_TITULO_PAGAR_MODALIDADE\tPROCESSAR\tAGENDAMENTO\n"
              "1\tOK\t\tFORN X\t341\t01234\t5\t123456\t7\t341/01234-5/123456-7\t123\t123.45\t123.45\t0\t1\t"
              "15/03/2024\t15/03/2024\t00\t\t\t\t\t555\tD\t341\t77\t\t0\n"
              "Label8\tConfirmação de Pagamentos\n"
              "ModoRetorno\t0\n"
              "b_processa\thabilitado\n");
}

// "0" at position 106 marks a remittance, where a return has "2". The warning goes to err and
// makes the result 1, but the screen is still written to out, with the button disabled.
TEST_F(HostReturnScreenTest, RefusedRemittanceIsShownAndFails) {
    TempReturnFile file({Rec(500).Put(68, "1").Put(106, "0"), Rec(500).Put(1, "9")});
    std::ostringstream out, err;
    EXPECT_EQ(ProcessaArquivoRetorno("bradesco", file.Path(), out, err), 1);
    EXPECT_EQ(err.str(), "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!\n");
    EXPECT_NE(out.str().find("b_processa\tdesabilitado"), std::string::npos);
}

// With modality 30 the number in the file is a tracking code, not an item number. Code
// 0000000000000044 leads to modality 77 and on to item 123, so the row must show 123 and not 44.
TEST_F(HostReturnScreenTest, TrackingCodeFindsItsItemThroughTheScreensQuery) {
    auto tela = ui::MakeOwned<hostscreens::TF_Processar_Retorno>("F_Processar_Retorno");
    const std::string detail = Rec(500).Put(1, "1").Put(96, "237").Put(99, "01234").Put(105, "0000000012345")
        .Put(120, "0000000000000044").Put(195, "0000012345").Put(205, "000000000012345").Put(264, "30")
        .Put(266, "20240316").Put(279, "BW");
    TempReturnFile file({Rec(500).Put(68, "2").Put(106, "2"), detail, Rec(500).Put(1, "9")});
    tela->Edit2->SetText(file.Path());
    ProcessarRetornoBradesco(*tela);
    ASSERT_EQ(tela->Q_Retorno->RecordCount(), 1);
    EXPECT_EQ(tela->Q_Retorno->FieldByName("NUMERO_PAGAMENTO").AsString(), "123");
    EXPECT_EQ(tela->Q_Retorno->FieldByName("SITUACAO").AsString(), "OK");
    EXPECT_TRUE(tela->b_processa->Enabled());
}

}  // namespace
