// The commands of the container level of the order editor's invoice grid:
// the release of a container for shipping or billing and its undo (the
// release creates the container's sales order in the database; the buttons
// follow the row), and the move and copy dialogs.
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheCopiarContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

// Null, empty and zero-length text all count as blank. A number 0 does not, so a caller holding 0
// for "no order" has to turn it into a null first, as b_LiberarExpedicaoClick does.
bool Nulo(const Variant& v) { return v.IsNullOrEmpty() || v.AsString().empty(); }

// The stuffing type as the buttons read it: the upper-cased first character.
std::string Tipo(const Variant& v) { return Nulo(v) ? std::string() : rtl::UpperCase(v.AsString().substr(0, 1)); }

// True for the Yes button alone; closing the question in another way counts as a No.
bool Sim(const std::string& pergunta) {
    return ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes;
}

}  // namespace

// Builds the commands in the order they depend on each other: the images first, because the
// buttons take their names as glyphs, then the buttons, then the menu items that click them. The
// two dialogs come late without harm, since the button handlers read the global dialog pointers at
// click time and not while being created. The handlers capture this object, so it has to live as
// long as the editor's controls can fire.
void TContainersOrdemVenda::MontaComandos(ui::TCustomForm& Editor, ui::TWinControl& Aba, ui::TPopupMenu& Menu) {
    struct Imagem {
        ui::TImage** campo;
        const char *nome, *arquivo;
    };
    // Each entry holds the address of the member to fill, so one loop creates the control, stores
    // it in its member and loads its picture. The images stay invisible because they serve only as
    // named sources for the button glyphs.
    for (const Imagem& i : {Imagem{&Image1, "Image1", "liberar_expedicao.bmp"},
                            Imagem{&Image2, "Image2", "desfazer_expedicao.bmp"},
                            Imagem{&Image3, "Image3", "liberar_faturamento.bmp"},
                            Imagem{&Image4, "Image4", "desfazer_faturamento.bmp"}}) {
        *i.campo = &ui::CreateControl<ui::TImage>(Editor, i.nome, &Aba);
        (*i.campo)->PictureFile = i.arquivo;
        (*i.campo)->SetVisible(false);
    }
    b_LiberarExpedicao = &ui::CreateSpeedButton(Editor, "b_LiberarExpedicao", &Aba, "Liberar para expedição",
                                                [this](ui::TObject* s) { b_LiberarExpedicaoClick(s); });
    b_LiberarFaturamento = &ui::CreateSpeedButton(Editor, "b_LiberarFaturamento", &Aba, "Liberar para o Faturamento",
                                                  [this](ui::TObject* s) { b_LiberarFaturamentoClick(s); });
    // The glyph is the name of an image control and not the picture itself.
    // setaBotaoLiberarExpedicao later swaps the look of the button by assigning another name.
    b_LiberarExpedicao->Glyph = Image1->Name();
    b_LiberarFaturamento->Glyph = Image3->Name();
    // Both stay disabled until a container row is known; setaBotaoLiberarExpedicao is what enables
    // them.
    b_LiberarExpedicao->SetEnabled(false);
    b_LiberarFaturamento->SetEnabled(false);
    LiberarExpedicao1 = &Menu.AddItem(Editor, "LiberarExpedicao1", "Liberar/Desfazer Liberação da Expedição",
                                      ui::ShortCut('E', ui::ssCtrl));
    LiberarFaturamento1 = &Menu.AddItem(Editor, "LiberarFaturamento1", "Liberar/Desfazer Liberação do Faturamento",
                                        ui::ShortCut('F', ui::ssCtrl));
    // The shortcut goes through the button and tests its enabled state, so the menu can't start a
    // release that the row's state forbids. The other menu items below follow the same pattern.
    LiberarExpedicao1->OnClick = [this](ui::TObject*) {
        if (b_LiberarExpedicao->Enabled()) b_LiberarExpedicao->Click();
    };
    LiberarFaturamento1->OnClick = [this](ui::TObject*) {
        if (b_LiberarFaturamento->Enabled()) b_LiberarFaturamento->Click();
    };
    b_MoverContainer = &ui::CreateSpeedButton(Editor, "b_MoverContainer", &Aba, "Mover container para outra invoice",
                                              [](ui::TObject*) {
                                                  // With no container in the list there is nothing to
                                                  // move, and the click does nothing. The copy button
                                                  // has the same guard.
                                                  if (!F_OrdemVendaExportacaoDetalheMoverContainer->Containers.Q_Container->IsEmpty())
                                                      F_OrdemVendaExportacaoDetalheMoverContainer->ShowModal();
                                              });
    b_CopiarContainer = &ui::CreateSpeedButton(Editor, "b_CopiarContainer", &Aba, "Copiar container", [](ui::TObject*) {
        if (!F_OrdemVendaExportacaoDetalheCopiarContainer->Containers.Q_Container->IsEmpty())
            F_OrdemVendaExportacaoDetalheCopiarContainer->ShowModal();
    });
    MoverContainer1 = &Menu.AddItem(Editor, "MoverContainer1", "Mover Container", ui::ShortCut('M', ui::ssCtrl));
    CopiarContainer1 = &Menu.AddItem(Editor, "CopiarContainer1", "Copiar Container", ui::ShortCut('O', ui::ssCtrl));
    MoverContainer1->OnClick = [this](ui::TObject*) {
        if (b_MoverContainer->Enabled()) b_MoverContainer->Click();
    };
    CopiarContainer1->OnClick = [this](ui::TObject*) {
        if (b_CopiarContainer->Enabled()) b_CopiarContainer->Click();
    };
    // The dialogs receive this object, and the global pointers used by the two handlers above
    // become valid here.
    F_OrdemVendaExportacaoDetalheMoverContainer = &ui::Create<TF_OrdemVendaExportacaoDetalheMoverContainer>(
        Editor, "F_OrdemVendaExportacaoDetalheMoverContainer", *this);
    F_OrdemVendaExportacaoDetalheCopiarContainer = &ui::Create<TF_OrdemVendaExportacaoDetalheCopiarContainer>(
        Editor, "F_OrdemVendaExportacaoDetalheCopiarContainer", *this);

    // the row about to take the focus sets the buttons: a container row by its own values, a product row disables them
    DTVContainer->OnCanFocusRecord = [this](ui::TcxGridDBTableView&, int linha, bool&) {
        // The row is only about to take the focus, so the values are read by the row index and not
        // from the dataset's current record, which may still be the previous one.
        try {
            db::TDataSet& d = *Q_Container;
            auto valor = [&](const char* campo) { return d.ValueAt(linha, d.FieldByName(campo)); };
            setaBotaoLiberarExpedicao(valor("TIPO_ESTUFAGEM"), valor("INICIOU_EXPEDICAO"), valor("SEQUENCIAL_PEDIDO"),
                                      valor("NUMERO_NOTA"));
            // Set after the buttons, so if reading a value raises, the last container remembered
            // stays as it was.
            RecordContainer = valor("ID_CONTAINER");
        } catch (const std::exception&) {
            // A row whose values can't be read offers neither command, and the exception doesn't
            // stop the focus change.
            b_LiberarExpedicao->SetEnabled(false);
            b_LiberarFaturamento->SetEnabled(false);
        }
    };
    DTVContainerProduto->OnCanFocusRecord = [this](ui::TcxGridDBTableView&, int, bool&) {
        b_LiberarExpedicao->SetEnabled(false);
        b_LiberarFaturamento->SetEnabled(false);
    };
}

// Puts both buttons in the state of one container. The sales order number decides between release
// and undo for hint and glyph, while type, shipping count and invoice number decide what is
// enabled. For example type "A" with count 0, no order and no invoice enables both buttons as
// releases; the same row with order 812 enables both as undos.
void TContainersOrdemVenda::setaBotaoLiberarExpedicao(const Variant& vTipoEstufagem, const Variant& vIniciouExpedicao,
                                                      const Variant& vSequencialPedido, const Variant& vNumeroNota) {
    // Can be reached before MontaComandos has run. One test covers both buttons because they are
    // created together.
    if (!b_LiberarExpedicao) return;
    const bool liberado = !Nulo(vSequencialPedido);
    b_LiberarExpedicao->SetHint(liberado ? "Desfazer liberação para expedição" : "Liberar para expedição");
    b_LiberarFaturamento->SetHint(liberado ? "Desfazer liberação para o Faturamento" : "Liberar para o Faturamento");
    b_LiberarExpedicao->Glyph = (liberado ? Image2 : Image1)->Name();
    b_LiberarFaturamento->Glyph = (liberado ? Image4 : Image3)->Name();
    const bool aberta = Q_Container->Active();
    const std::string tipo = Tipo(vTipoEstufagem);
    // An unknown count is not the same as zero: shipping is enabled only when the count is present
    // and is 0, so a null keeps the button off.
    const bool semExpedicao = !Nulo(vIniciouExpedicao) && vIniciouExpedicao.AsFloat() == 0;
    // Type "L" allows shipping only, "T" billing only and "A" both. Another type, or a blank one,
    // disables the two.
    b_LiberarExpedicao->SetEnabled(aberta && (tipo == "L" || tipo == "A") && semExpedicao);
    // An invoice number locks the billing button in both directions, release and undo, whatever
    // the order number says.
    b_LiberarFaturamento->SetEnabled(aberta && (tipo == "T" || tipo == "A") && Nulo(vNumeroNota));
}

// Brings locks and buttons in line with the current row. The locks are applied even while the
// buttons don't exist yet; the rest needs them.
void TContainersOrdemVenda::ContainerAfterScroll() {
    AplicaTravas();
    if (!b_LiberarExpedicao) return;
    if (!Q_Container->Active() || Q_Container->IsEmpty()) {
        // Four nulls give a blank type, which fails both enabling tests, and a blank order, which
        // brings back the release hints and glyphs.
        setaBotaoLiberarExpedicao(Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null());
        return;
    }
    db::TDataSet& d = *Q_Container;
    setaBotaoLiberarExpedicao(d.FieldByName("TIPO_ESTUFAGEM").AsVariant(), d.FieldByName("INICIOU_EXPEDICAO").AsVariant(),
                              d.FieldByName("SEQUENCIAL_PEDIDO").AsVariant(), d.FieldByName("NUMERO_NOTA").AsVariant());
}

// Reads the list again and returns to the given container; with a blank id the cursor stays where
// Abre leaves it. The last call refreshes the buttons even if Locate finds no row or doesn't move.
void TContainersOrdemVenda::ReabreContainers(const Variant& IdContainer) {
    Abre(IdOrdemVenda);
    if (!Nulo(IdContainer)) Q_Container->Locate("ID_CONTAINER", IdContainer);
    ContainerAfterScroll();
}

void TContainersOrdemVenda::ReabreInvoices() {
    if (!Q_Invoice) return;
    // The key is taken before the query closes, as it is the only way back to the same invoice
    // after reopening. A closed or empty list gives a null and skips the Locate.
    const Variant id = Q_Invoice->Active() && !Q_Invoice->IsEmpty() ? Q_Invoice->FieldByName("ID_INVOICE").AsVariant()
                                                                     : Variant::Null();
    // the totals shown are read again with the list
    if (Q_Invoice->State() != db::dsBrowse) Q_Invoice->Cancel();
    // An edit still pending has been cancelled by now, so unsaved changes to the invoice row are
    // dropped. Callers that need them must post first.
    Q_Invoice->Close();
    Q_Invoice->Open();
    if (!Nulo(id)) Q_Invoice->Locate("ID_INVOICE", id);
}

// Runs one of the blocks below with its parameters assigned by position. The vector must follow
// the order of the names in the block: invoice then container for a release, container alone for
// the undo. A database error passes to the caller.
void TContainersOrdemVenda::LiberaOuDesfaz(const char* Bloco, const std::vector<Variant>& Parametros) {
    auto q = forms::Consulta("Q_LiberaContainer", Bloco);
    for (size_t i = 0; i < Parametros.size(); ++i) q->Params().Items(static_cast<int>(i)).SetValue(Parametros[i]);
    q->ExecSQL();
}

// The undo leaves the row without sales order at once; the column is not
// written back, the database cleared it already.
void TContainersOrdemVenda::DesfazNaLinha() {
    db::TDataSet& d = *Q_Container;
    d.Edit();
    d.FieldByName("SEQUENCIAL_PEDIDO").Clear();
    d.Post();
    // Posting doesn't move the cursor, so the buttons are refreshed by hand; with the order number
    // cleared they turn from undo back to release.
    ContainerAfterScroll();
}

namespace {

// The third argument tells the releases apart: 1 for shipping, 0 for billing. The undo block is
// shared by both buttons and needs only the container.
const char* const BlocoLibera =
    "BEGIN /*PROG #7313*/ KORVA_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(:id_invoice, :id_container, 1); END;";
const char* const BlocoLiberaFaturamento =
    "BEGIN /*PROG #7313*/ KORVA_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(:id_invoice, :id_container, 0); END;";
const char* const BlocoDesfaz = "BEGIN /*PROG #7313*/ KORVA_VEN.PKG_CONTAINER.DESFAZER_LIBERAR_EXPED_FAT(:id_container); END;";

}  // namespace

// Toggles the shipping release. The container's state is read again and the buttons set from it,
// and the fresh order number, not the one in the grid, chooses between undo and release. Errors of
// the chosen action are shown here and go no further.
void TContainersOrdemVenda::b_LiberarExpedicaoClick(ui::TObject*) {
    if (!Q_Container->Active() || Q_Container->IsEmpty()) return;
    db::TDataSet& d = *Q_Container;
    const Variant id = d.FieldByName("ID_CONTAINER").AsVariant();
    // another workstation may have released or shipped it since the list was read
    auto st = Q_Container->Database()->Engine().Prepare(
        "SELECT /*PROG #7313*/ C.TIPO_ESTUFAGEM, NVL(C.SEQUENCIAL_PEDIDO, 0) SEQUENCIAL_PEDIDO,\n"
        "  CASE WHEN C.SEQUENCIAL_PEDIDO IS NULL THEN NULL\n"
        "       ELSE SUBSTR(KORVA_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100) END NUMERO_NOTA,\n"
        "  (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO IP JOIN KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
        "       ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
        "    WHERE IP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO) INICIOU_EXPEDICAO\n"
        "FROM KORVA_VEN.CONTAINER C WHERE C.ID_CONTAINER = :id_container");
    st->Bind(0, id);
    // Zero stands for "not released", matching the NVL in the query.
    Variant pedido = Variant(0);
    if (st->Step()) {
        pedido = st->Column(1);
        // The query delivers 0 for a missing order, but the button routine takes 0 as a value.
        // Without the conversion an unreleased container would show the undo hint; with it, 0
        // becomes null and 812 passes unchanged.
        setaBotaoLiberarExpedicao(st->Column(0), st->Column(3), pedido.AsFloat() == 0 ? Variant::Null() : pedido,
                                  st->Column(2));
    } else {
        // The container no longer exists in the database, so the test below ends the click.
        b_LiberarExpedicao->SetEnabled(false);
    }
    // The button was enabled when clicked, but the fresh values may just have disabled it, for
    // instance because lots were recorded meanwhile.
    if (!b_LiberarExpedicao->Enabled()) return;
    if (cxGrid1 && cxGrid1->CanFocus()) cxGrid1->SetFocus();
    // Runs before the question, so its effect remains even if the user answers No.
    GravaOrdemEditada();
    const std::string numero = d.FieldByName("NUMERO_CONTAINER").AsString();
    if (pedido.AsFloat() != 0) {
        if (Sim("Deseja cancelar a liberação da expedição do container " + numero + " ?")) {
            try {
                // The database goes first: if the block raises, the row keeps its order number and
                // still shows as released.
                LiberaOuDesfaz(BlocoDesfaz, {id});
                DesfazNaLinha();
                ui::MessageDlg("Cancelado a liberação da expedição com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
            } catch (const std::exception& e) {
                // Needed when the failure comes from the row update, which can leave the dataset
                // in edit state. After a failed block the dataset is still browsing and nothing is
                // cancelled.
                if (d.State() != db::dsBrowse) d.Cancel();
                ui::MessageDlg("Problemas ao cancelar a liberação da expedição!\n" + std::string(e.what()),
                               ui::TMsgDlgType::mtError, ui::mbOK);
            }
        }
    } else if (Sim("Deseja liberar para expedição o container " + numero + " ?")) {
        try {
            LiberaOuDesfaz(BlocoLibera, {d.FieldByName("ID_INVOICE").AsVariant(), id});
            // The release creates the order number in the database, so the list has to be read
            // again to show it. The undo can do without this because it only clears a field.
            ReabreContainers(id);
            ui::MessageDlg("Liberado para expedição com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
        } catch (const std::exception& e) {
            ui::MessageDlg("Problemas ao Liberar o Container para expedição !\n" + std::string(e.what()),
                           ui::TMsgDlgType::mtError, ui::mbOK);
        }
    }
    // Reached after success, after a No and after a reported error, but not by the early returns
    // above.
    HabilitaMoeda();
}

// Toggles the billing release. There is no handler for errors here: a database error or the Abort
// below leaves the method at once, skipping the success message and HabilitaMoeda.
void TContainersOrdemVenda::b_LiberarFaturamentoClick(ui::TObject*) {
    if (!Q_Container->Active() || Q_Container->IsEmpty()) return;
    db::TDataSet& d = *Q_Container;
    if (cxGrid1 && cxGrid1->CanFocus()) cxGrid1->SetFocus();
    GravaOrdemEditada();
    const Variant id = d.FieldByName("ID_CONTAINER").AsVariant();
    const std::string numero = d.FieldByName("NUMERO_CONTAINER").AsString();
    // decided on the row as the grid shows it: the database refuses a container released meanwhile
    if (d.FieldByName("SEQUENCIAL_PEDIDO").IsNull()) {
        if (Sim("Deseja liberar para o faturamento o container " + numero + " ?")) {
            const Variant invoice = d.FieldByName("ID_INVOICE").AsVariant();
            // The port is read from the table, so a value typed but not yet stored doesn't count.
            // A null result, no record found, is treated below like a missing port.
            const std::unique_ptr<db::TParams> dados =
                BuscaRegistroParams("KORVA_VEN.INVOICE", "PORTO_ORIGEM, MODO_TRANSPORTE", "ID_INVOICE", "", invoice);
            if (!dados || dados->ParamByName("PORTO_ORIGEM").AsString().empty()) {
                const std::string modo = dados ? dados->ParamByName("MODO_TRANSPORTE").AsString() : std::string();
                // Only the wording depends on the transport mode: "M" asks for the port, "A" for
                // the airport, and anything else, including an invoice not found, for the place of
                // shipment.
                const char* local = modo == "M" ? "o Porto Origem" : modo == "A" ? "o Aeroporto Origem" : "o Local de Embarque";
                ui::MessageDlg(std::string("Antes de liberar o container para o faturamento, é necessário informar ") + local +
                                   " da invoice!",
                               ui::TMsgDlgType::mtWarning, ui::mbOK);
                // The user has already seen the reason, so the silent exception ends the click
                // before the release block runs.
                rtl::Abort();
            }
            LiberaOuDesfaz(BlocoLiberaFaturamento, {invoice, id});
            ReabreContainers(id);
            ui::MessageDlg("Liberado para o faturamento com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
        }
    } else if (Sim("Deseja cancelar a liberação do faturamento do container " + numero + " ?")) {
        // The same undo block as for shipping: the container alone identifies what is to be
        // undone.
        LiberaOuDesfaz(BlocoDesfaz, {id});
        DesfazNaLinha();
        ui::MessageDlg("Cancelado a liberação do faturamento com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
    }
    HabilitaMoeda();
}
