#include "receivables/U_ExportacaoProdutosExpedidos.h"

#include <algorithm>
#include <set>

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {

using rtl::Variant;

const char* kLocal = "LOCAL";
const char* kRemoto = "REMOTO";

// An object of the side's database: here, or over the link MASTER.
std::string T(const std::string& objeto, const std::string& link) { return link == kRemoto ? objeto + "@MASTER" : objeto; }

std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql = {}) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

void Executa(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& parametros) {
    auto q = Query("Q_Executa", sql);
    for (const auto& [nome, valor] : parametros) q->ParamByName(nome).SetValue(valor);
    q->ExecSQL();
}

db::TDatabase& Banco() {
    db::TDatabase* banco = db::TDatabase::Find("Data_Base");
    if (!banco) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado");
    return *banco;
}

// A link that is not configured holds no order: the look-up there finds nothing.
bool LinkIndisponivel(const std::exception& e) {
    const std::string m = e.what();
    return m.find("ORA-02019") != std::string::npos || m.find("ORA-12154") != std::string::npos;
}

std::string ListaCaixas(const std::string& link) {
    return "SELECT /*PRG #6174*/ '" + link +
           "' TIPO, L.ID_ITEM_PEDIDO_LOTE, L.SEQUENCIAL_ITEM_PEDIDO, L.NUMERO_CAIXA, L.SEQUENCIAL_PRODUTO,\n"
           "       SUBSTR(LPAD(P.CODIGO_PRODUTO, 8, '0') || ' - ' || P.DESCRICAO, 1, 250) PRODUTO, L.PESO, L.DATA_PRODUCAO,\n"
           "       L.QUANTIDADE, I.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO,\n"
           "       NVL(L.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PRODUTO) PRODUTO_EXPEDIDO,\n"
           "       (SELECT MAX(LE.CODIGO_SIF) FROM KORVA_PCP.LOTE_ENTRADA LE WHERE LE.NUMERO_CAIXA = L.NUMERO_CAIXA) CODIGO_SIF\n"
           "  FROM " + T("KORVA_VEN.ITEM_PEDIDO_LOTE", link) + " L\n"
           "  JOIN " + T("KORVA_VEN.ITEM_PEDIDO", link) + " I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO\n"
           "  LEFT JOIN " + T("KORVA_VEN.PRODUTO", link) +
           " P ON P.SEQUENCIAL_PRODUTO = NVL(L.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PRODUTO)\n"
           "  LEFT JOIN " + T("KORVA_VEN.PRODUTO", link) + " IP ON IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
           " WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
           "   AND (:codigo_produto = '0' OR IP.CODIGO_PRODUTO = :codigo_produto)\n"
           " ORDER BY L.NUMERO_CAIXA, L.ID_ITEM_PEDIDO_LOTE";
}

// Items of the destination that take a box of the product: the product itself,
// a product made of it, or one made of a product made of it.
std::string ItemDestino(const std::string& link) {
    const std::string ip = T("KORVA_VEN.ITEM_PEDIDO", link), c = T("KORVA_VEN.COMPOSICAO", link);
    return "SELECT /*PRG #6174*/ SEQUENCIAL_ITEM_PEDIDO FROM (\n"
           " SELECT I.SEQUENCIAL_ITEM_PEDIDO, 1 ORDEM FROM " + ip + " I\n"
           "  WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido AND I.SEQUENCIAL_PRODUTO = :sequencial_produto_expedido\n"
           " UNION SELECT I.SEQUENCIAL_ITEM_PEDIDO, 2 FROM " + ip + " I JOIN " + c +
           " C ON C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
           "  WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido AND C.SEQUENCIAL_PRODUTO_FILHO = :sequencial_produto_expedido\n"
           " UNION SELECT I.SEQUENCIAL_ITEM_PEDIDO, 3 FROM " + ip + " I JOIN " + c +
           " C1 ON C1.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
           "   JOIN " + c + " C2 ON C2.SEQUENCIAL_PRODUTO = C1.SEQUENCIAL_PRODUTO_FILHO\n"
           "  WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido AND C2.SEQUENCIAL_PRODUTO_FILHO = :sequencial_produto_expedido\n"
           ") X WHERE (:sequencial_item_pedido = 0 OR X.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido)\n"
           " ORDER BY X.ORDEM, X.SEQUENCIAL_ITEM_PEDIDO";
}

const char* kColunasCopia =
    "ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM, "
    "DISTRIBUIDO, ID_LOTE_VALIDADE, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO";

// The move of one box (:id_item_pedido_lote) under the target item (:seq_item_pedido_destino).
std::string Movimento(const std::string& de, const std::string& para) {
    if (de == para) {
        const bool remoto = de == kRemoto;
        const std::string corpo =
            "UPDATE " + T("KORVA_VEN.ITEM_PEDIDO_LOTE", de) +
            " SET SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; " +
            T("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO", de) + "(:id_item_pedido_lote); ";
        if (!remoto) return "BEGIN /*PRG #6174*/ " + corpo + "END;";
        return "BEGIN /*PRG #6174*/ BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; " + corpo +
               "KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; "
               "EXCEPTION WHEN OTHERS THEN KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; RAISE; END; END;";
    }
    const std::string colunas = kColunasCopia;
    return "BEGIN /*PRG #6174*/ BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE; KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; "
           "INSERT INTO " + T("KORVA_VEN.ITEM_PEDIDO_LOTE", para) + " (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, " +
           colunas +
           ", SEQUENCIAL_CONTA_CORRENTE, DATA_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_SAIDA_PRODUTO, "
           "CONTA_CORRENTE_CANCELADA, LIBERADO, USUARIO_CRIACAO) SELECT " +
           (para == kRemoto ? "KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER" : "KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL") +
           ", :seq_item_pedido_destino, " + colunas +
           ", NULL, NULL, NULL, NULL, NULL, 1, USER FROM " + T("KORVA_VEN.ITEM_PEDIDO_LOTE", de) +
           " WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
           "DELETE FROM " + T("KORVA_VEN.ITEM_PEDIDO_LOTE", de) + " WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
           "KORVA.PKG_RPL.DISABLE_REPLICATION_MODE; KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; "
           "EXCEPTION WHEN OTHERS THEN KORVA.PKG_RPL.DISABLE_REPLICATION_MODE; "
           "KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; RAISE; END; END;";
}

template <class F>
void Grade(ui::TForm& f, ui::TDBGrid*& g, ui::TWinControl* pai, const char* nome, db::TDataSource* fonte, F) {
    g = &ui::CreateControl<ui::TDBGrid>(f, nome, pai);
    g->SetDataSource(fonte);
    g->Options = (g->Options | ui::dgMultiSelect | ui::dgRowSelect) & ~ui::dgEditing;
    g->AddColumn("NUMERO_CAIXA", "Número Caixa");
    g->AddColumn("PRODUTO", "Produto");
    g->AddColumn("DATA_PRODUCAO", "Data Produção");
    g->AddColumn("PESO", "Peso");
    g->AddColumn("QUANTIDADE", "Qtde");
    g->AddColumn("CODIGO_SIF", "SIF");
    g->AddColumn("ID_ITEM_PEDIDO_LOTE", "Seq Item Lote");
}

}  // namespace

TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos() {
    SetCaption("Exportação de Produtos Expedidos");
    Q_Origem = Query("Q_Origem");
    Q_Destino = Query("Q_Destino");
    Q_Item_Pedido_Destino = Query("Q_Item_Pedido_Destino");
    DS_Origem = std::make_unique<db::TDataSource>(Q_Origem.get());
    DS_Destino = std::make_unique<db::TDataSource>(Q_Destino.get());
    auto grupo = [this](const char* nome, const char* legenda) {
        ui::TGroupBox& g = ui::CreateControl<ui::TGroupBox>(*this, nome, this);
        g.SetCaption(legenda);
        return &g;
    };
    auto numero = [this](ui::TWinControl* pai, const char* nome) {
        ui::TCalcEdit& e = ui::CreateControl<ui::TCalcEdit>(*this, nome, pai);
        e.DecimalPlaces = 0;
        e.DisplayFormat = "0";
        return &e;
    };
    auto botao = [this](ui::TWinControl* pai, const char* nome, const char* legenda, const char* dica = "") {
        ui::TSpeedButton& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetCaption(legenda);
        b.SetHint(dica);
        return &b;
    };
    auto rotulo = [this](ui::TWinControl* pai, const char* nome, const char* legenda) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(legenda);
        return &l;
    };
    ui::TGroupBox* origem = grupo("GroupBox1", " Origem ");
    nedtPedOrigem = numero(origem, "nedtPedOrigem");
    btnPsqPedOrigem = botao(origem, "btnPsqPedOrigem", "...");
    lblPedidoOrigem = rotulo(origem, "lblPedidoOrigem", "-");
    Edt_ItemOrigem = &ui::CreateControl<ui::TEdit>(*this, "Edt_ItemOrigem", origem);
    b_item_origem = botao(origem, "b_item_origem", "...");
    lb_ItemOrigem = rotulo(origem, "lb_ItemOrigem", "<Todos>");
    Grade(*this, cxGridOrigem, origem, "cxGridOrigem", DS_Origem.get(), 0);
    ui::TGroupBox* destino = grupo("GroupBox2", " Destino ");
    nedtPedDestino = numero(destino, "nedtPedDestino");
    btnPsqPedDestino = botao(destino, "btnPsqPedDestino", "...");
    lblPedidoDestino = rotulo(destino, "lblPedidoDestino", "-");
    Edt_ItemDestino = &ui::CreateControl<ui::TEdit>(*this, "Edt_ItemDestino", destino);
    b_item_destino = botao(destino, "b_item_destino", "...");
    Lb_ItemDestino = rotulo(destino, "Lb_ItemDestino", "<Todos>");
    Grade(*this, cxGridDestino, destino, "cxGridDestino", DS_Destino.get(), 0);
    btnOrigemDestino = botao(this, "btnOrigemDestino", ">", "Insere o registro selecionado");
    btnOrigemDestinoTodos = botao(this, "btnOrigemDestinoTodos", ">>", "Insere todos registros");
    btnDestinoOrigem = botao(this, "btnDestinoOrigem", "<", "Retorna o registro selecionado");
    btnDestinoOrigemTodos = botao(this, "btnDestinoOrigemTodos", "<<", "Retorna todos registros");

    nedtPedOrigem->OnExit = [this](ui::TObject*) { nedtPedOrigemExit(); };
    nedtPedDestino->OnExit = [this](ui::TObject*) { nedtPedDestinoExit(); };
    Edt_ItemOrigem->OnExit = [this](ui::TObject*) { Edt_ItemOrigemExit(); };
    Edt_ItemDestino->OnExit = [this](ui::TObject*) { Edt_ItemDestinoExit(); };
    btnOrigemDestino->OnClick = [this](ui::TObject*) { btnOrigemDestinoClick(); };
    btnOrigemDestinoTodos->OnClick = [this](ui::TObject*) { btnOrigemDestinoTodosClick(); };
    btnDestinoOrigem->OnClick = [this](ui::TObject*) { btnDestinoOrigemClick(); };
    btnDestinoOrigemTodos->OnClick = [this](ui::TObject*) { btnDestinoOrigemTodosClick(); };
    for (db::TQuery* q : {Q_Origem.get(), Q_Destino.get()}) {
        q->AfterOpen = [this](db::TDataSet&) { AtualizaBotoes(); };
        q->AfterScroll = [this](db::TDataSet&) { AtualizaBotoes(); };
    }
    OnClose = [this](ui::TObject*, ui::TCloseAction& a) { FormClose(a); };
    F_ExportacaoProdutosExpedidos = this;
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos() {
    cxGridOrigem->SetDataSource(nullptr);
    cxGridDestino->SetDataSource(nullptr);
    if (F_ExportacaoProdutosExpedidos == this) F_ExportacaoProdutosExpedidos = nullptr;
}

double TF_ExportacaoProdutosExpedidos::Pedido(Lado lado) const {
    return (lado == Lado::Origem ? nedtPedOrigem : nedtPedDestino)->Value();
}

void TF_ExportacaoProdutosExpedidos::AtualizaBotoes() {
    const bool origem = Q_Origem->Active(), destino = Q_Destino->Active();
    const bool ida = origem && !Q_Origem->IsEmpty() && destino;
    const bool volta = destino && !Q_Destino->IsEmpty() && origem;
    btnOrigemDestino->SetEnabled(ida);
    btnOrigemDestinoTodos->SetEnabled(ida);
    btnDestinoOrigem->SetEnabled(volta);
    btnDestinoOrigemTodos->SetEnabled(volta);
}

// ---- order and item fields

bool TF_ExportacaoProdutosExpedidos::ChecaPedido(Lado lado) {
    const bool origem = lado == Lado::Origem;
    ui::TCalcEdit* campo = origem ? nedtPedOrigem : nedtPedDestino;
    ui::TLabel* rotulo = origem ? lblPedidoOrigem : lblPedidoDestino;
    double& antigo = origem ? pedidoOrigemAntigo : pedidoDestinoAntigo;
    std::string& link = origem ? link_PedidoOrigem : link_PedidoDestino;
    const double pedido = campo->Value();
    if (pedido != 0 && pedido != antigo) {
        (origem ? Q_Origem : Q_Destino)->Close();
        link.clear();
        bool achou = false;
        for (const char* onde : {kLocal, kRemoto}) {
            auto q = Query("Q_Pedido", "SELECT /*PRG #6174*/ P.SITUACAO, C.RAZAO_SOCIAL FROM " + T("KORVA_VEN.PEDIDO", onde) +
                                           " P LEFT JOIN " + T("KORVA_FIN.CLIENTE", onde) +
                                           " C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE WHERE P.SEQUENCIAL_PEDIDO = :pedido");
            q->ParamByName("pedido").SetValue(Variant(pedido));
            try {
                q->Open();
            } catch (const rtl::EDatabaseError& e) {
                if (onde == kRemoto && LinkIndisponivel(e)) break;
                throw;
            }
            if (q->IsEmpty()) continue;
            const std::string situacao = q->FieldByName("SITUACAO").AsString();
            const bool valido = origem ? (executandoCancelamentoNFe || situacao != "F") : (situacao != "F" && situacao != "C");
            if (valido) {
                rotulo->SetCaption(q->FieldByName("RAZAO_SOCIAL").AsString());
                link = onde;
                achou = true;
            }
            break;
        }
        if (!achou) {
            ui::MessageDlg(origem ? "Pedido Inexistente ou já Faturado!" : "Pedido Inexistente, Cancelado ou já Faturado!",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            rotulo->SetCaption("");
            if (campo->CanFocus()) campo->SetFocus();
            return false;
        }
    } else if (pedido == 0) {
        rotulo->SetCaption("-");
    }
    if (!origem && nedtPedDestino->Value() == nedtPedOrigem->Value()) {
        ui::MessageDlg("Pedido de Origem e Destino iguais, verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
        if (campo->CanFocus()) campo->SetFocus();
        return false;
    }
    antigo = pedido;
    return true;
}

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit() {
    if (!ChecaPedido(Lado::Origem)) rtl::Abort();
}

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit() {
    if (!ChecaPedido(Lado::Destino)) rtl::Abort();
}

bool TF_ExportacaoProdutosExpedidos::TemComposto(double pedido, const std::string& link) {
    // composite: shipped as a composition on the loading list, or made of components
    auto q = Query("Q_Verifica_Composto",
                   "SELECT /*PRG #6174*/ COUNT(*) COMPOSTO FROM " + T("KORVA_VEN.ITEM_PEDIDO", link) + " I JOIN " +
                       T("KORVA_VEN.PRODUTO", link) +
                       " P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO WHERE I.SEQUENCIAL_PEDIDO = :pedido "
                       "AND (NVL(P.ROMANEIO_COMPOSICAO, 0) = 1 OR KORVA_MAT.COMPOSICAO_VIRTUAL(I.SEQUENCIAL_PRODUTO) = 1)");
    if (link == kRemoto)  // the composition of the link's own products
        q->SQL().SetText("SELECT /*PRG #6174*/ COUNT(*) COMPOSTO FROM KORVA_VEN.ITEM_PEDIDO@MASTER I "
                         "JOIN KORVA_VEN.PRODUTO@MASTER P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                         "WHERE I.SEQUENCIAL_PEDIDO = :pedido AND (NVL(P.ROMANEIO_COMPOSICAO, 0) = 1 OR EXISTS "
                         "(SELECT 1 FROM KORVA_VEN.COMPOSICAO@MASTER C WHERE C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO))");
    q->ParamByName("pedido").SetValue(Variant(pedido));
    q->Open();
    return !q->FieldByName("COMPOSTO").IsNull() && q->FieldByName("COMPOSTO").AsFloat() > 0;
}

bool TF_ExportacaoProdutosExpedidos::TemSimilar(double pedido, const std::string& link) {
    auto q = Query("Q_Verifica_Similar",
                   "SELECT /*PRG #6174*/ COUNT(*) SIMILAR FROM " + T("KORVA_VEN.GRUPO_PRODUTO", link) +
                       " G WHERE G.SEQUENCIAL_PRODUTO IN (SELECT SEQUENCIAL_PRODUTO FROM " +
                       T("KORVA_VEN.ITEM_PEDIDO", link) + " WHERE SEQUENCIAL_PEDIDO = :pedido)"
                       " OR G.PRODUTO_SUBSTITUIDO IN (SELECT SEQUENCIAL_PRODUTO FROM " +
                       T("KORVA_VEN.ITEM_PEDIDO", link) + " WHERE SEQUENCIAL_PEDIDO = :pedido)");
    q->ParamByName("pedido").SetValue(Variant(pedido));
    q->Open();
    return q->FieldByName("SIMILAR").AsFloat() > 0;
}

void TF_ExportacaoProdutosExpedidos::CarregaLista(Lado lado, const std::string& link, const std::string& codigoProduto) {
    db::TQuery& q = lado == Lado::Origem ? *Q_Origem : *Q_Destino;
    q.Close();
    q.SQL().SetText(ListaCaixas(link));
    q.ParamByName("sequencial_pedido").SetValue(Variant(Pedido(lado)));
    q.ParamByName("codigo_produto").SetValue(Variant(codigoProduto.empty() ? std::string("0") : codigoProduto));
    q.Open();
    if (q.FindField("PESO")) q.FieldByName("PESO").SetDisplayFormat("##,###,##0.0");
    AtualizaBotoes();
}

bool TF_ExportacaoProdutosExpedidos::ChecaItem(Lado lado) {
    const bool origem = lado == Lado::Origem;
    const double pedido = Pedido(lado);
    if (pedido == 0) return true;
    ui::TEdit* campo = origem ? Edt_ItemOrigem : Edt_ItemDestino;
    ui::TLabel* rotulo = origem ? lb_ItemOrigem : Lb_ItemDestino;
    std::string codigo = rtl::Trim(campo->Text());
    if (codigo.empty()) codigo = "0";
    std::string onde, descricao;
    double item = 0;
    for (const char* link : {kLocal, kRemoto}) {
        auto q = Query("Q_Item", "SELECT /*PRG #6174*/ I.SEQUENCIAL_ITEM_PEDIDO, PR.DESCRICAO FROM " +
                                     T("KORVA_VEN.ITEM_PEDIDO", link) + " I JOIN " + T("KORVA_VEN.PRODUTO", link) +
                                     " PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO JOIN " +
                                     T("KORVA_VEN.PEDIDO", link) + " P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO\n"
                                     " WHERE I.SEQUENCIAL_PEDIDO = :pedido AND (:codigo = '0' OR PR.CODIGO_PRODUTO = :codigo)"
                                     " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
        q->ParamByName("pedido").SetValue(Variant(pedido));
        q->ParamByName("codigo").SetValue(Variant(codigo));
        try {
            q->Open();
        } catch (const rtl::EDatabaseError& e) {
            if (link == std::string(kRemoto) && LinkIndisponivel(e)) break;
            throw;
        }
        bool achou = !q->IsEmpty();
        // the destination may still have no item at all: an existing local order will do
        if (!achou && !origem && link == std::string(kLocal) && codigo == "0" && link_PedidoDestino == kLocal) achou = true;
        if (!achou) continue;
        onde = link;
        if (!q->IsEmpty()) {
            item = q->FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
            descricao = q->FieldByName("DESCRICAO").AsString();
        }
        break;
    }
    if (onde.empty()) {
        ui::MessageDlg("Item Pedido inexistente!", ui::TMsgDlgType::mtError, ui::mbOK);
        rotulo->SetCaption("");
        if (campo->CanFocus()) campo->SetFocus();
        return false;
    }
    if (codigo != "0") {
        rotulo->SetCaption(descricao);
        (origem ? nSeqItemPedidoOrigem : nSeqItemPedidoDestino) = item;
    } else if (origem) {
        const char* motivo = nullptr;
        if (TemComposto(pedido, onde))
            motivo = "O Pedido Origem possui itens com produto composto! É necessário transferir item a item!";
        else if (TemSimilar(pedido, onde))
            motivo = "O Pedido Origem possui itens com produto similar! É necessário transferir item a item!";
        if (motivo) {
            ui::MessageDlg(motivo, ui::TMsgDlgType::mtError, ui::mbOK);
            rotulo->SetCaption("");
            if (campo->CanFocus()) campo->SetFocus();
            return false;
        }
        rotulo->SetCaption("<Todos>");
        nSeqItemPedidoOrigem = 0;
    } else {
        rotulo->SetCaption("<Todos>");
        nSeqItemPedidoDestino = 0;
    }
    CarregaLista(lado, onde, codigo);
    if (origem && nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
    return true;
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit() {
    if (!ChecaItem(Lado::Origem)) rtl::Abort();
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit() {
    if (!ChecaItem(Lado::Destino)) rtl::Abort();
}

// ---- moves

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick() {
    nTodos = 0;
    Move(true, false, true);
}
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick() {
    nTodos = 1;
    Move(true, true, !executandoCancelamentoNFe);
}
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick() {
    nTodos = 0;
    Move(false, false, true);
}
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick() {
    nTodos = 2;
    Move(false, true, !executandoCancelamentoNFe);
}

void TF_ExportacaoProdutosExpedidos::Move(bool origemParaDestino, bool todos, bool pergunta) {
    if (pergunta) {
        const char* texto =
            todos ? "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?"
                  : "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?";
        if (ui::MessageBox(texto, ".:: Confirmação ::.", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
    }
    db::TQuery& fonte = origemParaDestino ? *Q_Origem : *Q_Destino;
    ui::TDBGrid& grade = origemParaDestino ? *cxGridOrigem : *cxGridDestino;
    const double pedidoFonte = origemParaDestino ? Pedido(Lado::Origem) : Pedido(Lado::Destino);
    const double pedidoAlvo = origemParaDestino ? Pedido(Lado::Destino) : Pedido(Lado::Origem);
    const double itemAlvo = origemParaDestino ? nSeqItemPedidoDestino : nSeqItemPedidoOrigem;
    const std::string de = origemParaDestino ? link_PedidoOrigem : link_PedidoDestino;
    const std::string para = origemParaDestino ? link_PedidoDestino : link_PedidoOrigem;

    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    auto erro = [](const char* m) {
        ui::MessageDlg(m, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    };
    if (!fonte.Active() || fonte.IsEmpty()) {
        if (vDesfazerTransferenciaPedido) return;
        erro("Nenhum Registro encontrado para transferir !");
    }
    if (nSeqItemPedidoOrigem != 0 && nSeqItemPedidoDestino == 0) erro("Selecione o item de destino!");
    if (todos)
        for (fonte.First(); !fonte.Eof(); fonte.Next()) grade.SelectedRows().SetCurrentRowSelected(true);
    if (grade.SelectedRows().Count() == 0)
        erro("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !");
    if (pedidoFonte == 0) erro("É necessário selecionar o pedido onde se encontram as etiquetas !");
    if (pedidoAlvo == 0) erro("É necessário selecionar o pedido para onde serão movidas as etiquetas !");
    if (!executandoDevolucao && !executandoCancelamentoNFe) {
        const Variant s = BuscaValorCampo("KORVA_VEN.PEDIDO", "SITUACAO", "SEQUENCIAL_PEDIDO", "", Variant(pedidoFonte));
        if (!s.IsNull() && s.AsString() == "F") erro("Não é permitido exportar caixas de Pedidos já Faturados!");
    }

    // the chosen boxes, in the order they were chosen
    struct Caixa {
        double id = 0, item = 0, produto = 0;
        std::string numero, descricao;
    };
    std::vector<Caixa> escolhidas;
    for (int i = 0; i < grade.SelectedRows().Count(); ++i) {
        fonte.GotoBookmark(grade.SelectedRows().Items(i));
        escolhidas.push_back({fonte.FieldByName("ID_ITEM_PEDIDO_LOTE").AsFloat(),
                              fonte.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat(),
                              fonte.FieldByName("PRODUTO_EXPEDIDO").AsFloat(), fonte.FieldByName("NUMERO_CAIXA").AsString(),
                              fonte.FieldByName("PRODUTO").AsString()});
    }

    db::TDatabase& banco = Banco();
    const bool propria = !banco.InTransaction();
    std::string mensagem;
    try {
        if (propria) banco.StartTransaction();
        const std::string movimento = Movimento(de, para);
        Q_Item_Pedido_Destino->Close();
        Q_Item_Pedido_Destino->SQL().SetText(ItemDestino(para));
        std::set<double> itensFonte, itensAlvo;
        std::vector<const Caixa*> movidas;
        std::string ultimo;
        const Variant categoria = BuscaValorCampo(
            "KORVA_VEN.PEDIDO P JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO",
            "C.GERA_CONSISTENCIA_ENTRADA", "P.SEQUENCIAL_PEDIDO", "", Variant(pedidoFonte));
        for (const Caixa& c : escolhidas) {
            Q_Item_Pedido_Destino->Close();
            Q_Item_Pedido_Destino->ParamByName("sequencial_pedido").SetValue(Variant(pedidoAlvo));
            Q_Item_Pedido_Destino->ParamByName("sequencial_produto_expedido").SetValue(Variant(c.produto));
            Q_Item_Pedido_Destino->ParamByName("sequencial_item_pedido").SetValue(Variant(itemAlvo));
            Q_Item_Pedido_Destino->Open();
            if (Q_Item_Pedido_Destino->IsEmpty()) {
                if (c.descricao != ultimo) {
                    if (mensagem.empty())
                        mensagem = "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser "
                                   "transferidos.\r";
                    mensagem += c.descricao + "\r";
                }
                ultimo = c.descricao;
                continue;
            }
            ultimo = c.descricao;
            const double alvo = Q_Item_Pedido_Destino->FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
            Executa(movimento, {{"seq_item_pedido_destino", Variant(alvo)}, {"id_item_pedido_lote", Variant(c.id)}});
            InsereClausulaIn(1, Variant(c.item));
            InsereClausulaIn(2, Variant(alvo));
            itensFonte.insert(c.item);
            itensAlvo.insert(alvo);
            if (!categoria.IsNull() && categoria.AsFloat() == 1)
                Executa("DELETE FROM KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = :caixa AND "
                        "SEQUENCIAL_PEDIDO = :pedido",
                        {{"caixa", Variant(c.numero)}, {"pedido", Variant(pedidoFonte)}});
            movidas.push_back(&c);
        }
        if (!movidas.empty()) {
            if (de == kLocal && !executandoDevolucao && !executandoCancelamentoNFe)
                for (double item : itensFonte)
                    Executa("BEGIN KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(:item); END;", {{"item", Variant(item)}});
            for (double item : itensAlvo)
                Executa("BEGIN UPDATE " + T("KORVA_VEN.ITEM_PEDIDO", para) +
                            " SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = :item; " +
                            T("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", para) + "(:item); END;",
                        {{"item", Variant(item)}});
        }
        // every box that moved is recorded, also when others could not move: the record drives the undo
        for (const Caixa* c : movidas) {
            auto q = Query("Q_Controle",
                           "SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO "
                           "FROM KORVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA = :caixa ORDER BY ID_CONTROLE_ETIQUETA");
            q->ParamByName("caixa").SetValue(Variant(c->numero));
            q->Open();
            const double o = q->IsEmpty() ? 0 : q->FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").AsFloat();
            const double d = q->IsEmpty() ? 0 : q->FieldByName("SEQUENCIAL_PEDIDO_DESTINO").AsFloat();
            if (!q->IsEmpty() && ((o == pedidoFonte && d == pedidoAlvo) || (o == pedidoAlvo && d == pedidoFonte))) {
                Executa("DELETE FROM KORVA_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :id",
                        {{"id", q->FieldByName("ID_CONTROLE_ETIQUETA").Value()}});
            } else {
                Executa("INSERT INTO KORVA_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, "
                        "SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA) "
                        "VALUES (:id, :caixa, :origem, :destino, :data, :usuario)",
                        {{"id", Variant(ProximoSequencial("KORVA_VEN.SQ_CONTROLE_ETIQUETA"))},
                         {"caixa", Variant(c->numero)},
                         {"origem", Variant(pedidoFonte)},
                         {"destino", Variant(pedidoAlvo)},
                         {"data", Variant::FromDate(rtl::Now())},
                         {"usuario", Variant(UsuarioBanco())}});
            }
        }
        if (propria) banco.Commit();
    } catch (...) {
        if (propria && banco.InTransaction()) banco.Rollback();
        grade.SelectedRows().Clear();
        for (db::TQuery* q : {Q_Origem.get(), Q_Destino.get()})
            if (q->Active()) {
                q->Close();
                q->Open();
            }
        throw;
    }
    grade.SelectedRows().Clear();
    for (db::TQuery* q : {Q_Origem.get(), Q_Destino.get()})
        if (q->Active()) {
            q->Close();
            q->Open();
        }
    if (!mensagem.empty()) ui::MessageDlg(mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);
}

// ---- show, close and the invoice cancellation's calls

void TF_ExportacaoProdutosExpedidos::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    for (ui::TSpeedButton* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
        b->SetEnabled(false);
    if (nedtPedOrigem->Value() != 0) {
        ChecaPedido(Lado::Origem);
        nedtPedOrigem->SetEnabled(false);
    }
    if (nedtPedDestino->Value() != 0) {
        ChecaPedido(Lado::Destino);
        nedtPedDestino->SetEnabled(false);
    }
    if (executandoCancelamentoNFe && !vDesfazerTransferenciaPedido) {
        if (!vSimilarComposicao) {
            Edt_ItemOrigem->SetText("0");
            ChecaItem(Lado::Origem);
            if (Q_Origem->Active() && !Q_Origem->IsEmpty()) Move(true, true, false);
            Edt_ItemDestino->SetText("0");
            ChecaItem(Lado::Destino);
        }
        for (ui::TControl* c : {static_cast<ui::TControl*>(nedtPedOrigem), static_cast<ui::TControl*>(nedtPedDestino),
                                static_cast<ui::TControl*>(Edt_ItemOrigem), static_cast<ui::TControl*>(Edt_ItemDestino),
                                static_cast<ui::TControl*>(btnDestinoOrigemTodos),
                                static_cast<ui::TControl*>(btnDestinoOrigem),
                                static_cast<ui::TControl*>(btnOrigemDestinoTodos), static_cast<ui::TControl*>(b_item_origem),
                                static_cast<ui::TControl*>(b_item_destino)})
            c->SetEnabled(vSimilarComposicao);
        btnPsqPedOrigem->SetEnabled(false);
        btnPsqPedDestino->SetEnabled(false);
    }
}

void TF_ExportacaoProdutosExpedidos::FormClose(ui::TCloseAction&) {
    vFinalizadaTransferencia = false;
    if (!executandoCancelamentoNFe || nedtPedOrigem->Value() == 0) return;
    Edt_ItemOrigem->SetText("0");
    nSeqItemPedidoOrigem = 0;
    CarregaLista(Lado::Origem, link_PedidoOrigem.empty() ? kLocal : link_PedidoOrigem, "0");
    vFinalizadaTransferencia = Q_Origem->IsEmpty();
}

void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino) {
    if (AOrigem == 0 || ADestino == 0) return;
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    nedtPedOrigem->SetValue(AOrigem);
    nedtPedDestino->SetValue(ADestino);
    Edt_ItemOrigem->SetText("0");
    Edt_ItemDestino->SetText("0");
    ChecaPedido(Lado::Origem);
    const std::string link = link_PedidoOrigem.empty() ? kLocal : link_PedidoOrigem;
    vSimilarComposicao = TemComposto(AOrigem, link) || TemSimilar(AOrigem, link);
    if (!vDesfazerTransferenciaPedido) ShowModal();
}

bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino) {
    if (AOrigem == 0 || ADestino == 0) return true;
    vDesfazerTransferenciaPedido = true;
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    for (ui::TControl* c : {static_cast<ui::TControl*>(nedtPedOrigem), static_cast<ui::TControl*>(nedtPedDestino),
                            static_cast<ui::TControl*>(Edt_ItemOrigem), static_cast<ui::TControl*>(Edt_ItemDestino)})
        c->SetEnabled(true);
    FormShow(nullptr);
    if (vSimilarComposicao) {
        const Variant resta = BuscaValorCampo(
            "KORVA_VEN.ITEM_PEDIDO_LOTE L JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO",
            "1", "I.SEQUENCIAL_PEDIDO", "", Variant(ADestino));
        if (!resta.IsNull()) {
            ui::MessageDlg("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
                           "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência "
                           "Expedição\" de todos os Pedidos de Destino",
                           ui::TMsgDlgType::mtInformation, ui::mbOK);
            return false;
        }
        return true;
    }
    Edt_ItemOrigem->SetText("0");
    ChecaItem(Lado::Origem);
    Edt_ItemDestino->SetText("0");
    ChecaItem(Lado::Destino);
    Move(false, true, false);
    return true;
}
