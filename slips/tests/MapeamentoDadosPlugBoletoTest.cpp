// The JSON mapping of the slip web service: the lists, the value of each
// type, the slip messages cut from the observation, and the text utilities.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "database/testing/BancoTeste.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "slips/FMXUtils.h"
#include "slips/U_MapeamentoDadosPlugBoleto.h"

namespace {

using Json = nlohmann::ordered_json;

// One title row with the columns the cases need.
class Titulos {
public:
    // The fields must all be added before CreateDataSet, which opens the set with that layout. The
    // list of slip properties names more columns than these, and the title object still carries a
    // property whose column is missing, with an empty text for a string.
    Titulos() {
        d.AddField("SEQUENCIAL_TITULO_RECEBER", db::ftInteger);
        d.AddField("VALOR", db::ftFloat);
        d.AddField("NOME_CLIENTE", db::ftString, 100);
        d.AddField("DATA_EMISSAO", db::ftDate);
        d.AddField("DESCONTO", db::ftFloat);
        d.AddField("DESCONTO_ABATIMENTO", db::ftFloat);
        d.AddField("VALOR_MULTA", db::ftFloat);
        d.AddField("DIAS_PROTESTO", db::ftInteger);
        d.CreateDataSet();
    }
    // Date, discount and fine are the same for every row, and expected texts elsewhere repeat
    // them: 05/03/2025, 2,5 and the 24,69 of a message sentence. Changing one here means changing
    // those expectations too.
    void Linha(double valor, const std::string& nome, double abatimento = 0, int dias = 0) {
        d.Append();
        d.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsInteger(99999);
        d.FieldByName("VALOR").SetAsFloat(valor);
        d.FieldByName("NOME_CLIENTE").SetAsString(nome);
        d.FieldByName("DATA_EMISSAO").SetAsDateTime(rtl::EncodeDate(2025, 3, 5));
        d.FieldByName("DESCONTO").SetAsFloat(2.5);
        d.FieldByName("DESCONTO_ABATIMENTO").SetAsFloat(abatimento);
        d.FieldByName("VALOR_MULTA").SetAsFloat(24.69);
        d.FieldByName("DIAS_PROTESTO").SetAsInteger(dias);
        d.Post();
    }
    db::TClientDataSet d{"Q_ParametrosPlugBoleto"};
};

// Holds the test database for the observation query. The title rows themselves come from in-memory
// sets, so the builders can be tested without stored titles.
class MapeamentoTest : public ::testing::Test {
protected:
    // An observation dataset answering the text given.
    std::unique_ptr<db::TQuery> Observacao(const std::string& texto) {
        auto q = std::make_unique<db::TQuery>("Q_Obs_Banco");
        q->SetDatabaseName("Data_Base");
        // Selecting the bound parameter from DUAL returns the text as the column OBSERVACAO_BOLETO
        // without storing a row. The query is handed over unopened.
        q->SQL().SetText("SELECT :OBS OBSERVACAO_BOLETO FROM DUAL");
        q->ParamByName("OBS").SetValue(rtl::Variant(texto));
        return q;
    }
    testes::BancoTeste banco_{"JOAO", false};
};

TEST_F(MapeamentoTest, ListsHoldTheServicePropertiesInOrder) {
    const TListaMapeamento& l = ListaMapeamentoBoleto();
    // The count ties in with the title object, which has 58 properties when there is no
    // observation. An entry added or moved in the list shifts the indexes checked below.
    ASSERT_EQ(l.Count(), 58u);
    EXPECT_EQ(l.Objects(0).NomeColunaAPI(), "TituloLocalPagamento");
    EXPECT_EQ(l.Objects(22).NomeColunaDataSet(), "VALOR");
    EXPECT_EQ(l.Objects(22).TipoDoCampoJSON(), tpMoney);
    EXPECT_EQ(l.Objects(57).NomeColunaAPI(), "TituloTipoCobranca");
    // An entry may have no column name at all. Such a property is still written, as an empty text.
    EXPECT_EQ(l.Objects(25).NomeColunaDataSet(), "");
    EXPECT_EQ(ListaMapeamentoImpressao().Objects(0).TipoDoCampoJSON(), tpInteger);
    EXPECT_EQ(ListaMapeamentoCedente().Count(), 11u);
    EXPECT_EQ(ListaMapeamentoConta().Count(), 10u);
    EXPECT_EQ(ListaMapeamentoConvenio().Count(), 15u);
    EXPECT_EQ(ListaMapeamentoConvenio().Strings(14), "ConvenioNossoNumeroBanco");
}

TEST_F(MapeamentoTest, TitleObjectValuesByType) {
    Titulos t;
    t.Linha(1234.56, "ÁGUA AÇÃO");
    const Json a = Json::parse(MontaJsonBoletos(&t.d, ListaMapeamentoBoleto(), nullptr));
    ASSERT_EQ(a.size(), 1u);
    const Json& o = a[0];
    EXPECT_EQ(o.size(), 58u);  // no observation: no messages
    EXPECT_EQ(o["TituloValor"], "1.234,56");
    EXPECT_EQ(o["SacadoNome"], "AGUA AÇÃO");  // only "Á" loses its accent here
    EXPECT_EQ(o["TituloDataEmissao"], "05/03/2025");
    EXPECT_EQ(o["TituloValorDescontoTaxa"], "2,5");  // the field's text
    EXPECT_EQ(o["CedenteContaNumero"], "");          // a column the dataset lacks
    EXPECT_EQ(o["TituloCodDesconto"], "");           // no column at all
    // Json is the ordered variant, so the first key is the first one written. The default nlohmann
    // type sorts its keys and would hide a change of order.
    EXPECT_EQ(o.begin().key(), "TituloLocalPagamento");
    // Without a dataset the title builder returns an empty text, not an empty array, so a caller
    // can't parse the result as JSON.
    EXPECT_EQ(MontaJsonBoletos(nullptr, ListaMapeamentoBoleto(), nullptr), "");
}

TEST_F(MapeamentoTest, PrintRequestTypesAndIds) {
    Titulos t;
    t.Linha(10, "X");
    EXPECT_EQ(MontaJsonImpressao(&t.d, ListaMapeamentoImpressao(), {"1", "2"}),
              "{\"TipoImpressao\":0,\"Boletos\":[\"1\",\"2\"]}");
    // The ids arrive as separate elements: a comma inside one does not split it, and a quote is
    // escaped in the output.
    EXPECT_EQ(MontaJsonImpressao(&t.d, ListaMapeamentoImpressao(), {"a,b", "c\"d"}),
              "{\"TipoImpressao\":0,\"Boletos\":[\"a,b\",\"c\\\"d\"]}");
    // Without a dataset the mapped properties are left out but the array of ids stays, unlike the
    // title builder, which returns an empty text.
    EXPECT_EQ(MontaJsonImpressao(nullptr, ListaMapeamentoImpressao(), {}), "{\"Boletos\":[]}");

    // Each type on a present and an absent column, in both builders.
    db::TClientDataSet d("Q");
    d.AddField("F", db::ftFloat);
    d.AddField("I", db::ftInteger);
    d.AddField("D", db::ftDateTime);
    d.AddField("B", db::ftBoolean);
    d.CreateDataSet();
    d.Append();
    d.FieldByName("F").SetAsFloat(1.5);
    d.FieldByName("I").SetAsInteger(7);
    // The 6 milliseconds show where the builders differ: the title object ends the time in 05.006,
    // the print request in 05:006.
    d.FieldByName("D").SetAsDateTime(rtl::EncodeDate(2025, 3, 5) + rtl::EncodeTime(13, 4, 5, 6));
    d.FieldByName("B").SetAsBoolean(true);
    d.Post();
    struct Caso {
        const char* coluna;
        TJSONTipoCampo tipo;
        const char* titulo;   // JSON of the value in the title object ("-": left out)
        const char* impressao;
    } casos[] = {
        {"F", tpNumeric, "\"1,5\"", "1.5"},
        {"I", tpNumeric, "7", "7"},
        {"D", tpNumeric, "-", "-"},
        {"I", tpInteger, "7", "7"},
        {"B", tpBoolean, "true", "true"},
        {"D", tpDate, "\"05-03-2025\"", "\"05-03-2025\""},
        {"D", tpDateTime, "\"05-03-2025T13:04:05.006\"", "\"05-03-2025T13:04:05:006\""},
        {"F", tpMoney, "\"1,50\"", "-"},
        {"I", tpMoney, "-", "-"},
        {"X", tpString, "\"\"", "\"\""},
        {"X", tpBoolean, "false", "false"},
        {"X", tpDate, "null", "null"},
        {"X", tpNumeric, "0", "0"},
        {"X", tpMoney, "0", "-"},
    };
    // Both builders get the same one-entry list, so a row of the table shows where they part. For
    // example, the float 1.5 as tpMoney gives "1,50" in the title object and no property in the
    // print request.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + std::to_string(c.tipo));
        TListaMapeamento l;
        l.Add(c.coluna, std::make_unique<TDeDadosParaJSON>(c.coluna, "P", c.tipo));
        const Json titulo = Json::parse(MontaJsonBoletos(&d, l, nullptr))[0];
        const Json impressao = Json::parse(MontaJsonImpressao(&d, l, {}));
        // The key is looked for first because operator[] on a const nlohmann object has undefined
        // behaviour when the key is missing. The dash stands for that absence.
        EXPECT_EQ(titulo.contains("P") ? titulo["P"].dump() : "-", c.titulo);
        EXPECT_EQ(impressao.contains("P") ? impressao["P"].dump() : "-", c.impressao);
    }
}

TEST_F(MapeamentoTest, MessagesAreTheObservationsSentences) {
    // Tags are replaced before the text is cut at its points, so a point inside a value cuts too.
    // With a rebate of 1234.56 the tag becomes "Conceder Abatimento de R$1.234,56 sobre o Valor do
    // Titulo", which falls apart after "R$1.". The decimal comma of 24,69 cuts nothing.
    struct Caso {
        const char* nome;
        std::string observacao;
        double abatimento;
        int dias;
        std::vector<std::string> mensagens;  // the non-empty ones, in order
    } casos[] = {
        {"rebate of 1.234,56 cuts after the thousands point", "Aceitar.<valor abatimento>.", 1234.56, 0,
         {"Aceitar.", "Conceder Abatimento de R$1.", "234,56 sobre o Valor do Titulo."}},
        {"last sentence without a point is dropped (protest)", "Multa de <valor_multa>. <dias protesto>", 0, 5,
         {"Multa de 24,69."}},
        {"a sentence of 71 characters keeps 70", std::string(70, 'a') + "b.", 0, 0, {std::string(70, 'a')}},
        {"line breaks run the lines together, accents go", "Não\r\nreceber.\nAÇÃO.", 0, 0,
         {"Naoreceber.", "ACAO."}},
        {"nine sentences: the ninth is dropped", "1.2.3.4.5.6.7.8.9.", 0, 0, {"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8."}},
        {"blank observation", "   ", 0, 0, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Titulos t;
        t.Linha(10, "X", c.abatimento, c.dias);
        auto obs = Observacao(c.observacao);
        const Json o = Json::parse(MontaJsonBoletos(&t.d, ListaMapeamentoBoleto(), obs.get()))[0];
        std::vector<std::string> mensagens;
        // Keys are read in number order, so the vector also checks the order of the sentences. An
        // empty message would be collected and fail the comparison, so unused keys must be absent
        // from the object.
        for (int i = 1; i <= 8; ++i) {
            const std::string chave = "TituloMensagem0" + std::to_string(i);
            if (o.contains(chave)) mensagens.push_back(o[chave]);
        }
        EXPECT_EQ(mensagens, c.mensagens);
    }
}

TEST(FMXUtils, HexAndTextUtilities) {
    // The "é" gives the single byte E9, its character code, and not the two bytes it takes in
    // UTF-8. The line feed keeps its leading zero as 0A.
    EXPECT_EQ(TFMXUtils::StringToHex("Aé\n"), "41E90A");
    EXPECT_EQ(TFMXUtils::HexToString("00E9"), "é");
    // Taken in pairs, 41 is dropped, 42 and 43 give B and C, and the lone F has no partner.
    EXPECT_EQ(TFMXUtils::HexToString("414243F"), "BC");  // first dropped, odd digit ignored
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("a\\u00e9b\\u00e9 \\u0041"), "aébé A");
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("x\\u12G4"), rtl::EConvertError);
    // An escape needs four hex digits after the u. Two digits at the end of the text raise the
    // same error as the invalid digit G above.
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("x\\u12"), rtl::EConvertError);
    EXPECT_EQ(TFMXUtils::ReplaceCommaText("\"1\",\"2\""), "1,2");
    // This removes the accents of the whole text, unlike the title object above, where "AÇÃO"
    // keeps them. A character without a plain equivalent, such as the euro sign, becomes a
    // question mark.
    EXPECT_EQ(TFMXUtils::RemoveAcento("ÁGUA AÇÃO ã €"), "AGUA ACAO a ?");
}

}  // namespace
