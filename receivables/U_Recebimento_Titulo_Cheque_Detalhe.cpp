#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

#include "common/routines/U_Arquivos.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

TLeitorChequeCMC7::TLeitorChequeCMC7() : ComDataPacket1(ComPort), ComLed1(ComPort) {
    // the component's design values
    ComPort.Port = "COM2";
    ComPort.BaudRate = 2400;
    ComPort.DataBits = 7;
    ComPort.Parity = devices::TParityBits::prNone;
    ComPort.StopBits = devices::TStopBits::sbOneStopBit;
    ComPort.FlowControl = devices::TFlowControl::fcNone;
    ComPort.ConnectionListeners.push_back(
        [this](bool aberta) { ComLedHint = aberta ? "Leitor Ativado" : "Leitor Desativado"; });
    ComDataPacket1.OnPacket = [this](const std::string& p) { ComDataPacket1Packet(p); };
}

void TLeitorChequeCMC7::ConfiguraLeitor(int Empresa, const std::string& Estacao) {
    try {
        db::TQuery q("Q_ParametroPerifericos");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT /*PRG #6018 */ * FROM KORVA_PCP.parametro_balanca WHERE codigo_empresa = :codigo_empresa "
                        "AND estacao = :estacao");
        q.ParamByName("codigo_empresa").SetAsInteger(Empresa);
        q.ParamByName("estacao").SetAsString(rtl::UpperCase(Estacao));
        q.Open();
        Tipo_Leitor = q.IsEmpty() ? std::string() : rtl::Trim(q.FieldByName("TIPO_LEITOR").AsString());
        if (q.IsEmpty() || Tipo_Leitor != "S") return;
        ComPort.Close();
        devices::AplicaParametros(ComPort, q.FieldByName("PORTA_LEITOR").AsString(),
                                  q.FieldByName("BITS_SEGUNDOS_LEITOR").AsString(),
                                  q.FieldByName("BITS_DADOS_LEITOR").AsString(),
                                  q.FieldByName("BITS_PARADA_LEITOR").AsString(), q.FieldByName("PARIDADE_LEITOR").AsString(),
                                  q.FieldByName("CONTROLE_FLUXO_LEITOR").AsString());
        ComDataPacket1.StartString = std::string("\x02") + "<";
        ComDataPacket1.StopString = std::string(":") + "\x03";
        ComDataPacket1.ResetBuffer();
        ComPort.Open();
    } catch (const std::exception&) {
        if (OnErro)
            OnErro("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de "
                   "parâmetros ou no botão \"Leitor\" desta Tela!");
    }
}

void TLeitorChequeCMC7::ComDataPacket1Packet(const std::string& Pacote) {
    const auto linha = DivideCMC7(Pacote);
    if (!linha) {
        if (OnErro) OnErro("Erro na leitura do cheque!");
        return;
    }
    if (OnCheque) OnCheque(*linha);
}

bool TLeitorChequeCMC7::LinhaDigitada(const std::string& Texto, bool Inserindo) {
    const std::string codigo = LimpaCMC7(Texto);
    if (Inserindo && !codigo.empty() && codigo.size() != 30) {
        if (OnErro) OnErro("Quantidade de caracteres inválida para o código de barras !");
        return false;
    }
    if (!codigo.empty()) ComDataPacket1Packet(codigo);
    return true;
}
