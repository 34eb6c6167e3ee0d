// korva_devolucao_screen: stands in for the host's goods-return form. It
// takes the returned order, the kind and extent of the return and the
// products coming back, opens the goods-return wizard over them and drives
// it with a script of user actions, printing what the user would see; then
// it prints what the form reads back (concluded, the return recorded, wizard
// still active).
//
//   korva_devolucao_screen --db erp.db --pedido 40901 --tipo 0 [--integral] [--quebra-peso]
//                          --item PRODUTO:QUANTIDADE[:CAIXAS] ... --script FILE
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/Database.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/engine/Connection.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Script.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"

namespace {

// caixas is optional on the command line and stays 0 when the item has only two fields.
struct Item {
    double produto = 0, quantidade = 0, caixas = 0;
};

// The numeric defaults are values LeOpcoes rejects, so an option left out is caught without a
// separate "was given" flag. tipo starts at -1 because 0 is itself a valid kind.
struct Opcoes {
    std::string db, script;
    double pedido = 0;
    int tipo = -1;
    bool integral = false, quebraPeso = false;
    std::vector<Item> itens;
};

// Numbers as the workstation writes them (decimal comma).
double Numero(const std::string& texto, const char* nome) {
    // nome serves only the error message, which names the field or option that failed to parse
    // along with its text.
    double v = 0;
    if (!rtl::TryStrToFloat(texto, v)) throw rtl::Exception(std::string(nome) + " não é um número: " + texto);
    return v;
}

Item LeItem(const std::string& texto) {
    std::vector<std::string> partes;
    std::istringstream in(texto);
    for (std::string parte; std::getline(in, parte, ':');) partes.push_back(parte);
    if (partes.size() < 2 || partes.size() > 3) throw rtl::Exception("--item é PRODUTO:QUANTIDADE[:CAIXAS]: " + texto);
    Item i;
    i.produto = Numero(partes[0], "PRODUTO");
    i.quantidade = Numero(partes[1], "QUANTIDADE");
    if (partes.size() == 3) i.caixas = Numero(partes[2], "CAIXAS");
    return i;
}

Opcoes LeOpcoes(int argc, char** argv) {
    Opcoes o;
    // The two flags are matched before the i + 1 test, so either may be the last argument. Past
    // that test argv[++i] is within bounds, and the increment keeps the value from being read as
    // an option. A repeated --item adds another product, while for the other valued options the
    // last one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--integral") o.integral = true;
        else if (a == "--quebra-peso") o.quebraPeso = true;
        else if (i + 1 >= argc) throw rtl::Exception(a + " precisa de um valor");
        else if (a == "--db") o.db = argv[++i];
        else if (a == "--script") o.script = argv[++i];
        else if (a == "--pedido") o.pedido = Numero(argv[++i], "--pedido");
        else if (a == "--tipo") o.tipo = static_cast<int>(Numero(argv[++i], "--tipo"));
        else if (a == "--item") o.itens.push_back(LeItem(argv[++i]));
        else throw rtl::Exception("opção desconhecida: " + a);
    }
    // Checked after the loop, so the options may come in any order.
    if (o.db.empty() || o.script.empty() || o.pedido <= 0 || o.tipo < 0 || o.tipo > 8 || o.itens.empty())
        throw rtl::Exception("--db, --script, --pedido, --tipo (0 a 8) e ao menos um --item são necessários");
    return o;
}

// The application's start-up: the error form and the global search dialogs.
struct Dialogos {
    Dialogos() {
        // The error form comes first because the handler installed next dereferences F_Erro when
        // an exception arrives.
        F_Erro = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        ui::Application().OnException = [](ui::TObject* s, const std::exception& e) { F_Erro->Translate(s, e); };
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        F_PesquisaGlobal2 = &ui::Application().CreateForm<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    }
    ~Dialogos() {
        // The handler is removed before the forms are freed, since it would otherwise reach F_Erro
        // after its release. The forms then go in reverse order of creation, and their global
        // pointers are cleared so none is left dangling.
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        ui::Application().FreeComponent(*F_PesquisaGlobal2);
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        ui::Application().FreeComponent(*F_Erro);
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal = nullptr;
        F_Erro = nullptr;
    }
    // A copy would free the same four global forms a second time in its destructor.
    Dialogos(const Dialogos&) = delete;
    Dialogos& operator=(const Dialogos&) = delete;
};

// What the return left in the database: its record, the returned products
// applied to the order and the instructions written under it.
void Registro(double id) {
    // Runs one query and prints a title, then one line per row as NAME=value pairs. The SQL must
    // have an :id parameter, and a result with no rows prints the title alone.
    auto linhas = [id](const char* titulo, const std::string& sql) {
        db::TQuery q("Q_Registro");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(sql);
        q.ParamByName("id").SetValue(rtl::Variant(id));
        q.Open();
        std::cout << titulo << "\n";
        for (q.First(); !q.Eof(); q.Next()) {
            std::cout << " ";
            for (int i = 0; i < q.FieldCount(); ++i)
                std::cout << " " << q.Fields()[i].FieldName() << "=" << q.Fields()[i].AsString();
            std::cout << "\n";
        }
    };
    linhas("devolução:", "SELECT ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO\n"
                         "  FROM KORVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :id");
    linhas("produtos devolvidos:", "SELECT SEQUENCIAL_PRODUTO, QUANTIDADE_DEVOLVIDA, DESCONTO\n"
                                   "  FROM KORVA_VEN.ITEM_DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :id");
    // The link table holds only the instruction's key, so the title number takes two more joins.
    // They are inner joins: a link whose instruction or title is absent is not listed.
    linhas("instruções:", "SELECT T.NUMERO_TITULO, I.CODIGO_INSTRUCAO_COBRANCA, I.COMPLEMENTO\n"
                          "  FROM KORVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO D\n"
                          "  JOIN KORVA_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_INSTRUCAO_RECEBER = D.SEQUENCIAL_INSTRUCAO_RECEBER\n"
                          "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER\n"
                          " WHERE D.ID_DEVOLUCAO_PEDIDO = :id ORDER BY I.SEQUENCIAL_INSTRUCAO_RECEBER");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Options are read before the database is opened, so a bad command line fails without
        // touching it.
        const Opcoes o = LeOpcoes(argc, argv);
        database::RegisterRoutines();
        auto connection = db::Connection::Open(o.db, db::OpenOptions{});
        db::TDatabase base;
        // Registro's queries find this database by the same name, so the two must match.
        base.SetDatabaseName("Data_Base");
        base.AdoptHandle(connection->Handle());
        // Declared outside the block because the exit code needs it after the form and dialogs are
        // gone.
        bool ok = false;
        {
            // The inner block destroys the return form, then the dialogs, while the database
            // handle is still attached.
            Dialogos dialogos;
            hostscreens::TF_DevolucaoMercadoria devolucao;
            // The order is opened before the company is set, because the company key is read from
            // this form's combo box.
            devolucao.AbrePedido(o.pedido);
            // the session works in the company of the return
            base.ExecSQL("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {devolucao.DBLookupComboBox1.KeyValue});
            // The kind is used directly as the radio group's position, hence the 0 to 8 range
            // enforced in LeOpcoes.
            devolucao.RaruzoRadioGroup1.ItemIndex = o.tipo;
            devolucao.RaruzoRadioGroup2.ItemIndex = o.integral ? 1 : 0;
            devolucao.CheckBox1.Checked = o.quebraPeso;
            for (const Item& i : o.itens) devolucao.AdicionaProduto(i.produto, i.quantidade, i.caixas);
            // The global points at a local object, so it is set only once the form is filled in
            // and cleared before the block ends.
            hostscreens::F_DevolucaoMercadoria = &devolucao;
            // The callback captures nothing; it creates the wizard, publishes its global pointer
            // before showing it, and owns it until ShowModal returns.
            ok = ui::RunScreenScript(o.script, [] {
                auto assistente = ui::MakeOwned<TF_DevolucaoMercadoriaAssistente>("F_DevolucaoMercadoriaAssistente");
                F_DevolucaoMercadoriaAssistente = assistente.get();
                assistente->ShowModal();
            }, std::cout);
            hostscreens::F_DevolucaoMercadoria = nullptr;
            // Printed whether or not the script succeeded, from the form, which outlives the
            // wizard.
            std::cout << "concluido=" << (devolucao.concluido ? "Sim" : "Não")
                      << " id_devolucao=" << rtl::FormatFloat("0", devolucao.id_devolucao)
                      << " assistente_ativo=" << devolucao.assistente_ativo << "\n";
            // An id of 0 means no return was recorded, so there is nothing to look up.
            if (devolucao.id_devolucao != 0) Registro(devolucao.id_devolucao);
        }
        base.DropHandle();
        // The exit code follows the script's result, not concluido.
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Errors go to stderr, apart from the screen transcript on stdout, and share exit code 1
        // with a failed script.
        std::cerr << "korva_devolucao_screen: " << e.what() << "\n";
        return 1;
    }
}
