/*
 * Shows, in a read-only grid, the inconsistency messages recorded for one receivable title. The
 * opener sets Chave and then shows the form; the show event runs FormShow, which closes the query,
 * binds Chave and opens it again, so rows reach the grid through the data source.
 */
#include "receivables/U_Titulo_Receber_Inconsistencias.h"

TF_Titulo_Receber_Inconsistencias* F_Titulo_Receber_Inconsistencias = nullptr;

TF_Titulo_Receber_Inconsistencias::TF_Titulo_Receber_Inconsistencias() {
    SetCaption("Detalhes Inconsistência");
    B_Novo->SetVisible(false);
    B_Grava->SetVisible(false);
    Q_Inconsistencias = std::make_unique<db::TQuery>("Q_Inconsistencias");
    Q_Inconsistencias->SetDatabaseName("Data_Base");
    Q_Inconsistencias->SetCachedUpdates(true);
    Q_Inconsistencias->SQL().SetText(
        "select id_titulo_receb_inconsistencia, sequencial_titulo_receber, mensagem from KORVA_FIN.titulo_receb_inconsistencia "
        "where sequencial_titulo_receber = :sequencial_titulo_receber order by id_titulo_receb_inconsistencia");
    DS_Inconsistencias = std::make_unique<db::TDataSource>(Q_Inconsistencias.get());
    grd_Inconsistencias = &ui::CreateControl<ui::TDBGrid>(*this, "grd_Inconsistencias", this);
    grd_Inconsistencias->SetReadOnly(true);
    grd_Inconsistencias->AddColumn("MENSAGEM", "Inconsistência", 600);
    grd_Inconsistencias->SetDataSource(DS_Inconsistencias.get());
    OnShow = [this](ui::TObject*) { FormShow(); };
}

TF_Titulo_Receber_Inconsistencias::~TF_Titulo_Receber_Inconsistencias() {
    // The grid is detached first, because the data source goes away with this class's members,
    // before the base part of the form.
    grd_Inconsistencias->SetDataSource(nullptr);
    if (F_Titulo_Receber_Inconsistencias == this) F_Titulo_Receber_Inconsistencias = nullptr;
}

void TF_Titulo_Receber_Inconsistencias::FormShow() {
    Q_Inconsistencias->Close();
    Q_Inconsistencias->ParamByName("sequencial_titulo_receber").SetAsFloat(Chave);
    Q_Inconsistencias->Open();
}
