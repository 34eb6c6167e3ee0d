// A screen driven by a person through a session: commands a line in, the
// whole visible state as JSON out after each, a refusal reported without
// ending the run, a password never sent back, grids in windows of rows.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/db/MemData.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Session.h"
#include "platform/ui/StdCtrls.h"

using namespace ui;
using json = nlohmann::json;

namespace {

class TF_Lista : public TForm {
public:
    explicit TF_Lista(int rows) {
        Q_Item.AddField("CODIGO", db::ftInteger);
        Q_Item.AddField("NOME", db::ftString, 30);
        Q_Item.CreateDataSet();
        for (int i = 1; i <= rows; ++i) {
            Q_Item.Append();
            Q_Item.FieldByName("CODIGO").SetAsInteger(i);
            Q_Item.FieldByName("NOME").SetAsString("Item " + std::to_string(i));
            Q_Item.Post();
        }
        Q_Item.First();
        DS_Item.SetDataSet(&Q_Item);
        E_Nome = &CreateControl<TEdit>(*this, "E_Nome", this);
        E_Senha = &CreateControl<TEdit>(*this, "E_Senha", this);
        E_Senha->SetPasswordChar('*');
        B_Pergunta = &CreateControl<TButton>(*this, "B_Pergunta", this);
        B_Pergunta->SetCaption("&Pergunta");
        B_Pergunta->OnClick = [this](TObject*) {
            answer = MessageDlg("Gravar o item?", TMsgDlgType::mtConfirmation, mbYesNo);
        };
        DBGrid1 = &CreateControl<TDBGrid>(*this, "DBGrid1", this);
        DBGrid1->SetDataSource(&DS_Item);
        DBGrid1->AddColumn("CODIGO", "Código");
        DBGrid1->AddColumn("NOME", "Nome");
        SetCaption("Lista");
    }
    db::TClientDataSet Q_Item{"Q_Item"};
    db::TDataSource DS_Item;
    TEdit* E_Nome = nullptr;
    TEdit* E_Senha = nullptr;
    TButton* B_Pergunta = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TModalResult answer = mrNone;
};

// A file holding the command lines, and one the states are written to.
struct Files {
    explicit Files(const std::string& commands) {
        in = ::fileno(::tmpfile());
        out = ::fileno(::tmpfile());
        EXPECT_EQ(::write(in, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
        ::lseek(in, 0, SEEK_SET);
    }
    std::vector<json> States() const {
        std::string text;
        ::lseek(out, 0, SEEK_SET);
        char chunk[4096];
        for (ssize_t n; (n = ::read(out, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
        std::vector<json> states;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            states.push_back(json::parse(text.substr(start, end - start)));
        return states;
    }
    int in = -1, out = -1;
};

const json* Control(const json& state, const std::string& name) {
    for (const json& form : state["forms"])
        for (const json& c : form["controls"])
            if (c["name"] == name) return &c;
    return nullptr;
}

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override { Application().DestroyComponents(); }
    TF_Lista* Open(int rows) {
        form = &Application().CreateForm<TF_Lista>("F_Lista", rows);
        return form;
    }
    TF_Lista* form = nullptr;
};

TEST_F(SessionTest, EachCommandAnswersWithTheWholeStateAndARefusalDoesNotEndTheRun) {
    Files files(
        "set E_Nome \"Ana  Maria\"\n"
        "set E_Senha segredo\n"
        "click B_Nada\n"
        "click B_Pergunta\n"
        "set E_Nome antes\n"
        "answer Yes\n"
        "row DBGrid1 3\n"
        "close OK\n");
    TScreenSession session(files.in, files.out, ".");
    EXPECT_TRUE(session.Run([&] { Open(5)->Show(); }));
    const std::vector<json> states = files.States();
    ASSERT_EQ(states.size(), 9u);
    EXPECT_EQ(states[0]["active"], "F_Lista");
    EXPECT_EQ(states[0]["forms"][0]["caption"], "Lista");
    EXPECT_EQ((*Control(states[1], "E_Nome"))["text"], "Ana  Maria");
    // the password's mask goes back, never its text
    const json& senha = *Control(states[2], "E_Senha");
    EXPECT_EQ(senha["text"], "*******");
    EXPECT_TRUE(senha["password"].get<bool>());
    EXPECT_EQ(states[2].dump().find("segredo"), std::string::npos);
    EXPECT_EQ(form->E_Senha->Text(), "segredo");
    EXPECT_NE(states[3]["refused"].get<std::string>().find("B_Nada"), std::string::npos);
    // a message waits for its answer; anything else is refused meanwhile
    EXPECT_EQ(states[4]["dialog"]["text"], "Gravar o item?");
    EXPECT_EQ(states[4]["dialog"]["buttons"], json::array({"Yes", "No"}));
    EXPECT_NE(states[5]["refused"].get<std::string>().find("answer"), std::string::npos);
    EXPECT_TRUE(states[5].contains("dialog"));
    EXPECT_FALSE(states[6].contains("dialog"));
    EXPECT_EQ(form->answer, mrYes);
    const json& grid = (*Control(states[7], "DBGrid1"))["grid"];
    EXPECT_EQ(grid["current"], 3);
    EXPECT_EQ(grid["rows"][2]["cells"], json::array({"3", "Item 3"}));
    EXPECT_TRUE(grid["rows"][2]["current"].get<bool>());
    EXPECT_TRUE(states[8]["ended"].get<bool>());
}

TEST_F(SessionTest, ALargeGridSendsAWindowOfRowsThatScrolls) {
    Files files("window DBGrid1 9990\nrow DBGrid1 2\nwindow DBGrid1 0\n");
    TScreenSession session(files.in, files.out, ".");
    session.Run([&] { Open(10000)->Show(); });
    const std::vector<json> states = files.States();
    ASSERT_EQ(states.size(), 5u);
    struct Caso {
        size_t state;
        int first;
        size_t rows;
        const char* firstCell;
    } casos[] = {
        {0, 1, 60, "1"},
        {1, 9990, 11, "9990"},
        {2, 1, 60, "1"},  // the current row moved back into view
        {3, 1, 60, "1"},  // a window before the first row is refused
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.state);
        const json& grid = (*Control(states[c.state], "DBGrid1"))["grid"];
        EXPECT_EQ(grid["rowCount"], 10000);
        EXPECT_EQ(grid["first"], c.first);
        EXPECT_EQ(grid["rows"].size(), c.rows);
        EXPECT_EQ(grid["rows"][0]["cells"][0], c.firstCell);
    }
    EXPECT_TRUE(states[3].contains("refused"));
}

TEST_F(SessionTest, AQuestionAskedWhileTheCheckFindsAProblemIsReported) {
    Files files("click B_Pergunta\nanswer No\n");
    TScreenSession session(files.in, files.out, ".");
    session.CheckWhileAsking = [] { return std::string("a question asked inside a write transaction"); };
    session.Run([&] { Open(2)->Show(); });
    const std::vector<json> states = files.States();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[1]["log"][0], "message: [Confirmation] Confirmation: Gravar o item? (Yes/No)");
    EXPECT_EQ(states[1]["log"][1],
              "warning: a question asked inside a write transaction: [Confirmation] Confirmation: Gravar o item? (Yes/No)");
}

TEST_F(SessionTest, TheColoursAndFontStylesAScreenSetsGoWithItsControls) {
    Files files("state\n");
    TScreenSession session(files.in, files.out, ".");
    session.Run([&] {
        TF_Lista* f = Open(2);
        f->E_Nome->SetColor(clMenu);  // read-only look
        f->E_Senha->SetColor(clYellow);
        f->B_Pergunta->Font().Color = clRed;
        f->B_Pergunta->Font().Style = fsBold | fsUnderline;
        TLabel& legenda = CreateControl<TLabel>(*f, "L_Legenda", f);
        legenda.SetCaption("Vencidos");
        legenda.Font().Color = RGB(0x12, 0x34, 0x56);
        legenda.Font().Style = fsItalic;
        f->Show();
    });
    const std::vector<json> states = files.States();
    ASSERT_FALSE(states.empty());
    struct Caso {
        const char* control;
        const char* key;
        json value;  // null: absent
    } casos[] = {
        {"E_Nome", "color", "#f0f0f0"},      {"E_Senha", "color", "#ffff00"},  {"DBGrid1", "color", nullptr},
        {"B_Pergunta", "fontColor", "#ff0000"}, {"B_Pergunta", "bold", true},  {"B_Pergunta", "underline", true},
        {"B_Pergunta", "italic", nullptr},   {"L_Legenda", "fontColor", "#123456"}, {"L_Legenda", "italic", true},
        {"E_Nome", "fontColor", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.control) + " " + c.key);
        const json* control = Control(states[0], c.control);
        ASSERT_NE(control, nullptr);
        if (c.value.is_null()) EXPECT_FALSE(control->contains(c.key)) << control->dump();
        else EXPECT_EQ((*control)[c.key], c.value) << control->dump();
    }
}

TEST(PasswordEditTest, TheScriptPrintShowsTheMaskOnly) {
    TForm form;
    form.SetName("F_Senha");
    TEdit& senha = CreateControl<TEdit>(form, "Senha", &form);
    senha.SetPasswordChar('*');
    senha.SetText("demo");
    const std::string shown = DescribeForm(form);
    EXPECT_NE(shown.find("Senha TEdit Text=\"****\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("demo"), std::string::npos) << shown;
}

}  // namespace
