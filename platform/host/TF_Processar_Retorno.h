#pragma once
// The host's return screen: the user picks a bank's return file and the
// host calls that bank's return routine with the screen. This stand-in keeps
// what the routines use: the file name, the result table, the caption, the
// mode, the process button and the look-up of the item of a title modality.
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace hostscreens {

class TF_Processar_Retorno : public ui::TForm {
public:
    TF_Processar_Retorno();

    ui::TEdit* Edit2 = nullptr;            // the return file's full path
    ui::TLabel* Label8 = nullptr;          // mode caption
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TToolButton* b_processa = nullptr; // "&Processa Retorno", disabled until a run enables it
    // The result table: one row per item found, columns as the host defines them.
    std::unique_ptr<db::TClientDataSet> Q_Retorno;
    // sequencial_item_pagamento by :id_titulo_pagar_modalidade, on "Data_Base".
    std::unique_ptr<db::TQuery> Q_LocalizaPagamento;
    // 0 payment confirmation, 1 scheduling confirmation (HSBC: file consistency).
    int ModoRetorno = 0;
    // Lines of the file the last run did not read as details.
    int LinhasNaoLidas = 0;

    // Empties the result table (opening it with its columns when closed).
    void LimpaRetorno();
};

// The result table as tab-separated text (a header line of the column names,
// one line per row), then Label8, ModoRetorno and the state of b_processa.
void EscreveRetorno(TF_Processar_Retorno& tela, std::ostream& out);
// The three lines after the table: Label8, ModoRetorno and b_processa.
void EscreveEstadoRetorno(const std::string& label8, int modoRetorno, bool processaHabilitado, std::ostream& out);

}  // namespace hostscreens
