// The modality editor's bank pages: what each page holds, and the set-up
// that turns the row's paying bank and form of launch into the page shown,
// its panels and options, and the payee defaults of a new row.
#include <tuple>

#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"

using modalidade::Editando;
using modalidade::Em;
using modalidade::Foca;
using modalidade::Texto;
using rtl::Variant;

namespace {

using modalidade::Codigos;
using modalidade::Grupo;

// The fixed lists of forms of launch: code and text, in the order on screen.
const Codigos ListaBrasil = {
    {"01", "Crédito em Conta Corrente"}, {"02", "Crédito Administrativo"}, {"03", "DOC/TED - Documento de Crédito"},
    {"04", "Cartão Salário"}, {"05", "Crédito em Conta Poupança"}, {"10", "OP à disposição"},
    {"30", "Liquidação de Títulos do próprio Banco"}, {"31", "Pagamento de Títulos de outros Bancos"},
    {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"16", "Tributo - DARF Normal"},
    {"17", "Tributo - GPS (Guia da Previdência Social)"}, {"18", "Tributo - DARF Simples"}, {"21", "Tributo - DARJ"},
    {"22", "Tributo - GARE-SP ICMS"}, {"23", "Tributo - GARE-SP DR"}, {"24", "Tributo - GARE-SP ITCMD"}};
// The combo box is filled with the texts alone and is bound to DESCRICAO_MODALIDADE, so the
// wording here is what a row stores, not just a label. Each code in this list has a branch in
// ConfiguraSantander; a code added here needs one too, or the sub-page already on screen simply
// stays when it is chosen.
const Codigos ListaSantander = {
    {"01", "Crédito em Conta Corrente"}, {"03", "Transferências para outros bancos (DOC, TED CIP e TED STR)"},
    {"05", "Crédito em Conta Poupança"}, {"10", "Ordem de Pagamento/Recibo"},
    {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"16", "Tributo - DARF Normal"},
    {"17", "Tributo - GPS (Guia da Previdência Social)"}, {"18", "Tributo - DARF Simples"},
    {"20", "Caixa \"Autenticação\""}, {"22", "Tributo - GARE SP ICMS"}, {"23", "Tributo - GARE SP DR"},
    {"24", "Tributo - GARE SP ITCMD"}, {"25", "Tributo - IPVA SP, RS e MG"}, {"26", "Tributo - LICENCIAMENTO SP, RS e MG"},
    {"27", "Tributo - DPVAT SP, RS e MG"}, {"30", "Liquidação de Títulos do Próprio Banco"},
    {"31", "Liquidação de Títulos outros Bancos"}, {"35", "Ordem de Crédito por Teleprocessamento - OCT"}};
// These are the forms of Bradesco's own layout, not of its CNAB 240 page, and the same code can
// differ between the two: "05" is a real-time credit to a current account here and a savings
// credit there. The order is the one on screen, which is why "31" stands before "30". The table in
// ConfiguraBradescoProprio has a row for each of the eight codes.
const Codigos ListaBradesco = {
    {"01", "Crédito Conta Corrente"}, {"02", "Cheque OP - Ordem Pagamento"}, {"03", "DOC - Documento Ordem de Crédito"},
    {"05", "Crédito Conta Corrente Real Time"}, {"07", "TED CIP"}, {"08", "TED STR"},
    {"31", "Título de Terceiro (Boleto Bancário)"}, {"30", "Rastreamento de Titulo (DDA)"}};
// This list is sorted by text and holds more forms than ConfiguraBradescoCnab240 has branches for.
// A form without a branch, such as "99", calls no Mostra, so the sub-page stays as it was, while
// the account fields and the service options are still set from its code.
const Codigos ListaBradescoCnab240 = {
    {"99", "Cadastro de favorecidos"}, {"04", "Cartão Salário"}, {"02", "Cheque Pagamento / Administrativo"},
    {"01", "Crédito em Conta Corrente"}, {"05", "Crédito em Conta Poupança"}, {"50", "Débito em Conta Corrente"},
    {"71", "Depósito Judicial em Conta Corrente"}, {"72", "Depósito Judicial em Poupança"}, {"03", "DOC/TED"},
    {"40", "Extrato de Conta Corrente"}, {"73", "Extrato de Conta Investimento"}, {"70", "Extrato para Gestão de Caixa"},
    {"30", "Liquidação de Títulos do Próprio Banco"}, {"10", "OP à Disposição"}, {"20", "Pagamento com Autenticação"},
    {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"31", "Pagamento de Títulos de Outros Bancos"},
    {"47", "Pix QR-CODE"}, {"45", "Pix Transferência"}, {"43", "TED - Mesma Titularidade"},
    {"41", "TED - Outra Titularidade"}, {"44", "TED para Transferência de Conta Investimento"},
    {"16", "Tributo - DARF Normal"}, {"18", "Tributo - DARF Simples"}, {"21", "Tributo - DARJ"},
    {"27", "Tributo - DPVAT"}, {"23", "Tributo - GARE-SP DR"}, {"22", "Tributo - GARE-SP ICMS"},
    {"24", "Tributo - GARE-SP ITCMD"}, {"17", "Tributo - GPS (Guia da Previdência Social)"},
    {"19", "Tributo - IPTU - Prefeituras"}, {"25", "Tributo - IPVA"}, {"26", "Tributo - Licenciamento"}};
// Each of these codes falls in one of ConfiguraItau's five page groups. The code, not the
// position, decides the page, so "60" can stand between "43" and "45" without effect on the
// set-up.
const Codigos ListaItau = {
    {"01", "CRÉDITO EM CONTA CORRENTE NO ITAÚ"}, {"02", "CHEQUE PAGAMENTO/ADMINISTRATIVO"}, {"03", "DOC \"C\""},
    {"05", "CRÉDITO EM CONTA POUPANÇA NO ITAÚ"}, {"06", "CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE"},
    {"07", "DOC \"D\""}, {"10", "ORDEM DE PAGAMENTO À DISPOSIÇÃO"}, {"13", "PAGAMENTO DE CONCESSIONÁRIAS"},
    {"16", "DARF NORMAL"}, {"17", "GPS - GUIA DA PREVIDÊNCIA SOCIAL"}, {"18", "DARF SIMPLES"}, {"19", "IPTU"},
    {"22", "GARE - SP ICMS"}, {"25", "IPVA"}, {"27", "DPVAT"}, {"28", "GR-PR - COM CÓDIGO DE BARRAS"},
    {"30", "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ"}, {"31", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"},
    {"41", "TED - OUTRO TITULAR"}, {"43", "TED - MESMO TITULAR"}, {"60", "CARTÃO SALÁRIO"},
    {"45", "PIX TRANSFERÊNCIA"}, {"47", "PIX QR-CODE"}};
// The forms that pay vehicle taxes are "25", "26" and "27", and these go to the fourth sub-page.
// ConfiguraReal also has a branch for "19", which this list does not offer, so that code can be
// met only in a row that got it some other way.
const Codigos ListaReal = {
    {"01", "Crédito em Conta Corrente"}, {"02", "Cheque Pagamento / Administrativo"}, {"03", "DOC / TED"},
    {"10", "Recibo (OP à Disposição)"}, {"11", "Pagamento de Contas e Tributos com Código de Barras"},
    {"16", "Tributo - DARF Normal"}, {"17", "Tributo - GPS (Guia da Previdência Social)"},
    {"18", "Tributo - DARF Simples"}, {"20", "Pagamento com Autenticação"}, {"22", "Tributo - GARE SP ICMS"},
    {"23", "Tributo - GARE SP DR"}, {"24", "Tributo - GARE SP ITCMD"}, {"25", "Tributo - IPVA SP"},
    {"26", "Tributo - Licenciamento SP"}, {"27", "Tributo - DPVAT SP"}, {"30", "Liquidação de Títulos do Próprio Banco"},
    {"31", "Pagamento de Títulos de Outros Bancos"}, {"41", "TED - Outra Titularidade"}, {"43", "TED - Mesma Titularidade"}};
// The ninth entry, a single blank, chooses nothing.
const Codigos ListaHsbc = {
    {"01", "Crédito Conta Corrente"}, {"02", "Crédito Administrativo"}, {"03", "DOC - Documento de Crédito"},
    {"05", "Crédito em Conta Poupança"}, {"07", "Emissão de Cheque Salário"}, {"34", "Arrecadação de Tributos Federais"},
    {"30", "Liquidação de Títulos em Carteira de Cobrança no HSBC"},
    {"31", "Liquidação de Títulos em Carteira em outros Bancos"}, {"", " "}};
// Codes have a meaning only together with their bank. Here "05", "06" and "07" are taxes, while at
// Banco do Brasil "05" is a savings credit; that is why each bank has its own set-up method and no
// code is tested before the bank is known.
const Codigos ListaUnibanco = {
    {"01", "Crédito em Conta Corrente de Outros Bancos (DOC / TED)"}, {"02", "Crédito em Conta Corrente do Unibanco"},
    {"03", "OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial"},
    {"04", "Ordem Pagamento/Cheque Administrativo"}, {"30", "Liquidação de Títulos do Próprio Banco"},
    {"31", "Pagamento de Títulos de Outros Bancos"}, {"05", "Tributo - DARF Simples"}, {"06", "Tributo - DARF Normal"},
    {"07", "Tributo - GPS (Guia da Previdência Social)"}};
// Citibank's codes have three digits with a leading zero, and ConfiguraCitibank compares them as
// text. "71" would therefore match nothing; the zero has to be kept wherever the code is written.
const Codigos ListaCitibank = {
    {"071", "DOC COMPE"}, {"072", "Transf. de fundos de uma conta Citibank para outra conta Citibank"},
    {"073", "Cheque administrativo"}, {"081", "Pagamento de título bancário (Ficha de Compensação)"},
    {"083", "TED (novo)"}};

// The option lists of the groups on FINALIDADE_DOC, TIPO_CONTA and CODIGO_COMPENSACAO.
const Codigos ServicoBrasil = {
    {"20", "Pagamento Fornecedor"}, {"30", "Pagamento Salários"}, {"50", "Pagamento Sinistros Segurados"},
    {"60", "Pagamento Despesas Viajante em Trânsito"}, {"70", "Pagamento Autorizado"}, {"75", "Pagamento Credenciados"},
    {"80", "Pagto Representantes/Vendedores Autorizados"}, {"90", "Pagamento Benefícios"}, {"98", "Pagamento Diversos"},
    {"22", "Pagamento de Contas, Tributos e Impostos"}};
// This list serves the service group of the tax panels and also the slip pages of Banco do Brasil
// and Banco Real. BoletoFgts writes "98" to FINALIDADE_DOC for those two banks, so "98" has to
// stay among the options for the group to show a choice.
const Codigos ServicoTributo = {
    {"14", "Consulta de Tributos a pagar"}, {"22", "Pagamento de Contas, Tributos e Impostos"},
    {"90", "Pagamento Benefícios"}, {"98", "Pagamentos Diversos"}};
const Codigos ServicoReal = {
    {"03", "Bloqueto Eletrônico"}, {"10", "Pagamento Dividendos"}, {"14", "Consulta de Tributos a pagar"},
    {"20", "Pagamento Fornecedor"}, {"22", "Pagamento de Contas, Tributos e Impostos"}, {"29", "Alegação do Sacado"},
    {"30", "Pagamento Salários"}, {"50", "Pagamento Sinistros Segurados"},
    {"60", "Pagamento Despesas Viajante em Trânsito"}, {"70", "Pagamento Autorizado"}, {"75", "Pagamento Credenciados"},
    {"80", "Pagamento Representantes/Vendedores Autorizados"}, {"90", "Pagamento Benefícios"},
    {"98", "Pagamentos Diversos"}};
// The positions matter as well as the codes: ConfiguraUnibanco enables options 0 to 3 for credits
// and options 4 and 5 for the order of payment or cheque. A new option in the middle would shift
// that split.
const Codigos ServicoUnibanco = {
    {"1", "Pagamento Salários"}, {"2", "Pagamento de Fornecedores"}, {"3", "Pagamento de Terceiros"},
    {"4", "Seviços"}, {"7", "Ordem de Pagamento"}, {"8", "Cheque Administrativo"}};
// The order is tied to ConfiguraItau, where row n of the Opcoes table rules option n, and where a
// Pix picks option 2, "Fornecedores", beside writing its code "20". Moving an entry means moving
// its row and that index as well.
const Codigos ServicoItau = {
    {"10", "Dividendos"}, {"15", "Debêntures "}, {"20", "Fornecedores"}, {"22", "Tributos"}, {"30", "Salários"},
    {"40", "Fundos De Investimentos"}, {"50", "Sinistros De Seguros"}, {"60", "Despesas Viajante Em Trânsito"},
    {"80", "Representantes Autorizados"}, {"90", "Benefícios"}, {"98", "Diversos"}};
// Both Itaú's and Bradesco's CNAB 240 slip pages use this list, each with a three-row Opcoes table
// in the same order. The third option, "Tributos", is therefore the one left to the tax slips:
// "19" and "28" at Itaú, "19" at Bradesco.
const Codigos ServicoBoletoItau = {{"20", "Pagamento Fornecedores"}, {"98", "Pagamentos Diversos"}, {"22", "Tributos"}};
// The first entry has to remain "01": for a Pix, ConfiguraBradescoCnab240 writes "01" to
// FINALIDADE_DOC and selects option 0 of the group built from this list, and the two must agree.
const Codigos ServicoBradesco = {
    {"01", "Crédito em Conta"}, {"02", "Pagamento de Aluguel/Condomínio"}, {"03", "Pagamento de Duplicata/Títulos"},
    {"04", "Pagamento de Dividendos"}, {"05", "Pagamento de Mensalidade Escolar"}, {"06", "Pagamento de Salários"},
    {"07", "Pagamento a Fornecedores"}, {"08", "Operações de Câmbios/Fundos/Bolsa de Valores"},
    {"09", "Repasse de Arrecadação/Pagamento de Tributos"}, {"10", "Transferência Internacional em Real"},
    {"11", "DOC para Poupança"}, {"12", "DOC para Depósito Judicial"}, {"13", "Outros"},
    {"16", "Pagamento de bolsa auxílio"}, {"17", "Remuneração à cooperado"}, {"18", "Pagamento de honorários"},
    {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"}};
// These codes carry no leading zero, unlike ServicoBradesco's, though both lists feed
// FINALIDADE_DOC. The default written when the user leaves the DOC/TED kind is the number 1, which
// matches "1" here and in the shorter list for the same holder.
const Codigos FinalidadeDocPagFor = {
    {"1", "Crédito em Conta Corrente"}, {"2", "Pagamento de Aluguel/Condomínios"}, {"3", "Pagamento de Duplicatas/Títulos"},
    {"4", "Pagamento de Dividendos"}, {"5", "Pagamento de Mensalidades Escolares"}, {"6", "Pagamento de Salários"},
    {"7", "Pagamento de Fornec/Honor."}, {"8", "Operações de Câmbio/Fundos/Bolsa Valores"},
    {"9", "Repasse Arrec./Pagto Tributos"}, {"10", "Transferência Internac. em Reais"}, {"11", "DOC/TED para Poupança"},
    {"12", "DOC/TED para Depósito Judicial"}, {"13", "Pensão Alimentícia"}, {"14", "Restituição de Imposto de Renda"},
    {"99", "Outros"}};
const Codigos ServicoHsbc = {
    {"10", "Pagamento de Dividendos"}, {"20", "Pagamento de Fornecedores"}, {"22", "Paramento de Tributos de Impostos"},
    {"34", "Pagamento de Empréstimos"}, {"36", "Pagamento de Comissões"}, {"40", "Pagamento de Lojistas"},
    {"60", "Pagamento Despesas Viajante em Trânsito"}, {"61", "Pag. Adiantamento/Acerto despesa de Viagens"},
    {"62", "Reembolso de Despesas"}, {"70", "Reembolso Autorizado"},
    {"90", "Pagamento de Benefícios (Complementação Aposentaria/Pensão)"},
    {"91", "Pagamento Assistência Médica/Odontológica"}, {"92", "Pagamento PIS/PASEP"},
    {"95", "Pagamento da Guia da Previdência Social"}, {"30", "Pagamento Salário"},
    {"31", "Pagamento Adiantamento Salário"}, {"32", "Pagamento Décimo Terceiro"}, {"33", "Pagamento de Férias"},
    {"39", "Pagamento Aposentadoria/Outras"}};
// HSBC keeps one-digit account kinds in TIPO_CONTA, the same column in which Bradesco's DOC page
// keeps two-digit ones. The exit handler of that page's purpose group looks for "1" and "2" for
// this reason and turns them into "01".
const Codigos ContaCorrentePoupanca = {{"1", "Conta Corrente"}, {"2", "Poupança"}};
const Codigos TipoContaDocPagFor = {
    {"01", "Conta Corrente Individual"}, {"02", "Conta Poupança Individual"},
    {"03", "Cota Depósito judicial/Dep. consignação Individual"}, {"11", "Conta Corrente Conjunta"},
    {"12", "Conta Poupança Conjunta"}, {"13", "Conta depósito judicial/Dep. consignação conjunta"}};
// The third option is addressed by position: ConfiguraUnibanco enables index 2, "TED Especial",
// for form "01" alone.
const Codigos CamaraUnibanco = {{"5", "DOC"}, {"7", "TED"}, {"8", "TED Especial"}};
const Codigos CamaraReal = {{"700", "DOC"}, {"018", "TED"}};
// The letter is stored in CAMPO_LIVRE. RaruzoRadioGroup2Click tests index 1, so "D" has to stay
// second for the purposes of the same holder to appear.
const Codigos TipoDocTed = {{"C", "C (Outra Titularidade)"}, {"D", "D (Mesma Titularidade)"}};
const Codigos TipoPessoa = {{"F", "Física"}, {"J", "Jurídica"}};
const Codigos CamaraSantander = {
    {"018", "TED CIP"}, {"810", "TED STR"}, {"700", "DOC"}, {"888", "TED CIP ou STR"}};
const Codigos TipoContaSantander = {{"CC", "Conta Corrente"}, {"PP", "Poupança"}};
const Codigos ServicoSantander = {{"03", "Bloqueto Eletrônico"},
                                  {"10", "Pagamento Dividendos"},
                                  {"14", "Consulta de Tributos a pagar"},
                                  {"20", "Pagamento Fornecedor"},
                                  {"22", "Pagamento de Contas, Tributos e Impostos"},
                                  {"29", "Alegação do Sacado"},
                                  {"50", "Pagamento Sinistros Segurados"},
                                  {"60", "Pagamento Despesas Viajante em Trânsito"},
                                  {"70", "Pagamento Autorizado"},
                                  {"75", "Pagamento Credenciados"},
                                  {"80", "Pagamento Representantes/Vendedores Autorizados"},
                                  {"90", "Pagamento Benefícios"},
                                  {"98", "Pagamentos Diversos"}};
// The IPVA instalments; the Itaú and Bradesco pages also pay DPVAT ("0").
const Codigos ParcelasIpva = {{"1", "Parcela Única com Desconto"},
                              {"2", "Parcela Única sem Desconto"},
                              {"3", "Parcela Nº 1"},
                              {"4", "Parcela Nº 2"},
                              {"5", "Parcela Nº 3"},
                              {"6", "Parcela Nº 4"},
                              {"7", "Parcela Nº 5"},
                              {"8", "Parcela Nº 6"}};
// Every IPVA page numbers CNPJ 1 and CPF 2.
const Codigos ContribuinteIpva = {{"1", "CNPJ"}, {"2", "CPF"}};

// One row describes one bank page by the names of its controls. The names are more than labels:
// later steps find many controls through them, so a name changed here must change in the set-up
// and layout code too. The rows are filled by position, so a new member in the middle has to be
// given a value at the same place in each row of Definicoes.
struct DefinicaoBanco {
    int banco;
    // Together with the bank number this is the key of a page. Bradesco, 237, has two rows, one
    // for its own layout and one for CNAB 240, and nothing but this flag tells them apart.
    bool cnab240;
    const char* tab;
    const char* caption;
    const char* formas;
    // The positions are used as plain numbers by Mostra and by the set-up methods: 0 is the credit
    // page, 2 is the page that gets the tax panels when tributo is set, and 3 is the vehicle-tax
    // page of the four banks that have one. Add new sub-pages at the end.
    std::vector<const char*> subpaginas;
    const char* lista;
    // Null for Sicoob, Sofisa, Banrisul and Safra: CriaPaginas then leaves both the combo box and
    // the page's code list empty, and ConfiguraListaBanco sets those pages up from their lists.
    const Codigos* codigos;
    const char* nomeFavorecido;
    const char* dadosFavorecido;  // the name panel itself when the page has one panel
    const char* razao;
    const char* documento;
    const char* valor;
    const char* bancoForn;
    const char* pesquisaBanco;
    int regra;
    const char* agencia;
    const char* digitoAgencia;
    const char* conta;
    const char* digitoConta;
    // It is 1 in each row except Bradesco's own layout, where the DOC page comes second and the
    // slip page is therefore 2. It has to be a valid index into subpaginas, as CriaPaginas uses it
    // unchecked.
    int boleto;  // the slip page's position
    const char* bancoBoleto;
    const char* pesquisaBoleto;
    const char* nomeBoleto;
    const char* tipoCodBar;
    const char* cadastraBanco;
    int regraBoleto;
    // The suffix completes names such as "pnlFGTS" + "BB". It is null as well for Sicoob, Sofisa
    // and Banrisul: they have a tax tab, but not these panels, so their PaineisTributo must not be
    // used by the helpers that show and hide them.
    const char* tributo;  // the tax panels' suffix; none without a tax page
};

// The table is built on the first call and shared from then on. CriaPaginas creates the tabs in
// the order of the rows, and DispoeLinhasBancos walks the same rows again to lay them out, so both
// work from the same names.
const std::vector<DefinicaoBanco>& Definicoes() {
    static const std::vector<DefinicaoBanco> d = {
        {237, false, "TabBradesco", "Bradesco", "PageControl2",
         {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp", "TabDDA"}, "DBComboBox1", &ListaBradesco,
         "pnlFavorecidoBradesco1", "pnlDadosFavorecidoBradesco1", "DBEdit32", "dbCnpjCpfFavorecidoBradesco1", "DBEdit1",
         "DBEdit19", "SpeedButton2", 1, "dbAgFornBradesco1", "dbDigAgFornBradesco1", "dbCcFornBradesco1",
         "dbDigCcFornBradesco1", 2, "edBanco", "B_Banco_Pagfor", "lbbanco", "dbtTipoCodBar", "SpeedButton5", 1, nullptr},
        {399, false, "TabHSBC", "HSBC", "PageControl3", {"TabSheet1", "TabSheet2"}, "DBComboBox2", &ListaHsbc,
         "pnlFavorecidoHSBC", "pnlDadosFavorecidoHSBC", "DBEdit4", "DBEdit5", "DBEdit3", "DBEdit6", "SpeedButton8", 1,
         "DBEdit7", "DBEdit9", "DBEdit8", "DBEdit10", 1, "DBEdit13", "SpeedButton10", "lblBancoFornHSBC",
         "dbtTipoCodBarHSBC", "SpeedButton11", 1, nullptr},
        {1, false, "TabBrasil", "Banco do Brasil", "pgFormaLancBB", {"TabCreditoCCBB", "TabDupBancariaBB", "TabTributoBB"},
         "dbFormaLancamento", &ListaBrasil, "pnlFavorecidoBB", "pnlDadosFavorecidoBB", "dbRazaoFavorecidoBB",
         "dbCnpjCpfFavorecidoBB", "dbValorBB", "dbeCodBancoForn", "psqBancoBB1", 3, "dbAgFornBB", "dbDigAgFornBB",
         "dbCcFornBB", "dbDigCcFornBB", 1, "dbtCodBancoFornBB", "psqBancoBB", "lblBancoForn", "dbtTipoCodBarBB", "cadBanco",
         1, "BB"},
        {356, false, "TabReal", "Banco Real", "pgFormaLancReal",
         {"TabCreditoCCReal", "TabDupBancariaReal", "TabTributoReal", "TabIpvaReal"}, "dbFormaLancamentoReal", &ListaReal,
         "pnlFavorecidoReal", "pnlDadosFavorecidoReal", "dbRazaoFavorecidoReal", "dbCnpjCpfFavorecidoReal", "dbValorReal",
         "dbeCodBancoFornReal", "psqBancoReal1", 2, "dbAgFornReal", "dbDigAgFornReal", "dbCcFornReal", "dbDigCcFornReal", 1,
         "dbtCodBancoFornReal", "psqBancoReal", "lblBancoFornReal", "dbtTipoCodBarReal", "SpeedButton15", 1, "Real"},
        {409, false, "TabUnibanco", "Unibanco", "pgFormaLancUnb", {"TabCreditoCCUnb", "TabDupBancariaUnb", "TabTributoUnb"},
         "dbFormaLancamentoUnb", &ListaUnibanco, "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb", "dbRazaoFavorecidoUnb",
         "dbCnpjCpfFavorecidoUnb", "dbValorUnb", "dbeCodBancoFornUnb", "psqBancoUnb1", 2, "dbAgFornUnb", "dbDigAgFornUnb",
         "dbCcFornUnb", "dbDigCcFornUnb", 1, "dbtCodBancoFornUnb", "psqBancoUnb", "lblBancoFornUnb", "dbtTipoCodBarUnb",
         "SpeedButton17", 1, "Unb"},
        {745, false, "TabCitibank", "CitiBank", "pgFormaLancCtb", {"TabCreditoCCCtb", "TabDupBancariaCtb"},
         "dbFormaLancamentoCtb", &ListaCitibank, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb", "dbRazaoFavorecidoCtb",
         "dbCnpjCpfFavorecidoCtb", "dbValorCtb", "dbeCodBancoFornCtb", "psqBancoCtb1", 2, "dbAgFornCtb", "dbDigAgFornCtb",
         "dbCcFornCtb", "dbDigCcFornCtb", 1, "dbtCodBancoFornCtb", "psqBancoCtb", "lblBancoFornCtb", "dbtTipoCodBarCtb",
         "SpeedButton19", 1, nullptr},
        {341, false, "TabItau", "Itaú", "pgFormaLancItau",
         {"TabCreditoCCItau", "TabDupBancariaItau", "TabTributoItau", "TabIpvaItau", "tbPIX"}, "dbFormaLancamentoItau",
         &ListaItau, "pnlFavorecidoItau", "pnlDadosFavorecidoItau", "dbRazaoFavorecidoItau", "dbCnpjCpfFavorecidoItau",
         "dbValorItau", "dbeCodBancoFornItau", "psqBancoItau1", 2, "dbAgFornItau", "dbDigAgFornItau", "dbCcFornItau",
         "dbDigCcFornItau", 1, "dbtCodBancoFornItau", "psqBancoItau", "lblBancoFornItau", "dbtTipoCodBarItau",
         "SpeedButton21", 1, "Itau"},
        {33, false, "TabSantander", "Santander", "pgFormaLancSantander",
         {"TabCreditoCCSantander", "TabDupBancariaSantander", "TabTributoSantander", "TabIpvaSantander",
          "TabContasTributosComCodigoBarrasSantander"},
         "dbFormaLancamentoSantander", &ListaSantander, "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander",
         "dbRazaoFavorecidoSantander", "dbCnpjCpfFavorecidoSantander", "dbValorSantander", "dbeCodBancoFornSantander",
         "psqBancoSantander1", 2, "dbAgFornSantander", "dbDigAgFornSantander", "dbCcFornSantander", "dbDigCcFornSantander",
         1, "dbtCodBancoFornSantander", "psqBancoSantander", "lblBancoFornSantander", "dbtTipoCodBarSantander",
         "SpeedButton14", 1, "Santander"},
        {237, true, "TabBradescoCNAB240", "Bradesco", "pgFormaLancBradesco",
         {"TabCreditoCCBradesco", "TabDupBancariaBradesco", "TabTributoBradesco", "TabIpvaBradeco",
          "TabContasTributosComCodigoBarras", "TabPix"},
         "DBCBFormaLancamentoBradesco", &ListaBradescoCnab240, "pnlFavorecidoBradesco", "pnlDadosFavorecidoBradesco",
         "dbRazaoFavorecidoBradesco", "dbCnpjCpfFavorecidoBradesco", "dbValorBradesco", "dbeCodBancoFornBradesco",
         "psqBancoBradesco", 4, "dbAgFornBradesco", "dbDigAgFornBradesco", "dbCcFornBradesco", "dbDigCcFornBradesco", 1,
         "dbtCodBancoFornBradesco", "psqBancoBradesco1", "lblBancoFornBradesco", "dbtTipoCodBarBradesco", "SpeedButton25",
         3, "Bradesco"},
        {756, false, "TbSSicoob", "SICOOB", "PgCSicoob",
         {"TbSCreditoCCSicoob", "TbSDupBancariaSicoob", "TbSContasTributosComCodigoBarrasSicoob", "TbSTributoSicoob"},
         "DBLkC_ModalidadeSicoob", nullptr, "PnlFavorecidoSicoob", "PnlFavorecidoCPF_CNPJSicoob", "dbRazaoFavorecidoSicoob",
         "dbCnpjCpfFavorecidoSicoob", "dbValorSicoob", "DBEdit156", "SpeedButton29", 5, "dbAgFornSicoob",
         "dbDigAgFornSicoob", "dbCcFornSicoob", "dbDigCcFornSicoob", 1, "DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob",
         "LblBancoFornSicoob", "DBEdTipoCodBarSicoob", "SpeedButton31", 2, nullptr},
        {637, false, "tabSofisa", "Sofisa", "pgcSofisaTipoDocumentos",
         {"tabSofisaContaCorrente", "tabSofisaTT", "tabSofisaContasTributosComCodigoBarras", "tabSofisaTributo",
          "tabSofisaPIX"},
         "cmbSofisaModalidade", nullptr, "pnlSofisaFavorecido", nullptr, "edtSofisaFavorecido", "edtSofisaCnpjCpf",
         "edtSofisaValor", "edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", 5, "edtSofisaAgencia",
         "edtSofisaDigitoAgencia", "edtSofisaConta", "edtSofisaDigitoConta", 1, "edtSofisaBancoFornecedorTT",
         "btnSofisaBancoTT", "LblBancoFornSofisa", "edtSofisaTipoCodBarraTT", "SpeedButton36", 2, nullptr},
        {41, false, "tabBanrisul", "Banrisul", "pgcBanrisulTipoDocumentos",
         {"tabBanrisulContaCorrente", "tabBanrisulTT", "tabBanrisulContasTributosComCodigoBarras", "tabBanrisulTributo"},
         "cmbBanrisulModalidade", nullptr, "PnlBanrisulFavorecido", nullptr, "edtBanrisulFavorecido",
         "edtBanrisulCnpjCpf", "edtBanrisulValor", "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", 5,
         "edtBanrisulAgencia", "edtBanrisulDigitoAgencia", "edtBanrisulConta", "edtBanrisulDigitoConta", 1,
         "edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT", "LblBancoFornBanrisul", "edtBanrisulTipoCodBarraTT",
         "SpeedButton35", 2, nullptr},
        {422, false, "tabSafra", "Safra", "pgcSafraTipoDocumentos", {"tabSafraContaCorrente", "tabSafraTitulo"},
         "cmbSafraModalidade", nullptr, "PnlSafraFavorecido", nullptr, "edtSafraFavorecido", "edtSafraCnpjCpf",
         "edtSafraValor", "edtSafraBancoFornecedor", "btnSafraBancoFornecedor", 5, "edtSafraAgencia",
         "edtSafraDigitoAgencia", "edtSafraConta", "edtSafraDigitoConta", 1, "edtSafraBancoFornecedorTT",
         "btnSafraBancoTT", "LblBancoFornSafra", "edtSafraTipoCodBarraTT", "btnCadastraBancoSafra", 2, nullptr},
    };
    return d;
}

// The two containers have different roles: dono is the component under which the control is
// registered by name, the editor itself in the calls here, and pai is the page or panel that
// displays it. Later FindComponent calls on the editor work because dono is the same for controls
// on different pages.
template <class T>
T& Cria(ui::TComponent& dono, const std::string& nome, ui::TWinControl* pai) {
    return ui::CreateControl<T>(dono, nome, pai);
}

// Several edits may be bound to the same column. CODIGO_BANCO_FORNECEDOR, for one, has an edit on
// the credit page and another on the slip page, and they show the one value of the row, not a
// value per page.
ui::TDBEdit& Edit(ui::TComponent& dono, const std::string& nome, const char* campo, ui::TWinControl* pai) {
    auto& e = Cria<ui::TDBEdit>(dono, nome, pai);
    e.SetDataField(campo);
    return e;
}

// The box stores "1" or "0". BoletoFgts reads the column as a number and takes null as no FGTS, so
// a row in which the box was never touched behaves like an unchecked one.
ui::TDBCheckBox& CaixaFgts(ui::TComponent& dono, const std::string& nome, ui::TWinControl* pai) {
    auto& c = Cria<ui::TDBCheckBox>(dono, nome, pai);
    c.SetCaption("Pagamento de FGTS");
    c.ValueChecked = "1";
    c.ValueUnchecked = "0";
    c.SetDataField("PAGAMENTO_FGTS");
    return c;
}

// What a sub-page's tab reads until a form of launch gives it its own caption.
std::string LegendaSubpagina(const std::string& nome) {
    // The first part found in the name wins, so the order is significant.
    // "TabContasTributosComCodigoBarras" contains "Tributo" too; with "ComCodigoBarras" tested
    // first it is captioned as bills with bar code, and with the two swapped it would read
    // "Tributos". The search is case-sensitive, hence both "PIX" and "Pix".
    static const std::pair<const char*, const char*> familias[] = {
        {"ComCodigoBarras", "Contas e Tributos com Código de Barras"},
        {"Ipva", "IPVA"},
        {"Tributo", "Tributos"},
        {"PIX", "Pix"},
        {"Pix", "Pix"},
        {"DDA", "Rastreamento de Títulos (DDA)"},
        {"ChequeOp", "Cheque OP"},
        {"_doc", "DOC/TED"},
        {"DupBancaria", "Títulos e Boletos"},
        {"_terceiro", "Títulos e Boletos"},
        {"TT", "Títulos e Boletos"},
        {"Titulo", "Títulos e Boletos"},
        {"TabSheet2", "Títulos e Boletos"},
    };
    for (const auto& [parte, legenda] : familias)
        if (nome.find(parte) != std::string::npos) return legenda;
    // Names that match no part are the credit pages, for example "TabSheet_cc", "TabSheet1" and
    // "TabCreditoCCBB".
    return "Crédito em Conta";
}

// Shows one sub-page of a bank page: active and the only one visible.
void Mostra(TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& p, int i) {
    // The tabs are switched first, so the page then made active is already visible. The index must
    // be within Subpaginas, as it is not checked. Since all other tabs are hidden here, a caller
    // that wants a second tab, as BoletoFgts does, must show it after this call.
    for (size_t j = 0; j < p.Subpaginas.size(); ++j) p.Subpaginas[j]->SetTabVisible(static_cast<int>(j) == i);
    p.Formas->SetActivePage(p.Subpaginas[i]);
}

// On a page with a single panel both pointers lead to the same control, so there the second call
// would decide. The set-up methods that use this helper belong to banks whose rows define two
// panels.
void Favorecido(TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& p, bool nome, bool dados) {
    p.NomeFavorecido->SetVisible(nome);
    p.DadosFavorecido->SetVisible(dados);
}

// Option n of a group is enabled for the forms listed in its row (rows past the options change nothing).
void Opcoes(ui::TCustomRadioGroup& g, const std::string& codigo,
            std::initializer_list<std::initializer_list<const char*>> linhas) {
    int i = 0;
    for (const auto& linha : linhas) {
        // Options beyond the last row keep the state they had. As an example, form "60" at Itaú
        // occurs in the fifth row alone, so option 4, "Salários", is enabled and the other options
        // that have a row are disabled. An empty code is in no row and disables all the options
        // that have one.
        if (i < g.Items().Count()) g.SetItemEnabled(i, Em(codigo, linha));
        ++i;
    }
}

// Edit colours of a read-only and an editable field.
void SomenteLeitura(ui::TDBEdit& e, bool somente) {
    e.SetReadOnly(somente);
    e.SetColor(somente ? ui::clMenu : ui::clWindow);
}

}  // namespace

// Builds each bank's page from its row in Definicoes, collects the pointers in a PaginaBanco and
// appends it to Bancos. The bank-specific controls follow after the loop. Bancos is not cleared
// first, so a second run would append the pages again; the method is meant for one run per editor.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaPaginas() {
    for (const DefinicaoBanco& def : Definicoes()) {
        PaginaBanco p;
        p.Banco = def.banco;
        p.Cnab240 = def.cnab240;
        p.Tab = &ui::CreateTabSheet(*this, def.tab, *PageControl1, def.caption);
        p.Formas = &Cria<ui::TPageControl>(*this, def.formas, p.Tab);
        p.Lista = &Cria<ui::TDBComboBox>(*this, def.lista, p.Tab);
        p.Lista->SetDataField("DESCRICAO_MODALIDADE");
        // The user can pick an item but not type one, which keeps DESCRICAO_MODALIDADE to the
        // listed wordings.
        p.Lista->Style = ui::TComboBoxStyle::csDropDownList;
        if (def.codigos) {
            p.Codigos = *def.codigos;
            // Items are added in the order of p.Codigos, so an item's index is also the index of
            // its code.
            for (const auto& [codigo, texto] : p.Codigos) p.Lista->Items().Add(texto);
        }
        // The tabs are made in the order of the definition, which gives each the index that Mostra
        // and the set-up methods use for it.
        for (const char* nome : def.subpaginas) p.Subpaginas.push_back(&ui::CreateTabSheet(*this, nome, *p.Formas, LegendaSubpagina(nome)));
        p.NomeFavorecido = &Cria<ui::TPanel>(*this, def.nomeFavorecido, p.Tab);
        // Without a document panel of its own the page uses the name panel for both roles.
        // DadosFavorecido is thus never null, and code that asks for its visibility needs no
        // special case.
        p.DadosFavorecido = def.dadosFavorecido ? &Cria<ui::TPanel>(*this, def.dadosFavorecido, p.NomeFavorecido)
                                                : p.NomeFavorecido;
        // The name and document edits are not kept in PaginaBanco; the layout step finds them
        // again by the names in the definition.
        Edit(*this, def.razao, "RAZAO_SOCIAL_FAVORECIDO", p.NomeFavorecido);
        Edit(*this, def.documento, "CNPJ_CPF_FAVORECIDO", p.DadosFavorecido);
        p.Valor = &Edit(*this, def.valor, "VALOR", p.Tab);
        // The supplier's bank, branch and account belong to the first sub-page for each bank,
        // whatever its name.
        ui::TWinControl* conta = p.Subpaginas.front();
        p.BancoFornecedor = &Edit(*this, def.bancoForn, "CODIGO_BANCO_FORNECEDOR", conta);
        p.PesquisaBanco = &Cria<ui::TSpeedButton>(*this, def.pesquisaBanco, conta);
        p.RegraBanco = def.regra;
        p.Agencia = &Edit(*this, def.agencia, "CODIGO_AGENCIA_FORNECEDOR", conta);
        p.DigitoAgencia = &Edit(*this, def.digitoAgencia, "DIGITO_AGENCIA_FORNECEDOR", conta);
        p.Conta = &Edit(*this, def.conta, "CONTA_CORRENTE_FORNECEDOR", conta);
        p.DigitoConta = &Edit(*this, def.digitoConta, "DIGITO_CONTA_FORNECEDOR", conta);
        p.PaginaBoleto = p.Subpaginas[def.boleto];
        // This is a second edit on the bank column, for the slip page. Whatever is typed here also
        // becomes the bank shown on the credit page, since both belong to the same row.
        p.BancoBoleto = &Edit(*this, def.bancoBoleto, "CODIGO_BANCO_FORNECEDOR", p.PaginaBoleto);
        p.PesquisaBancoBoleto = &Cria<ui::TSpeedButton>(*this, def.pesquisaBoleto, p.PaginaBoleto);
        p.NomeBancoBoleto = &Cria<ui::TLabel>(*this, def.nomeBoleto, p.PaginaBoleto);
        p.TipoCodBar = &Edit(*this, def.tipoCodBar, "ID_TIPO_CODBAR", p.PaginaBoleto);
        p.CadastraBanco = &Cria<ui::TSpeedButton>(*this, def.cadastraBanco, p.PaginaBoleto);
        p.CadastraBanco->SetCaption("Cadastrar Bancos");
        p.RegraBoleto = def.regraBoleto;
        // The tax panels are created on the sub-page at index 2. Bradesco's own layout has its
        // slip page there and no suffix, so it gets none of them.
        if (def.tributo) {
            const std::string s = def.tributo;
            ui::TWinControl* t = p.Subpaginas[2];
            PaineisTributo& tr = p.Tributo;
            auto painel = [&](const std::string& nome) { return &Cria<ui::TPanel>(*this, nome, t); };
            // Some names lack the bank's suffix and the exceptions must be kept. With "BB" the
            // period panel is "pnlDataExercicioBB", but Banco Real's is plain "pnlDataExercicio";
            // its period label, reference label and reference edit follow suit. Itaú's one
            // exception is "pnlCodigoPagamento".
            const bool real = def.banco == 356;
            tr.FGTS = painel("pnlFGTS" + s);
            tr.Exercicio = painel(real ? std::string("pnlDataExercicio") : "pnlDataExercicio" + s);
            tr.lblExercicio = &Cria<ui::TLabel>(*this, real ? std::string("lblExercicio") : "lblExercicio" + s, tr.Exercicio);
            tr.Parcela = painel("pnlParcelaTributo" + s);
            tr.Receita = painel("pnlReceitaTributo" + s);
            tr.OutrasEntidades = painel("pnlValorOutrasEntidades" + s);
            tr.Ie = painel("pnlIeTributo" + s);
            tr.DividaAtiva = painel("pnlDividaAtivaTributo" + s);
            tr.TipoServico = painel("pnlTipoServicoTributo" + s);
            tr.Honorario = painel("pnlHonorario" + s);
            tr.CodigoPagamento = painel(def.banco == 341 ? std::string("pnlCodigoPagamento") : "pnlCodigoPagamento" + s);
            tr.NumReferencia = painel("pnlNumReferencia" + s);
            const std::string ref = real ? std::string() : s;
            tr.lblReferencia = &Cria<ui::TLabel>(*this, "lblReferenciaTributo" + ref, tr.NumReferencia);
            tr.dbeReferencia = &Edit(*this, "dbeReferenciaTributo" + ref, "NUMERO_REFERENCIA_TRIBUTO", tr.NumReferencia);
            Grupo(*this, "rgTipoServicoTributo" + s, "FINALIDADE_DOC", ServicoTributo, tr.TipoServico);
        }
        // The page is moved only when complete. The pointers in it lead to the controls, not into
        // the structure, so they remain valid when the vector grows.
        Bancos.push_back(std::move(p));
    }
    // These steps come after the loop because they need the finished pages: CriaControlesBancos
    // fetches them with PaginaDoBanco, which throws for a bank not yet in Bancos, and holds
    // references that further growth of the vector could invalidate.
    CriaControlesBancos();
    CriaEntradasBoleto();
    CriaEntradasConta();
    CriaCodigosPagamento();
    CriaCamposTributo();
}

// Adds what the common definition cannot express: option groups, Pix fields, vehicle taxes and the
// fields peculiar to one bank. Most of these controls are not kept in members; the set-up and
// layout methods ask for them by name and type, so both have to match what is created here.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaControlesBancos() {
    // Banco do Brasil
    PaginaBanco& bb = PaginaDoBanco(1);
    // The group sits in a panel of its own, so ConfiguraBrasil can hide it whole for form "04" and
    // still switch its options one by one for "05".
    auto& servicoBB = Cria<ui::TPanel>(*this, "pnlTipoServPagBB", bb.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoBB", "FINALIDADE_DOC", ServicoBrasil, &servicoBB);
    Grupo(*this, "rgTipoServicoDupBB", "FINALIDADE_DOC", ServicoTributo, bb.Subpaginas[1]);
    CaixaFgts(*this, "ckPagFGTSBB", bb.Subpaginas[1]);
    Grupo(*this, "rgTipoPessoaBB", "TIPO_PESSOA_FAVORECIDO", TipoPessoa, bb.DadosFavorecido);
    // Banco Real
    PaginaBanco& real = PaginaDoBanco(356);
    Grupo(*this, "rgTipoServicoReal", "FINALIDADE_DOC", ServicoReal, real.Subpaginas[0]);
    Grupo(*this, "rgCamaraCompensacaoReal", "CODIGO_COMPENSACAO", CamaraReal, real.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoDupReal", "FINALIDADE_DOC", ServicoTributo, real.Subpaginas[1]);
    CaixaFgts(*this, "ckPagFGTSReal", real.Subpaginas[1]);
    // The panel is made here, ahead of the loop over the vehicle-tax pages, because that loop
    // looks it up by name to place Banco Real's instalments in it.
    Cria<ui::TPanel>(*this, "pnlParcelaIpvaReal", real.Subpaginas[3]);
    Grupo(*this, "rgTipoPessoaReal", "TIPO_PESSOA_FAVORECIDO", TipoPessoa, real.DadosFavorecido);
    // Unibanco
    PaginaBanco& unb = PaginaDoBanco(409);
    Grupo(*this, "rgCamaraCompensacaoUnb", "CODIGO_COMPENSACAO", CamaraUnibanco, unb.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoUnb", "FINALIDADE_DOC", ServicoUnibanco, unb.Subpaginas[0]);
    Cria<ui::TPanel>(*this, "pnlTipoDocumentoTribUnb", unb.Subpaginas[2]);
    Cria<ui::TSpeedButton>(*this, "psqCodPagGPSUnb", unb.Subpaginas[2]);
    // Citibank: the branch of an administrative cheque
    PaginaBanco& ctb = PaginaDoBanco(745);
    auto& filial = Cria<ui::TPanel>(*this, "pnlFilialCCCtb", ctb.Subpaginas[0]);
    edtFilialCtb = &Edit(*this, "dbeFilialCitiBank", "CODIGO_FILIAL", &filial);
    psqFilialCitiBank = &Cria<ui::TSpeedButton>(*this, "psqFilialCitiBank", &filial);
    lblFilialCtb = &Cria<ui::TLabel>(*this, "lblFilialCitiBank", &filial);
    // Itaú
    PaginaBanco& itau = PaginaDoBanco(341);
    // These labels are created with names, unlike other banks' captions, so that ConfiguraItau can
    // grey them together with the edits beside them. Their texts are set later, by
    // DispoeLinhasBancos.
    for (const char* l : {"lblAgFornItau", "lblDigAgFornItau", "lblContaFornItau", "lblDigContaFornItau"})
        Cria<ui::TLabel>(*this, l, itau.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoItau", "FINALIDADE_DOC", ServicoItau, itau.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoDupItau", "FINALIDADE_DOC", ServicoBoletoItau, itau.Subpaginas[1]);
    // Only the panel is created at this point; its fields are added further down, after the
    // vehicle-tax pages.
    Cria<ui::TPanel>(*this, "pnlPagadorItau", itau.Subpaginas[1]);
    ui::TTabSheet* pixItau = itau.Subpaginas[4];
    // The key type, key and QR code share this page for both Pix forms. ConfiguraItau enables
    // either the first two or the last, depending on the form.
    Grupo(*this, "cxTipoChave", "TIPO_CHAVE", modalidade::TiposChavePix, pixItau).SetCaption("Tipo Chave");
    Cria<ui::TDBMemo>(*this, "memoChave", pixItau).SetDataField("CHAVE_PIX");
    Cria<ui::TDBMemo>(*this, "memoQRCode", pixItau).SetDataField("PIX_QRCODE");
    Grupo(*this, "cxDBRG_itau_pix", "FINALIDADE_DOC", ServicoItau, pixItau);
    // Bradesco CNAB 240
    PaginaBanco& bradesco = PaginaDoBanco(237, true);
    for (const char* l : {"lblAgFornBradesco", "lblDigAgFornBradesco", "lblContaFornBradesco", "lblDigContaFornBradesco"})
        Cria<ui::TLabel>(*this, l, bradesco.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoBradesco", "FINALIDADE_DOC", ServicoBradesco, bradesco.Subpaginas[0]);
    Grupo(*this, "rgTipoServicoDupBradesco", "FINALIDADE_DOC", ServicoBoletoItau, bradesco.Subpaginas[1]);
    ui::TTabSheet* pixBradesco = bradesco.Subpaginas[5];
    Grupo(*this, "cxDBRG_tipo_chave_pix", "TIPO_CHAVE", modalidade::TiposChavePix, pixBradesco).SetCaption("Tipo Chave");
    Cria<ui::TDBMemo>(*this, "DBM_chave_pix", pixBradesco).SetDataField("CHAVE_PIX");
    Cria<ui::TDBMemo>(*this, "DBM_pix_qrcode", pixBradesco).SetDataField("PIX_QRCODE");
    Grupo(*this, "cxDBRG_tipo_do_pagamento", "FINALIDADE_DOC", ServicoBradesco, pixBradesco);
    // Santander
    PaginaBanco& santander = PaginaDoBanco(33);
    // The note belongs to the bank's tab rather than to a sub-page, so it can stay in view
    // whichever sub-page is active. ConfiguraTelaModalidade hides it first and ConfiguraSantander
    // shows it for some forms of launch.
    Cria<ui::TPanel>(*this, "pnlObservacao", santander.Tab);
    Grupo(*this, "rgTipoContaSantander", "TIPO_CONTA", TipoContaSantander,
          &Cria<ui::TPanel>(*this, "pnlTipoContaSantander", santander.Subpaginas[0]));
    Grupo(*this, "rgCamaraCompensacaoSantander", "CODIGO_COMPENSACAO", CamaraSantander,
          &Cria<ui::TPanel>(*this, "pnlCamaraCompensacaoSantander", santander.Subpaginas[0]));
    Grupo(*this, "rgTipoServicoSantander", "FINALIDADE_DOC", ServicoSantander,
          &Cria<ui::TPanel>(*this, "pnlTipoServicoSantander", santander.Subpaginas[0]));
    // The vehicle-tax pages: the taxpayer, the vehicle and the instalment
    for (const auto& [banco, cnab240, sufixo] : {std::tuple{356, false, "Real"},
                                                 {341, false, "Itau"},
                                                 {33, false, "Santander"},
                                                 {237, true, "Bradesco"}}) {
        // All four banks in this list define the vehicle-tax page fourth, at index 3. A bank added
        // to the list has to have it there as well.
        ui::TTabSheet* ipva = PaginaDoBanco(banco, cnab240).Subpaginas[3];
        const std::string s = sufixo;
        Grupo(*this, "rgTipoContribuinteIpva" + s, "TIPO_CONTRIBUINTE", ContribuinteIpva, ipva);
        Edit(*this, "dbeIdContribuinteIpva" + s, "ID_CONTRIBUINTE", ipva);
        Edit(*this, "dbeExercicioIpva" + s, "EXERCICIO", ipva).SetMaxLength(4);
        Edit(*this, "dbeRenavam" + s, "RENAVAM", ipva);
        if (banco == 33) Edit(*this, "dbeNovoRenavamSantander", "NOVO_RENAVAM", ipva);
        Edit(*this, "dbePlaca" + s, "PLACA", ipva);
        Edit(*this, "dbeUf" + s, "UNIDADE_FEDERATIVA", ipva).SetMaxLength(2);
        Edit(*this, "dbeMunicipio" + s, "CODIGO_MUNICIPIO", ipva);
        // A copy is needed because the shared list is constant and two of the banks extend it.
        // Itaú and Bradesco get "0", DPVAT, as a ninth choice at the end, so the positions of the
        // eight instalments are the same for all four banks.
        Codigos parcelas = ParcelasIpva;
        if (banco == 341 || banco == 237) parcelas.emplace_back("0", "Pagamento de DPVAT");
        // Banco Real's instalments go into their own panel, which ConfiguraReal hides for form
        // "27". The other three banks have the group directly on the page. The cast gives both
        // arms of the conditional one common type.
        ui::TWinControl* painel =
            banco == 356 ? &C<ui::TPanel>("pnlParcelaIpvaReal") : static_cast<ui::TWinControl*>(ipva);
        Grupo(*this, "rgParcelaIpva" + s, "NUMERO_PARCELA_NOTIFICACAO", parcelas, painel);
    }
    for (const char* n : {"dbeIdContribuinteIpva", "dbeRenavam", "dbePlaca", "dbeUf", "dbeMunicipio"})
        for (const char* s : {"Real", "Itau", "Santander", "Bradesco"})
            C<ui::TDBEdit>((std::string(n) + s).c_str()).SetCharCase(ui::TEditCharCase::ecUpperCase);
    // Itaú's payer of a slip
    auto& pagador = C<ui::TPanel>("pnlPagadorItau");
    // The payer's name is typed in capitals. PadroesFavorecido may already have filled it from the
    // title's local company, so the user often needs only to correct it.
    Edit(*this, "dbeRazaoPagadorItau", "RAZAO_SOCIAL_PAGADOR", &pagador)
        .SetCharCase(ui::TEditCharCase::ecUpperCase);
    Grupo(*this, "rgTipoPessoaPagadorItau", "TIPO_PESSOA_PAGADOR", TipoPessoa, &pagador);
    Edit(*this, "dbeCnpjCpfPagadorItau", "CNPJ_CPF_PAGADOR", &pagador);
    // Bradesco, own layout: credit, DOC/TED and DDA pages
    PaginaBanco& pagfor = PaginaDoBanco(237, false);
    ui::TTabSheet* cc = pagfor.Subpaginas[0];
    Cria<ui::TLabel>(*this, "Label45", cc).SetCaption("Tipo de Documento");
    // Despite its name this is an edit, not a radio group. It must be fetched as a TDBEdit, as
    // ConfiguraBradescoPagFor does; the same goes for the two controls called
    // RaruzoDBDateTimeEdit.
    Edit(*this, "RaruzoRadioGroup5", "TIPO_DOCUMENTO", cc);
    Cria<ui::TLabel>(*this, "Label3", cc);
    Edit(*this, "RaruzoDBDateTimeEdit1", "HORA_CONSULTA_SALDO", cc);
    ui::TTabSheet* doc = pagfor.Subpaginas[1];
    // The kind is stored in CAMPO_LIVRE, a column the DDA page also edits as free text. That is
    // why the exit handler of the time field below checks for exactly "C" or "D" instead of
    // checking for an empty value.
    auto& tipoDocTed = Grupo(*this, "RaruzoRadioGroup2", "CAMPO_LIVRE", TipoDocTed, doc);
    tipoDocTed.OnClick = [this](ui::TObject* s) { RaruzoRadioGroup2Click(s); };
    // This group and the next are bound to the same column, and RaruzoRadioGroup2Click shows one
    // of them at a time: the full list, or the two purposes of a transfer to the same holder.
    auto& finalidade = Grupo(*this, "RaruzoRadioGroup3", "FINALIDADE_DOC", FinalidadeDocPagFor, doc);
    // The judicial-deposit purpose belongs to the modality row, like the other purposes.
    auto& finalidadeMesma = Grupo(*this, "RaruzoRadioGroup4", "FINALIDADE_DOC",
                                  {{"1", "Crédito em Conta Corrente"}, {"12", "Depósito Judicial"}}, doc);
    auto& tipoConta = Grupo(*this, "rgTipoContaDocBradesco", "TIPO_CONTA", TipoContaDocPagFor, doc);
    // On leaving the kind with no purpose chosen yet, purpose 1 is written, as it exists in both
    // purpose lists, and the focus moves to whichever group is visible. A purpose already in the
    // row stops the handler, so the user's choice is not overwritten.
    tipoDocTed.OnExit = [this, &finalidade, &finalidadeMesma](ui::TObject*) {
        if (!MainTable || !Editando(Linha()) || !Linha().FieldByName("FINALIDADE_DOC").IsNull()) return;
        Linha().FieldByName("FINALIDADE_DOC").SetAsFloat(1);
        Foca(finalidade.Visible() ? finalidade : finalidadeMesma);
    };
    // An empty account kind becomes "01", and so do "1" and "2", the one-digit codes from HSBC's
    // page that this group does not know. A value such as "11" is left alone and the focus is not
    // moved.
    finalidade.OnExit = [this, &tipoConta](ui::TObject*) {
        if (!MainTable || !Editando(Linha())) return;
        const std::string tipo = Texto(Linha(), "TIPO_CONTA");
        if (!tipo.empty() && tipo != "1" && tipo != "2") return;
        Linha().FieldByName("TIPO_CONTA").SetAsString("01");
        Foca(tipoConta);
    };
    Cria<ui::TLabel>(*this, "Label2", doc);
    auto& hora = Edit(*this, "RaruzoDBDateTimeEdit4", "HORA_CONSULTA_SALDO", doc);
    // The third step of the guided entry on this page: leaving the time sets kind "C" unless the
    // row already holds "C" or "D", and goes to the kind group, whose own exit handler then deals
    // with the purpose, and that one's with the account kind.
    hora.OnExit = [this, &tipoDocTed](ui::TObject*) {
        if (!MainTable || !Editando(Linha())) return;
        const std::string t = Texto(Linha(), "CAMPO_LIVRE");
        if (t != "C" && t != "D") Linha().FieldByName("CAMPO_LIVRE").SetAsString("C");
        Foca(tipoDocTed);
    };
    Edit(*this, "DBEdit26", "CODIGO_BANCO_FORNECEDOR", doc);
    Cria<ui::TSpeedButton>(*this, "SpeedButton3", doc);
    ui::TTabSheet* dda = pagfor.Subpaginas[4];
    Edit(*this, "DBEdit115", "CODIGO_BANCO_FORNECEDOR", dda);
    Cria<ui::TSpeedButton>(*this, "SpeedButton4", dda);
    // The DDA details are grouped in a panel because ConfiguraBradescoProprio shows them or hides
    // them together, according to the slip's bank.
    auto& p14 = Cria<ui::TPanel>(*this, "Panel14", dda);
    for (const char* c : {"MOEDA", "CAMPO_LIVRE", "DIGITO_CODIGO_BARRA", "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO"})
        Edit(*this, std::string("dbDda") + c, c, &p14);
    // HSBC: account kind, purpose and the INSS parameter
    PaginaBanco& hsbc = PaginaDoBanco(399);
    ui::TTabSheet* contaHsbc = hsbc.Subpaginas[0];
    Grupo(*this, "RaruzoDBRadioGroup6", "TIPO_CONTA", ContaCorrentePoupanca, contaHsbc);
    Grupo(*this, "RaruzoDBRadioGroup12", "FINALIDADE_DOC", ServicoHsbc, contaHsbc);
    // The label, edit, description and button form one unit that ConfiguraHsbc shows for form "34"
    // and hides for the others. The label is named so that it can be hidden along with the fields.
    Cria<ui::TLabel>(*this, "Label17", contaHsbc).SetCaption("Código Pagamento INSS");
    Edit(*this, "DBEdit11", "CODIGO_PARAMETRO_PAG_INSS", contaHsbc);
    Cria<ui::TDBText>(*this, "DBText4", contaHsbc).SetDataField("DESCRICAO_PARAMETRO_PAG_INSS");
    Cria<ui::TSpeedButton>(*this, "SpeedButton9", contaHsbc);
    // FGTS of the data-driven banks' bills pages
    CaixaFgts(*this, "CkBPgtoFGTSSicoob", PaginaDoBanco(756).Subpaginas[2]);
    CaixaFgts(*this, "cxDBCheckBox1", PaginaDoBanco(637).Subpaginas[2]);
    CaixaFgts(*this, "cxDBCheckBox2", PaginaDoBanco(41).Subpaginas[2]);
}

// Places the controls that the creation steps made; it creates none of the bank's fields itself.
// It has to run after them, since it uses both the pointers in PaginaBanco and lookups by name.
// The fields common to all banks come first, and the tax panels and bank-specific groups are added
// afterwards.
void TF_Titulo_Pagar_Detalhe_Modalidade::DispoeLinhasBancos() {
    for (const DefinicaoBanco& def : Definicoes()) {
        PaginaBanco& p = PaginaDoBanco(def.banco, def.cnab240);
        // The result of the lookup is dereferenced without a test, so each name passed here must
        // be one that CriaPaginas has created from the same definition row.
        auto edit = [this](const char* nome) -> ui::TWinControl& {
            return *static_cast<ui::TWinControl*>(FindComponent(nome));
        };
        ui::TFormLines pagina(*this, *p.Tab);
        pagina.Line().Field("Forma de Lançamento", *p.Lista).Field("Valor", *p.Valor);
        pagina.Line().Put(*p.NomeFavorecido);
        pagina.Line().Put(*p.Formas);
        ui::TFormLines favorecido(*this, *p.NomeFavorecido);
        favorecido.Line().Field("Favorecido", edit(def.razao));
        // With two panels the document panel is put beside the name and gets a layout of its own.
        // With one, both pointers are equal, and the document is placed straight into the name
        // panel, since a panel cannot be laid inside itself.
        if (p.DadosFavorecido != p.NomeFavorecido) {
            favorecido.Put(*p.DadosFavorecido);
            ui::TFormLines(*this, *p.DadosFavorecido).Field("CNPJ/CPF", edit(def.documento));
        } else {
            favorecido.Field("CNPJ/CPF", edit(def.documento));
        }
        ui::TFormLines conta(*this, *p.BancoFornecedor->Parent());
        conta.Line().Field("Banco", *p.BancoFornecedor, {p.PesquisaBanco});
        // Itaú's and Bradesco's pages carry the account's labels of their own
        const char* sufixo = def.banco == 341 ? "Itau" : def.banco == 237 && def.cnab240 ? "Bradesco" : nullptr;
        // For Itaú and Bradesco CNAB 240 the existing label is used, found for example as
        // "lblAgForn" + "Itau", so that it is the very control that the set-up disables later. The
        // other banks pass the bare text as the caption.
        auto rotulo = [&](const char* prefixo, const char* legenda, ui::TWinControl& c) {
            if (sufixo) {
                auto& l = *static_cast<ui::TLabel*>(FindComponent(std::string(prefixo) + sufixo));
                l.SetCaption(legenda);
                conta.Field(l, c);
            } else {
                conta.Field(legenda, c);
            }
        };
        conta.Line();
        rotulo("lblAgForn", "Agência", *p.Agencia);
        rotulo("lblDigAgForn", "Dígito Agência", *p.DigitoAgencia);
        rotulo("lblContaForn", "Conta", *p.Conta);
        rotulo("lblDigContaForn", "Dígito Conta", *p.DigitoConta);
        ui::TFormLines boleto(*this, *p.BancoBoleto->Parent());
        boleto.Line().Field("Banco", *p.BancoBoleto, {p.PesquisaBancoBoleto, p.NomeBancoBoleto});
        boleto.Line().Field("Tipo Código de Barras", *p.TipoCodBar, {p.lblTipoCodBar, p.CadastraBanco});
        // A page without a bar-code entry has a null CodBar and is skipped. The layout switch,
        // label and field value are taken for granted once CodBar is there, so they have to be
        // created together with it.
        if (p.CodBar) {
            boleto.Line().Put(*p.TipoLayout).Field(*p.lblCodBar, *p.CodBar);
            boleto.Line().Field("Valor do Campo", *p.CampoBoleto);
        }
        // The bills page has its own set of entries, separate from the slip page's: one bar-code
        // field, the typed line in four blocks, the due date and the value. The parent of
        // CodBarConta tells which page to lay out, so no page index is needed.
        if (p.CodBarConta) {
            ui::TFormLines contas(*this, *p.CodBarConta->Parent());
            contas.Line().Put(*p.TipoLayoutConta).Field("Código de Barras", *p.CodBarConta);
            contas.Line();
            static const char* const blocos[] = {"Bloco 1", "Bloco 2", "Bloco 3", "Bloco 4"};
            for (int i = 0; i < 4; ++i) contas.Field(blocos[i], *p.BlocosConta[i]);
            contas.Line().Field("Vencimento", *p.VencimentoConta).Field("Valor", *p.ValorConta);
        }
    }
    // These two come last because the groups are meant to stand below the fields placed by the
    // loop above.
    DispoeTributos();
    DispoeControlesBancos();
}

namespace {

// The captions of the option groups of the bank pages.
const std::pair<const char*, const char*> LegendasGrupos[] = {
    {"rgTipoServicoBB", "Tipo de Serviço"},
    {"rgTipoServicoDupBB", "Tipo de Serviço"},
    {"rgTipoPessoaBB", "Tipo Pessoa"},
    {"rgTipoServicoReal", "Tipo de Serviço"},
    {"rgCamaraCompensacaoReal", "Câmara de Compensação"},
    {"rgTipoServicoDupReal", "Tipo de Serviço"},
    {"rgTipoPessoaReal", "Tipo Pessoa"},
    {"rgCamaraCompensacaoUnb", "Câmara de Compensação"},
    {"rgTipoServicoUnb", "Tipo de Serviço"},
    {"rgTipoServicoItau", "Tipo de Serviço"},
    {"rgTipoServicoDupItau", "Tipo de Serviço"},
    {"cxDBRG_itau_pix", "Tipo de Serviço"},
    {"rgTipoPessoaPagadorItau", "Tipo Pessoa Pagador"},
    {"rgTipoServicoBradesco", "Tipo de Serviço"},
    {"rgTipoServicoDupBradesco", "Tipo de Serviço"},
    {"cxDBRG_tipo_do_pagamento", "Tipo do Pagamento"},
    {"rgTipoContaSantander", "Tipo Conta"},
    {"rgCamaraCompensacaoSantander", "Câmara de Compensação"},
    {"rgTipoServicoSantander", "Tipo de Serviço"},
    {"RaruzoRadioGroup2", "Tipo DOC/TED"},
    {"RaruzoRadioGroup3", "Finalidade"},
    {"RaruzoRadioGroup4", "Finalidade"},
    {"rgTipoContaDocBradesco", "Tipo Conta"},
    {"RaruzoDBRadioGroup6", "Tipo Conta"},
    {"RaruzoDBRadioGroup12", "Tipo do Serviço / Tipo do Pagamento"},
    {"ckb_Banrisul_tipo_chave_pix", "Tipo PIX"},
    {"ckb_Banrisul_tipo_conta_pix", "Tipo Conta"},
    {"rgpBanrisulCamaraCompensacao", "Câmara de Compensação"},
    {"rgpSafraCamaraCompensacao", "Câmara de Compensação"},
    {"rgSafraTipoDocumento", "Tipo Documento"},
    {"rgSafraTipoDocumentoTT", "Tipo Documento"},
    {"rgSafraCodigoOcorrencia", "Código Movimento"},
    {"rgSafraCodigoOcorrenciaTT", "Código Movimento"},
    {"rgpSofisaCamaraCompensacao", "Câmara de Compensação"},
    {"cxDBRadioGroup28", "Câmara de Compensação"},
    {"ckb_Sofisa_tipo_chave_pix", "Tipo Chave"},
    {"cxDBRadioGroup34", "Tipo Conta"},
    {"ckb_sofisa_tipo_do_pagamento", "Tipo do Pagamento"},
};

}  // namespace

// Gives the bank-specific groups their captions and places them. Panels nested in a page need two
// steps, one that puts the panel on the page and one that puts its contents into the panel.
void TF_Titulo_Pagar_Detalhe_Modalidade::DispoeControlesBancos() {
    // The table also names groups of Banrisul, Safra and Sofisa, so the controls of those pages
    // have to exist before this runs, not just the ones CriaControlesBancos makes.
    for (const auto& [nome, legenda] : LegendasGrupos) C<ui::TCustomRadioGroup>(nome).SetCaption(legenda);
    auto c = [this](const std::string& nome) -> ui::TWinControl& { return C<ui::TWinControl>(nome.c_str()); };
    auto grupos = [&](ui::TFormLines& linhas, const std::vector<const char*>& nomes) {
        for (const char* n : nomes) linhas.Line().Put(c(n));
    };
    // the groups of the credit and slip pages, each on its line after the page's fields
    const std::vector<std::tuple<int, bool, int, std::vector<const char*>>> gruposPaginas = {
        {1, false, 1, {"ckPagFGTSBB", "rgTipoServicoDupBB"}},
        {356, false, 0, {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}},
        {356, false, 1, {"ckPagFGTSReal", "rgTipoServicoDupReal"}},
        {409, false, 0, {"rgCamaraCompensacaoUnb", "rgTipoServicoUnb"}},
        {341, false, 0, {"rgTipoServicoItau"}},
        {341, false, 1, {"rgTipoServicoDupItau", "pnlPagadorItau"}},
        {237, true, 0, {"rgTipoServicoBradesco"}},
        {237, true, 1, {"rgTipoServicoDupBradesco"}},
        {33, false, 0, {"pnlTipoContaSantander", "pnlCamaraCompensacaoSantander", "pnlTipoServicoSantander"}},
        {399, false, 0, {"RaruzoDBRadioGroup6", "RaruzoDBRadioGroup12"}}};
    // Each entry gives the bank, its CNAB 240 flag and the sub-page index. {341, false, 1, ...}
    // thus stacks the service group and the payer panel on Itaú's slip page, one below the other.
    for (const auto& [banco, cnab240, pagina, nomes] : gruposPaginas) {
        ui::TFormLines linhas(*this, *PaginaDoBanco(banco, cnab240).Subpaginas[pagina]);
        grupos(linhas, nomes);
    }
    ui::TFormLines(*this, C<ui::TPanel>("pnlTipoServPagBB")).Put(c("rgTipoServicoBB"));
    ui::TFormLines(*this, *PaginaDoBanco(1).DadosFavorecido).Put(c("rgTipoPessoaBB"));
    ui::TFormLines(*this, *PaginaDoBanco(356).DadosFavorecido).Put(c("rgTipoPessoaReal"));
    // Panel and group share the stem of their names: "TipoContaSantander" gives
    // "pnlTipoContaSantander" for the container and "rgTipoContaSantander" for its content.
    for (const char* s : {"TipoContaSantander", "CamaraCompensacaoSantander", "TipoServicoSantander"})
        ui::TFormLines(*this, C<ui::TPanel>(("pnl" + std::string(s)).c_str())).Put(c("rg" + std::string(s)));
    ui::TFormLines(*this, C<ui::TPanel>("pnlPagadorItau"))
        .Line()
        .Field("Razão Social Pagador", c("dbeRazaoPagadorItau"))
        .Line()
        .Put(c("rgTipoPessoaPagadorItau"))
        .Field("CNPJ/CPF Pagador", c("dbeCnpjCpfPagadorItau"));
    // Citibank's branch of an administrative cheque, with its search and name
    ui::TFormLines(*this, C<ui::TPanel>("pnlFilialCCCtb"))
        .Field("Filial", *edtFilialCtb, {psqFilialCitiBank, lblFilialCtb});
    // HSBC's INSS payment code
    ui::TFormLines(*this, *PaginaDoBanco(399).Subpaginas[0])
        .Line()
        .Field(C<ui::TLabel>("Label17"), c("DBEdit11"),
               {&C<ui::TSpeedButton>("SpeedButton9"), &C<ui::TDBText>("DBText4")});
    // Bradesco's own layout: document kind and balance-check time, the DOC/TED groups, the DDA slip
    PaginaBanco& pagfor = PaginaDoBanco(237, false);
    // The two labels were created without text. They stand for the same column,
    // HORA_CONSULTA_SALDO, on the credit page and on the DOC/TED page, and ConfiguraBradescoPagFor
    // shows each according to the form.
    C<ui::TLabel>("Label3").SetCaption("Hora Consulta Saldo");
    C<ui::TLabel>("Label2").SetCaption("Hora Consulta Saldo");
    ui::TFormLines(*this, *pagfor.Subpaginas[0])
        .Line()
        .Field(C<ui::TLabel>("Label45"), c("RaruzoRadioGroup5"))
        .Field(C<ui::TLabel>("Label3"), c("RaruzoDBDateTimeEdit1"));
    ui::TFormLines doc(*this, *pagfor.Subpaginas[1]);
    doc.Line().Field("Banco", c("DBEdit26"), {&C<ui::TSpeedButton>("SpeedButton3")});
    doc.Line().Field(C<ui::TLabel>("Label2"), c("RaruzoDBDateTimeEdit4"));
    // Both purpose groups get a line, though just one of them is visible at a time; which one
    // depends on the DOC/TED kind.
    grupos(doc, {"RaruzoRadioGroup2", "RaruzoRadioGroup3", "RaruzoRadioGroup4", "rgTipoContaDocBradesco"});
    ui::TFormLines dda(*this, *pagfor.Subpaginas[4]);
    dda.Line().Field("Banco", c("DBEdit115"), {&C<ui::TSpeedButton>("SpeedButton4")});
    dda.Line().Put(C<ui::TPanel>("Panel14"));
    ui::TFormLines(*this, C<ui::TPanel>("Panel14"))
        .Field("Moeda", c("dbDdaMOEDA"))
        .Field("Campo Livre", c("dbDdaCAMPO_LIVRE"))
        .Field("Dígito Código de Barras", c("dbDdaDIGITO_CODIGO_BARRA"))
        .Line()
        .Field("Reconhecimento Dívida", c("dbDdaRECONHECIMENTO_DIVIDA"))
        .Field("Código Motivo Alegação", c("dbDdaCODIGO_MOTIVO_ALEGACAO"));
    // the Pix pages: key type, key, QR code and the service or payment kind
    ui::TFormLines pixItau(*this, *PaginaDoBanco(341).Subpaginas[4]);
    grupos(pixItau, {"cxTipoChave"});
    pixItau.Line().Field("Chave Pix", c("memoChave")).Line().Field("QR Code Pix", c("memoQRCode"));
    grupos(pixItau, {"cxDBRG_itau_pix"});
    ui::TFormLines pixBradesco(*this, *PaginaDoBanco(237, true).Subpaginas[5]);
    grupos(pixBradesco, {"cxDBRG_tipo_chave_pix"});
    pixBradesco.Line()
        .Field("Chave Pix", c("DBM_chave_pix"))
        .Line()
        .Field("QR Code Pix", c("DBM_pix_qrcode"));
    grupos(pixBradesco, {"cxDBRG_tipo_do_pagamento"});
    ui::TFormLines pixSofisa(*this, *PaginaDoBanco(637).Subpaginas[4]);
    grupos(pixSofisa, {"ckb_Sofisa_tipo_chave_pix"});
    pixSofisa.Line()
        .Field("Chave Pix", *edt_Sofisa_chave_pix)
        .Line()
        .Field("QR Code Pix", *edt_sofisa_pix_qrcode);
    grupos(pixSofisa, {"cxDBRadioGroup34", "ckb_sofisa_tipo_do_pagamento"});
    // Banrisul's Pix fields live in a panel rather than on a sub-page of their own, as its
    // definition has no Pix tab. The layout is therefore given the panel.
    ui::TFormLines(*this, *pnlBanrisulPix)
        .Line()
        .Put(*ckb_Banrisul_tipo_chave_pix)
        .Line()
        .Field("Chave PIX", *edt_Banrisul_chave_pix)
        .Line()
        .Put(*ckb_Banrisul_tipo_conta_pix);
    // the vehicle-tax pages
    for (const auto& [banco, cnab240, s] : {std::tuple{356, false, "Real"},
                                            {341, false, "Itau"},
                                            {33, false, "Santander"},
                                            {237, true, "Bradesco"}}) {
        const std::string x = s;
        ui::TFormLines ipva(*this, *PaginaDoBanco(banco, cnab240).Subpaginas[3]);
        ipva.Line()
            .Put(c("rgTipoContribuinteIpva" + x))
            .Field("Identificação Contribuinte", c("dbeIdContribuinteIpva" + x));
        ipva.Line()
            .Field("Exercício (AAAA)", c("dbeExercicioIpva" + x))
            .Field("Renavam", c("dbeRenavam" + x));
        if (banco == 33) ipva.Field("Novo Renavam", c("dbeNovoRenavamSantander"));
        ipva.Line()
            .Field("Placa", c("dbePlaca" + x))
            .Field("UF", c("dbeUf" + x))
            .Field("Código Município", c("dbeMunicipio" + x));
        // Mirrors the creation step: Banco Real's instalment group is inside a panel, so the panel
        // takes the line on the page and the group is placed within it.
        if (banco == 356) {
            ipva.Line().Put(C<ui::TPanel>("pnlParcelaIpvaReal"));
            ui::TFormLines(*this, C<ui::TPanel>("pnlParcelaIpvaReal")).Put(c("rgParcelaIpvaReal"));
        } else {
            ipva.Line().Put(c("rgParcelaIpva" + x));
        }
    }
    for (const char* s : {"Real", "Itau", "Santander", "Bradesco"}) {
        C<ui::TCustomRadioGroup>((std::string("rgTipoContribuinteIpva") + s).c_str())
            .SetCaption("Tipo Contribuinte");
        C<ui::TCustomRadioGroup>((std::string("rgParcelaIpva") + s).c_str()).SetCaption("Parcela");
    }
}

// Finds a page by bank and layout and returns a reference into Bancos, so the caller works on the
// stored page and not on a copy. The reference holds as long as no page is added to the vector.
TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& TF_Titulo_Pagar_Detalhe_Modalidade::PaginaDoBanco(int Banco, bool Cnab240) {
    for (PaginaBanco& p : Bancos)
        if (p.Banco == Banco && p.Cnab240 == Cnab240) return p;
    // A missing page is an error in the definitions or in the caller's number, so it ends in an
    // exception instead of a null that each caller would have to test.
    throw rtl::Exception("no page of bank " + std::to_string(Banco));
}

// ------------------------------------------------------------------ set-up

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraTelaModalidade() {
    // The Pix tab and the note are hidden before the tests below, so they do not linger from an
    // earlier row even when there is no open table or no visible page. ConfiguraBradescoCnab240
    // and ConfiguraSantander bring them back when the form needs them.
    PaginaDoBanco(237, true).Subpaginas[5]->SetTabVisible(false);
    C<ui::TPanel>("pnlObservacao").SetVisible(false);
    if (!MainTable || !MainTable->Active()) return;
    PaginaBanco* p = PaginaVisivel();
    if (!p) return;
    const std::string codigo = Texto(Linha(), "MODALIDADE_PAGAMENTO");
    // The bank is settled before the form of launch, as the same code may mean different things at
    // two banks. Bradesco's two layouts share the number 237 and are separated by the page's flag.
    switch (p->Banco) {
        case 1: ConfiguraBrasil(*p, codigo); break;
        case 356: ConfiguraReal(*p, codigo); break;
        case 409: ConfiguraUnibanco(*p, codigo); break;
        case 745: ConfiguraCitibank(*p, codigo); break;
        case 341: ConfiguraItau(*p, codigo); break;
        case 33: ConfiguraSantander(*p, codigo); break;
        case 237:
            if (p->Cnab240) ConfiguraBradescoCnab240(*p, codigo);
            else ConfiguraBradescoProprio(*p, codigo);
            break;
        default:
            // Banrisul, Safra, Sofisa and Sicoob set their pages up from their lists.
            ConfiguraListaBanco(*p, codigo);
            break;
    }
    // This has to come after the bank's set-up: the payee defaults look at which panels are now
    // visible to decide what to fill in and, on a new row, what to clear.
    PadroesFavorecido(*p);
}

namespace {

// The tax panels shown, in the order of PaineisTributo (period label apart).
struct Tributos {
    // Values are given by position, as in {fgts, false, false, ...}. Inserting a flag anywhere but
    // at the end shifts the meaning of each initialiser list that follows this order.
    bool fgts, exercicio, parcela, receita, outras, ie, divida, servico, honorario, codigo, referencia;
};

// Each panel is set in every call. A caller that wants to leave one alone passes its present
// visibility, and a null label keeps the current period caption.
void Aplica(TF_Titulo_Pagar_Detalhe_Modalidade::PaineisTributo& t, const Tributos& v, const char* rotulo) {
    t.FGTS->SetVisible(v.fgts);
    t.Exercicio->SetVisible(v.exercicio);
    t.Parcela->SetVisible(v.parcela);
    t.Receita->SetVisible(v.receita);
    t.OutrasEntidades->SetVisible(v.outras);
    t.Ie->SetVisible(v.ie);
    t.DividaAtiva->SetVisible(v.divida);
    t.TipoServico->SetVisible(v.servico);
    t.Honorario->SetVisible(v.honorario);
    t.CodigoPagamento->SetVisible(v.codigo);
    t.NumReferencia->SetVisible(v.referencia);
    if (rotulo) t.lblExercicio->SetCaption(rotulo);
}

// Label and edit are switched together, so that the caption looks as inactive as its field. The
// panel stays where it is; whether it is shown at all is decided in Aplica.
void Referencia(TF_Titulo_Pagar_Detalhe_Modalidade::PaineisTributo& t, bool habilita) {
    t.lblReferencia->SetEnabled(habilita);
    t.dbeReferencia->SetEnabled(habilita);
}

// The tax panels of Banco Real and Santander (19, Real's only, has no period).
void TributosRealSantander(TF_Titulo_Pagar_Detalhe_Modalidade::PaineisTributo& t, const std::string& codigo) {
    // As an example, "22" shows the period as month and year, the instalment, state registration,
    // active debt and service panels, but neither revenue nor other entities. "18" shows the
    // period with a day, revenue, other entities and service. The last three panels keep the
    // visibility they had.
    const bool gare = Em(codigo, {"22", "23", "24"});
    Aplica(t, {false, codigo != "19", gare, codigo == "18", Em(codigo, {"16", "17", "18"}), gare, gare, true,
               t.Honorario->Visible(), t.CodigoPagamento->Visible(), t.NumReferencia->Visible()},
           Em(codigo, {"16", "18"}) ? "Exercício (\"DDMMAAAA\")"
           : codigo == "19"         ? nullptr
                                    : "Exercício (\"MMAAAA\")");
    // Only "16" and "17" touch the reference field, one enabling it and the other disabling it;
    // the remaining taxes leave it in its last state.
    if (codigo == "16") Referencia(t, true);
    if (codigo == "17") Referencia(t, false);
}

}  // namespace

// Bills with bar code on the slip page; an FGTS payment brings the tax page with its FGTS panel alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::BoletoFgts(PaginaBanco& p) {
    db::TDataSet& d = Linha();
    // Null is tested before the value is read, so an untouched FGTS box counts as no FGTS.
    const bool fgts = !d.FieldByName("PAGAMENTO_FGTS").IsNull() && d.FieldByName("PAGAMENTO_FGTS").AsInteger() == 1;
    Mostra(p, 1);
    // Mostra has just hidden all tabs but the slip page, so the tax tab has to be switched after
    // it. The slip page remains the active one even when the tax tab joins it.
    p.Subpaginas[2]->SetTabVisible(fgts);
    Favorecido(p, true, false);
    // Besides the FGTS panel all the tax panels go off, so an FGTS payment does not show fields
    // left over from a tax form chosen before. There is no period to label, hence the null
    // caption.
    Aplica(p.Tributo, {fgts, false, false, false, false, false, false, false, false, false, false}, nullptr);
    // A bill that is not FGTS is written as purpose "98" each time the set-up runs while the row
    // is being edited. A row that is merely being viewed is not touched.
    if (!fgts && Editando(d)) d.FieldByName("FINALIDADE_DOC").SetAsString("98");
    MontaCamposBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraBrasil(PaginaBanco& p, const std::string& codigo) {
    PaineisTributo& t = p.Tributo;
    // The branches choose the sub-page and the payee panels; a code that is in none of them leaves
    // these as they were. The switches after the branches run for each code, so what one form
    // disables is enabled again when another is chosen.
    if (Em(codigo, {"01", "02", "03", "04", "05", "10"})) {
        Mostra(p, 0);
        Favorecido(p, true, true);
    } else if (Em(codigo, {"30", "31"})) {
        Mostra(p, 1);
        Favorecido(p, true, true);
        MontaCamposBoleto();
    } else if (codigo == "11") {
        BoletoFgts(p);
    } else if (Em(codigo, {"16", "17", "18", "21", "22", "23", "24"})) {
        Mostra(p, 2);
        Favorecido(p, false, false);
        // The three GARE forms share the instalment and active-debt panels. "21" has the state
        // registration in common with them but not the other entities, and its period label also
        // asks for the instalment number, as its instalment panel is hidden.
        const bool tabela22 = Em(codigo, {"22", "23", "24"});
        Aplica(t, {false, true, tabela22, codigo == "18", codigo != "21", Em(codigo, {"21", "22", "23", "24"}), tabela22,
                   false, t.Honorario->Visible(), t.CodigoPagamento->Visible(), t.NumReferencia->Visible()},
               codigo == "16"   ? "Exercício (DDMMAAAA)"
               : codigo == "21" ? "Exercício (MMAAAA) / N° Parcela"
                                : "Exercício (MMAAAA)");
    }
    p.BancoFornecedor->SetEnabled(codigo != "10");
    // An administrative credit and an order of payment are not paid into an account, so branch and
    // account are greyed for both. The bank is greyed for "10" alone.
    const bool conta = !Em(codigo, {"02", "10"});
    for (ui::TControl* c : {p.Agencia, p.DigitoAgencia, p.Conta, p.DigitoConta}) c->SetEnabled(conta);
    // Option 0 is "Pagamento Fornecedor", which a savings credit may not choose. It is addressed
    // by position, so ServicoBrasil must keep it first.
    C<ui::TDBRadioGroup>("rgTipoServicoBB").SetItemEnabled(0, codigo != "05");
    C<ui::TDBRadioGroup>("rgTipoServicoDupBB").SetEnabled(!Em(codigo, {"30", "31"}));
    C<ui::TPanel>("pnlTipoServPagBB").SetVisible(codigo != "04");
    C<ui::TDBCheckBox>("ckPagFGTSBB").SetVisible(codigo == "11");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraReal(PaginaBanco& p, const std::string& codigo) {
    PaineisTributo& t = p.Tributo;
    if (Em(codigo, {"01", "02", "03", "10"})) {
        Mostra(p, 0);
        Favorecido(p, true, true);
        // The period and FGTS panels are hidden for these credits although they belong to the tax
        // page, so they do not carry over from an earlier tax or FGTS form.
        t.Exercicio->SetVisible(false);
        t.FGTS->SetVisible(false);
    } else if (Em(codigo, {"20", "41", "43"})) {
        Mostra(p, 0);
        Favorecido(p, true, true);
    } else if (codigo == "11") {
        BoletoFgts(p);
    } else if (Em(codigo, {"16", "17", "18", "19", "22", "23", "24"})) {
        Mostra(p, 2);
        Favorecido(p, false, false);
        TributosRealSantander(t, codigo);
    } else if (Em(codigo, {"25", "26", "27"})) {
        Mostra(p, 3);
        Favorecido(p, false, false);
    } else if (Em(codigo, {"30", "31"})) {
        Mostra(p, 1);
        Favorecido(p, true, true);
        MontaCamposBoleto();
    }
    // "27" is DPVAT, which has no instalment to choose here, so the panel goes; the other vehicle
    // taxes on the same page keep it.
    C<ui::TPanel>("pnlParcelaIpvaReal").SetVisible(codigo != "27");
    // A credit to an account in the same bank leaves no bank to pick, so the field and its search
    // button are locked together.
    p.BancoFornecedor->SetEnabled(codigo != "01");
    p.PesquisaBanco->SetEnabled(codigo != "01");
    for (ui::TControl* c : {p.Conta, p.DigitoConta}) c->SetEnabled(!Em(codigo, {"02", "10"}));
    C<ui::TDBRadioGroup>("rgTipoServicoDupReal").SetEnabled(!Em(codigo, {"30", "31"}));
    C<ui::TDBCheckBox>("ckPagFGTSReal").SetVisible(codigo == "11");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraUnibanco(PaginaBanco& p, const std::string& codigo) {
    PaineisTributo& t = p.Tributo;
    if (Em(codigo, {"01", "02", "03", "04"})) {
        Mostra(p, 0);
        Favorecido(p, true, true);
    } else if (Em(codigo, {"30", "31"})) {
        Mostra(p, 1);
        Favorecido(p, true, true);
        MontaCamposBoleto();
    } else if (Em(codigo, {"05", "06", "07"})) {
        Mostra(p, 2);
        Favorecido(p, true, false);
        // Unibanco's periods start with the year, the reverse of the other banks' labels: "07"
        // asks for year and month, "05" and "06" for the full date.
        t.lblExercicio->SetCaption(codigo == "07" ? "Exercício (AAAAMM)" : "Exercício (AAAAMMDD)");
        Referencia(t, codigo != "05");
        C<ui::TPanel>("pnlTipoDocumentoTribUnb").SetVisible(codigo == "07");
    }
    // The panels are set for each form, even when the tax page is hidden, so they are already
    // right when a tax is chosen. The revenue panel is the one that varies, being shown for "05"
    // alone.
    for (ui::TPanel* painel : {t.FGTS, t.Parcela, t.Ie, t.DividaAtiva}) painel->SetVisible(false);
    for (ui::TPanel* painel : {t.Exercicio, t.OutrasEntidades, t.TipoServico}) painel->SetVisible(true);
    t.Receita->SetVisible(codigo == "05");
    C<ui::TSpeedButton>("psqCodPagGPSUnb").SetVisible(codigo == "07");
    C<ui::TDBRadioGroup>("rgCamaraCompensacaoUnb").SetItemEnabled(2, codigo == "01");
    auto& servico = C<ui::TDBRadioGroup>("rgTipoServicoUnb");
    // The options are split by form: "01" and "02" may use the first four, "04" the last two. With
    // no form chosen yet the last two are open as well, and a slip or tax form has none of the
    // six.
    for (int i = 0; i < 4; ++i) servico.SetItemEnabled(i, Em(codigo, {"01", "02"}));
    for (int i = 4; i < 6; ++i) servico.SetItemEnabled(i, codigo == "04" || codigo.empty());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraCitibank(PaginaBanco& p, const std::string& codigo) {
    if (Em(codigo, {"071", "072", "073", "083"})) {
        Mostra(p, 0);
        Favorecido(p, true, true);
    } else if (codigo == "081") {
        Mostra(p, 1);
        Favorecido(p, true, true);
        MontaCamposBoleto();
    }
    C<ui::TPanel>("pnlFilialCCCtb").SetVisible(codigo == "073");
    // The branch field's exit handler is called directly, as if the user had just left the field,
    // so the branch part is brought up to date with the row on display. This is skipped when the
    // credit page is hidden.
    if (p.Subpaginas[0]->TabVisible()) edtFilialCtbExit(edtFilialCtb);
}

namespace {

// The tax panels of Itaú and of Bradesco CNAB 240.
void TributosItauBradesco(TF_Titulo_Pagar_Detalhe_Modalidade::PaineisTributo& t, const std::string& codigo) {
    // As an example, "22" shows the instalment, registration, active debt and fee panels and no
    // other entities, whereas "16" shows other entities, payment code and reference number. "17"
    // is left with period, other entities and service. The FGTS panel is passed its own visibility
    // and so stays as it is.
    const bool gare = codigo == "22";
    const bool darf = codigo == "16";
    Aplica(t, {t.FGTS->Visible(), true, gare, codigo == "18", codigo != "22", gare, gare, true, gare, darf, darf},
           Em(codigo, {"16", "18"}) ? "Exercício (DDMMAAAA)" : "Exercício (MMAAAA)");
}

}  // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraItau(PaginaBanco& p, const std::string& codigo) {
    if (Em(codigo, {"01", "02", "03", "05", "06", "07", "10", "41", "43", "60"})) {
        Mostra(p, 0);
        Favorecido(p, true, true);
    } else if (Em(codigo, {"13", "19", "28", "30", "31"})) {
        Mostra(p, 1);
        Favorecido(p, true, true);
        // The payer belongs to bank slips proper, "30" and "31". The other forms on the same page,
        // "13", "19" and "28", are bills and taxes and do without it.
        C<ui::TPanel>("pnlPagadorItau").SetVisible(Em(codigo, {"30", "31"}));
        MontaCamposBoleto();
    } else if (Em(codigo, {"16", "17", "18", "22"})) {
        Mostra(p, 2);
        Favorecido(p, true, false);
        TributosItauBradesco(p.Tributo, codigo);
    } else if (Em(codigo, {"25", "27"})) {
        Mostra(p, 3);
        Favorecido(p, true, false);
    } else if (Em(codigo, {"45", "47"})) {
        Mostra(p, 4);
        // The two Pix forms exclude each other's fields: "45" is paid by key and "47" by QR code,
        // so exactly one side is enabled.
        const bool chave = codigo == "45";
        C<ui::TDBMemo>("memoQRCode").SetEnabled(!chave);
        C<ui::TDBRadioGroup>("cxTipoChave").SetEnabled(chave);
        C<ui::TDBMemo>("memoChave").SetEnabled(chave);
        auto& servico = C<ui::TDBRadioGroup>("cxDBRG_itau_pix");
        // The purpose is written only while the row can be changed, but the option is selected in
        // either case. Index 2 in ServicoItau is code "20", so field and group agree.
        if (Editando(Linha())) Linha().FieldByName("FINALIDADE_DOC").SetAsString("20");
        servico.SetItemIndex(2);
    }
    // Cheque and order of payment go to no account. The labels are greyed with the edits, which is
    // why they were created with names of their own.
    const bool conta = !Em(codigo, {"02", "10"});
    for (const char* c : {"dbAgFornItau", "dbDigAgFornItau", "dbCcFornItau", "dbDigCcFornItau", "lblAgFornItau",
                          "lblDigAgFornItau", "lblContaFornItau", "lblDigContaFornItau"})
        C<ui::TControl>(c).SetEnabled(conta);
    Opcoes(C<ui::TDBRadioGroup>("rgTipoServicoItau"), codigo,
           {{"01", "02", "03", "05", "10", "41"},
            {"01", "02", "03", "10", "41"},
            {"01", "02", "03", "05", "06", "07", "10", "13", "30", "31", "41", "43"},
            {"16", "17", "18", "19", "21", "22", "25", "27", "28", "29"},
            {"01", "02", "03", "10", "41", "60"},
            {"01", "02", "03", "05", "10", "41"},
            {"01", "02", "03", "10", "41"},
            {"01", "02", "03", "10", "41"},
            {"01", "02", "03", "05", "06", "07", "10", "13", "30", "31", "41", "43"}});
    // Slips and utility bills may choose suppliers or sundry payments, and the tax forms "19" and
    // "28" may choose "Tributos" alone. Any other form disables all three options.
    Opcoes(C<ui::TDBRadioGroup>("rgTipoServicoDupItau"), codigo, {{"13", "30", "31"}, {"13", "30", "31"}, {"19", "28"}});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraBradescoCnab240(PaginaBanco& p, const std::string& codigo) {
    // The Pix forms "45" and "47" are absent on purpose from the point of view of the panels: for
    // them neither the name panel nor the document panel is touched, and both keep the state of
    // the form before.
    const bool pagina = Em(codigo, {"01", "02", "03", "04", "05", "10", "41", "43", "19", "30", "31", "11", "16", "17",
                                    "18", "22", "25", "27"});
    if (pagina) p.NomeFavorecido->SetVisible(true);
    if (Em(codigo, {"01", "02", "03", "04", "05", "10", "41", "43"})) {
        Mostra(p, 0);
        p.DadosFavorecido->SetVisible(true);
    } else if (Em(codigo, {"19", "30", "31"})) {
        Mostra(p, 1);
        p.DadosFavorecido->SetVisible(true);
        MontaCamposBoleto();
    } else if (codigo == "11") {
        Mostra(p, 4);
        p.DadosFavorecido->SetVisible(true);
        // Index 1 of the layout switch stands for the typed line, "L"; index 0 or no selection at
        // all gives the bar code, "B". The call brings the entry fields in step with the switch
        // when the page appears.
        AlternaCodBarraLinhaDigitavel(p.TipoLayoutConta->ItemIndex() == 1 ? "L" : "B");
    } else if (Em(codigo, {"16", "17", "18", "22"})) {
        Mostra(p, 2);
        p.DadosFavorecido->SetVisible(false);
        TributosItauBradesco(p.Tributo, codigo);
    } else if (Em(codigo, {"25", "27"})) {
        Mostra(p, 3);
        p.DadosFavorecido->SetVisible(false);
    } else if (Em(codigo, {"45", "47"})) {
        Mostra(p, 5);
        const bool chave = codigo == "45";
        C<ui::TDBRadioGroup>("cxDBRG_tipo_chave_pix").SetEnabled(chave);
        C<ui::TDBMemo>("DBM_chave_pix").SetEnabled(chave);
        C<ui::TDBMemo>("DBM_pix_qrcode").SetEnabled(!chave);
        // As on Itaú's Pix page the code is stored when the row is being edited and the option is
        // selected regardless. Here it is "01", the first option of ServicoBradesco.
        if (Editando(Linha())) Linha().FieldByName("FINALIDADE_DOC").SetAsString("01");
        C<ui::TDBRadioGroup>("cxDBRG_tipo_do_pagamento").SetItemIndex(0);
    }
    const bool conta = !Em(codigo, {"02", "10"});
    for (const char* c : {"dbAgFornBradesco", "dbDigAgFornBradesco", "dbCcFornBradesco", "dbDigCcFornBradesco",
                          "lblAgFornBradesco", "lblDigAgFornBradesco", "lblContaFornBradesco", "lblDigContaFornBradesco"})
        C<ui::TControl>(c).SetEnabled(conta);
    Opcoes(C<ui::TDBRadioGroup>("rgTipoServicoBradesco"), codigo,
           {{"01", "02", "03", "05", "10", "41"},
            {"01", "02", "03", "10", "41"},
            {"01", "02", "03", "05", "10", "30", "31", "41", "43"},
            {"16", "17", "18", "19", "21", "22", "25", "27"},
            {"01", "02", "03", "04", "10", "41"},
            {"01", "02", "03", "05", "10", "41"},
            {"01", "02", "03", "10", "41"},
            {"01", "02", "03", "10", "41"},
            {"01", "02", "03", "05", "06", "10", "30", "31", "41", "43"}});
    Opcoes(C<ui::TDBRadioGroup>("rgTipoServicoDupBradesco"), codigo, {{"30", "31"}, {"30", "31"}, {"19"}});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraSantander(PaginaBanco& p, const std::string& codigo) {
    PageControl1->SetActivePage(p.Tab);
    db::TDataSet& d = Linha();
    // The item picked in the list comes first and the row's stored text is used when nothing is
    // selected, so the sub-page captions have a description in both cases. An index below zero
    // must not reach the item list.
    std::string descricao = p.Lista->ItemIndex() >= 0 ? p.Lista->Items()[p.Lista->ItemIndex()] : std::string();
    if (descricao.empty()) descricao = Texto(d, "DESCRICAO_MODALIDADE");
    const std::string semCodigo = "Tributos e Impostos SEM código de barras - " + descricao;
    PaineisTributo& t = p.Tributo;
    bool observacao = false;
    // Shared by the credit forms. The first flag governs two panels, account kind and clearing
    // house, which are needed for transfers to other banks, "03"; the second governs the service
    // panel.
    auto credito = [&](bool conta, bool servico) {
        Mostra(p, 0);
        p.Subpaginas[0]->SetCaption(descricao);
        Favorecido(p, true, true);
        t.FGTS->SetVisible(false);
        C<ui::TPanel>("pnlTipoContaSantander").SetVisible(conta);
        C<ui::TPanel>("pnlCamaraCompensacaoSantander").SetVisible(conta);
        C<ui::TPanel>("pnlTipoServicoSantander").SetVisible(servico);
    };
    if (Em(codigo, {"01", "05", "10"})) {
        credito(false, true);
        observacao = true;
    } else if (codigo == "03") {
        credito(true, true);
        observacao = true;
    } else if (codigo == "20" || codigo == "35") {
        credito(false, true);
        // "20" and "35" have the same page and panels and differ only in the note, which "35" does
        // not show.
        observacao = codigo == "20";
    } else if (codigo == "11") {
        Mostra(p, 4);
        p.Subpaginas[4]->SetCaption(descricao);
        Favorecido(p, true, true);
        // Bills are entered on the fifth sub-page, with bar code or typed line according to that
        // page's own switch, not the slip page's.
        AlternaCodBarraLinhaDigitavel(p.TipoLayoutConta->ItemIndex() == 1 ? "L" : "B");
        if (Editando(d)) d.FieldByName("FINALIDADE_DOC").SetAsString("98");
        MontaCamposBoleto();
    } else if (Em(codigo, {"16", "17", "18", "22", "23", "24"})) {
        Mostra(p, 2);
        p.Subpaginas[2]->SetCaption(semCodigo);
        Favorecido(p, false, false);
        TributosRealSantander(t, codigo);
    } else if (Em(codigo, {"25", "26", "27"})) {
        Mostra(p, 3);
        p.Subpaginas[3]->SetCaption(semCodigo);
        Favorecido(p, false, false);
    } else if (Em(codigo, {"30", "31"})) {
        Mostra(p, 1);
        p.Subpaginas[1]->SetCaption(descricao);
        Favorecido(p, true, true);
        MontaCamposBoleto();
    }
    C<ui::TPanel>("pnlObservacao").SetVisible(observacao);
    const db::TField& favorecido = Pagina->T().FieldByName("CODIGO_FAVORECIDO");
    // A payee code of zero means the same as null: the title has no separate payee.
    const bool semFavorecido = favorecido.IsNull() || favorecido.AsFloat() == 0;
    // The bank can be changed only if the form is not a credit within the same bank and the title
    // has no separate payee. With such a payee, a new row takes its account from it in
    // PadroesFavorecido, and an edited bank would no longer fit the account.
    p.BancoFornecedor->SetEnabled(codigo != "01" && semFavorecido);
    p.PesquisaBanco->SetEnabled(codigo != "01" && semFavorecido);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraBradescoProprio(PaginaBanco& p, const std::string& codigo) {
    db::TDataSet& d = Linha();
    const bool insere = d.State() == db::dsInsert;
    // Each form is tied to a sub-page and, where several forms share one, to the caption that
    // tells them apart: "03", "07" and "08" all use the DOC page. The cheque and slip pages serve
    // one form each and keep their caption.
    struct Forma {
        const char* codigo;
        int pagina;
        const char* caption;  // null: the page keeps its own
    } static const formas[] = {
        {"01", 0, "Crédito em Conta Corrente"},         {"02", 3, nullptr},
        {"03", 1, "DOC - Documento de Ordem de Crédito"}, {"05", 0, "Crédito em Conta Corrente Real Time"},
        {"07", 1, "TED CIP"},                           {"08", 1, "TED STR"},
        {"30", 4, "Rastreamento de Titulos (DDA)"},     {"31", 2, nullptr}};
    for (const Forma& f : formas) {
        if (codigo != f.codigo) continue;
        Mostra(p, f.pagina);
        if (f.caption) p.Subpaginas[f.pagina]->SetCaption(f.caption);
    }
    // These defaults apply to a row being inserted, so opening a stored row does not change its
    // document kind or its DOC/TED kind.
    if (insere && codigo == "01") d.FieldByName("TIPO_DOCUMENTO").SetAsString("05");
    if (insere && codigo == "07") d.FieldByName("CAMPO_LIVRE").SetAsString("C");
    if (codigo == "30") {
        const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
        // The details are for slips of other banks. With no bank given yet, or with Bradesco's own
        // number 237, the panel stays hidden.
        C<ui::TPanel>("Panel14").SetVisible(!banco.IsNull() && banco.AsInteger() != 237);
    }
}

// The own-layout page's fields per form of launch, when the editor is shown
// and when a form is chosen.
void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraBradescoPagFor() {
    db::TDataSet& d = Linha();
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    if (codigo == "01") {
        // An instruction left from another form is cleared, but only while the row is being
        // edited; the rest of the branch only switches controls and also runs for viewing.
        if (Editando(d)) d.FieldByName("INSTRUCAO").Clear();
        C<ui::TLabel>("Label45").SetVisible(true);
        C<ui::TDBEdit>("RaruzoRadioGroup5").SetVisible(true);
        C<ui::TLabel>("Label3").SetVisible(false);
        C<ui::TDBEdit>("RaruzoDBDateTimeEdit1").SetVisible(false);
    } else if (codigo == "05") {
        C<ui::TLabel>("Label45").SetVisible(false);
        C<ui::TDBEdit>("RaruzoRadioGroup5").SetVisible(false);
        C<ui::TLabel>("Label3").SetVisible(true);
        C<ui::TDBEdit>("RaruzoDBDateTimeEdit1").SetVisible(true);
    } else if (Em(codigo, {"03", "07", "08"})) {
        C<ui::TDBRadioGroup>("RaruzoRadioGroup2").SetEnabled(true);
        // The handler is called by hand because loading a row is not a click: it makes the visible
        // purpose group match the kind the row holds. It ignores its argument, so null will do.
        RaruzoRadioGroup2Click(nullptr);
        C<ui::TDBRadioGroup>("RaruzoRadioGroup3").SetEnabled(true);
        C<ui::TDBRadioGroup>("RaruzoRadioGroup4").SetEnabled(true);
        // The balance-check time is for the two TED forms; a DOC, "03", has none.
        C<ui::TLabel>("Label2").SetVisible(codigo != "03");
        C<ui::TDBEdit>("RaruzoDBDateTimeEdit4").SetVisible(codigo != "03");
    } else if (codigo == "31") {
        const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
        // The slip bank's exit handling is repeated for a row that already has a bank, since the
        // user has not left the field in this session. A null or zero bank is passed over.
        if (!banco.IsNull() && banco.AsFloat() > 0) BancoBoletoExit(PaginaDoBanco(237, false));
    }
    auto& valor = C<ui::TDBEdit>("DBEdit1");
    // The two lists together cover all forms but "30", which leaves the value as the form before
    // it had set it. Each form must be in one list or the other to undo the lock of an earlier
    // one.
    if (Em(codigo, {"02", "07", "31"})) valor.SetReadOnly(true);
    if (Em(codigo, {"01", "03", "05", "08"})) valor.SetReadOnly(false);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::RaruzoRadioGroup2Click(ui::TObject*) {
    // "D" (same holder) has its own two purposes; every other kind the full list.
    const bool mesma = C<ui::TDBRadioGroup>("RaruzoRadioGroup2").ItemIndex() == 1;
    C<ui::TDBRadioGroup>("RaruzoRadioGroup3").SetVisible(!mesma);
    C<ui::TDBRadioGroup>("RaruzoRadioGroup4").SetVisible(mesma);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraHsbc() {
    db::TDataSet& d = Linha();
    PaginaBanco& p = PaginaDoBanco(399);
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    // The table replaces a branch per form. The flags say whether purpose, branch and account may
    // be edited: "05" has 1, 0, 1, so the branch is read-only and the account open, while "34"
    // locks all three.
    struct Forma {
        const char* codigo;
        const char* caption;
        int finalidade, agencia, conta;  // 1 editable, 0 read-only
    } static const formas[] = {{"01", "Crédito em Conta Corrente", 1, 1, 1},
                               {"02", "Crédito Administrativo", 1, 1, 0},
                               {"03", "DOC - Documento de Ordem de Crédito", 1, 1, 1},
                               {"05", "Crédito em Conta Poupança", 1, 0, 1},
                               {"07", "Emissão de Cheque Salário", 1, 0, 0},
                               {"34", "Arrecadação de Tributos Federeais", 0, 0, 0}};
    for (const Forma& f : formas) {
        if (codigo != f.codigo) continue;
        Mostra(p, 0);
        p.Subpaginas[0]->SetCaption(f.caption);
        C<ui::TDBRadioGroup>("RaruzoDBRadioGroup12").SetReadOnly(f.finalidade == 0);
        // The check digits follow their number: locking the branch locks its digit, and the same
        // holds for the account. The colour changes too, so a locked field is recognisable.
        SomenteLeitura(*p.Agencia, f.agencia == 0);
        SomenteLeitura(*p.DigitoAgencia, f.agencia == 0);
        SomenteLeitura(*p.Conta, f.conta == 0);
        SomenteLeitura(*p.DigitoConta, f.conta == 0);
    }
    if (codigo == "30" || codigo == "31") {
        Mostra(p, 1);
        p.Subpaginas[1]->SetCaption(codigo == "30" ? "Liquidação de Títulos em Carteira de Cobrança no HSBC"
                                                   : "Liquidação de Títulos em Carteira em outros Bancos");
        const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
        // As on Bradesco's page, the bank's exit handling is repeated for a stored bank. The test
        // here is for null only, so a zero is passed on.
        if (!banco.IsNull()) BancoBoletoExit(p);
    }
    const bool inss = codigo == "34";
    // Set for every form, so the INSS fields vanish again when the user moves from "34" to another
    // one.
    for (const char* c : {"Label17", "DBEdit11", "DBText4", "SpeedButton9"}) C<ui::TControl>(c).SetVisible(inss);
    if (Em(codigo, {"01", "02", "03", "05"})) SomenteLeitura(*p.Valor, false);
}

// ------------------------------------------------------------------ payee

void TF_Titulo_Pagar_Detalhe_Modalidade::PadroesFavorecido(PaginaBanco& p) {
    db::TDataSet& d = Linha();
    // Defaults are written to the row, so they need one that is being edited or inserted, and a
    // title to take them from.
    if (!Editando(d) || !Pagina) return;
    db::TDataSet& titulo = Pagina->T();
    const bool insere = d.State() == db::dsInsert;
    // Bradesco's own layout and HSBC do not switch their payee panels in their set-up, so for
    // these two the panels' visibility tells nothing; the steps below treat them apart.
    const bool proprioOuHsbc = (p.Banco == 237 && !p.Cnab240) || p.Banco == 399;
    // 1. the payee's name from the supplier
    const bool painelNome = p.Banco == 237 || p.Banco == 399
                                ? true
                                : Em(std::to_string(p.Banco), {"1", "33", "356", "409", "745", "756"}) &&
                                      p.NomeFavorecido->Visible();
    // A name already typed or stored is kept: the supplier's name is a default for an empty field
    // on a new row, and only where the name is on display.
    if (insere && Texto(d, "RAZAO_SOCIAL_FAVORECIDO").empty() && painelNome)
        d.FieldByName("RAZAO_SOCIAL_FAVORECIDO").SetValue(titulo.FieldByName("RAZAO_SOCIAL_FORNECEDOR").Value());
    // 2. Itaú: drawer and payer (the title's local company)
    if (p.Banco == 341 && p.NomeFavorecido->Visible()) {
        // The query is closed first so that it is opened afresh with the company of this title,
        // not left on the result for the title before.
        Q_EmpresaLocal->Close();
        Q_EmpresaLocal->ParamByName("CODIGO_EMPRESA").SetValue(titulo.FieldByName("CODIGO_EMPRESA_LOCAL").Value());
        Q_EmpresaLocal->Open();
        // The drawer's name is copied from the payee's, so it has to follow step 1, which may have
        // filled that name a moment ago. Unlike that step it also runs for an existing row under
        // edit, as long as the field is empty.
        if (Texto(d, "RAZAO_SOCIAL_SACADOR").empty())
            d.FieldByName("RAZAO_SOCIAL_SACADOR").SetValue(d.FieldByName("RAZAO_SOCIAL_FAVORECIDO").Value());
        // The payer's name decides for all three fields: if it is empty, name, person type and
        // document are taken together from the local company, so they cannot come from different
        // sources. Without a company found nothing is written.
        if (!Q_EmpresaLocal->IsEmpty() && Texto(d, "RAZAO_SOCIAL_PAGADOR").empty()) {
            d.FieldByName("RAZAO_SOCIAL_PAGADOR").SetValue(Q_EmpresaLocal->FieldByName("RAZAO_SOCIAL").Value());
            d.FieldByName("TIPO_PESSOA_PAGADOR").SetValue(Q_EmpresaLocal->FieldByName("TIPO_PESSOA").Value());
            d.FieldByName("CNPJ_CPF_PAGADOR").SetValue(Q_EmpresaLocal->FieldByName("CGC").Value());
        }
    }
    // 3. the payee's document from the supplier
    bool painelDados = false;
    // This test must come first, as Bradesco's own layout would otherwise also match 237 in the
    // last branch. Santander, Bradesco CNAB 240 and Sicoob go by the name panel, the other four
    // banks by the document panel.
    if (proprioOuHsbc) painelDados = true;
    else if (Em(std::to_string(p.Banco), {"1", "356", "409", "745"})) painelDados = p.DadosFavorecido->Visible();
    else if (p.Banco == 33 || p.Banco == 237 || p.Banco == 756) painelDados = p.NomeFavorecido->Visible();
    // Person type and document are written as a pair, so the type matches the kind of number
    // stored.
    if (insere && Texto(d, "CNPJ_CPF_FAVORECIDO").empty() && painelDados) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetValue(titulo.FieldByName("TIPO_PESSOA_FORNECEDOR").Value());
        d.FieldByName("CNPJ_CPF_FAVORECIDO").SetValue(titulo.FieldByName("CGC_FORNECEDOR").Value());
    }
    // 4. Itaú: the drawer's document
    if (p.Banco == 341 && p.NomeFavorecido->Visible() && Texto(d, "CNPJ_CPF_SACADOR").empty()) {
        // This copies what step 3 may just have set, so the order of the two steps matters.
        d.FieldByName("TIPO_PESSOA_SACADOR").SetValue(d.FieldByName("TIPO_PESSOA_FAVORECIDO").Value());
        d.FieldByName("CNPJ_CPF_SACADOR").SetValue(d.FieldByName("CNPJ_CPF_FAVORECIDO").Value());
    }
    // 5. a separate payee of the title brings its own account
    const db::TField& favorecido = titulo.FieldByName("CODIGO_FAVORECIDO");
    // On a new row this overrides the supplier's data from steps 1 and 3, whether or not those
    // fields were empty. A payee code of zero counts as none.
    if (insere && !favorecido.IsNull() && favorecido.AsFloat() != 0) {
        const std::pair<const char*, const char*> colunas[] = {
            {"TIPO_PESSOA_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO_CCE"}, {"CNPJ_CPF_FAVORECIDO", "CGC_FAVORECIDO"},
            {"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO_FAVORECIDO_CCE"},
            {"CODIGO_AGENCIA_FORNECEDOR", "AGENCIA_FAVORECIDO_CCE"},
            {"CONTA_CORRENTE_FORNECEDOR", "CONTA_FAVORECIDO_CCE"}, {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_CCE"},
            {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_FAVORECIDO_CCE"}, {"RAZAO_SOCIAL_FAVORECIDO", "RAZAO_FAVORECIDO"}};
        for (const auto& [destino, origem] : colunas) {
            const db::TField& f = titulo.FieldByName(origem);
            // A column the payee does not have is cleared instead of skipped. Otherwise a payee
            // without, say, a branch digit would keep the supplier's digit beside its own account
            // number.
            if (f.IsNull()) d.FieldByName(destino).Clear();
            else d.FieldByName(destino).SetAsString(f.AsString());
        }
    }
    // Clearing is for new rows: an existing row keeps its payee even if the form's page hides it.
    if (!insere) return;
    // 6 and 7. what the page does not show is not kept
    const bool nomeVisivel = proprioOuHsbc ? p.Tab->TabVisible()
                             : (p.Banco == 237 || p.Banco == 756) ? p.DadosFavorecido->Visible()
                                                                  : p.NomeFavorecido->Visible();
    const bool dadosVisivel = proprioOuHsbc ? p.Tab->TabVisible() : p.DadosFavorecido->Visible();
    // The defaults above do not all look at the same panels as this test, and step 5 looks at
    // none, so data can reach a field the user cannot see. For instance, a separate payee on a
    // Banco do Brasil tax form is filled in by step 5 and removed here, both panels being hidden.
    if (!Texto(d, "RAZAO_SOCIAL_FAVORECIDO").empty() && !nomeVisivel) d.FieldByName("RAZAO_SOCIAL_FAVORECIDO").Clear();
    if (!Texto(d, "CNPJ_CPF_FAVORECIDO").empty() && !dadosVisivel) {
        // The person type goes with the document, although the test looks at the document alone,
        // so that no type is left without its number.
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").Clear();
        d.FieldByName("CNPJ_CPF_FAVORECIDO").Clear();
    }
}
