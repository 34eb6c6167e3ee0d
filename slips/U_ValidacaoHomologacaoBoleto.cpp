/*
 * Builds a text key from the set-up of the slip row being printed and either stores it or checks
 * it against the stored one. ValidaHomologacaoBoleto drives the whole path: it loads the row for
 * the title's species and account into one shared record, builds the key, then goes to
 * GravaChaveHomologacao or to ComparaChaveHomologacao. The storing and comparing functions take
 * account, species, title and key version from that record and not from parameters, so
 * CarregaHomologacaoBoleto has to succeed before they run. The record is emptied again when the
 * check ends.
 */
#include "slips/U_ValidacaoHomologacaoBoleto.h"

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_EdocImpressaoBoleto.h"

#include <string_view>

namespace {

// One record for the whole process, reached from outside through HomologacaoBoleto(). It describes
// a single check at a time, so a second check started inside the first would overwrite it.
THomologacaoBoleto registro;

// The field's text; "" when the dataset is closed, has no such column or the value is null.
std::string Texto(const db::TQuery* q, const std::string& nome) {
    // Missing data becomes an empty string rather than an error, so a query without one of the
    // columns still fills its position in the key and the later ones don't shift.
    if (!q || !q->Active()) return {};
    const db::TField* f = q->FindField(nome);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

// Clears the record when the check ends, also on a failure.
struct Limpeza {
    // A destructor runs on each early return and while an exception passes through, which a call
    // at the end of ValidaHomologacaoBoleto would not.
    ~Limpeza() { LimpaHomologacaoBoleto(); }
};

}  // namespace

THomologacaoBoleto& HomologacaoBoleto() { return registro; }

// Position i here names value i of the split key, counted from 0. A change in the order or number
// of values in MontaChaveHomologacao has to be made here too, or differences are recorded under
// the wrong label.
const std::vector<std::string>& RotulosHomologacao() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> rotulos = {
        "Número Documento", "Impressão Vencimento", "Complemento Cedente", "Valor Mínimo Boleto",
        "Não Imprimir/Enviar Boleto no Faturamento", "Taxa Adicional", "Mora Diária", "Local Pagamento", "Carteira",
        "Carteira Boleto", "Espécie Boleto", "Nome Cedente", "Imprime Endereço Cedente", "Endereço Cedente",
        "Imprime Sacador Avalista", "Uso Banco", "Imprime Dígito Verificador",
        "Seguir Regra Padrão para o Nosso Número", "Aceite", "Código Cedente Formatado", "Código Cedente",
        "Dígito Cedente", "Código Empresa Banco", "Identificação Empresa", "Sequencial Conta Corrente Default",
        "Conta Corrente Default", "Dígito Conta Corrente Default", "Tipo Conta", "Multa", "Tipo Identificador Boleto",
        "Cobrança Registrada", "Tipo Cobrança", "CIP", "Responsabilidade Boleto", "Dias Protesto", "Convênio Pagamento",
        "Imprime Linha Digitável no Recibo do Pagador", "Operação DAYCOVAL", "Código Cedente DAYCOVAL",
        "Dígito Cedente DAYCOVAL", "Nome Beneficiário", "Imprime Comprovante Entrega", "Observação", "Posto Agência",
        "Conta Correspondente", "Banco Correspondente", "Agencia Default", "Dígito Agência Default",
        "Agência Correspondente", "Dígito Agência Correspondente", "Conta Correspondente",
        "Dígito Conta Correspondente", "Desconto Abatimento Boleto", "Início Faixa", "Fim Faixa",
        "Prefixo/Código Convenio", "Quantidade para Aviso", "Exibir Aviso de Término da Faixa"};
    return rotulos;
}

// Joins the values in the order of RotulosHomologacao. The order is part of the stored format:
// keys already saved are compared position by position, so moving or adding a value makes each
// homologated account differ from its key.
std::string MontaChaveHomologacao(TF_eDocImpressaoBoleto& Form) {
    const db::TQuery* t = Form.Q_Impressao_Boleto_Laser.get();
    // These 41 columns fill positions 1 to 41 of the key.
    static const char* antes[] = {
        "NUMERO_DOCUMENTO_BOLETO", "IMPRESSAO_VENCIMENTO_FAT", "COMPLEMENTO_CEDENTE", "VALOR_MINIMO_BOLETO",
        "NAO_EMITE_BOLETO_FATURAMENTO", "TAXA_ADICIONAL", "PERCENTUAL_MORA_DIARIA", "LOCAL_PAGAMENTO", "CARTEIRA",
        "CARTEIRA_IMPRESSAO", "ESPECIE_BOLETO", "NOME_CEDENTE", "IMPRIME_ENDERECO_CEDENTE", "ENDERECO_CEDENTE",
        "IMPRIME_SACADOR_AVALISTA", "USO_BANCO_COBRANCA", "IMPRIME_DIGITO_VERIFICADOR", "NOSSO_NUMERO_REGRA_PADRAO",
        "ACEITE_COBRANCA", "CODIGO_CEDENTE_FORMATADO", "CODIGO_CEDENTE", "DIGITO_CEDENTE", "CODIGO_EMPRESA_BANCO",
        "IDENTIFICACAO_EMPRESA_COBRANCA", "SEQ_CONTA_CORRENTE_DEFAULT", "CONTA_CORRENTE_DEFAULT",
        "DIGITO_CONTA_CORRENTE_DEFAULT", "TIPO_CONTA", "MULTA", "TIPO_IDENTIFICADOR_BOLETO", "COBRANCA_REGISTRADA",
        "TIPO_COBRANCA_CARTEIRA", "CIP", "BOLETO_RESPONSABILIDADE", "DIAS_PROTESTO", "CODIGO_CONVENIO_PAGAMENTO",
        "LINHA_DIGITAVEL_RECIB_PAGADOR", "OPERACAO_DAYCOVAL", "CODIGO_CEDENTE_DAYCOVAL", "DIGITO_CEDENTE_DAYCOVAL",
        "NOME_BENEFICIARIO"};
    std::vector<std::string> valores;
    for (const char* c : antes) {
        // The print query has no minimum slip value or fee: the run takes them from the company's sales parameters.
        const bool daEmpresa = std::string_view(c) == "VALOR_MINIMO_BOLETO" || std::string_view(c) == "TAXA_ADICIONAL";
        // The company's parameters are used only when the print query is closed or lacks the
        // column. A column that is present but null still counts as present and gives an empty
        // value.
        valores.push_back(Texto(daEmpresa && !(t && t->Active() && t->FindField(c)) ? Form.Q_Parametros.get() : t, c));
    }
    // From here on the values come from several sources, so they are added one by one: the receipt
    // flag is position 42, the note 43 and the agency post 44.
    valores.push_back(Texto(Form.Q_ParametrosFinanceiro.get(), "IMPRIME_COMPROVANTE_ENTREGA"));
    valores.push_back(Form.V_ObservacaoBoleto);
    valores.push_back(Form.V_PostoAgencia);
    valores.push_back(Texto(t, "SEQ_CONTA_CORRESPONDENTE"));
    valores.push_back(Texto(t, "BANCO_CORRESPONDENTE"));
    // This one entry fills positions 47 to 52. That is how 53 entries become 58 values after the
    // split: 46 before it, 6 here and 6 after it.
    valores.push_back(Form.V_DadosAgenciaBoleto);  // six values joined by "|"
    valores.push_back(Texto(Form.Q_Parametros.get(), "DESCONTO_ABATIMENTO_BOLETO"));
    for (const char* c : {"NOSSO_NUMERO_INI", "NOSSO_NUMERO_FIM", "PREFIXO_BOLETO", "QUANTIDADE_RESTA_MSG", "FLAG_MENSAGEM"})
        valores.push_back(Texto(t, c));
    std::string chave;
    // The separator goes before each value but the first, so empty values keep their place: "A",
    // "" and "B" give "A||B".
    for (size_t i = 0; i < valores.size(); ++i) chave += (i ? "|" : "") + valores[i];
    return chave;
}

// Assigning a fresh record resets every field at once, including any added later.
void LimpaHomologacaoBoleto() { registro = THomologacaoBoleto{}; }

// The DELETE has no WHERE clause, so it relies on the table showing this connection its own rows
// only. Running it before each comparison keeps an earlier slip's differences out of the present
// result.
void ApagaDivergenciasHomologacao() {
    auto q = ConsultaBoleto("Q_ApagaDivergencia", "DELETE FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
    ExecutaEmTransacao(*q);
}

// Reads the table and not the shared record, so it still answers after the check has ended and the
// record is cleared.
bool ExisteDivergenciaHomologacao() {
    auto q = ConsultaBoleto("Q_ExisteDivergencia", "select count(1)qtde from KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO");
    q->Open();
    return !q->IsEmpty() && q->FieldByName("QTDE").AsFloat() > 0;
}

// Fills the shared record from the row of this species and account. Returns false without touching
// the record when there is no row, so a caller who needs it empty has to clear it first.
bool CarregaHomologacaoBoleto(double IdEspecieCobranca, double SequencialContaCorrente) {
    auto q = ConsultaBoleto(
        "Q_HomologacaoBoleto",
        "SELECT NVL(ID_HOMOLOGACAO_BOLETO, -1) ID_HOMOLOGACAO_BOLETO, HOMOLOGADO, CHAVE_BOLETO,\n"
        "       TO_CHAR(DATA_CHAVE_BOLETO, 'DD/MM/YYYY HH24:MI:SS') DATA_CHAVE_BOLETO, USUARIO_CHAVE_BOLETO,\n"
        "       TO_CHAR(VERSAO_CHAVE_BOLETO) VERSAO_CHAVE_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE\n"
        "  FROM KORVA_FIN.HOMOLOGACAO_BOLETO\n"
        " WHERE ID_ESPECIE_COBRANCA = :id_especie_cobranca AND SEQUENCIAL_CONTA_CORRENTE = :sequencial_conta_corrente");
    q->ParamByName("id_especie_cobranca").SetValue(rtl::Variant(IdEspecieCobranca));
    q->ParamByName("sequencial_conta_corrente").SetValue(rtl::Variant(SequencialContaCorrente));
    q->Open();
    if (q->IsEmpty()) return false;
    // A row an older version made has no id: it still counts as the row.
    registro.Id_homologacao_boleto = q->FieldByName("ID_HOMOLOGACAO_BOLETO").AsFloat();
    // A null flag becomes an empty string here, which ValidaHomologacaoBoleto treats like "0", as
    // still in homologation.
    registro.Homologado = rtl::Variant(Texto(q.get(), "HOMOLOGADO"));
    registro.Chave_boleto = Texto(q.get(), "CHAVE_BOLETO");
    registro.Data_chave_boleto = Texto(q.get(), "DATA_CHAVE_BOLETO");
    registro.Usuario_chave_boleto = Texto(q.get(), "USUARIO_CHAVE_BOLETO");
    registro.Versao_chave_boleto = Texto(q.get(), "VERSAO_CHAVE_BOLETO");
    // The keys come from the arguments; the later UPDATE and INSERT statements use them to find
    // the same row again.
    registro.Id_especie_cobranca = IdEspecieCobranca;
    registro.sequencial_conta_corrente = SequencialContaCorrente;
    return true;
}

// Writes one row per differing value. Account, species and title come from the shared record, so
// the title has to be set there before any comparison.
void GravaDivergenciaHomologacao(const std::string& Campo, const std::string& ValorAntigo, const std::string& ValorNovo) {
    auto q = ConsultaBoleto(
        "Q_GravaDivergencia",
        "INSERT INTO KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,\n"
        "  SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO)\n"
        "VALUES (:conta, :especie, :titulo, :campo, :antigo, :novo)");
    q->ParamByName("conta").SetValue(rtl::Variant(registro.sequencial_conta_corrente));
    q->ParamByName("especie").SetValue(rtl::Variant(registro.Id_especie_cobranca));
    q->ParamByName("titulo").SetValue(rtl::Variant(registro.Sequencial_titulo_receber));
    q->ParamByName("campo").SetValue(rtl::Variant(Campo));
    q->ParamByName("antigo").SetValue(rtl::Variant(ValorAntigo));
    q->ParamByName("novo").SetValue(rtl::Variant(ValorNovo));
    ExecutaEmTransacao(*q);
}

// Returns true when at least one difference was recorded. Both lists are expected in the order of
// RotulosHomologacao.
bool ComparaCamposHomologacao(const rtl::TStringList& Antigos, const rtl::TStringList& Novos) {
    if (Antigos.Count() != Novos.Count()) {
        // With different counts the positions no longer match up, so a single row about the count
        // replaces the comparison value by value.
        GravaDivergenciaHomologacao("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE",
                                    std::to_string(Antigos.Count() - 1), std::to_string(Novos.Count() - 1));
        ui::MessageBox("Houve Alteração na quantidade de registro que compõem a chave de homologação!", ".:: Erro ::.",
                       ui::MB_OK | ui::MB_ICONWARNING);
        return true;
    }
    bool diferente = false;
    const auto& rotulos = RotulosHomologacao();
    // The loop goes on after a difference so that each one is recorded. Antigos needs no bound of
    // its own because its count equals that of Novos by now.
    for (int i = 0; i < static_cast<int>(rotulos.size()) && i < Novos.Count(); ++i)
        if (Antigos[i] != Novos[i]) {
            GravaDivergenciaHomologacao(rotulos[static_cast<size_t>(i)], Antigos[i], Novos[i]);
            diferente = true;
        }
    return diferente;
}

// Deciphers the stored key, splits both keys at "|" and leaves the recording to
// ComparaCamposHomologacao.
bool ComparaChaveHomologacao(const std::string& ChaveAtual) {
    // Only a key of layout 1 is read: one of another layout is not this
    // program's to decipher or compare.
    if (registro.Versao_chave_boleto != "1") return false;
    const std::string guardada =
        registro.Chave_boleto.empty() ? std::string() : CriptografaTexto("D", registro.Chave_boleto, "");
    rtl::TStringList antigos;
    // With no stored key the old list stays empty, so a homologated account without a key is
    // reported as a change in the count.
    if (!guardada.empty()) antigos = SeparaTexto(guardada, "|");
    const rtl::TStringList novos = SeparaTexto(ChaveAtual, "|");
    return ComparaCamposHomologacao(antigos, novos);
}

// Replaces the stored key and adds a history row of type 'B' for the title. Throws when the row of
// species and account isn't found exactly once.
void GravaChaveHomologacao(const std::string& ChaveCriptografada) {
    // Read once, so the key and its history row carry the same time.
    const rtl::TDateTime agora = DataHoraServidor();
    const std::string usuario = UsuarioBanco();
    int64_t versao = 1;
    // The version is kept as text in the record but written as a number; text that is no integer
    // falls back to layout 1.
    if (!rtl::TryStrToInt(registro.Versao_chave_boleto, versao)) versao = 1;
    auto atualiza = ConsultaBoleto(
        "Q_GravaChave",
        "UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO\n"
        "   SET CHAVE_BOLETO = :chave, DATA_CHAVE_BOLETO = :data, USUARIO_CHAVE_BOLETO = :usuario,\n"
        "       VERSAO_CHAVE_BOLETO = :versao, HOMOLOGADO = NVL(HOMOLOGADO, '0')\n"
        " WHERE ID_ESPECIE_COBRANCA = :especie AND SEQUENCIAL_CONTA_CORRENTE = :conta");
    atualiza->ParamByName("chave").SetValue(rtl::Variant(ChaveCriptografada));
    atualiza->ParamByName("data").SetValue(rtl::Variant::FromDate(agora));
    atualiza->ParamByName("usuario").SetValue(rtl::Variant(usuario));
    atualiza->ParamByName("versao").SetValue(rtl::Variant(static_cast<double>(versao)));
    atualiza->ParamByName("especie").SetValue(rtl::Variant(registro.Id_especie_cobranca));
    atualiza->ParamByName("conta").SetValue(rtl::Variant(registro.sequencial_conta_corrente));
    auto historico = ConsultaBoleto(
        "Q_GravaHistorico",
        "INSERT INTO KORVA_FIN.HISTORICO_HOMOLOGACAO (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE,\n"
        "  ID_ESPECIE_COBRANCA, TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA)\n"
        "VALUES (KORVA_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :conta, :especie, 'B', :titulo, :usuario, :data)");
    historico->ParamByName("conta").SetValue(rtl::Variant(registro.sequencial_conta_corrente));
    historico->ParamByName("especie").SetValue(rtl::Variant(registro.Id_especie_cobranca));
    historico->ParamByName("titulo").SetValue(rtl::Variant(registro.Sequencial_titulo_receber));
    historico->ParamByName("usuario").SetValue(rtl::Variant(usuario));
    historico->ParamByName("data").SetValue(rtl::Variant::FromDate(agora));
    // The key and its history row together, in the caller's transaction or one of their own.
    db::TDatabase& base = *atualiza->Database();
    // When the caller already has a transaction open, this function neither commits nor rolls
    // back: the exception reaches the caller, who decides about the whole.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        atualiza->ExecSQL();
        // Thrown before the history insert, so no history row is written for a key that wasn't
        // stored.
        if (atualiza->RowsAffected() != 1) throw rtl::Exception("Homologação do boleto não encontrada.");
        historico->ExecSQL();
        if (propria) base.Commit();
    } catch (...) {
        // The transaction may already be over when the failure came from the commit, hence the
        // second test.
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    }
}

// Runs the check for the current row without moving the query. A title with no species, or whose
// species and account have no homologation row, passes without a key or a message.
void ValidaHomologacaoBoleto(TF_eDocImpressaoBoleto& Form) {
    Limpeza limpeza;
    db::TQuery* t = Form.Q_Impressao_Boleto_Laser.get();
    // The loading functions can also be called from outside, so the record may hold values when
    // the check starts.
    LimpaHomologacaoBoleto();
    if (!t || t->IsEmpty() || t->Eof()) return;
    // Placed before the row is looked up, so a slip that needs no homologation also leaves the
    // table empty.
    ApagaDivergenciasHomologacao();
    const db::TField& correspondente = t->FieldByName("SEQ_CONTA_CORRESPONDENTE");
    const double conta = !correspondente.IsNull() ? correspondente.AsFloat()
                                                   : t->FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat();
    const db::TField& especie = t->FieldByName("ID_ESPECIE_COBRANCA");
    // The species is tested for null first; only then is its number used to load the row.
    if (especie.IsNull() || !CarregaHomologacaoBoleto(especie.AsFloat(), conta)) return;
    registro.Sequencial_titulo_receber = t->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
    // A row without a version is treated as layout 1. This has to come before the key is built,
    // since both building and comparing depend on the version being "1".
    if (registro.Versao_chave_boleto.empty() || registro.Versao_chave_boleto == "0") registro.Versao_chave_boleto = "1";
    std::string chave, cifrada;
    if (registro.Versao_chave_boleto == "1") {
        chave = MontaChaveHomologacao(Form);
        if (!chave.empty()) cifrada = CriptografaTexto("E", chave, "");
    }
    const std::string homologado = registro.Homologado.AsString();
    if (homologado != "0" && !homologado.empty()) {
        // The flag is only ever raised here, so a later slip that matches doesn't undo an earlier
        // difference.
        if (ComparaChaveHomologacao(chave)) Form.VDivergenciaHomologacao = true;
    } else {
        // While in homologation the newest slip wins: its key replaces the one before it, and the
        // user is warned on each slip.
        GravaChaveHomologacao(cifrada);
        ui::MessageBox("ATENÇÃO! Conta Corrente em Homologação!", ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
    }
}
