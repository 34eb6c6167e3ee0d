// A screen driven by a person through a session: commands a line in, the
// whole visible state as JSON out after each, a refusal reported without
// ending the run, a password never sent back, grids in windows of rows.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Session.h"
#include "platform/ui/StdCtrls.h"

using namespace ui;
using json = nlohmann::json;

namespace {

// A list form over a data set in memory. Row i holds CODIGO i and NOME "Item i", so a test can
// tell from a cell which row it sees.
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
        // Appending left the cursor on the last row; the tests count on the first row being
        // current when the form opens.
        Q_Item.First();
        DS_Item.SetDataSet(&Q_Item);
        E_Nome = &CreateControl<TEdit>(*this, "E_Nome", this);
        E_Senha = &CreateControl<TEdit>(*this, "E_Senha", this);
        E_Senha->SetPasswordChar('*');
        B_Pergunta = &CreateControl<TButton>(*this, "B_Pergunta", this);
        B_Pergunta->SetCaption("&Pergunta");
        B_Pergunta->OnClick = [this](TObject*) {
            // The answer is stored when MessageDlg returns. If the question is cut off before
            // that, it stays mrNone, which the test of an input that ends too soon relies on.
            answer = MessageDlg("Gravar o item?", TMsgDlgType::mtConfirmation, mbYesNo);
        };
        DBGrid1 = &CreateControl<TDBGrid>(*this, "DBGrid1", this);
        DBGrid1->SetDataSource(&DS_Item);
        DBGrid1->AddColumn("CODIGO", "Código");
        DBGrid1->AddColumn("NOME", "Nome");
        SetCaption("Lista");
    }
    // Declared before the data source so that it is built first and destroyed after it, as members
    // go in reverse order.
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
        // Writing moves the descriptor to the end, so it is set back to the start afterwards;
        // otherwise the session would read an empty input. The check also catches a short write,
        // which would cut the commands off.
        EXPECT_EQ(::write(in, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
        ::lseek(in, 0, SEEK_SET);
    }
    // Reads all that the session wrote and parses it line by line. Text after the last newline is
    // not taken, and a line that is no JSON makes parse throw. Call it after Run, since it moves
    // the position of the output file.
    std::vector<json> States() const {
        std::string text;
        ::lseek(out, 0, SEEK_SET);
        char chunk[4096];
        // The loop ends at the end of the file and also on a read error, as both give a count that
        // is not positive.
        for (ssize_t n; (n = ::read(out, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
        std::vector<json> states;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            states.push_back(json::parse(text.substr(start, end - start)));
        return states;
    }
    int in = -1, out = -1;
};

// Searches depth first, a control before its children, and returns the first with the name, or
// null. The pointer leads into the JSON passed in, so the states must outlive it.
const json* Find(const json& controls, const std::string& name) {
    for (const json& c : controls) {
        if (c["name"] == name) return &c;
        // The key is tested first because reading a missing key of a const json object is
        // undefined.
        if (c.contains("children"))
            if (const json* inner = Find(c["children"], name)) return inner;
    }
    return nullptr;
}

// Looks through the forms in the order sent and gives null when none has the control, which is how
// a test sees that a hidden control was left out.
const json* Control(const json& state, const std::string& name) {
    for (const json& form : state["forms"])
        if (const json* c = Find(form["controls"], name)) return c;
    return nullptr;
}

// A banded, grouped grid with summaries, and controls with their own
// colours, fonts and a picture, as the screens build them.
class TF_Aparencia : public TForm {
public:
    TF_Aparencia() {
        Q_Conta.AddField("CONTA", db::ftString, 10);
        Q_Conta.AddField("NOME", db::ftString, 30);
        Q_Conta.AddField("VALOR", db::ftFloat);
        Q_Conta.CreateDataSet();
        const struct {
            const char* conta;
            const char* nome;
            // The accounts alternate between B and A, so grouping has to reorder the rows. The
            // sums are 1 + 3.25 = 4.25 for A, 10.5 + 2 = 12.5 for B and 16.75 in all.
            double valor;
        } linhas[] = {{"B", "Primeiro", 10.5}, {"A", "Segundo", 1}, {"B", "Terceiro", 2}, {"A", "Quarto", 3.25}};
        for (const auto& l : linhas) {
            Q_Conta.Append();
            Q_Conta.FieldByName("CONTA").SetAsString(l.conta);
            Q_Conta.FieldByName("NOME").SetAsString(l.nome);
            Q_Conta.FieldByName("VALOR").SetAsFloat(l.valor);
            Q_Conta.Post();
        }
        Q_Conta.First();
        DS_Conta.SetDataSet(&Q_Conta);
        Grade = &CreateControl<TcxGridDBBandedTableView>(*this, "Grade", this);
        Grade->SetDataSource(&DS_Conta);
        Grade->AddBand("");
        Grade->AddBand("Valores");
        TColumn& valor = Grade->AddColumn("VALOR", "Valor");
        // VALOR is added first but belongs to the second band, so the state has to send it after
        // NOME, whose band is left at the first.
        valor.BandIndex = 1;
        valor.Color = clInfoBk;
        Grade->AddColumn("NOME", "Nome");
        TColumn& conta = Grade->AddColumn("CONTA", "Conta");
        // The column is hidden and still groups the rows: its value appears in the group lines'
        // captions, not among the cells.
        conta.Visible = false;
        conta.GroupIndex = 0;
        Grade->ShowFooter = true;
        Grade->GroupSummaryItems = {{"VALOR", TcxSummaryKind::skSum, "0.00"}};
        Grade->FooterSummaryItems = {{"VALOR", TcxSummaryKind::skSum, "0.00"}};
        auto& aviso = CreateControl<TLabel>(*this, "L_Aviso", this);
        aviso.SetCaption("Vencido");
        aviso.Font().Color = clNavy;
        aviso.Font().Style = fsBold;
        aviso.Font().Size = 10;
        // a transparent label draws its parent's colour
        CreateControl<TLabel>(*this, "L_Transparente", this).SetColor(clRed);
        CreateControl<TPanel>(*this, "P_Faixa", this).SetColor(RGB(0x12, 0x34, 0x56));
        // One edit is given a colour and the next is left alone, so that a test can tell a colour
        // that was set from a default, which is not sent.
        CreateControl<TEdit>(*this, "E_Travado", this).SetColor(clBtnFace);
        CreateControl<TEdit>(*this, "E_Livre", this);
        Logo = &CreateControl<TImage>(*this, "Logo", this);
        // The start marks the bytes as a PNG, from which the file gets its ending. What follows is
        // no real image, which does not matter, as the bytes are compared and not drawn.
        Logo->Picture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
        Logo->Stretch = true;
        // Bytes that match no known picture kind, for the case where no picture is sent.
        CreateControl<TImage>(*this, "Desconhecida", this).Picture = {'x', 'y', 'z'};
        SetCaption("Aparência");
    }
    db::TClientDataSet Q_Conta{"Q_Conta"};
    db::TDataSource DS_Conta;
    TcxGridDBBandedTableView* Grade = nullptr;
    TImage* Logo = nullptr;
};

// A list read from the database, as the list screens open theirs.
class TF_Consulta : public TForm {
public:
    TF_Consulta() {
        // The query finds this database by its name, so the name given to Q_Item below must be the
        // same.
        Base.SetDatabaseName("Base_Sessao");
        Base.Params().Add("SERVER NAME=:memory:");
        Base.Open();
        Base.Engine().Execute("CREATE TABLE KORVA.ITEM (CODIGO NUMBER(6), NOME VARCHAR2(30))");
        Base.Engine().Execute("INSERT INTO KORVA.ITEM (CODIGO, NOME) WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL "
                              "UNION ALL SELECT I + 1 FROM N WHERE I < 10000) SELECT I, 'Item ' || I FROM N");
        Q_Item.SetDatabaseName("Base_Sessao");
        // The order makes a row's number in the grid equal to its CODIGO, which the test uses to
        // check the window.
        Q_Item.SQL().SetText("SELECT CODIGO, NOME FROM KORVA.ITEM ORDER BY CODIGO");
        Q_Item.Open();
        DS_Item.SetDataSet(&Q_Item);
        DBGrid1 = &CreateControl<TDBGrid>(*this, "DBGrid1", this);
        DBGrid1->SetDataSource(&DS_Item);
        DBGrid1->AddColumn("CODIGO", "Código");
        DBGrid1->AddColumn("NOME", "Nome");
        SetCaption("Consulta");
    }
    // Declared first so that it is destroyed last, after the query that reads from it.
    db::TDatabase Base;
    db::TQuery Q_Item{"Q_Item"};
    db::TDataSource DS_Item;
    TDBGrid* DBGrid1 = nullptr;
};

// A folder of the test's own for what a session writes (pictures, previews).
struct Folder {
    // The process number in the name keeps test programs that run at the same time out of each
    // other's folder. The folder is made here and removed with its contents by the destructor,
    // also when an assertion leaves the test early.
    Folder() : path(std::filesystem::temp_directory_path() / ("korva-session-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override { Application().DestroyComponents(); }
    // Creates the form without showing it, so that a test can add controls or handlers before
    // calling Show.
    TF_Lista* Open(int rows) {
        form = &Application().CreateForm<TF_Lista>("F_Lista", rows);
        return form;
    }
    TF_Lista* form = nullptr;
};

// Walks through a whole session. The states are numbered so that state 0 is the opened form and
// state n is the answer to command n: eight commands give nine states.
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
    // The session reads commands from the first descriptor and writes states to the second; the
    // last argument is the folder for the files it writes, such as pictures.
    TScreenSession session(files.in, files.out, ".");
    EXPECT_TRUE(session.Run([&] { Open(5)->Show(); }));
    const std::vector<json> states = files.States();
    ASSERT_EQ(states.size(), 9u);
    EXPECT_EQ(states[0]["active"], "F_Lista");
    EXPECT_EQ(states[0]["forms"][0]["caption"], "Lista");
    EXPECT_EQ((*Control(states[1], "E_Nome"))["text"], "Ana  Maria");
    // the password's mask goes back, never its text
    const json& senha = *Control(states[2], "E_Senha");
    // One star for every character of "segredo". The real text stays in the edit, and the search
    // through the whole state below makes sure that no other field carries it.
    EXPECT_EQ(senha["text"], "*******");
    EXPECT_TRUE(senha["password"].get<bool>());
    EXPECT_EQ(states[2].dump().find("segredo"), std::string::npos);
    EXPECT_EQ(form->E_Senha->Text(), "segredo");
    EXPECT_NE(states[3]["refused"].get<std::string>().find("B_Nada"), std::string::npos);
    // a message waits for its answer; anything else is refused meanwhile
    EXPECT_EQ(states[4]["dialog"]["text"], "Gravar o item?");
    EXPECT_EQ(states[4]["dialog"]["buttons"], json::array({"Yes", "No"}));
    // The set command is sent while the question is open. It is refused with a hint to answer, and
    // the dialog is still there in the same state.
    EXPECT_NE(states[5]["refused"].get<std::string>().find("answer"), std::string::npos);
    EXPECT_TRUE(states[5].contains("dialog"));
    EXPECT_FALSE(states[6].contains("dialog"));
    EXPECT_EQ(form->answer, mrYes);
    // The row command counts from 1 while the JSON array counts from 0, so row 3 is rows[2].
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
    // One state at the opening, one for each of the three commands, and a last one when the input
    // ends without a close.
    ASSERT_EQ(states.size(), 5u);
    struct Caso {
        size_t state;
        int first;
        size_t rows;
        // The window holds 60 rows at most. From 9990 on there are just 11 left, 9990 to 10000.
        // Choosing row 2 then moves the window back to the start, since the row lies outside it,
        // and the refused window 0 leaves it where it was.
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

// The grid must know the full count of 10000 rows without the query having read them all when the
// form is shown.
TEST_F(SessionTest, AGridOverAQueryReadsTheRowsItShowsAndCountsTheRest) {
    Files files("window DBGrid1 9990\nrow DBGrid1 9995\n");
    TScreenSession session(files.in, files.out, ".");
    TF_Consulta* consulta = nullptr;
    // Starts as true, so that the check below fails if the opening function does not run.
    bool readAtOpen = true;
    session.Run([&] {
        consulta = &Application().CreateForm<TF_Consulta>("F_Consulta");
        consulta->Show();
        // Noted right after Show, before the window command asks for rows near the end and makes
        // the query read on.
        readAtOpen = consulta->Q_Item.AllRowsRead();
    });
    const std::vector<json> states = files.States();
    ASSERT_GE(states.size(), 3u);
    EXPECT_FALSE(readAtOpen);
    const struct {
        size_t state;
        int first, current;
        // Moving the window leaves the current row at 1. Row 9995 lies within the window that
        // starts at 9990, so choosing it changes the current row and the window stays.
        const char* firstCell;
    } casos[] = {{0, 1, 1, "1"}, {1, 9990, 1, "9990"}, {2, 9990, 9995, "9990"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.state);
        const json& grid = (*Control(states[c.state], "DBGrid1"))["grid"];
        EXPECT_EQ(grid["rowCount"], 10000);
        EXPECT_EQ(grid["first"], c.first);
        EXPECT_EQ(grid["current"], c.current);
        EXPECT_EQ(grid["rows"][0]["cells"][0], c.firstCell);
    }
    // The query itself stands on the chosen row, not just the number in the state.
    EXPECT_EQ(consulta->Q_Item.FieldByName("NOME").AsString(), "Item 9995");
}

TEST_F(SessionTest, AQuestionAskedWhileTheCheckFindsAProblemIsReported) {
    Files files("click B_Pergunta\nanswer No\n");
    TScreenSession session(files.in, files.out, ".");
    // Has to be set before Run, since the session calls it while a question is being asked.
    session.CheckWhileAsking = [] { return std::string("a question asked inside a write transaction"); };
    session.Run([&] { Open(2)->Show(); });
    const std::vector<json> states = files.States();
    ASSERT_GE(states.size(), 2u);
    // The message is logged first and the warning after it. The warning is the check's text, a
    // colon and the message again, so it can be read by itself.
    EXPECT_EQ(states[1]["log"][0], "message: [Confirmação] Confirmação: Gravar o item? (Yes/No)");
    EXPECT_EQ(states[1]["log"][1],
              "warning: a question asked inside a write transaction: [Confirmação] Confirmação: Gravar o item? (Yes/No)");
}

// The input ends while a modal form's question waits: the session ends, and
// no later state reads the question that is gone with its call.
TEST_F(SessionTest, AnInputEndingAtAModalFormsQuestionEndsTheSession) {
    Files files("click B_Modal\nclick B_Pergunta\n");
    TScreenSession session(files.in, files.out, ".");
    // Kept outside the opening function so that the form's answer can be read after Run; the form
    // lives on until TearDown.
    TF_Lista* modal = nullptr;
    session.Run([&] {
        TF_Lista* lista = Open(2);
        auto& abre = CreateControl<TButton>(*lista, "B_Modal", lista);
        // The modal form is opened from inside the click, so the session goes on reading commands
        // in there, two calls deep once the question is open.
        abre.OnClick = [&](TObject*) {
            modal = &Application().CreateForm<TF_Lista>("F_Modal", 1);
            modal->ShowModal();
        };
        lista->Show();
    });
    const std::vector<json> states = files.States();
    // State 1 shows the modal form and state 2 its question. How many states follow is left open;
    // none of them may still hold the dialog.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[2]["dialog"]["text"], "Gravar o item?");
    for (size_t i = 3; i < states.size(); ++i) EXPECT_FALSE(states[i].contains("dialog")) << states[i].dump();
    ASSERT_NE(modal, nullptr);
    // MessageDlg did not return an answer, so the click handler did not get to store one.
    EXPECT_EQ(modal->answer, mrNone);
}

// Group lines are numbered from 1 in the order shown. Of the commands, the one for group 3 must be
// refused, as there are just the accounts A and B.
TEST_F(SessionTest, AGroupedBandedGridSendsItsGroupLinesBandsAndSums) {
    Files files("group Grade 1 collapse\ngroup Grade 3 collapse\ngroup Grade 1 expand\n");
    // The form also has a picture, which the session writes to a folder, so the test brings its
    // own.
    Folder folder;
    TScreenSession session(files.in, files.out, folder.path.string());
    session.Run([&] { Application().CreateForm<TF_Aparencia>("F_Aparencia").Show(); });
    const std::vector<json> states = files.States();
    ASSERT_EQ(states.size(), 5u);
    const json& grid = (*Control(states[0], "Grade"))["grid"];
    // band by band: the first band's column before the second's
    EXPECT_EQ(grid["bands"], json::parse(R"([{"caption":"","visible":true},{"caption":"Valores","visible":true}])"));
    EXPECT_EQ(grid["columns"][0]["title"], "Nome");
    EXPECT_EQ(grid["columns"][0]["band"], 0);
    EXPECT_FALSE(grid["columns"][0].contains("color"));
    EXPECT_EQ(grid["columns"][1]["title"], "Valor");
    EXPECT_EQ(grid["columns"][1]["band"], 1);
    EXPECT_EQ(grid["columns"][1]["color"], "#ffffe1");
    EXPECT_EQ(grid["columns"][1]["footer"], "16,75");
    EXPECT_FALSE(grid["columns"][0].contains("footer"));
    EXPECT_TRUE(grid["grouped"].get<bool>());
    // rowCount counts the four records, lineCount the records and the two group lines together.
    EXPECT_EQ(grid["rowCount"], 4);
    EXPECT_EQ(grid["lineCount"], 6);
    EXPECT_EQ(grid["current"], 1);
    // The groups are sorted by account, while n keeps the record's number in the data set. That is
    // why n runs 2, 4, 1, 3 and the current record 1 is on the fifth line.
    const json expected = json::parse(R"([
        {"group":1,"caption":"Conta : A","count":2,"expanded":true,"summaries":[{"field":"VALOR","text":"4,25"}]},
        {"n":2,"cells":["Segundo","1"]},
        {"n":4,"cells":["Quarto","3,25"]},
        {"group":2,"caption":"Conta : B","count":2,"expanded":true,"summaries":[{"field":"VALOR","text":"12,50"}]},
        {"n":1,"cells":["Primeiro","10,5"],"current":true},
        {"n":3,"cells":["Terceiro","2"]}])");
    EXPECT_EQ(grid["rows"], expected);
    // a collapsed group keeps its line and hides its rows
    const json& collapsed = (*Control(states[1], "Grade"))["grid"];
    // Two of the six lines are hidden: the rows of account A. The line of group 2 moves up right
    // behind that of group 1.
    EXPECT_EQ(collapsed["lineCount"], 4);
    EXPECT_EQ(collapsed["rows"][0]["expanded"], false);
    EXPECT_EQ(collapsed["rows"][1]["group"], 2);
    EXPECT_EQ(collapsed["rows"][2]["n"], 1);
    EXPECT_EQ(states[2]["refused"], "grid Grade has no group 3");
    // Opening the group again brings its two rows back, and the refused command in between changed
    // nothing.
    EXPECT_EQ((*Control(states[3], "Grade"))["grid"]["lineCount"], 6);
}

// A colour or font is sent when the control has one of its own; the page is left to draw the
// defaults. The state command changes nothing and just asks for the state a second time.
TEST_F(SessionTest, ColoursFontsAndPicturesOfTheControlsGoWithTheirState) {
    Folder scratch;
    const std::filesystem::path& folder = scratch.path;
    Files files("state\n");
    TScreenSession session(files.in, files.out, folder.string());
    TF_Aparencia* shown = nullptr;
    session.Run([&] {
        shown = &Application().CreateForm<TF_Aparencia>("F_Aparencia");
        shown->Show();
    });
    const std::vector<json> states = files.States();
    ASSERT_GE(states.size(), 2u);
    const json& state = states[0];
    EXPECT_EQ((*Control(state, "L_Aviso"))["font"],
              json::parse(R"({"name":"MS Sans Serif","size":10,"color":"#000080","bold":true})"));
    EXPECT_FALSE(Control(state, "L_Transparente")->contains("color"));
    EXPECT_FALSE(Control(state, "L_Transparente")->contains("font"));
    EXPECT_EQ((*Control(state, "P_Faixa"))["color"], "#123456");
    EXPECT_EQ((*Control(state, "E_Travado"))["color"], "#ece9d8");
    EXPECT_FALSE(Control(state, "E_Livre")->contains("color"));
    const json& logo = *Control(state, "Logo");
    // The state carries the file's name alone, to be looked up in the folder the session was
    // given.
    EXPECT_EQ(logo["picture"], "image-1.png");
    EXPECT_TRUE(logo["stretch"].get<bool>());
    // the same bytes are not written again
    EXPECT_EQ((*Control(states[1], "Logo"))["picture"], "image-1.png");
    std::ifstream in(folder / "image-1.png", std::ios::binary);
    // Braces with two iterators pick the constructor for a range, as iterators are no bytes. The
    // file is opened as binary because the picture holds line-end bytes.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3}));
    // bytes no browser draws send no picture
    EXPECT_FALSE(Control(state, "Desconhecida")->contains("picture"));
}

TEST_F(SessionTest, APictureThatCannotBeWrittenIsLoggedAndNotSent) {
    Folder scratch;
    // Lies inside the test's folder but is not created, so writing into it fails. The last check
    // makes sure that the session does not create it either.
    const std::filesystem::path missing = scratch.path / "falta";
    Files files("state\n");
    TScreenSession session(files.in, files.out, missing.string());
    session.Run([&] { Application().CreateForm<TF_Aparencia>("F_Aparencia").Show(); });
    const std::vector<json> states = files.States();
    ASSERT_GE(states.size(), 2u);
    // The control itself is still sent in every state, just without its picture.
    for (const json& state : states) {
        EXPECT_FALSE(Control(state, "Logo")->contains("picture"));
        // tried again with every state, never sent half-written
        EXPECT_EQ(state["log"], json::parse(R"(["error: the picture of Logo could not be written"])"));
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The session calls the grid's draw event for the rows it sends and turns the font the handler
// sets into styles, one entry for each of the two columns.
TEST_F(SessionTest, EachRowSendsWhatTheGridsDrawEventPaintsOnItWithoutScrolling) {
    Files files("row DBGrid1 2\n");
    TScreenSession session(files.in, files.out, ".");
    int scrolls = 0;
    session.Run([&] {
        TF_Lista* lista = Open(4);
        // an even code is late: red and bold, the desktop list's legend
        lista->DBGrid1->OnDrawColumnCell = [lista](TObject*, const TRect& r, int col, TColumn& c, TGridDrawState s) {
            // The handler asks the data set and not its arguments, so the data set has to stand on
            // the row being painted, without AfterScroll being called for it.
            if (lista->Q_Item.FieldByName("CODIGO").AsInteger() % 2 == 0) {
                lista->DBGrid1->Canvas().Font.Color = clRed;
                lista->DBGrid1->Canvas().Font.Style = fsBold;
            }
            lista->DBGrid1->DefaultDrawColumnCell(r, col, c, s);
        };
        // Attached after Open has filled the list, so that appending the rows is not counted.
        lista->Q_Item.AfterScroll = [&scrolls](db::TDataSet&) { ++scrolls; };
        lista->Show();
    });
    const std::vector<json> states = files.States();
    ASSERT_GE(states.size(), 2u);
    const json red = json::parse(R"([{"fontColor":"#ff0000","bold":true},{"fontColor":"#ff0000","bold":true}])");
    const json& before = (*Control(states[0], "DBGrid1"))["grid"]["rows"];
    EXPECT_FALSE(before[0].contains("styles"));  // the current row
    EXPECT_EQ(before[1]["styles"], red);
    EXPECT_FALSE(before[2].contains("styles"));
    EXPECT_EQ(before[3]["styles"], red);
    const json& after = (*Control(states[1], "DBGrid1"))["grid"]["rows"];
    // Row 2 has an even code and had its styles a state before. It is the current row now, and
    // that one is sent without them.
    EXPECT_FALSE(after[1].contains("styles"));
    EXPECT_FALSE(after[2].contains("styles"));
    EXPECT_EQ(after[3]["styles"], red);
    // painting read the rows in place: only the user's row choice scrolled
    EXPECT_EQ(scrolls, 1);
}

// A form laid on lines: labels tied to their edits, a look-up's button and
// name text with its edit, the line and order of each in the state.
class TF_Linhas : public TForm {
public:
    TF_Linhas() {
        SetCaption("Linhas");
        auto& grupo = CreateControl<TGroupBox>(*this, "GB_Titulo", this);
        grupo.SetCaption("Título");
        // made out of order, and the client edit first on the form itself
        auto& cliente = CreateControl<TEdit>(*this, "E_Cliente", this);
        auto& numero = CreateControl<TEdit>(*this, "E_Numero", &grupo);
        auto& busca = CreateControl<TButton>(*this, "B_Cliente", &grupo);
        busca.SetCaption("...");
        auto& nome = CreateControl<TLabel>(*this, "T_Cliente", &grupo);
        nome.SetCaption("Cliente Um Ltda");
        auto& rotulo = CreateControl<TLabel>(*this, "L_Numero", &grupo);
        rotulo.SetCaption("Número");
        auto& oculto = CreateControl<TEdit>(*this, "E_Oculto", &grupo);
        // Lays controls into the group. Line starts a new line, and Field puts a label and its
        // control on the line last started.
        TFormLines linhas(*this, grupo);
        linhas.Line().Field(rotulo, numero);
        // Given a text instead of a label, Field makes the label itself and names it after the
        // edit, lblE_Cliente. The button and the name text follow the edit on the same line and
        // are tied to it.
        linhas.Line().Field("Cliente", cliente, {&busca, &nome});
        linhas.Field("Oculto", oculto);
        // Hidden after it was laid out, so it keeps its place in the order, and its label remains
        // visible.
        oculto.Hide();
        // lines laid later on the same group come after the first ones
        auto& vencimento = CreateControl<TEdit>(*this, "E_Vencimento", &grupo);
        TFormLines(*this, grupo).Field("Vencimento", vencimento);
        // The group is a control on the form like any other, so it gets a line and an order there,
        // counted apart from those inside it.
        TFormLines(*this, *this).Line().Put(grupo);
    }
};

TEST_F(SessionTest, ALaidOutFormSendsEachLabelWithItsControlLineAndOrder) {
    Files files("state\n");
    TScreenSession session(files.in, files.out, ".");
    TF_Linhas* shown = nullptr;
    session.Run([&] {
        shown = &Application().CreateForm<TF_Linhas>("F_Linhas");
        shown->Show();
    });
    const std::vector<json> states = files.States();
    ASSERT_FALSE(states.empty());
    const json& state = states[0];
    // The order runs on across the lines of the group and starts again at 1 on the form. It jumps
    // from 7 to 9 because 8 belongs to the hidden E_Oculto. T_Cliente is a label as well, but it
    // names no control, so it has a "beside" and no "for".
    struct Caso {
        const char* name;
        int line, order;
        const char* beside;
        const char* labelFor;
    } casos[] = {
        {"GB_Titulo", 1, 1, "GB_Titulo", nullptr},  {"L_Numero", 1, 1, "E_Numero", "E_Numero"},
        {"E_Numero", 1, 2, "E_Numero", nullptr},     {"lblE_Cliente", 2, 3, "E_Cliente", "E_Cliente"},
        {"E_Cliente", 2, 4, "E_Cliente", nullptr},   {"B_Cliente", 2, 5, "E_Cliente", nullptr},
        {"T_Cliente", 2, 6, "E_Cliente", nullptr},   {"lblE_Oculto", 2, 7, "E_Oculto", "E_Oculto"},
        {"lblE_Vencimento", 3, 9, "E_Vencimento", "E_Vencimento"},
        {"E_Vencimento", 3, 10, "E_Vencimento", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        const json* control = Control(state, c.name);
        // Stops before the pointer is used; a missing control would otherwise be a null
        // dereference.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ((*control)["line"], c.line);
        EXPECT_EQ((*control)["order"], c.order);
        EXPECT_EQ((*control)["beside"], c.beside);
        if (c.labelFor) EXPECT_EQ((*control)["for"], c.labelFor);
        else EXPECT_FALSE(control->contains("for"));
    }
    // the client edit moved into the group it was laid in
    const json& grupo = *Control(state, "GB_Titulo");
    // Searches the group's children alone, since Control would also find the edit if it were still
    // on the form itself.
    EXPECT_NE(Find(grupo["children"], "E_Cliente"), nullptr);
    EXPECT_EQ((*Control(state, "lblE_Cliente"))["caption"], "Cliente");
    // a hidden control is not sent; the page leaves its label out with it
    EXPECT_EQ(Control(state, "E_Oculto"), nullptr);
}

// The label outlives the edit here. If it kept the pointer, it would lead to freed memory.
TEST(LabelFocusControlTest, ALabelForgetsTheControlItNamedWhenItIsFreed) {
    TForm form;
    auto& label = CreateControl<TLabel>(form, "L_Nome", &form);
    auto& edit = CreateControl<TEdit>(form, "E_Nome", &form);
    label.SetFocusControl(&edit);
    form.FreeComponent(edit);
    EXPECT_EQ(label.FocusControl(), nullptr);
}

// RGB takes red, green and blue in the order in which the page writes them, so RGB(1, 2, 3) is
// #010203. A system colour with an index that is not known, such as 99, comes out as black.
TEST(ColorToHtmlTest, FixedAndSystemColoursAsThePageDrawsThem) {
    struct Caso {
        TColor color;
        const char* html;
    } casos[] = {
        {clRed, "#ff0000"},     {clNavy, "#000080"},      {RGB(1, 2, 3), "#010203"},
        {clWindow, "#ffffff"},  {clBtnFace, "#ece9d8"},   {clInfoBk, "#ffffe1"},
        {clHighlight, "#316ac5"}, {clWindowText, "#000000"}, {clSystemColor | 99, "#000000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(ColorToHtml(c.color), c.html);
    }
}

// The screen print used by scripts hides a password as the session's state does: four stars for
// "demo", and the text itself nowhere in the print.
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
