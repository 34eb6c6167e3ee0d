/*
 * Prints a large preprinted form: item rows, an observation text in bands below them, and a block
 * of fixed fields on each page. Imprime chooses the layout, captures the job's names and date from
 * the first row, reserves rows for the observation and then walks Q_Relatorio. Quebra closes a
 * full page and Bloco prints the fields, both reading whichever row the query is on, so the moment
 * of each Next matters. Batch stamps made on the way share one savepoint, released after the last
 * block.
 */
#include "certificates/frame/FormularioGrande.h"

#include <set>
#include <utility>

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"
#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;
using C = TCampoGrande;

int Tamanho(const std::string& texto) { return static_cast<int>(rtl::ToUtf32(texto).size()); }

// A limit of zero or less means no cut.
std::string Corta(const std::string& texto, int maximo) {
    const std::u32string t = rtl::ToUtf32(texto);
    return maximo > 0 && static_cast<int>(t.size()) > maximo
               ? rtl::FromUtf32(t.substr(0, static_cast<size_t>(maximo)))
               : texto;
}

// Unlike Digitado, this does not trim: an edit holding one blank counts as filled.
bool NaoVazio(const ui::TCustomEdit& edit) { return !edit.Text().empty(); }

class FormularioGrande {
public:
    FormularioGrande(const TPerfilFormularioGrande& perfil, TF_CertificadoInspecao& tela)
        : p_(perfil), tela_(tela), rd_(*tela.RDprint1), q_(*tela.Q_Relatorio) {}

    void Imprime() {
        // The profile decides whether the page size is set before or after the edible check;
        // exactly one of the two calls runs when it has a page of its own.
        if (p_.PaginaRotina && p_.PaginaRotina->AntesDaVerificacao) AjustaPagina();
        const int comestivel =
            VerificaComestivel(tela_, TEscopoComestivel::PedidoAtual, p_.ComentarioComestivel);
        // UmLayout makes the edible layout serve both outcomes of the check.
        l_ = comestivel == 1 || p_.UmLayout ? &p_.LayoutComestivel : &p_.LayoutNaoComestivel;
        if (p_.PaginaRotina && !p_.PaginaRotina->AntesDaVerificacao) AjustaPagina();
        F_ = l_->PrimeiraLinha;
        N_ = l_->Linhas;
        linha_ = F_;

        q_.First();
        Captura();
        observacao_ = Observacao();
        // The reservation is sized from the first row's observation, before any item is printed.
        const TFaixas faixas = FaixasObservacao(p_, *l_, Tamanho(observacao_));
        b_ = faixas.b;
        E_ = faixas.E;
        if (p_.CarimboGrande == TCarimboGrande::PorPar) CarimbaPares();

        while (!q_.Eof()) {
            ++itens_;
            if (p_.CarimboGrande == TCarimboGrande::PorLinha) Carimba();
            // The page is full when linha_ reaches F_ + N_. With 20 rows and 3 reserved, 17 items
            // and 3 bands fill page one, so item 18 breaks it; later pages take 20 items each.
            // Breaking before the item prints keeps it out of the closed page's totals.
            if (itens_ + b_ > N_ && linha_ == F_ + N_) Quebra(l_->Quebra);
            rd_.ImpF(linha_, l_->ColunaDescricao, q_.FieldByName("DESCRICAO").AsString(), print::comp17);
            rd_.ImpF(linha_, l_->ColunaPeso, FormataPeso(q_.FieldByName("PESO").AsFloat(), 15),
                     print::comp17);
            rd_.ImpF(linha_, l_->ColunaQuantidade,
                     FormataQuantidade(q_.FieldByName("QUANTIDADE").AsFloat(), 10), print::comp17);
            rd_.ImpF(linha_, l_->ColunaNatureza, q_.FieldByName("NATUREZA_VOLUME").AsString(), print::comp17);
            // These are page totals: Quebra prints them in its block and then zeroes them.
            quantidade_ += q_.FieldByName("QUANTIDADE").AsFloat();
            peso_ += q_.FieldByName("PESO").AsFloat();
            q_.Next();
            ++linha_;
            VerificaDiversos(tela_);
            // The first page's last item: its reserved rows take the observation.
            if (itens_ == N_ - b_)
                while (!observacao_.empty() && linha_ < F_ + N_) LinhaObservacao();
        }

        // At exactly N_ - b_ items the text has already gone into its reserved rows and must not
        // be rebuilt. With fewer it has not printed yet; with more it is built again from the last
        // row, so the final page carries it too.
        if (itens_ != N_ - b_) observacao_ = Observacao();
        // Each pass advances at least one row until the text is used up and the page is full. Rows
        // up to E_ get the filler band, rows after it the text, and once the text runs out
        // LinhaObservacao prints empty rows.
        while (!observacao_.empty() || linha_ < F_ + N_) {
            // Text is left but the page has no row for it. This can happen when the first row had
            // no observation, so nothing was reserved, and the last row has one.
            if (linha_ == F_ + N_ && !observacao_.empty()) {
                Quebra(l_->QuebraFechamento.Posicoes.empty() ? l_->Quebra : l_->QuebraFechamento);
                // A page without reserved rows would never take the text:
                // it goes below one filler row, as a text over the limit.
                if (E_ >= F_ + N_ - 1) E_ = F_;
            }
            if (linha_ < F_ + N_ && linha_ <= E_) {
                rd_.ImpF(linha_, l_->ColunaDescricao, ReplicaCaracter(U'x', p_.LarguraFaixa), print::comp17);
                ++linha_;
            }
            if (linha_ < F_ + N_ && linha_ > E_) LinhaObservacao();
        }
        Bloco(l_->Fechamento.Posicoes.empty() ? l_->Quebra : l_->Fechamento);
        // Reached only when the whole job has been sent without an exception.
        if (unidade_) unidade_->Release();
    }

private:
    void AjustaPagina() {
        const TPaginaPerfil& pg = p_.PaginaRotina->Pagina;
        rd_.TamanhoQteLinhas = pg.Linhas;
        rd_.TamanhoQteColunas = pg.Colunas;
        rd_.TamanhoQteLPP = pg.Lpp;
        rd_.FonteTamanhoPadrao = pg.Fonte;
    }

    // The job's consignee, sender, shipper and date, from the first row.
    void Captura() {
        // A typed value wins over the first row's field unless it is blank once trimmed.
        auto digitadoOuCampo = [this](const ui::TCustomEdit& edit, const char* campo) {
            return Digitado(edit) ? edit.Text() : q_.FieldByName(campo).AsString();
        };
        consignatario_ = p_.ConsignatarioDigitado
                             ? digitadoOuCampo(*tela_.edit_consignatario, "CONSIGNATARIO")
                             : q_.FieldByName("CONSIGNATARIO").AsString();
        // A fixed sender in the profile overrides even a typed one.
        remetente_ = p_.RemetenteFixo ? std::string(p_.RemetenteFixo)
                                      : digitadoOuCampo(*tela_.edit_remetente, "REMETENTE");
        embarcador_ = digitadoOuCampo(*tela_.edit_embarcador, "EMBARCADOR");
        const int empresa = q_.FieldByName("CODIGO_EMPRESA").AsInteger();
        // A company listed in the layout replaces the shipper, typed or not.
        for (const auto& [codigo, firma] : l_->EmbarcadorPorEmpresa)
            if (codigo == empresa) embarcador_ = firma;
        const rtl::TDateTime digitada = tela_.edit_data_emissao->Date();
        data_ = digitada > 0
                    ? digitada
                    : (p_.DataDaConsulta ? q_.FieldByName("DATA_EMISSAO").AsDateTime() : rtl::Date());
    }

    // The memo and the order's observation of the row at hand, as one text.
    std::string Observacao() {
        // The outer Trim below cleans just the ends, so this option matters for blanks between the
        // two texts: memo "ABC  " and observation "X" give "ABC X" when trimmed and "ABC   X" when
        // not.
        const std::string memo = p_.MemoAparado ? rtl::Trim(tela_.Memo1->Text()) : tela_.Memo1->Text();
        return rtl::Trim(memo + " " + q_.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
    }

    // The next band of the observation at the current row (empty once used up).
    void LinhaObservacao() {
        const std::u32string texto = rtl::ToUtf32(observacao_);
        const size_t largura = static_cast<size_t>(p_.LarguraFaixa);
        const std::string faixa = rtl::Trim(rtl::FromUtf32(texto.substr(0, largura)));
        // The remainder is kept untrimmed so the bands come out as counted by FaixasObservacao:
        // 250 characters at width 100 give 100, 100 and 50. The cut goes by characters and may
        // split a word.
        observacao_ = texto.size() > largura ? rtl::FromUtf32(texto.substr(largura)) : std::string();
        rd_.ImpF(linha_, l_->ColunaDescricao, RemoveQuebraLinha(tela_, faixa), print::comp17);
        ++linha_;
    }

    void Quebra(const TBlocoGrande& bloco) {
        // The block must print before the new page is opened and before the totals are zeroed,
        // since it shows them on the page being closed.
        Bloco(bloco);
        linha_ = F_;
        rd_.Novapagina();
        quantidade_ = 0;
        peso_ = 0;
    }

    void AbreUnidade() {
        // The stamps of this job stand or fall with it.
        if (unidade_) return;
        db::TDatabase* base = db::TDatabase::Find("Data_Base");
        // Stopping here keeps any stamp from running outside the savepoint.
        if (!base) throw rtl::Exception("Data_Base não encontrado");
        unidade_.emplace(*base);
    }

    void Carimba() {
        // The savepoint opens with the first stamp, so a job that stamps nothing has none.
        // CarimbaLotes then takes order and product from the query's current row.
        AbreUnidade();
        CarimbaLotes(tela_, TFormaCarimbo::PorLinha, p_.Carimbo.Comentario, p_.ComentarioNaAtualizacao);
    }

    // Every (order, product) pair the job prints, once each: no batch leaves
    // without the guide that carries it.
    void CarimbaPares() {
        std::set<std::pair<int64_t, int64_t>> feitos;
        for (q_.First(); !q_.Eof(); q_.Next()) {
            const std::pair<int64_t, int64_t> par{q_.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(),
                                                  q_.FieldByName("SEQUENCIAL_PRODUTO").AsInteger()};
            // insert reports true just for a new pair: rows (7,1), (7,1), (7,2) cause two stamps.
            if (feitos.insert(par).second) Carimba();
        }
        // The print loop starts from the current row, so the cursor has to go back.
        q_.First();
    }

    bool ImprimeDados() {
        db::TQuery& q = *tela_.Q_Verifica_Imprime_Dados;
        // Opened on first use and left open, so later blocks read the same answer; no row counts
        // as no.
        if (!q.Active()) q.Open();
        return !q.IsEmpty() && q.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() == 1;
    }

    // coluna comes in with the column chosen by Bloco and may be replaced when a typed consignee
    // or destination has a column of its own.
    std::string Texto(const TPosicaoGrande& pos, rtl::TDateTime data, int& coluna) {
        const bool dividido = tela_.CheckBox2->Checked();
        auto campo = [this](const char* nome) { return q_.FieldByName(nome).AsString(); };
        switch (pos.Campo) {
            case C::Notas:
                return NaoVazio(*tela_.edit_notas) ? tela_.edit_notas->Text() : campo("NOTAS");
            case C::Serie:
                return tela_.edSerie->Text();
            case C::Peso:
                return FormataPeso(peso_, 15);
            case C::Quantidade:
                return FormataQuantidade(quantidade_, 10);
            case C::Temperatura:
                // The comparison is on the exact text, so "0" suppresses the whole field while
                // "0,0" still prints.
                return tela_.edGrau1->Text() == "0" ? std::string()
                                                    : tela_.edGrau1->Text() + " " + tela_.edGrau2->Text();
            case C::PontoEmbarque:
                return dividido ? tela_.edtPontoEmbarque->Text() : campo("PONTO_EMBARQUE");
            case C::Remetente:
                return dividido ? tela_.edtRemetente->Text() : remetente_;
            case C::Marca:
                return dividido ? tela_.edtMarca->Text() : campo("MARCA");
            case C::Consignatario:
                if (NaoVazio(*tela_.edit_consignatario)) {
                    if (pos.ColunaDigitada) coluna = pos.ColunaDigitada;
                    return Corta(tela_.edit_consignatario->Text(), p_.ConsignatarioMaximo);
                }
                // The cut applies to the typed, the shared and the captured consignee alike.
                return Corta(tela_.ImprimeDiversos ? std::string("DIVERSOS") : consignatario_,
                             p_.ConsignatarioMaximo);
            case C::Origem: {
                if (dividido) return tela_.edtEstabelecimentoOrigem->Text();
                const std::string origem = campo("ESTABELECIMENTO_ORIGEM");
                if (!origem.empty()) return origem;
                // The typed plant number is used just where the profile allows it; otherwise the
                // current row's SIF prints.
                if (p_.OrigemComEdtSIF && Digitado(*tela_.EdtSIF)) return "SIF - " + tela_.EdtSIF->Text();
                return "SIF - " + campo("SIF");
            }
            case C::Embarcador:
                return dividido ? tela_.edtEmbarcador->Text() : embarcador_;
            case C::Placas:
                return "ROD: " + campo(p_.CampoPlacas);
            case C::Destino:
                if (NaoVazio(*tela_.edit_destino)) {
                    if (pos.ColunaDigitada) coluna = pos.ColunaDigitada;
                    return tela_.edit_destino->Text();
                }
                return tela_.ImprimeDiversos ? std::string("DIVERSOS") : campo("DESTINO");
            case C::HoraLacre: {
                const rtl::TDateTime hora = tela_.RaruzoDateTimeEdit3->Time();
                return hora == 0 ? std::string(p_.HoraZero)
                                 : rtl::FormatDateTime(rtl::FormatSettings().LongTimeFormat, hora);
            }
            case C::NumeroLacre:
                return campo("NUMERO_LACRE");
            case C::Vias: {
                const double vias = tela_.edVias->Value();
                return vias > 0 ? rtl::FormatFloat("00", vias) : std::string();
            }
            case C::Cidade:
                return AlinhaDireita(tela_.Q_Empresa->FieldByName("CIDADE").AsString(), 30);
            case C::Dia:
                return rtl::FormatDateTime("dd", data);
            case C::Mes:
                return NomeMes(DecodificaDataHora(data).Mes);
            case C::Ano:
                return rtl::FormatDateTime("yyyy", data);
            case C::Ano2:
                return rtl::FormatDateTime("yy", data);
        }
        return {};
    }

    // The fields of the row at hand: the next page's first row at a page
    // break, the last row at the end.
    void Bloco(const TBlocoGrande& bloco) {
        const bool dados = ImprimeDados();
        // A block marked HojeSemDados drops the captured date for today when the data setting is
        // off.
        const rtl::TDateTime data = bloco.Data == TDataBloco::HojeSemDados && !dados ? rtl::Date() : data_;
        for (const TPosicaoGrande& pos : bloco.Posicoes) {
            // A ColunaComDados of 0 means no separate column. A typed value's column, set inside
            // Texto, takes precedence over both.
            int coluna = dados && pos.ColunaComDados ? pos.ColunaComDados : pos.Coluna;
            const std::string texto = Texto(pos, data, coluna);
            rd_.ImpF(pos.Linha, coluna, texto, print::comp17);
        }
    }

    const TPerfilFormularioGrande& p_;
    TF_CertificadoInspecao& tela_;
    print::TRDprint& rd_;
    db::TQuery& q_;
    // Points into the profile, which is held by reference and must outlive the job.
    const TLayoutGrande* l_ = nullptr;
    // First item row, item rows per page, rows reserved for the observation, and last filler row.
    int F_ = 0, N_ = 0, b_ = 0, E_ = 0;
    // linha_ is the next row to print and restarts on each page; itens_ counts across the whole
    // job.
    int linha_ = 0, itens_ = 0;
    double quantidade_ = 0, peso_ = 0;
    std::string observacao_, consignatario_, remetente_, embarcador_;
    rtl::TDateTime data_ = 0;
    std::optional<db::TSavepoint> unidade_;
};

}  // namespace

// With F 10, N 20 and width 100, 250 characters reserve 3 rows and put the last filler row at 26,
// leaving 27 to 29 for text. An empty text lets the filler run to row 29. Above 8 bands, here 801
// characters, nothing is reserved and the text may start right after row 10.
TFaixas FaixasObservacao(const TPerfilFormularioGrande& p, const TLayoutGrande& l, int tamanho) {
    const int F = l.PrimeiraLinha, N = l.Linhas;
    if (tamanho == 0) return {0, F + N - 1};
    if (tamanho > 8 * p.LarguraFaixa || (tamanho == 1 && p.UmCaractereSemFaixa)) return {0, F};
    // Integer division rounded up, so a partly filled band still gets its row.
    const int b = (tamanho + p.LarguraFaixa - 1) / p.LarguraFaixa;
    return {b, F + N - 1 - b};
}

void ImprimeFormularioGrande(const TPerfilFormularioGrande& perfil, TF_CertificadoInspecao& tela) {
    FormularioGrande(perfil, tela).Imprime();
}

}  // namespace certificados
