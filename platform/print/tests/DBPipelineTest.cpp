/*
 * Three rows posted to an in-memory data set are read through a pipeline, first directly for
 * count, names and labels, then by a report that prints a footer for each client. Generating the
 * document walks the data set itself, so the cursor checked afterwards stands at the end.
 */
#include <gtest/gtest.h>

#include "platform/db/MemData.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"

namespace print {
namespace {

TEST(TDBPipeline, ReportWalksTheDataSet) {
    db::TClientDataSet titles("Q_Titulos");
    titles.AddField("CLIENTE", db::ftString, 20);
    titles.AddField("VALOR", db::ftFloat).SetDisplayLabel("Valor Título");
    titles.CreateDataSet();
    // Rows of one client stand together because the group breaks where CLIENTE changes: 10.5 + 4.5
    // gives 15,00 for ACME, then the sum starts afresh for BETA.
    const struct {
        const char* client;
        double value;
    } rows[] = {{"ACME", 10.5}, {"ACME", 4.5}, {"BETA", 100}};
    for (const auto& r : rows) {
        titles.Append();
        titles.FieldByName("CLIENTE").SetAsString(r.client);
        titles.FieldByName("VALOR").SetAsFloat(r.value);
        titles.Post();
    }
    TDBPipeline pipeline(titles);
    EXPECT_EQ(pipeline.RecordCount(), 3);
    EXPECT_EQ(pipeline.FieldNames(), (std::vector<std::string>{"CLIENTE", "VALOR"}));
    EXPECT_EQ(pipeline.DisplayLabel("VALOR"), "Valor Título");
    // A field name the pipeline does not know comes back as its own label.
    EXPECT_EQ(pipeline.DisplayLabel("OUTRO"), "OUTRO");

    TReport report;
    report.DataPipeline = &pipeline;
    TGroup& g = report.AddGroup("CLIENTE");
    g.Footer.Height = 5;
    g.Footer.Add<TDBText>("cliente").DataField = "CLIENTE";
    auto& sum = g.Footer.Add<TDBCalc>("soma");
    sum.DataField = "VALOR";
    sum.DisplayFormat = "#,0.00";
    sum.Left = 50;
    TDocument doc = report.Generate();
    std::vector<std::string> texts;
    for (const TDrawOp& op : doc.Pages[0].Ops) texts.push_back(std::get<TTextOp>(op).Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ACME", "15,00", "BETA", "100,00"}));
    EXPECT_TRUE(titles.Eof());
    EXPECT_THROW(pipeline.FieldValue("NAO_EXISTE"), rtl::EDatabaseError);
}

}  // namespace
}  // namespace print
